#pragma once
#include <memory>

#include "msproject/file_system.hpp"

namespace marlowick::com {

// The file system object over the Windows file API. Attributes are the file's own: reading gives
// read-only, hidden, system and archive as they are; setting replaces those four with the bits
// given (the others, such as directory or compressed, are not the caller's to set).
std::shared_ptr<FileSystem> createWindowsFileSystem();

}  // namespace marlowick::com
