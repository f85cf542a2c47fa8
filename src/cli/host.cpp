#include "cli/host.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <istream>
#include <ostream>
#include <string>
#include <utility>

#include "cli/answer_writer.hpp"
#include "cli/arguments.hpp"
#include "cli/file_arguments.hpp"
#include "cli/gantt_command.hpp"
#include "cli/outputs.hpp"
#include "cli/run_reports.hpp"
#include "cli/runner.hpp"
#include "cli/script.hpp"
#include "cli/tracing.hpp"
#include "common/automation_error.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/model/world.hpp"

namespace marlowick::cli {
namespace {

void writeLine(std::ostream& out, const OrderedJson& line) {
  out << line.dump(-1, ' ', false, OrderedJson::error_handler_t::replace) << '\n' << std::flush;
}

// The state replaces the file whole, through a temporary file renamed over it: a run killed while
// writing it must not leave a cut-off world, least of all when the state names the --world file
// the run was read from.
void writeState(const sim::World& world, const std::string& path) {
  try {
    sim::writeFileAtomically(path, [&](const auto& put) { world.saveText(put); });
  } catch (const AutomationError& e) {
    throw FileError(e.description());
  }
}

// A line of standard input that was not run: {"line": 4, "column": 12, "rejected": "..."}, the
// column only for a line that is no JSON.
OrderedJson rejectedLine(int lineNumber, const ScriptError& e) {
  OrderedJson line = OrderedJson::object();
  line["line"] = lineNumber;
  if (e.column()) line["column"] = *e.column();
  line["rejected"] = e.detail();
  return line;
}

// How warnings name a call: "call 3", with the keyword of a SetValue or GetValue call.
std::string callNamed(const Call& call, const std::string& where) {
  std::string name = where + " (" + std::string(call.opName());
  if (call.member && call.args.size() > 1 && call.args[1].isString()) {
    name += " \"" + call.args[1].asString() + "\"";
  }
  return name + ")";
}

// Said once, on the first 429 of a run that was given no application.
constexpr std::string_view kNoWorldHint =
    "marlowick: hint: no application is running, so every operation that attaches records 429; "
    "give a world with --world FILE (or \"application\" in a script)\n";

// One run: the trace outputs, the runner and its objects, the state written at the end.
class Session {
 public:
  Session(const Options& options, std::shared_ptr<sim::World> world, std::ostream& out,
          std::ostream& err, bool hintNoWorld = false)
      : options_(options),
        out_(out),
        reports_(options, *world, err),
        err_(err),
        hintNoWorld_(hintNoWorld),
        runner_(std::move(world),
                makeTracers(options.traceFile, options.tracePretty ? &err : nullptr)) {
    if (auto failed = runner_.start()) writeLine(out_, *failed);
  }

  // Answers the call, then warns of what it passed over (where: "call 3", "line 4").
  void call(const Call& call, const std::string& where) {
    const Answer answer = runner_.call(call);
    buffer_.clear();
    writeAnswer(buffer_, answer, options_.format);
    out_ << buffer_ << std::flush;
    for (const std::string& note : answer.passedOver) {
      err_ << "marlowick: " << callNamed(call, where) << ": warning: passed over " << note << '\n';
      warned_ = true;
    }
    if (hintNoWorld_ && answer.errorNumber == err::CannotCreateObject) {
      err_ << kNoWorldHint;
      hintNoWorld_ = false;
    }
  }
  void write(const OrderedJson& line) { writeLine(out_, line); }
  // Whether a call was warned of after it ran.
  bool warned() const { return warned_; }

  // Releases the objects left and writes the state.
  void finish() {
    for (const OrderedJson& line : runner_.finish()) writeLine(out_, line);
    reports_.write(runner_.world());
    if (options_.stateFile) writeState(runner_.world(), *options_.stateFile);
  }

 private:
  const Options& options_;
  std::ostream& out_;
  RunReports reports_;  // before the runner: a dry run's disk is in place before anything runs
  std::ostream& err_;
  bool hintNoWorld_;
  bool warned_ = false;
  std::string buffer_;  // one answer, written whole
  Runner runner_;
};

// The exit code of a run that went to its end: with --strict, a warning after a call fails it.
int ranExit(const Options& options, const Session& session) {
  return options.strict && session.warned() ? kExitUsage : kExitRan;
}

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
  for (size_t i = 0; i < script.calls.size(); ++i) {
    const std::optional<std::string>& warning = script.calls[i].warning;
    if (!warning) continue;
    const std::string where = options.script + ": call " + std::to_string(i + 1) + ": ";
    if (options.strict) throw ScriptError(where + *warning + " (refused: --strict)");
    err << "marlowick: " << where << "warning: " << *warning << '\n';
  }
  if (auto world = worldOption(options)) script.world = std::move(world);
  Session session(options, script.world, out, err);
  for (size_t i = 0; i < script.calls.size(); ++i) {
    session.call(script.calls[i], "call " + std::to_string(i + 1));
  }
  session.finish();
  return ranExit(options, session);
}

// A host that answers calls for hours gives back what a call freed. The C library's allocator
// keeps freed memory for the next request, and a large answer (every task of a schedule) would
// otherwise stay in the process's memory until the host ends.
void returnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// Each line is checked when it arrives. A bad line is answered as rejected, runs nothing and
// changes nothing, and the run goes on; the exit code tells whether any line was bad.
int runLines(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
  std::shared_ptr<sim::World> world = worldOption(options);
  Session session(options, world ? world : noApplication(), out, err, !world);
  CallChecker checker;
  const std::filesystem::path folder = callFolder("");
  std::string line;
  int lineNumber = 0;
  bool anyRejected = false;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (blank(line)) continue;
    try {
      Call call = parseLine(line, checker, lineNumber);
      resolveFileArguments(call, folder);
      const std::string where = "line " + std::to_string(lineNumber);
      if (call.warning && options.strict) {
        throw ScriptError(where + ": " + *call.warning, *call.warning + " (refused: --strict)");
      }
      if (call.warning) err << "marlowick: " << where << ": warning: " << *call.warning << '\n';
      session.call(call, where);
    } catch (const ScriptError& e) {
      session.write(rejectedLine(lineNumber, e));
      anyRejected = true;
    }
    returnFreedMemory();
  }
  session.finish();
  return anyRejected ? kExitUsage : ranExit(options, session);
}

// One line for the error and one for where to read more; the usage itself only when asked for.
int usageError(const UsageError& e, std::ostream& err) {
  err << "marlowick: " << e.what() << '\n' << e.hint() << '\n';
  return kExitUsage;
}

}  // namespace

int runHost(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err) {
  if (args.empty()) {  // a first try: the whole usage, but still a command line that did nothing
    err << usageText();
    return kExitUsage;
  }
  Options options;
  try {
    options = parseArguments(args);
  } catch (const UsageError& e) {
    return usageError(e, err);
  }
  switch (options.command) {
    case Options::Command::Help:
      out << usageText();
      return kExitRan;
    case Options::Command::RunHelp:
      out << runUsageText();
      return kExitRan;
    case Options::Command::Version:
      out << versionText();
      return kExitRan;
    case Options::Command::GanttHelp:
      out << ganttUsageText();
      return kExitRan;
    case Options::Command::Gantt:
    case Options::Command::Run:
      break;
  }
  try {
    if (options.command == Options::Command::Gantt) {
      runGantt(options);
      return kExitRan;
    }
    checkOutputs(options);
    return options.script == "-" ? runLines(options, in, out, err) : runFile(options, out, err);
  } catch (const UsageError& e) {
    return usageError(e, err);
  } catch (const ScriptError& e) {
    err << "marlowick: " << e.what() << '\n';
    return kExitUsage;
  } catch (const FileError& e) {
    err << "marlowick: " << e.what() << '\n';
    return kExitFile;
  }
}

}  // namespace marlowick::cli
