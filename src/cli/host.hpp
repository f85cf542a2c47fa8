#pragma once
// The host program as a whole: runs a command line against streams and returns the exit code.
//   0  the script ran (whatever the operations recorded)
//   1  a file could not be read or written
//   2  a bad script or command line, or a rejected line on standard input
#include <iosfwd>
#include <string>
#include <vector>

namespace marlowick::cli {

inline constexpr int kExitRan = 0;
inline constexpr int kExitFile = 1;
inline constexpr int kExitUsage = 2;

// args without the program name. Output lines go to out, messages and the pretty trace to err;
// in is read for the script "-".
int runHost(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
            std::ostream& err);

}  // namespace marlowick::cli
