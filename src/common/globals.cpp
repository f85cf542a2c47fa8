/*
 * Defines the state that the objects of one thread share. Each thread starts with its own null
 * references, zero numbers and empty texts, so whatever one thread connects, builds or records
 * here stays unseen by the others.
 */
#include "common/globals.hpp"

namespace marlowick {

thread_local std::shared_ptr<HostTracer> gTracer;
thread_local int32_t gErrNumber = 0;
thread_local std::string gErrDescription;

thread_local Ref<Application> gMSProjApp;
thread_local std::shared_ptr<FileSystem> gFileSystem;
thread_local Ref<Global> gMSProjGlobal;

thread_local int32_t gTaskRevField = 0;
thread_local int32_t gTaskLinkRevField = 0;
thread_local int32_t gResRevField = 0;
thread_local int32_t gTaskRevFieldToName = 0;
thread_local int32_t gTaskLinkRevFieldToName = 0;
thread_local int32_t gResRevFieldToName = 0;
thread_local std::string gRevFieldTitle;
thread_local std::string gLinkRevFieldTitle;

thread_local std::shared_ptr<Dictionary> gTaskDict;
thread_local std::shared_ptr<Dictionary> gResDict;

}  // namespace marlowick
