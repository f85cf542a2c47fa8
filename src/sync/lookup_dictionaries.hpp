#pragma once
// The lookup dictionaries gTaskDict and gResDict: from revision name to the task or resource of
// the active project's family that carries it. Rebuilt by the commands that use them. A row without
// a revision name (a task's trimmed) is not entered, and blank rows are passed over.
#include <memory>

#include "common/dictionary.hpp"

namespace marlowick {

// Per thread, shared by every Integration object created on it; absent until first built.
extern thread_local std::shared_ptr<Dictionary> gTaskDict;
extern thread_local std::shared_ptr<Dictionary> gResDict;

// Each returns whether every named row was entered: false when a failure ended the build or a
// name was carried by a second row, which is then left out (logged, and left in the error state:
// 457 for a duplicate, its detail naming the name).
bool MSProjCreateTaskDict();
bool MSProjCreateResDict();

}  // namespace marlowick
