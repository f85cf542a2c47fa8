#include "integration/integration.hpp"

#include "diagnostics/routine.hpp"
#include "diagnostics/trace.hpp"
#include "msproject/connection.hpp"
#include "msproject/revision_fields.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/revision_names.hpp"

namespace marlowick {
namespace {

constexpr const char* kInitializeLabel = "Integration.Class_Initialize";
constexpr const char* kTerminateLabel = "Integration.Class_Terminate";

// The field ids of the revision-name fields and the titles they are given.
constexpr int32_t kTaskRevField = 0x0B400150;      // task Text30
constexpr int32_t kTaskLinkRevField = 0x0B40014F;  // task Text29
constexpr int32_t kResRevField = 0x0C4000F4;       // resource Text30

void setFieldVariables() {
  gTaskRevField = kTaskRevField;
  gTaskLinkRevField = kTaskLinkRevField;
  gResRevField = kResRevField;
  gTaskRevFieldToName = kTaskRevField;
  gTaskLinkRevFieldToName = kTaskLinkRevField;
  gResRevFieldToName = kResRevField;
  gRevFieldTitle = "RevName";
  gLinkRevFieldTitle = "HyperLinkRevName";
}

// StopTracer in an error path: a failing trace object leaves as TracerFailure, like every other
// trace failure there.
void stopTracerInErrorPath() {
  try {
    StopTracer();
  } catch (...) {
    throw TracerFailure(detail::currentFailure());
  }
}

// Integration objects alive on this thread.
thread_local int tLiveObjects = 0;

// The references the thread holds for its objects; plain values (the error state, field ids)
// stay, since they hold nothing.
void releaseThreadReferences() {
  gTaskDict.reset();
  gResDict.reset();
  gMSProjGlobal = nullptr;
  gMSProjApp = nullptr;
  gFileSystem.reset();
  gTracer.reset();
}

}  // namespace

Integration::Integration() {
  ++tLiveObjects;
  try {
    Class_Initialize();
  } catch (...) {
    // The destructor does not run for an object whose construction failed.
    if (--tLiveObjects == 0) releaseThreadReferences();
    throw;
  }
}

Integration::~Integration() {
  if (!released_) {
    try {
      Class_Terminate();
    } catch (...) {
      // A destructor cannot report; the host's release has no failure to give.
    }
  }
  if (--tLiveObjects == 0) releaseThreadReferences();
}

void Integration::release() {
  if (released_) return;
  released_ = true;
  Class_Terminate();
}

// Any failure from the tracer start on is logged (when a trace object exists) and creation still
// succeeds; the variables keep what the steps before had set.
void Integration::Class_Initialize() {
  try {
    StartTracer("Marlowick");
    Trace(TraceIn, kInitializeLabel);
    ClearError();
    setFieldVariables();
    gMSProjApp = nullptr;
    Trace(TraceOut, kInitializeLabel);
  } catch (...) {
    // The frame's error path: LogError and the exit line.
    detail::runErrorPath(kInitializeLabel);
  }
}

// Never closes the application or its documents. Only a trace-object failure in the error path
// leaves, as TracerFailure.
void Integration::Class_Terminate() {
  try {
    Trace(TraceIn, kTerminateLabel);
    ClearError();
    MSProjDisConnect();
    Trace(TraceOut, kTerminateLabel);
    StopTracer();
  } catch (...) {
    // The frame's error path: LogError and the exit line.
    detail::runErrorPath(kTerminateLabel);
    stopTracerInErrorPath();
  }
}

}  // namespace marlowick
