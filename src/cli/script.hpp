#pragma once
// Scripts of the command-line host: reading and checking them before anything runs.
//
//   {"application": WORLD | "world.json" | null, "calls": [CALL, ...]}
//   CALL: ["Operation", ARG, ...] or ["@N", "Operation", ARG, ...]
//
// The operation is one of the Integration object's members (matched as late-bound calls match
// them: letter case ignored, with or without the "CADintegr2_" prefix), or one of the host's own
// words: "Create" makes another Integration object, "Release" destroys the addressed one.
// Arguments use the value encoding of input/value_codec.hpp. Object 1 exists from the start.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/variant.hpp"
#include "integration/dispatch.hpp"

namespace marlowick::sim {
class World;
}

namespace marlowick::cli {

// A script or line that cannot run. what() is the whole message, which names one position: the
// call ("call 3: ..."), the line of standard input ("line 4: ..."), or the line and column of a
// JSON syntax error. detail() is the message without that position, and column() the column of a
// syntax error in a line of standard input. Exit code 2.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : ScriptError(message, message) {}
  ScriptError(const std::string& message, std::string detail, std::optional<int> column = {})
      : std::runtime_error(message), detail_(std::move(detail)), column_(column) {}
  const std::string& detail() const { return detail_; }
  std::optional<int> column() const { return column_; }

 private:
  std::string detail_;
  std::optional<int> column_;
};

// A file that cannot be read or written. Exit code 1.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One checked call.
struct Call {
  enum class Kind { Operation, Create, Release };
  Kind kind = Kind::Operation;
  int object = 1;                  // the object addressed (Operation, Release)
  const Member* member = nullptr;  // Operation only
  std::vector<Variant> args;
  // What the call would pass over in silence (an unknown keyword), for a warning.
  std::optional<std::string> warning;

  // "GetFileName", "Class_Initialize", "Create", "Release".
  std::string_view opName() const;
};

// Checks calls in order. It follows which objects exist as the run will create and release them,
// so that a call addressing no object is found before anything runs.
class CallChecker {
 public:
  // where: how messages name the call ("call 3", "line 4").
  Call check(const nlohmann::json& call, const std::string& where);

 private:
  // Creates or releases the call's object, or finds that the object it addresses is gone.
  void follow(const Call& call, const std::string& where);

  std::set<int> live_{1};
  std::map<int, std::string> releasedBy_;
  int nextObject_ = 2;
};

// Reads a call given as one line of standard input, the text of one JSON array. Messages name the
// line by its number.
Call parseLine(std::string_view text, CallChecker& checker, int lineNumber);

struct Script {
  std::shared_ptr<sim::World> world;  // the application the calls run against
  std::vector<Call> calls;
};

// Reads and checks a whole script. A string "application" is the path of a world file, relative
// to scriptDir. Throws ScriptError for a bad script or world, FileError for a world file that
// cannot be read.
Script parseScript(std::string_view text, const std::filesystem::path& scriptDir);

// A world file (FileError when it cannot be read, ScriptError when it is no world).
std::shared_ptr<sim::World> loadWorldFile(const std::filesystem::path& path);
// The world of no application running.
std::shared_ptr<sim::World> noApplication();

// The text of a JSON document (FileError when the file cannot be read: "cannot open x.json: No
// such file or directory", the file and the system's reason).
std::string readFile(const std::filesystem::path& path);

}  // namespace marlowick::cli
