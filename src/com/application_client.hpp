#pragma once
// The application model (msproject/automation.hpp) over the real Microsoft Project, reached
// through IDispatch: members by the dispatch ids the model gives, by name elsewhere.
#include "com/windows_api.hpp"

#include "com/com_ptr.hpp"
#include "msproject/automation.hpp"

namespace marlowick::com {

Ref<Application> applicationOver(ComPtr<IDispatch> application);
Ref<Global> globalOver(ComPtr<IDispatch> global);

}  // namespace marlowick::com
