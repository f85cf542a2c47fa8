#pragma once
// The DLL's own state: how many objects and locks are alive (DllCanUnloadNow), the module's
// handle and path (registration, the embedded type library).
#include "com/windows_api.hpp"

#include <string>

namespace marlowick::com {

void objectCreated();
void objectDestroyed();
void lockServer(bool lock);
bool canUnload();

std::wstring modulePath();

// The class object of Integration (static: its references count as locks).
IClassFactory& factory();

// Installs the platform behind the component (the application, the global object, the file
// system object) and the host trace factory, once per process before the first object.
void installPlatform();

}  // namespace marlowick::com
