// Lags and amounts are written as text, the amount followed by its unit letter ("3D", "8H"): the
// application reads the unit from the letter. The two letter tables agree on the four unit codes
// the relations export and differ elsewhere, each bound to its own command.
#include "sync/relation_sync.hpp"

#include <optional>

#include "common/convert.hpp"
#include "common/host_values.hpp"
#include "common/text.hpp"
#include "diagnostics/refusal.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/revision_fields.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/sync_support.hpp"

namespace marlowick {
namespace {

// The predecessor (or the task that receives the resource): the first part of the key.
Ref<Task> taskOfKey(const Variant& key) {
  const std::vector<std::string> parts = split(CStr(key), sync::kRelationSeparator);
  const std::string& name = sync::keyPart(parts, 0);
  return sync::notedIfMissing(sync::rowNamed<Task>(gTaskDict, name), name);
}

// Notes a relation that is not written because its upper bound is not the one it needs.
void noteBound(int64_t upperBound, int64_t needed, const char* what) {
  if (!collectingPassedOver()) return;
  notePassedOver("the relation's array has upper bound " + std::to_string(upperBound) + "; " +
                 what + " is written only with upper bound " + std::to_string(needed));
}

template <auto SyncRelation>
bool syncRelations(const Variant& value) {
  sync::FirstFailure failure;
  failure.noteBuild(MSProjCreateTaskDict());
  Ref<HostDictionary> relations = hostDictionary(value);
  return sync::applyEach(*relations, failure, [](const Variant& key, const Variant& relation) {
    return SyncRelation(taskOfKey(key), relation);
  });
}

// The letter written after a lag amount; none for any other code, and the amount alone is then
// read as minutes.
std::string lagUnitLetter(int16_t unitCode) {
  switch (unitCode) {
    case 0:
      return "M";
    case 1:
      return "H";
    case 2:
    case -1:
      return "D";
    case 3:
      return "W";
    default:
      return "";
  }
}

// The letter written after an assignment amount: hours unless the code says otherwise.
std::string amountUnitLetter(int16_t unitCode) {
  switch (unitCode) {
    case 0:
      return "M";
    case 2:
      return "D";
    case 3:
      return "W";
    default:
      return "H";
  }
}

std::string amountText(const Variant& amount, const Variant& unitCode,
                       std::string (*letter)(int16_t)) {
  return trim(CStr(amount)) + letter(CInt(unitCode));
}

// The first dependency of the task whose successor's revision name, trimmed, is the wanted one.
// The wanted name is read only once there is a dependency to compare it with.
Ref<TaskDependency> dependencyTo(const Ref<Task>& task, const Variant& dependency) {
  std::optional<std::string> wanted;
  for (const Ref<TaskDependency>& d : task->GetTaskDependencies()->Items()) {
    const std::string successor = trim(d->To()->GetField(gTaskRevField));
    if (!wanted) wanted = trim(CStr(hostElement(dependency, 1)));
    if (successor == *wanted) return d;
  }
  return Ref<TaskDependency>();
}

// An amount must convert to a Long (rounding is accepted): a text that is no number fails the
// relation before its amount is written.
void requireNumber(const Variant& amount) { static_cast<void>(CLng(amount)); }

// An assignment's amount at index (its unit code after it) written by set; a refusal names it.
template <class Set>
void writeAmount(const Variant& assignment, int64_t index, const char* what, Set&& set) {
  const Variant& amount = hostElement(assignment, index);
  describingRefusal(
      [&] { requireNumber(amount); },
      [&] { return std::string("the ") + what + " " + shownValue(amount) + " is no number"; });
  const std::string text = amountText(amount, hostElement(assignment, index + 1), amountUnitLetter);
  describingRefusal([&] { set(Variant(text)); },
                    [&] { return std::string("the ") + what + " \"" + text + "\" was refused"; });
}

Ref<Assignment> assignmentOf(const Ref<Task>& task, const Ref<Resource>& resource) {
  for (const Ref<Assignment>& a : task->GetAssignments()->Items()) {
    if (a->ResourceUniqueID() == resource->UniqueID()) return a;
  }
  return Ref<Assignment>();
}

}  // namespace

bool MSProjSyncTBOMList(const std::string&, const Variant& value) {
  return routine("MSProjSyncTBOMList", false,
                 [&](bool& done) { done = syncRelations<&MSProjSyncTBOM>(value); });
}

// A new dependency is looked up by the successor's name as sent, untrimmed: blanks around it find
// an existing dependency but no successor to create one with.
bool MSProjSyncTBOM(const Ref<Task>& predecessor, const Variant& dependency) {
  return routine("MSProjSyncTBOM", false, [&](bool& applied) {
    Ref<TaskDependency> link = dependencyTo(predecessor, dependency);
    const int64_t upperBound = hostUBound(dependency);
    if (upperBound != 4) {
      noteBound(upperBound, 4, "a dependency");
      return;
    }
    if (!link) {
      const std::string successorName = CStr(hostElement(dependency, 1));
      Ref<Task> successor =
          sync::notedIfMissing(sync::rowNamed<Task>(gTaskDict, successorName), successorName);
      const Variant type = Variant::integer(CInt(hostElement(dependency, 2)));
      link = successor->GetTaskDependencies()->Add(predecessor, type, Variant());
    }
    describingRefusal(
        [&] { link->SetType(CInt(hostElement(dependency, 2))); },
        [&] { return "the type " + shownValue(hostElement(dependency, 2)) + " was refused"; });
    const std::string lag =
        amountText(hostElement(dependency, 3), hostElement(dependency, 4), lagUnitLetter);
    describingRefusal([&] { link->SetLag(Variant(lag)); },
                      [&] { return "the lag \"" + lag + "\" was refused"; });
    applied = true;
  });
}

bool MSProjSyncRBOMList(const std::string&, const Variant& value) {
  return routine("MSProjSyncRBOMList", false,
                 [&](bool& done) { done = syncRelations<&MSProjSyncRBOM>(value); });
}

bool MSProjSyncRBOM(const Ref<Task>& task, const Variant& assignment) {
  return routine("MSProjSyncRBOM", false, [&](bool& applied) {
    MSProjCreateResDict();
    const std::string resourceName = trim(CStr(hostElement(assignment, 1)));
    Ref<Resource> resource =
        sync::notedIfMissing(sync::rowNamed<Resource>(gResDict, resourceName), resourceName);
    Ref<Assignment> found = assignmentOf(task, resource);
    const int64_t upperBound = hostUBound(assignment);
    if (upperBound != 5) {
      noteBound(upperBound, 5, "an assignment");
      return;
    }
    if (!found) {
      found = task->GetAssignments()->Add(Variant(task->ID()), Variant(resource->ID()), Variant());
    }
    writeAmount(assignment, 2, "work", [&](const Variant& work) { found->SetWork(work); });
    writeAmount(assignment, 4, "delay", [&](const Variant& delay) { found->SetDelay(delay); });
    applied = true;
  });
}

}  // namespace marlowick
