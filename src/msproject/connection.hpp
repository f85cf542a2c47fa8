#pragma once
// The connection to the running application: the objects the thread holds of it, and the two
// routines that take and drop it. Both routines run in the routine frame
// (diagnostics/routine.hpp).
#include <memory>

#include "common/object.hpp"

namespace marlowick {

class Application;
class FileSystem;
class Global;

// Held per thread and shared by every Integration object created on it: the application object,
// the file system object, and the library-level global object (created on first use).
extern thread_local Ref<Application> gMSProjApp;
extern thread_local std::shared_ptr<FileSystem> gFileSystem;
extern thread_local Ref<Global> gMSProjGlobal;

// Attaches on first use (class "MSProject.Application", no file name) and creates the file system
// object (through the platform, msproject/platform.hpp) when none is held. An application object
// already held is used again untested. True when both are held; False, with the failure logged
// and recorded, when attaching or creating the file system object failed.
bool MSProjConnect();

// Releases the application object and the file system object; the application and its documents
// stay open. Returns True.
bool MSProjDisConnect();

}  // namespace marlowick
