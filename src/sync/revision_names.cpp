// Revision names. A list and the fill of the same kind walk the same rows in the same order and
// test them alike, so the n-th name the host was given and the fill value at index n address the
// same row, as long as the schedule does not change in between.
#include "sync/revision_names.hpp"

#include <cstdint>
#include <limits>
#include <memory>

#include "common/convert.hpp"
#include "common/text.hpp"
#include "diagnostics/passed_over.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/connection.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/family_walk.hpp"
#include "msproject/revision_fields.hpp"
#include "msproject/rows.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/revision_kinds.hpp"

namespace marlowick {

thread_local int32_t gTaskRevFieldToName = 0;
thread_local int32_t gTaskLinkRevFieldToName = 0;
thread_local int32_t gResRevFieldToName = 0;
thread_local std::string gRevFieldTitle;
thread_local std::string gLinkRevFieldTitle;

namespace {

using revision::ExtFileRows;
using revision::ResourceRows;
using revision::TaskRows;

// The document an ID names; false when the lookup failed, which is logged here. A miss is no
// failure of the lookup: the family walk then fails on the missing project.
bool lookUp(const std::string& docId, Ref<Project>& document) {
  document = MSProjGetDocumentFromId(docId);
  if (!HasError()) return true;
  LogError();
  return false;
}

template <class Kind, class Visit>
void forEachSelectedCandidate(Visit&& visit) {
  for (const auto& row : Kind::selected()) {
    if (Kind::isCandidate(row)) visit(row);
  }
}

// Returns false when the family could not be walked whole (the error stays in the state), so
// that a dictionary rebuild afterwards, which clears the state, does not hide it.
template <class Kind, class Visit>
bool forEachFamilyCandidate(const Ref<Project>& document, Visit&& visit) {
  for (const Ref<Project>& project : family::projectsOf(document)) {
    for (const auto& row : Kind::of(project)) {
      // Both conditions are evaluated, as the application's And does.
      const bool candidate = Kind::isCandidate(row);
      const bool owned = family::owns(project, row);
      if (candidate && owned) visit(row);
    }
  }
  return !HasError();
}

// The task list looks the document up in both scopes, the other two only for the whole
// document. Returns false when the walk did not end without failure.
template <class Kind>
bool listCandidates(const std::string& docId, VbBool selectedOnly, bool lookUpFirst,
                    Collection& names) {
  Ref<Project> document;
  if (lookUpFirst && !lookUp(docId, document)) return false;
  auto append = [&names](const auto& row) { names.add(Variant(Kind::listedName(row))); };
  if (selectedOnly.isTrue()) {
    forEachSelectedCandidate<Kind>(append);
    return true;
  }
  if (!lookUpFirst && !lookUp(docId, document)) return false;
  return forEachFamilyCandidate<Kind>(document, append);
}

// The fill value at index n (from 1), as text without surrounding blanks. Only an array can be
// indexed; an index outside it fails with 9.
std::string fillValue(const Variant& values, int16_t n) {
  return trim(CStr(values.asArray().at(n)));
}

// Notes the names of the array after the last row that was named: nothing took them.
void noteNamesLeft(const Variant& values, int16_t used) {
  if (!collectingPassedOver() || !values.isArray()) return;
  const int64_t last = values.asArray().ubound();
  if (last <= used) return;
  const std::string rows = used == 0   ? "no row was"
                           : used == 1 ? "only 1 row was"
                                       : "only " + std::to_string(used) + " rows were";
  notePassedOver("the names at " + std::to_string(used + 1) + " to " + std::to_string(last) +
                 " were not written: " + rows + " without a revision name");
}

// Labels the field, then writes values(1), values(2), ... into the candidates in order. Returns
// false when the lookup failed or the family was not walked whole.
template <class Kind>
bool fillCandidates(const std::string& docId, const Variant& values, VbBool selectedOnly) {
  int16_t n = 0;
  gMSProjApp->CustomFieldRename(Kind::labelledField(), Kind::label(), Kind::label());
  auto fill = [&](const auto& row) {
    // The counter is 16 bits wide, as the host's integers are.
    if (n == std::numeric_limits<int16_t>::max()) throw AutomationError(err::Overflow);
    ++n;
    Kind::write(row, fillValue(values, n));
  };
  if (selectedOnly.isTrue()) {
    forEachSelectedCandidate<Kind>(fill);
    noteNamesLeft(values, n);
    return true;
  }
  Ref<Project> document;
  if (!lookUp(docId, document)) return false;
  const bool whole = forEachFamilyCandidate<Kind>(document, fill);
  if (whole) noteNamesLeft(values, n);
  return whole;
}

Ref<Collection> newCollection() { return Ref<Collection>(std::make_shared<Collection>()); }

}  // namespace

Ref<Collection> MSProjGetEmptyRevTaskNames(const std::string& docId, VbBool selectedOnly) {
  return routine("MSProjGetEmptyRevTaskNames", newCollection(), [&](Ref<Collection>& names) {
    listCandidates<TaskRows>(docId, selectedOnly, true, *names);
  });
}

Ref<Collection> MSProjGetEmptyRevResourceNames(const std::string& docId, VbBool selectedOnly) {
  return routine("MSProjGetEmptyRevResourceNames", newCollection(), [&](Ref<Collection>& names) {
    if (listCandidates<ResourceRows>(docId, selectedOnly, false, *names)) MSProjCreateResDict();
  });
}

Ref<Collection> MSProjGetEmptyRevExtFileNames(const std::string& docId, VbBool selectedOnly) {
  return routine("MSProjGetEmptyRevExtFileNames", newCollection(), [&](Ref<Collection>& names) {
    listCandidates<ExtFileRows>(docId, selectedOnly, false, *names);
  });
}

// The task dictionary is rebuilt so that the commands that follow find the new names.
void MSProjSetEmptyRevTask(const std::string& docId, const Variant& values, VbBool selectedOnly) {
  routine("MSProjSetEmptyRevTask", [&] {
    if (fillCandidates<TaskRows>(docId, values, selectedOnly)) MSProjCreateTaskDict();
  });
}

void MSProjSetEmptyRevResource(const std::string& docId, const Variant& values,
                               VbBool selectedOnly) {
  routine("MSProjSetEmptyRevResource",
          [&] { fillCandidates<ResourceRows>(docId, values, selectedOnly); });
}

void MSProjSetEmptyRevExtFile(const std::string& docId, const Variant& values,
                              VbBool selectedOnly) {
  routine("MSProjSetEmptyRevExtFile",
          [&] { fillCandidates<ExtFileRows>(docId, values, selectedOnly); });
}

// scope 1 takes the inserted projects too; any other value only the document's own project.
// Resource and external-file names stay, and no field is labelled.
bool MSProjCleanRevNames(const std::string& docId, int16_t scope) {
  return routine("MSProjCleanRevNames", false, [&](bool& cleared) {
    Ref<Project> document;
    if (!lookUp(docId, document)) return;
    for (const Ref<Project>& project : family::projectsOf(document, scope == 1)) {
      for (const Ref<Task>& task : nonBlankRows(project->GetTasks())) {
        if (family::owns(project, task)) task->SetField(gTaskRevField, "");
      }
    }
    if (HasError()) return;  // the family was not walked whole: not every task was cleared
    cleared = true;
    MSProjCreateResDict();
  });
}

}  // namespace marlowick
