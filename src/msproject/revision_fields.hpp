#pragma once
// The ids of the fields that carry revision names, per thread: set when an Integration object is
// created, read wherever a row's revision name is read or written.
#include <cstdint>

namespace marlowick {

extern thread_local int32_t gTaskRevField;      // a task's revision name
extern thread_local int32_t gTaskLinkRevField;  // a linked task's external file revision name
extern thread_local int32_t gResRevField;       // a resource's revision name

}  // namespace marlowick
