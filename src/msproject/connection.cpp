/*
 * Takes and drops the calling thread's hold on the application and the file system object. Each is
 * created only when missing, so a connect after one that failed halfway keeps the application
 * already attached.
 */
#include "msproject/connection.hpp"

#include "diagnostics/routine.hpp"
#include "msproject/file_system.hpp"
#include "msproject/platform.hpp"

namespace marlowick {

thread_local Ref<Application> gMSProjApp;
thread_local std::shared_ptr<FileSystem> gFileSystem;
thread_local Ref<Global> gMSProjGlobal;

bool MSProjConnect() {
  return routine("MSProjConnect", false, [](bool& result) {
    if (gMSProjApp.isNothing()) gMSProjApp = attachApplication();
    if (!gFileSystem) gFileSystem = createFileSystemObject();
    result = true;
  });
}

bool MSProjDisConnect() {
  return routine("MSProjDisConnect", false, [](bool& result) {
    gMSProjApp = nullptr;
    gFileSystem.reset();
    result = true;
  });
}

}  // namespace marlowick
