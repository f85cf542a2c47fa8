#pragma once
// The connection to the running application: gMSProjApp and gFileSystem (common/globals.hpp).
// Both routines run in the routine frame (diagnostics/routine.hpp).

namespace marlowick {

// Attaches on first use (class "MSProject.Application", no file name) and creates the file system
// object (through the platform, msproject/platform.hpp) when none is held. An application object
// already held is used again untested. True when both are held; False, with the failure logged
// and recorded, when attaching or creating the file system object failed.
bool MSProjConnect();

// Releases the application object and the file system object; the application and its documents
// stay open. Returns True.
bool MSProjDisConnect();

}  // namespace marlowick
