#pragma once
// <windows.h> for the seam, without the macros that rename the model's names (DeleteFile would
// become DeleteFileA in every class that declares it; DocumentProperties, a printer function's
// name, would make the model's class another class in each file of the seam, which a cast to
// it then never finds).
#include <windows.h>

#include <oaidl.h>
#include <oleauto.h>

#undef DeleteFile
#undef MoveFile
#undef CopyFile
#undef GetObject
#undef DocumentProperties

namespace marlowick::com {
// The source of VariantCopy and VariantChangeType, which the API declares without const.
inline VARIANT* source(const VARIANT& v) { return const_cast<VARIANT*>(&v); }
}  // namespace marlowick::com
