#pragma once
// <windows.h> for the seam, without the macros that rename the model's members (DeleteFile
// would become DeleteFileA in every class that declares it).
#include <windows.h>

#include <oaidl.h>
#include <oleauto.h>

#undef DeleteFile
#undef MoveFile
#undef GetObject

namespace marlowick::com {
// The source of VariantCopy and VariantChangeType, which the API declares without const.
inline VARIANT* source(const VARIANT& v) { return const_cast<VARIANT*>(&v); }
}  // namespace marlowick::com
