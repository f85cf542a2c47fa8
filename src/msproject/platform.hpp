#pragma once
// What the embedding program provides of the platform: finding the running application, creating
// the application library's global object and creating the file system object. The simulated
// application installs one on every platform; the COM server installs one that uses the running
// object table.
#include <memory>
#include <string>

#include "msproject/automation.hpp"
#include "msproject/file_system.hpp"

namespace marlowick {

class Platform {
 public:
  virtual ~Platform() = default;
  // The running application registered under the class name; raises 429 when none runs.
  virtual Ref<Application> GetActiveObject(const std::string& className) = 0;
  // A new application-level object; raises 429 when it cannot be created.
  virtual Ref<Global> CreateGlobal() = 0;
  // A new file system object ("Scripting.FileSystemObject"); raises 429 when it cannot be
  // created. The default gives the local one (createLocalFileSystem).
  virtual std::shared_ptr<FileSystem> CreateFileSystemObject() { return createLocalFileSystem(); }
};

// With none installed, GetActiveObject and CreateGlobal raise 429 and the file system object is
// the local one.
void setPlatform(std::shared_ptr<Platform> platform);
Platform& platform();

// Attaches to the running application (class "MSProject.Application", no file name); raises 429
// "ActiveX component can't create object" when none is running.
Ref<Application> attachApplication();

}  // namespace marlowick
