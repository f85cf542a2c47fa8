#pragma once
// The lookup dictionaries gTaskDict and gResDict: from revision name to the task or resource of
// the active project's family that carries it. Rebuilt by the commands that use them.
namespace marlowick {

void MSProjCreateTaskDict();
void MSProjCreateResDict();

}  // namespace marlowick
