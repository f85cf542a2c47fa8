#pragma once
// A test fixture: the application model (msproject/automation.hpp) served over IDispatch, with
// the members, dispatch ids and names of Microsoft Project's object model that the DLL's
// application client calls. The simulated application behind it, reached through the client,
// is the real-application road of the DLL run in-process.
#include "com/windows_api.hpp"

#include "com/com_ptr.hpp"
#include "common/object.hpp"

namespace marlowick::com::test {

// The model object behind an IDispatch of ours; none for any other object.
ObjectPtr modelOf(IDispatch* object);
// An IDispatch serving a model object (Application, Project, Task, ...); raises 13 for an object
// of no model class.
ComPtr<IDispatch> serve(const ObjectPtr& object);

}  // namespace marlowick::com::test
