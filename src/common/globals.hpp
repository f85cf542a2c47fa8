#pragma once
// The component's process-wide variables, one set per thread, shared by every Integration object
// created on that thread. Their names are those the trace and the host documentation use.
#include <cstdint>
#include <memory>
#include <string>

#include "common/dictionary.hpp"
#include "common/object.hpp"

namespace marlowick {

class HostTracer;
class Application;
class Global;
class FileSystem;

// Error state and trace channel.
extern thread_local std::shared_ptr<HostTracer> gTracer;
extern thread_local int32_t gErrNumber;
extern thread_local std::string gErrDescription;

// Connection to the application.
extern thread_local Ref<Application> gMSProjApp;
extern thread_local std::shared_ptr<FileSystem> gFileSystem;
extern thread_local Ref<Global> gMSProjGlobal;

// Revision fields: ids and the copies passed by reference when a field is given its title.
extern thread_local int32_t gTaskRevField;
extern thread_local int32_t gTaskLinkRevField;
extern thread_local int32_t gResRevField;
extern thread_local int32_t gTaskRevFieldToName;
extern thread_local int32_t gTaskLinkRevFieldToName;
extern thread_local int32_t gResRevFieldToName;
extern thread_local std::string gRevFieldTitle;
extern thread_local std::string gLinkRevFieldTitle;

// Lookup dictionaries from revision name to task or resource; absent until first built.
extern thread_local std::shared_ptr<Dictionary> gTaskDict;
extern thread_local std::shared_ptr<Dictionary> gResDict;

}  // namespace marlowick
