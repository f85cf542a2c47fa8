#pragma once
// The lookup dictionaries gTaskDict and gResDict: from revision name to the task or resource of
// the active project's family that carries it. Rebuilt by the commands that use them.
namespace marlowick {

// Each returns whether the whole family was walked: false when a failure ended the build (logged,
// and left in the error state), true also when duplicate names were left out.
bool MSProjCreateTaskDict();
bool MSProjCreateResDict();

}  // namespace marlowick
