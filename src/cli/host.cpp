#include "cli/host.hpp"

#include <fstream>
#include <istream>
#include <ostream>
#include <utility>

#include "cli/arguments.hpp"
#include "cli/runner.hpp"
#include "cli/script.hpp"
#include "cli/tracing.hpp"
#include "sim/world.hpp"

namespace marlowick::cli {
namespace {

void writeLine(std::ostream& out, const OrderedJson& line) {
  out << line.dump(-1, ' ', false, OrderedJson::error_handler_t::replace) << '\n' << std::flush;
}

void writeState(const sim::World& world, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << world.save().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  file.close();
  if (!file) throw FileError("cannot write " + path);
}

// One run: the trace outputs, the runner and its objects, the state written at the end.
class Session {
 public:
  Session(const Options& options, std::shared_ptr<sim::World> world, std::ostream& out,
          std::ostream& err)
      : options_(options),
        out_(out),
        runner_(std::move(world),
                makeTracers(options.traceFile, options.tracePretty ? &err : nullptr)) {
    if (auto failed = runner_.start()) writeLine(out_, *failed);
  }

  void call(const Call& call) { writeLine(out_, runner_.run(call)); }

  // Releases the objects left and writes the state.
  void finish() {
    for (const OrderedJson& line : runner_.finish()) writeLine(out_, line);
    if (options_.stateFile) writeState(runner_.world(), *options_.stateFile);
  }

 private:
  const Options& options_;
  std::ostream& out_;
  Runner runner_;
};

std::shared_ptr<sim::World> worldOption(const Options& options) {
  return options.worldFile ? loadWorldFile(*options.worldFile) : nullptr;
}

int runFile(const Options& options, std::ostream& out, std::ostream& err) {
  const std::filesystem::path path(options.script);
  Script script;
  try {
    script = parseScript(readFile(path), path.parent_path());
  } catch (const ScriptError& e) {
    throw ScriptError(options.script + ": " + e.what());
  }
  if (auto world = worldOption(options)) script.world = std::move(world);
  Session session(options, script.world, out, err);
  for (const Call& call : script.calls) session.call(call);
  session.finish();
  return kExitRan;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// Each line is checked when it arrives; a bad one ends the run after the calls before it.
int runLines(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
  std::shared_ptr<sim::World> world = worldOption(options);
  Session session(options, world ? world : noApplication(), out, err);
  CallChecker checker;
  std::string line;
  int lineNumber = 0;
  int callNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (blank(line)) continue;
    const std::string where =
        "call " + std::to_string(++callNumber) + " (line " + std::to_string(lineNumber) + ")";
    try {
      session.call(parseCall(line, checker, where));
    } catch (const ScriptError& e) {
      err << "marlowick: standard input: " << e.what() << '\n';
      session.finish();
      return kExitUsage;
    }
  }
  session.finish();
  return kExitRan;
}

}  // namespace

int runHost(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err) {
  Options options;
  try {
    options = parseArguments(args);
  } catch (const UsageError& e) {
    err << "marlowick: " << e.what() << "\n\n" << usageText();
    return kExitUsage;
  }
  if (options.command == Options::Command::Help) {
    out << usageText();
    return kExitRan;
  }
  try {
    return options.script == "-" ? runLines(options, in, out, err) : runFile(options, out, err);
  } catch (const ScriptError& e) {
    err << "marlowick: " << e.what() << '\n';
    return kExitUsage;
  } catch (const FileError& e) {
    err << "marlowick: " << e.what() << '\n';
    return kExitFile;
  }
}

}  // namespace marlowick::cli
