#pragma once
// Microsoft Project's ids of the fields the records carry, read by the export and written back by
// the synchronisation.
#include <cstdint>

namespace marlowick::field {

inline constexpr int32_t kTaskName = 0x0B40000E;
inline constexpr int32_t kTaskNotes = 0x0B40000F;
inline constexpr int32_t kTaskWbs = 0x0B400010;
inline constexpr int32_t kTaskPriority = 0x0B400019;
inline constexpr int32_t kTaskPercentComplete = 0x0B400020;
inline constexpr int32_t kTaskStart = 0x0B400023;
inline constexpr int32_t kTaskFinish = 0x0B400024;
inline constexpr int32_t kTaskType = 0x0B400080;
inline constexpr int32_t kTaskStatus = 0x0B40021F;
inline constexpr int32_t kResourceName = 0x0C400001;
inline constexpr int32_t kResourceEmail = 0x0C400023;
inline constexpr int32_t kResourceType = 0x0C40012C;  // 0 work, 1 material, 2 cost

}  // namespace marlowick::field
