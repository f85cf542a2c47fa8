#include "sync/removal.hpp"

#include <cstdint>
#include <limits>

#include "common/convert.hpp"
#include "common/host_values.hpp"
#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/revision_fields.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/sync_support.hpp"

namespace marlowick {
namespace {

// Calls remove(element) for elements 1 to the upper bound; false when there is no element 1. The
// count of elements (the upper bound plus 1) is held in 16 bits, as the host's integers are.
template <class Remove>
bool removeEach(const Variant& value, Remove&& remove) {
  const int64_t upper = hostUBound(value);
  const int64_t count = upper + 1;
  if (count > std::numeric_limits<int16_t>::max() || count < std::numeric_limits<int16_t>::min()) {
    throw AutomationError(err::Overflow);
  }
  if (upper < 1) return false;
  for (int64_t i = 1; i <= upper; ++i) {
    const Variant element = hostElement(value, i);
    PassedOverEntry entry(collectingPassedOver() ? "element " + std::to_string(i) : std::string());
    remove(element);
  }
  return true;
}

std::vector<std::string> keyParts(const Variant& element) {
  return split(CStr(element), sync::kRelationSeparator);
}

// A relation key whose task has no such relation.
void noteNothingRemoved(const char* relation, const std::string& task,
                        const std::vector<std::string>& parts) {
  if (!collectingPassedOver()) return;
  const std::string other = parts.size() > 1 ? parts[1] : std::string();
  notePassedOver("the task \"" + task + "\" has no " + relation + " to \"" + other +
                 "\"; nothing was removed");
}

}  // namespace

bool MSProjRemoveTaskList(const std::string&, const Variant& value) {
  return routine("MSProjRemoveTaskList", false, [&](bool& done) {
    MSProjCreateTaskDict();
    done = removeEach(value, [](const Variant& element) {
      const std::string name = CStr(element);
      if (Ref<Task> task = sync::notedIfMissing(sync::rowNamed<Task>(gTaskDict, name), name)) {
        task->Delete();
      }
    });
  });
}

bool MSProjRemoveResList(const std::string&, const Variant& value) {
  return routine("MSProjRemoveResList", false, [&](bool& done) {
    MSProjCreateResDict();
    done = removeEach(value, [](const Variant& element) {
      const std::string name = CStr(element);
      if (Ref<Resource> resource =
              sync::notedIfMissing(sync::rowNamed<Resource>(gResDict, name), name)) {
        resource->Delete();
      }
    });
  });
}

// The successor's name is read from the key only once there is a dependency to compare it with.
bool MSProjRemoveDepList(const std::string&, const Variant& value) {
  return routine("MSProjRemoveDepList", false, [&](bool& done) {
    MSProjCreateTaskDict();
    done = removeEach(value, [](const Variant& element) {
      const std::vector<std::string> parts = keyParts(element);
      const std::string& name = sync::keyPart(parts, 0);
      Ref<Task> predecessor = sync::notedIfMissing(sync::rowNamed<Task>(gTaskDict, name), name);
      if (!predecessor) return;
      bool removed = false;
      for (const Ref<TaskDependency>& d : predecessor->GetTaskDependencies()->Items()) {
        const std::string successor = trim(d->To()->GetField(gTaskRevField));
        if (successor == trim(sync::keyPart(parts, 1))) {
          d->Delete();
          removed = true;
        }
      }
      if (!removed) noteNothingRemoved("dependency", name, parts);
    });
  });
}

// A resource name that gResDict does not hold ends the list, once its task is found.
bool MSProjRemoveAssoList(const std::string&, const Variant& value) {
  return routine("MSProjRemoveAssoList", false, [&](bool& done) {
    // The second rebuild clears the state: a first one that did not end whole is kept for the
    // host, as the lists of records keep theirs.
    sync::FirstFailure failure;
    failure.noteBuild(MSProjCreateTaskDict());
    MSProjCreateResDict();
    done = removeEach(value, [](const Variant& element) {
      const std::vector<std::string> parts = keyParts(element);
      const std::string& name = sync::keyPart(parts, 0);
      Ref<Task> task = sync::notedIfMissing(sync::rowNamed<Task>(gTaskDict, name), name);
      if (!task) return;
      const int32_t resourceId =
          sync::rowNamed<Resource>(gResDict, sync::keyPart(parts, 1))->UniqueID();
      bool removed = false;
      for (const Ref<Assignment>& a : task->GetAssignments()->Items()) {
        if (a->ResourceUniqueID() == resourceId) {
          a->Delete();
          removed = true;
        }
      }
      if (!removed) noteNothingRemoved("assignment", name, parts);
    });
    failure.recordIfClear();
  });
}

}  // namespace marlowick
