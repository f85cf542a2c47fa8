#include "msproject/connection.hpp"

#include "common/globals.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/file_system.hpp"
#include "msproject/platform.hpp"

namespace marlowick {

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
