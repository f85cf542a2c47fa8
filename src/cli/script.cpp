#include "cli/script.hpp"

#include <filesystem>
#include <utility>

#include "cli/file_arguments.hpp"
#include "cli/keyword_check.hpp"
#include "cli/suggest.hpp"
#include "common/text.hpp"
#include "input/json_text.hpp"
#include "input/user_file.hpp"
#include "input/value_codec.hpp"
#include "sim/model/world.hpp"

namespace marlowick::cli {
namespace {

using nlohmann::json;

std::string shown(const json& j) {
  std::string text = j.dump(-1, ' ', false, json::error_handler_t::replace);
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// The parsed text: a syntax error, a number beyond any double or 64-bit integer, or nesting
// beyond the limit is a ScriptError "line L, column C: invalid JSON: ..." (the position where the
// parser names one).
json parseJson(std::string_view text) {
  try {
    return input::parseJson(text);
  } catch (const input::JsonError& e) {
    throw ScriptError(e.what(), e.reason(), e.column());
  }
}

std::string plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// "@N" with N a positive number; 0 when the text is no such address.
int objectNumber(const std::string& text) {
  if (text.size() < 2 || text.size() > 10 || text[0] != '@' || text[1] == '0') return 0;
  int n = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

// A call that cannot run: the message names the call where it is, detail() is without it.
[[noreturn]] void fail(const std::string& where, const std::string& detail) {
  throw ScriptError(where + ": " + detail, detail);
}

Call::Kind hostWord(const std::string& name) {
  std::string u = upper(name);
  if (u == "CREATE") return Call::Kind::Create;
  if (u == "RELEASE") return Call::Kind::Release;
  return Call::Kind::Operation;
}

}  // namespace

std::string_view Call::opName() const {
  switch (kind) {
    case Kind::Create:
      return "Create";
    case Kind::Release:
      return "Release";
    case Kind::Operation:
      return member ? member->name : std::string_view("?");
  }
  return "?";
}

namespace {

// A misspelt operation is answered with the nearest name when one is close.
std::string unknownOperation(const std::string& name) {
  std::string message = "unknown operation \"" + name + "\"";
  if (auto near = nearestOperation(name)) message += "; did you mean " + std::string(*near) + "?";
  return message;
}

// The operation at call[pos] and the arguments after it.
void readOperation(const json& call, size_t pos, const std::string& where, Call& result) {
  const json& op = call[pos];
  if (!op.is_string()) {
    fail(where, "the operation must be a name in a string, not " + shown(op));
  }
  const std::string name = op.get<std::string>();
  result.kind = hostWord(name);
  size_t expected = 0;
  if (result.kind == Call::Kind::Operation) {
    result.member = findMember(name);
    if (!result.member) fail(where, unknownOperation(name));
    expected = result.member->params.size();
  }
  const size_t given = call.size() - pos - 1;
  if (given != expected) {
    fail(where, std::string(result.opName()) + " takes " + plural(expected, "argument") + ", not " +
                    std::to_string(given));
  }
  for (size_t i = 0; i < given; ++i) {
    try {
      result.args.push_back(input::decodeValue(call[pos + 1 + i]));
    } catch (const input::ValueError& e) {
      const std::string detail = "argument " + std::to_string(i + 1) + ": " + e.what();
      throw ScriptError(where + ", " + detail, detail);
    }
  }
  if (result.member) result.warning = keywordWarning(*result.member, result.args);
}

}  // namespace

Call CallChecker::check(const json& call, const std::string& where) {
  if (!call.is_array()) {
    fail(where, "a call is a JSON array [\"Operation\", arguments...], not " + shown(call));
  }
  if (call.empty()) fail(where, "the call is empty; it starts with an operation");
  Call result;
  const bool addressed = call[0].is_string() && call[0].get<std::string>().rfind('@', 0) == 0;
  if (addressed) {
    result.object = objectNumber(call[0].get<std::string>());
    if (result.object == 0) {
      fail(where, shown(call[0]) + " does not name an object; write \"@1\", \"@2\", ...");
    }
    if (call.size() < 2) fail(where, "an operation must follow " + shown(call[0]));
  }
  readOperation(call, addressed ? 1 : 0, where, result);
  if (result.kind == Call::Kind::Create && addressed) {
    fail(where, "Create makes a new object and is not called on one; drop " + shown(call[0]));
  }
  follow(result, where);
  return result;
}

void CallChecker::follow(const Call& call, const std::string& where) {
  if (call.kind == Call::Kind::Create) {
    live_.insert(nextObject_++);
    return;
  }
  if (!live_.count(call.object)) {
    auto released = releasedBy_.find(call.object);
    fail(where, "object " + std::to_string(call.object) + " does not exist" +
                    (released != releasedBy_.end() ? " (" + released->second + " released it)"
                                                   : " (no Create made it yet)"));
  }
  if (call.kind == Call::Kind::Release) {
    live_.erase(call.object);
    releasedBy_[call.object] = where;
  }
}

namespace {

// Said of every line that is no call, whether it is no JSON or JSON of another shape.
constexpr std::string_view kLineHint =
    "each line is one call: a JSON array [\"Operation\", arguments...]";

}  // namespace

Call parseLine(std::string_view text, CallChecker& checker, int lineNumber) {
  const std::string where = "line " + std::to_string(lineNumber);
  json call;
  try {
    call = parseJson(text);
  } catch (const ScriptError& e) {  // the line alone is line 1 to the parser; its column holds
    const std::string detail = e.detail() + "; " + std::string(kLineHint);
    const std::string position =
        e.column() ? where + ", column " + std::to_string(*e.column()) : where;
    throw ScriptError(position + ": " + detail, detail, e.column());
  }
  if (!call.is_array()) fail(where, shown(call) + " is not a call; " + std::string(kLineHint));
  return checker.check(call, where);
}

std::string readFile(const std::filesystem::path& path) {
  try {
    return input::readUserFile(path);
  } catch (const input::UserFileError& e) {
    throw FileError(e.what());
  }
}

std::shared_ptr<sim::World> noApplication() { return sim::World::load(nullptr); }

std::shared_ptr<sim::World> loadWorldFile(const std::filesystem::path& path) {
  // Read here first: a file that cannot be read is no bad script. A JSON error is told with its
  // line and column; a large world is never held as a tree.
  const std::string text = readFile(path);
  try {
    return sim::World::loadText(text, path.parent_path().string());
  } catch (const std::exception& e) {  // JSON, the world, or a project file that failed
    throw ScriptError(path.string() + ": " + e.what());
  }
}

namespace {

std::shared_ptr<sim::World> loadApplication(const json& application,
                                            const std::filesystem::path& scriptDir) {
  if (application.is_null()) return noApplication();
  if (application.is_string()) {
    try {
      return loadWorldFile(scriptDir / application.get<std::string>());
    } catch (const ScriptError& e) {
      throw ScriptError(std::string("application: ") + e.what());
    }
  }
  if (!application.is_object()) {
    throw ScriptError("application: a world object, the name of a world file, or null; not " +
                      shown(application));
  }
  try {
    return sim::World::load(application, scriptDir.string());
  } catch (const std::exception& e) {
    throw ScriptError(std::string("application: ") + e.what());
  }
}

}  // namespace

Script parseScript(std::string_view text, const std::filesystem::path& scriptDir) {
  const json script = parseJson(text);
  if (!script.is_object()) {
    throw ScriptError("a script is a JSON object {\"application\": ..., \"calls\": [...]}");
  }
  for (const auto& [key, value] : script.items()) {
    if (key != "application" && key != "calls") {
      throw ScriptError("unknown key \"" + key + "\" (a script has \"application\" and \"calls\")");
    }
  }
  auto calls = script.find("calls");
  if (calls == script.end() || !calls->is_array()) {
    throw ScriptError(
        "a script needs \"calls\": a list of calls [[\"Operation\", arguments...], ...]");
  }
  Script result;
  CallChecker checker;
  const std::filesystem::path folder = callFolder(scriptDir);
  for (size_t i = 0; i < calls->size(); ++i) {
    result.calls.push_back(checker.check((*calls)[i], "call " + std::to_string(i + 1)));
    resolveFileArguments(result.calls.back(), folder);
  }
  auto application = script.find("application");
  result.world = loadApplication(application == script.end() ? json() : *application, scriptDir);
  return result;
}

}  // namespace marlowick::cli
