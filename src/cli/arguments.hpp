#pragma once
// The command line of the host: `marlowick run [OPTIONS] SCRIPT`, `marlowick help`,
// `marlowick --version`.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace marlowick::cli {

// How answers are written (--format).
enum class Format {
  Typed,    // every value with its type, as a later call takes it (the default)
  Objects,  // a dictionary as a JSON object, a collection as an array, numbers and dates plain
  Table,    // a list of records as aligned columns; any other answer as Objects writes it
};

struct Options {
  enum class Command { Run, Help, RunHelp, Version, Gantt, GanttHelp };
  Command command = Command::Help;
  std::string script;                      // a file, or "-" for calls on standard input
  std::optional<std::string> traceFile;    // --trace FILE
  bool tracePretty = false;                // --trace-pretty
  std::optional<std::string> stateFile;    // --state FILE
  std::optional<std::string> worldFile;    // --world FILE
  bool dryRun = false;                     // --dry-run: the application's files kept in memory
  std::optional<std::string> diffFile;     // --diff FILE, or "-" for standard error
  std::optional<std::string> ganttFile;    // run --gantt FILE; gantt -o FILE
  std::string chartInput;                  // gantt: the world or project file drawn
  std::optional<std::string> projectName;  // gantt --project NAME
  bool strict = false;                     // --strict: a warning fails the run
  Format format = Format::Typed;           // --format typed|objects|table
};

// A command line that cannot be run; the message says why, hint() where to read more
// ("see marlowick run --help").
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message, bool aboutRun = false)
      : std::runtime_error(message), aboutRun_(aboutRun) {}
  std::string_view hint() const {
    return aboutRun_ ? "see marlowick run --help" : "see marlowick --help";
  }

 private:
  bool aboutRun_;
};

// args without the program name.
Options parseArguments(const std::vector<std::string>& args);
std::string_view usageText();     // the whole program
std::string_view runUsageText();  // the run command
std::string_view versionText();   // "marlowick 0.1"

}  // namespace marlowick::cli
