// marlowick: the command-line host (docs/cli.md).
#include <iostream>
#include <string>
#include <vector>

#include "cli/host.hpp"

// Drops the program name from argv; runHost's return value becomes the exit status.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return marlowick::cli::runHost(args, std::cin, std::cout, std::cerr);
}
