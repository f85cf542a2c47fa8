#pragma once
// The command line of the host: `marlowick run [OPTIONS] SCRIPT` and `marlowick help`.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace marlowick::cli {

struct Options {
  enum class Command { Run, Help };
  Command command = Command::Help;
  std::string script;                    // a file, or "-" for calls on standard input
  std::optional<std::string> traceFile;  // --trace FILE
  bool tracePretty = false;              // --trace-pretty
  std::optional<std::string> stateFile;  // --state FILE
  std::optional<std::string> worldFile;  // --world FILE
};

// A command line that cannot be run; the message says why (the usage text follows it).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// args without the program name.
Options parseArguments(const std::vector<std::string>& args);
std::string_view usageText();

}  // namespace marlowick::cli
