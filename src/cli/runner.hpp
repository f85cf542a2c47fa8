#pragma once
// The runner: makes checked calls on Integration objects and answers each with one JSON line.
//
//   {"call": 3, "op": "GetFileName", "result": "", "error": {"number": 429, "message": "..."}}
//
// "error" is the error state read after the call (gErrNumber, gErrDescription), without running
// an operation. A call that fails as a host call (the trace object failing inside an error path,
// an argument the operation's parameter type does not take) has "failed": {"number", "message"}
// in place of "result", with "argument" (its position) and "detail" where they are known.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/answer_writer.hpp"
#include "cli/script.hpp"
#include "diagnostics/host_tracer.hpp"
#include "input/value_codec.hpp"

namespace marlowick {
class Integration;
}

namespace marlowick::cli {

using input::OrderedJson;

class Runner {
 public:
  // Installs the world as the running application and the factory for the trace objects that
  // creation starts (none: no trace). Nothing is created yet.
  Runner(std::shared_ptr<sim::World> world, TracerFactory tracers);
  // Destroys objects still alive and uninstalls the world and the factory.
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Creates object 1; a line {"create": 1, "failed": ...} when its creation failed.
  std::optional<OrderedJson> start();
  // Makes the call and gives what it returned, the error state after it and the notes of what a
  // command passed over.
  Answer call(const Call& call);
  // The answer as the JSON of the typed format.
  OrderedJson run(const Call& call);
  // Releases the objects still alive, in order of number; a line {"release": N, "failed": ...}
  // for each release that failed.
  std::vector<OrderedJson> finish();

  sim::World& world() { return *world_; }

 private:
  std::optional<HostFailure> create(int number);
  std::optional<HostFailure> release(int number);

  std::shared_ptr<sim::World> world_;
  std::map<int, std::unique_ptr<Integration>> objects_;
  int nextObject_ = 2;
  int callCount_ = 0;
};

}  // namespace marlowick::cli
