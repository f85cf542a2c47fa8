/*
 * Turns the argument list into an Options value or throws UsageError with the reason.
 * parseArguments looks at the first argument: help and version are settled there, run goes to
 * parseRun and gantt to parseGanttArguments. parseRun walks the list once with an index that
 * valueOption pushes forward when an option takes the next argument as its value. File names are
 * stored here, not opened. The two usage texts are joined from shared pieces on first use.
 */
#include "cli/arguments.hpp"

#include <utility>

#include "cli/gantt_command.hpp"
#include "cli/suggest.hpp"

#ifndef MARLOWICK_VERSION
#error "MARLOWICK_VERSION is defined by the build (the project version)"
#endif

namespace marlowick::cli {
namespace {

// What an option's value is, for messages.
const char* what(std::string_view name) { return name == "--format" ? "a format" : "a file name"; }

// "--name VALUE" or "--name=VALUE"; i is moved past what was used.
std::optional<std::string> valueOption(const std::vector<std::string>& args, size_t& i,
                                       std::string_view name) {
  const std::string& arg = args[i];
  // The size test keeps arg[name.size()] in range. Asking for '=' right after the name keeps
  // "--trace" from matching "--trace-pretty".
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    std::string value = arg.substr(name.size() + 1);
    if (value.empty()) throw UsageError(std::string(name) + " needs " + what(name), true);
    return value;
  }
  if (arg != name) return std::nullopt;
  // The next argument is taken as it stands, even with a leading dash, which is what lets "--diff
  // -" work.
  if (i + 1 >= args.size()) throw UsageError(std::string(name) + " needs " + what(name), true);
  // i is left on the value, not past it; the loop's own ++i then steps to the next option.
  return args[++i];
}

// The optional doubles as the mark that the option was seen, so a repeat is refused instead of the
// later value winning.
void setOnce(std::optional<std::string>& slot, std::string value, std::string_view name) {
  if (slot) throw UsageError(std::string(name) + " is given twice", true);
  slot = std::move(value);
}

// For commands that carry no further settings; the other fields keep their defaults.
Options only(Options::Command command) {
  Options options;
  options.command = command;
  return options;
}

// The options of run, for did-you-mean.
const std::vector<std::string_view> kRunOptions = {"trace",   "trace-pretty", "state", "world",
                                                   "dry-run", "diff",         "gantt", "strict",
                                                   "format",  "help"};

// A flag: "--name" alone; "--name=..." is told that the flag takes no value.
bool flag(const std::string& arg, std::string_view name) {
  if (arg == name) return true;
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    // Refused here so that "--strict=yes" gets a message about the value, not one about an unknown
    // option.
    throw UsageError(std::string(name) + " takes no value (got " + arg + ")", true);
  }
  return false;
}

// Names match exactly, in lower case. A miss throws, with a suggestion added when nearestName
// finds one.
Format formatNamed(const std::string& name) {
  if (name == "typed") return Format::Typed;
  if (name == "objects") return Format::Objects;
  if (name == "table") return Format::Table;
  std::string message = "--format is typed, objects or table, not " + name;
  if (auto near = nearestName(name, {"typed", "objects", "table"})) {
    message += "; did you mean " + std::string(*near) + "?";
  }
  throw UsageError(message, true);
}

std::string unknownOption(const std::string& arg) {
  std::string message = "unknown option " + arg;
  // Compared without the dashes, which every option shares.
  std::string name = arg.substr(0, arg.find('='));
  // "--trce=x" is compared as "trce". For an argument of dashes alone find_first_not_of gives
  // npos, and erase then empties the name.
  name.erase(0, name.find_first_not_of('-'));
  if (auto near = nearestName(name, kRunOptions)) {
    message += "; did you mean --" + std::string(*near) + "?";
  }
  return message;
}

// Options and script may come in any order. The branches are tried from top to bottom, and each
// valueOption that does not match leaves i alone, so the next test sees the same argument.
Options parseRun(const std::vector<std::string>& args) {
  Options options;
  options.command = Options::Command::Run;
  bool haveScript = false;
  bool optionsEnded = false;  // after "--" every argument is the script
  std::optional<std::string> format;
  // args[0] is "run" itself.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is the script (standard input), not an option. The empty test must come before
    // arg[0] is looked at.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      if (haveScript) {
        throw UsageError("one script at a time (got " + options.script + " and " + arg + ")", true);
      }
      options.script = arg;
      haveScript = true;
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (auto v = valueOption(args, i, "--trace")) {
      setOnce(options.traceFile, std::move(*v), "--trace");
    } else if (auto v = valueOption(args, i, "--state")) {
      setOnce(options.stateFile, std::move(*v), "--state");
    } else if (auto v = valueOption(args, i, "--world")) {
      setOnce(options.worldFile, std::move(*v), "--world");
    } else if (auto v = valueOption(args, i, "--diff")) {
      setOnce(options.diffFile, std::move(*v), "--diff");
    } else if (auto v = valueOption(args, i, "--gantt")) {
      setOnce(options.ganttFile, std::move(*v), "--gantt");
    } else if (flag(arg, "--dry-run")) {
      options.dryRun = true;
    } else if (auto v = valueOption(args, i, "--format")) {
      // options.format starts out as Typed and cannot tell whether --format was given, so the raw
      // text goes through its own optional to catch a second one.
      setOnce(format, std::move(*v), "--format");
      options.format = formatNamed(*format);
    } else if (flag(arg, "--trace-pretty")) {
      options.tracePretty = true;
    } else if (flag(arg, "--strict")) {
      options.strict = true;
    } else if (flag(arg, "--help") || arg == "-h") {
      // Help drops whatever was parsed so far and needs no script. A mistake earlier on the line
      // is still reported first, since its exception is thrown before the loop gets here.
      return only(Options::Command::RunHelp);
    } else {
      // Only arguments with a leading dash come this far; the first branch took the rest as the
      // script.
      throw UsageError(unknownOption(arg), true);
    }
  }
  // A separate flag is needed because an empty argument counts as a script too, so options.script
  // being empty does not prove that none was given.
  if (!haveScript) throw UsageError("run needs a script (a file, or - for standard input)", true);
  return options;
}

std::string unknownCommand(const std::string& command) {
  std::string message = "unknown command " + command;
  if (auto near = nearestName(command, {"run", "gantt", "help"})) {
    message += "; did you mean " + std::string(*near) + "?";
  }
  return message;
}

}  // namespace

// The errors thrown directly here leave aboutRun false, so their hint points to the general help;
// those from parseRun point to the help of run.
Options parseArguments(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no command given");
  const std::string& command = args[0];
  if (command == "help" || command == "--help" || command == "-h") {
    // The exact count matters: args[1] exists only from two arguments on, and a bare "help" falls
    // through to the whole program's usage.
    if (args.size() == 2 && args[1] == "run") return only(Options::Command::RunHelp);
    if (args.size() == 2 && args[1] == "gantt") return only(Options::Command::GanttHelp);
    if (args.size() > 1) throw UsageError("help knows only run and gantt, not " + args[1]);
    return only(Options::Command::Help);
  }
  if (command == "--version") {
    if (args.size() > 1) throw UsageError("--version takes no arguments");
    return only(Options::Command::Version);
  }
  if (command == "run") return parseRun(args);
  if (command == "gantt") return parseGanttArguments(args);
  throw UsageError(unknownCommand(command));
}

namespace {

// The run command's usage is its synopsis and this; the whole program's usage puts the synopsis
// of every command before this.
constexpr std::string_view kRunText =
    R"(Runs a script of host calls on Integration objects against a simulated Microsoft Project and
prints one JSON line per call: its result and the error state after it.

SCRIPT is a JSON file {"application": WORLD, "calls": [[OPERATION, ARGS...], ...]}, or - to read
one call per line from standard input and answer each line at once.

options:
  --trace FILE     write every trace-object call to FILE, one line each (operation TAB text)
  --trace-pretty   write the trace to standard error as an indented call tree
  --state FILE     after the last call, write the simulated application's state as a world
  --world FILE     the world to run against (replaces the script's application; with - the only
                   way to give one)
  --dry-run        run with the same answers and trace, but write, rename and delete no file of
                   the application's: a save is kept in memory for the rest of the run
  --diff FILE      after the last call, write every change the run made to the schedules, one
                   JSON line each; with - write them readably to standard error
  --gantt FILE     after the last call, draw the schedules as an SVG Gantt chart, the run's
                   changes marked
  --format FORMAT  typed (the default: every value with its type, as a call takes it back),
                   objects (dictionaries as JSON objects, numbers and dates plain), or table
                   (a list of records as aligned columns)
  --strict         a warning fails the run: a script with an unknown keyword is refused, and
                   a run in which a command passed over records ends with exit code 2
  --               ends the options: what follows is the script
  -h, --help       show the usage of run

A script is checked as a whole before its first call runs: a bad one runs nothing. A keyword of
GetValue or SetValue that the component does not know (it would do nothing) is warned of on
standard error before anything runs, and so is each record a command passed over. With - each
line is checked when it arrives; a bad line is answered with {"line": N, "rejected": MESSAGE}
and the run goes on with the next. The --trace, --state, --diff and --gantt files must be writable
before anything runs, and none may be the script itself or another output.

exit codes: 0 the script ran, 1 a file could not be read or written, 2 a bad script, a bad line
on standard input, a bad command line, or (with --strict) a warning.
See docs/cli.md.
)";

// Stands in front of kRunText for "run --help", where kCommands would list the other commands as
// well.
constexpr std::string_view kRunSynopsis = "usage: marlowick run [OPTIONS] SCRIPT\n\n";

constexpr std::string_view kCommands =
    R"(usage: marlowick run [OPTIONS] SCRIPT   run a script of host calls (marlowick run --help)
       marlowick gantt INPUT -o FILE    draw a world or project file (marlowick gantt --help)
       marlowick help                   show this text (also --help, -h)
       marlowick --version              show the version

)";

}  // namespace

std::string_view usageText() {
  // The returned view points into this string, so it must be static: a local one would be gone
  // when the caller reads the view. It is built once, on the first call.
  static const std::string text = std::string(kCommands) + std::string(kRunText);
  return text;
}

std::string_view runUsageText() {
  static const std::string text = std::string(kRunSynopsis) + std::string(kRunText);
  return text;
}

// The macro has to expand to a string literal, since the three pieces are joined at compile time
// and the view points at the result.
std::string_view versionText() { return "marlowick " MARLOWICK_VERSION "\n"; }

}  // namespace marlowick::cli
