#include "cli/arguments.hpp"

#include <utility>

namespace marlowick::cli {
namespace {

// "--name VALUE" or "--name=VALUE"; i is moved past what was used.
std::optional<std::string> valueOption(const std::vector<std::string>& args, size_t& i,
                                       std::string_view name) {
  const std::string& arg = args[i];
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    std::string value = arg.substr(name.size() + 1);
    if (value.empty()) throw UsageError(std::string(name) + " needs a file name");
    return value;
  }
  if (arg != name) return std::nullopt;
  if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs a file name");
  return args[++i];
}

void setOnce(std::optional<std::string>& slot, std::string value, std::string_view name) {
  if (slot) throw UsageError(std::string(name) + " is given twice");
  slot = std::move(value);
}

Options parseRun(const std::vector<std::string>& args) {
  Options options;
  options.command = Options::Command::Run;
  bool haveScript = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (auto v = valueOption(args, i, "--trace")) {
      setOnce(options.traceFile, std::move(*v), "--trace");
    } else if (auto v = valueOption(args, i, "--state")) {
      setOnce(options.stateFile, std::move(*v), "--state");
    } else if (auto v = valueOption(args, i, "--world")) {
      setOnce(options.worldFile, std::move(*v), "--world");
    } else if (arg == "--trace-pretty") {
      options.tracePretty = true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      throw UsageError("unknown option " + arg);
    } else if (haveScript) {
      throw UsageError("one script at a time (got " + options.script + " and " + arg + ")");
    } else {
      options.script = arg;
      haveScript = true;
    }
  }
  if (!haveScript) throw UsageError("run needs a script (a file, or - for standard input)");
  return options;
}

}  // namespace

Options parseArguments(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  const std::string& command = args[0];
  if (command == "help" || command == "--help" || command == "-h") return Options{};
  if (command == "run") return parseRun(args);
  throw UsageError("unknown command " + command);
}

std::string_view usageText() {
  return R"(usage: marlowick run [OPTIONS] SCRIPT
       marlowick help

Runs a script of host calls on Integration objects against a simulated Microsoft Project and
prints one JSON line per call: its result and the error state after it.

SCRIPT is a JSON file {"application": WORLD, "calls": [[OPERATION, ARGS...], ...]}, or - to read
one call per line from standard input and answer each line at once.

options:
  --trace FILE     write every trace-object call to FILE, one line each (operation TAB text)
  --trace-pretty   write the trace to standard error as an indented call tree
  --state FILE     after the last call, write the simulated application's state as a world
  --world FILE     the world to run against (replaces the script's application; with - the only
                   way to give one)

A script is checked as a whole before its first call runs; with - each line when it arrives.

exit codes: 0 the script ran, 1 a file could not be read or written, 2 a bad script, line or
command line.
See docs/cli.md.
)";
}

}  // namespace marlowick::cli
