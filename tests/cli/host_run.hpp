#pragma once
// The command-line host run in the test's own process, standard input given as text: its exit
// code and what it wrote to standard output and standard error.
#include <sstream>
#include <string>
#include <vector>

#include "cli/host.hpp"

namespace marlowick::cli::test_host {

struct HostRun {
  int code;
  std::string out, err;
};

inline HostRun host(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int code = runHost(args, in, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace marlowick::cli::test_host
