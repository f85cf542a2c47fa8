// The host's calls as bytes decide them: a sequence of late-bound calls on Integration objects
// (created and released along the way) with arbitrary argument values, against a small family of
// projects whose automation calls and trace object fail where the bytes say. After every call no
// exception but the two the host is built for (a call that cannot be made, a trace-object failure
// in an error path) has escaped, and the trace of a call whose trace object did not fail keeps
// the rules of the fault sweep.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/collection.hpp"
#include "common/dictionary.hpp"
#include "diagnostics/routine.hpp"
#include "fuzz_support.hpp"
#include "integration/dispatch.hpp"
#include "integration/integration.hpp"
#include "msproject/trace_invariants.hpp"
#include "sim/model/world.hpp"
#include "support/sim_worlds.hpp"

namespace {

using namespace marlowick;
namespace mt = marlowick::testing;
using nlohmann::json;

namespace fs = std::filesystem;

constexpr size_t kMaxCalls = 24;
constexpr size_t kMaxObjects = 3;
constexpr int kMaxDepth = 3;
constexpr size_t kMaxItems = 5;

// Files the calls save, back up or plot land in a folder of the run's own, which is also the
// working directory: no text the bytes make can name a place outside it (see text()).
const fs::path& scratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "marlowick-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fuzz::fail("no scratch folder");
    fs::current_path(pattern);
    return fs::path(pattern);
  }();
  return dir;
}

std::string inScratch(const std::string& name) { return (scratch() / name).string(); }

// Master holds B and C; B holds D; tasks with resources, links and custom fields; one project on
// its own. Some of it is selected.
json family() {
  json master =
      mt::project("Master", inScratch("Master.mpp"), {inScratch("B.mpp"), inScratch("C.mpp")});
  master["resources"] = {{{"uid", 1}, {"name", "Anna"}}, {{"uid", 2}, {"name", ""}}};
  master["tasks"].push_back(
      {{"name", "Drawing"}, {"hyperlink", "link"}, {"hyperlinkAddress", "d"}});
  master["tasks"].push_back({{"name", ""}});
  json w = mt::world({master, mt::project(" Sub-B ", inScratch("B.mpp"), {inScratch("D.mpp")}),
                      mt::project("Sub-C", inScratch("C.mpp")),
                      mt::insertedProject("Sub-D", inScratch("D.mpp")),
                      mt::project("Alone", inScratch("Alone.xml"))});
  w["selection"]["tasks"] = json::array({json::array({"Master.mpp", 1})});
  return w;
}

const char* const kWords[] = {"ROOT",
                              "Master",
                              "Sub-B",
                              " sub-c",
                              "SUB-D",
                              "Alone",
                              "",
                              "Name",
                              "Text1",
                              "Start",
                              "Finish",
                              "Duration",
                              "Notes",
                              "Number1",
                              "Flag1",
                              "Master.mpp",
                              "B.mpp",
                              "Alone.xml",
                              "TRUE",
                              "COMPONENT",
                              "COMPONENTNAME",
                              "DOCUMENT",
                              "EXTERNALDOCS",
                              "FILELOADED",
                              "PM_PROJECT",
                              "PM_TASKS",
                              "PM_RESOURCES",
                              "PM_SELECTEDTASKS",
                              "PM_SELECTEDRESOURCES",
                              "SYNCPROJ",
                              "SYNCTASK",
                              "SYNCRES",
                              "SYNCTBOM",
                              "SYNCRBOM",
                              "ADDTASK",
                              "ADDRES",
                              "REMOVETASK",
                              "REMOVERES",
                              "REMOVETBOM",
                              "REMOVERBOM",
                              "SELECTOBJECT",
                              "SAVEAS",
                              "STATUS",
                              "REDRAW",
                              "CHANGECOMPNAME",
                              "CLEANREVNAMES",
                              "EMPTYREVTASKNAMES",
                              "EMPTYREVRESNAMES",
                              "EMPTYREVEXTFILENAMES",
                              "SELECTEDEMPTYREVTASKNAMES",
                              "SELECTEDEMPTYREVRESNAMES",
                              "SELECTEDEMPTYREVEXTFILENAMES",
                              "FILLEMPTYREVTASK",
                              "FILLEMPTYREVRES",
                              "FILLEMPTYREVEXTFILE",
                              "FILLSELECTEDEMPTYREVTASK",
                              "FILLSELECTEDEMPTYREVRES",
                              "FILLSELECTEDEMPTYREVEXTFILE",
                              "UniqueID",
                              "ID",
                              "Type",
                              "Units",
                              "Lag",
                              "Work",
                              "Revision",
                              "Copy.xml",
                              "x.mpp"};

const char* const kTraceOperations[] = {"",           "WriteIn",    "WriteOut",    "WriteError",
                                        "WriteInfo",  "WriteDebug", "BeginTiming", "EndTiming",
                                        "StartTrace", "StopTrace"};

// A text of the vocabulary, a scratch path, or the bytes' own, kept to a bare name: a path
// separator or a leading dot could reach outside the scratch folder.
std::string text(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
    case 1:
      return kWords[in.ConsumeIntegralInRange<size_t>(0, std::size(kWords) - 1)];
    case 2:
      return inScratch(kWords[in.ConsumeIntegralInRange<size_t>(0, std::size(kWords) - 1)]);
    default: {
      std::string s = in.ConsumeRandomLengthString(40);
      for (char& c : s) {
        if (c == '/' || c == '\\' || c == ':') c = '_';
      }
      if (!s.empty() && s.front() == '.') s.front() = '_';
      return s;
    }
  }
}

int32_t bound(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return in.PickValueInArray({INT32_MIN, INT32_MAX, INT32_MAX - 1, -1});
    default:
      return in.ConsumeIntegral<int32_t>();
  }
}

Variant value(FuzzedDataProvider& in, int depth);

std::vector<Variant> items(FuzzedDataProvider& in, int depth) {
  std::vector<Variant> out(in.ConsumeIntegralInRange<size_t>(0, kMaxItems));
  for (Variant& item : out) item = value(in, depth + 1);
  return out;
}

Variant value(FuzzedDataProvider& in, int depth) {
  const int last = depth < kMaxDepth ? 12 : 9;
  switch (in.ConsumeIntegralInRange<int>(0, last)) {
    case 0:
      return Variant();
    case 1:
      return Variant::nothing();
    case 2:
      return Variant::integer(in.ConsumeIntegral<int16_t>());
    case 3:
      return Variant(in.ConsumeIntegral<int32_t>());
    case 4:
      return Variant(in.ConsumeFloatingPoint<double>());
    case 5:
      return Variant(Date{in.ConsumeFloatingPointInRange<double>(-1e6, 3e6)});
    case 6:
      return Variant(in.ConsumeBool());
    case 7:
    case 8:
    case 9:
      return Variant(text(in));
    case 10: {
      const int32_t lbound = bound(in);
      return Variant(Array{lbound, items(in, depth)});
    }
    case 11: {
      auto dict = std::make_shared<Dictionary>();
      for (Variant& item : items(in, depth)) dict->setItem(text(in), std::move(item));
      return Variant(dict);
    }
    default: {
      auto collection = std::make_shared<Collection>();
      for (Variant& item : items(in, depth)) collection->add(std::move(item));
      return Variant(collection);
    }
  }
}

// The application's calls fail from a point on, or one call fails, or none.
void armApplication(FuzzedDataProvider& in, sim::World& world) {
  if (!in.ConsumeBool()) return;
  const int32_t number = in.PickValueInArray({1004, 5, 13, 53, 70, 91, -2147418113});
  world.failAnyCall(in.ConsumeIntegralInRange<int64_t>(1, 400), number, "Simulated failure");
}

void armTrace(FuzzedDataProvider& in, TraceLog& log) {
  if (in.ConsumeIntegralInRange<int>(0, 3) != 0) return;
  const char* operation =
      kTraceOperations[in.ConsumeIntegralInRange<size_t>(0, std::size(kTraceOperations) - 1)];
  log.failCall(operation, in.ConsumeIntegralInRange<int>(1, 60), 1234, "tracer busy",
               in.ConsumeBool());
}

// One host call; only the exceptions the host is built for may leave it.
void hostCall(Integration& object, const Member& member, const std::vector<Variant>& args) {
  try {
    invoke(object, member, args);
  } catch (const DispatchError&) {
  } catch (const TracerFailure&) {
  }
}

// Creation runs Class_Initialize, whose trace-object failure in an error path leaves as well.
void create(std::vector<std::unique_ptr<Integration>>& objects) {
  try {
    objects.push_back(std::make_unique<Integration>());
  } catch (const TracerFailure&) {
  }
}

void checkTrace(const TraceLog& log, int failedBefore, const Member& member) {
  if (log.failedCalls() != failedBefore) return;  // a line the trace object refused is missing
  const std::string broken = mt::traceViolation(log.entries());
  if (!broken.empty()) fuzz::fail(std::string(member.name) + ": " + broken);
}

void run(FuzzedDataProvider& in, TraceLog& log) {
  std::shared_ptr<sim::World> world = sim::World::load(family());
  sim::install(world);
  armApplication(in, *world);
  std::vector<std::unique_ptr<Integration>> objects;
  for (size_t i = 0; i < kMaxCalls && in.remaining_bytes() > 0; ++i) {
    armTrace(in, log);
    const int choice = in.ConsumeIntegralInRange<int>(0, 15);
    if (choice == 0 || objects.empty()) {
      if (objects.size() < kMaxObjects) create(objects);
      continue;
    }
    Integration& object = *objects[in.ConsumeIntegralInRange<size_t>(0, objects.size() - 1)];
    if (choice == 1) {
      try {
        if (!object.released()) object.release();
      } catch (const TracerFailure&) {
      }
      continue;
    }
    const std::vector<Member>& all = members();
    const Member& member = all[in.ConsumeIntegralInRange<size_t>(0, all.size() - 1)];
    size_t count = member.params.size();
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) count = in.ConsumeIntegralInRange<size_t>(0, 7);
    std::vector<Variant> args(count);
    for (Variant& arg : args) arg = value(in, 0);
    log.clear();
    const int failedBefore = log.failedCalls();
    hostCall(object, member, args);
    checkTrace(log, failedBefore, member);
  }
  log.clearFailures();
  objects.clear();  // the destructors swallow every failure
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scratch();
  FuzzedDataProvider in(data, size);
  mt::resetGlobals();
  RecordingTracers tracers;
  run(in, tracers.log());
  mt::resetGlobals();
  sim::install(nullptr);
  return 0;
}
