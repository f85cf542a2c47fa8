// The marlowick program itself: exit codes, messages, standard input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <string>

#include "temp_dir.hpp"

namespace marlowick::cli {
namespace {

using test_files::readText;
using test_files::TempDir;

// The texts in err and out are looked up as substrings, so an empty one is found at position 0 and
// checks nothing. A case with "" there makes no claim that the stream stayed empty.
struct Case {
  const char* name;
  std::string args;  // after the program name; $D is the test's directory
  std::string input;
  int code;
  const char* err;  // a part of standard error
  const char* out;  // a part of standard output
};

std::string expand(std::string text, const std::string& dir) {
  // Each search starts again at the beginning of the text, so dir must not contain "$D" itself or
  // the loop would not end. With dir "/tmp/t", "run $D/a.json --state $D/b.json" takes two rounds
  // and becomes "run /tmp/t/a.json --state /tmp/t/b.json".
  for (size_t p; (p = text.find("$D")) != std::string::npos;) text.replace(p, 2, dir);
  return text;
}

TEST(Binary, ExitCodesAndMessages) {
  TempDir dir;
  // No world is given, so GetFileName fails and GetErrorNumber then answers 429. The case still
  // expects exit code 0, because a failing call is an answer of the run and not a failure of the
  // program.
  dir.write("good.json", R"({"calls": [["GetFileName", "ROOT"], ["GetErrorNumber"]]})");
  dir.write("bad.json", R"({"calls": [["GetErrorNumber"], ["Opn", "x"]]})");
  dir.write("broken.json", R"({"calls": [)");
  dir.write("world.json", R"({"projects": [{"name": "A.mpp", "summary": {"name": "A-1"}}]})");
  // The codes expected here are 2 for a command line or script that is refused, 1 for a file that
  // cannot be read or written, and 0 otherwise.
  const Case cases[] = {
      {"no command", "", "", 2, "usage: marlowick run", ""},
      {"help", "help", "", 0, "", "usage: marlowick run"},
      {"unknown command", "walk x", "", 2, "unknown command walk", ""},
      {"unknown option", "run --fast $D/good.json", "", 2, "unknown option --fast", ""},
      {"no script", "run --trace-pretty", "", 2, "run needs a script", ""},
      {"trace without file", "run $D/good.json --trace", "", 2, "--trace needs a file name", ""},
      {"good script", "run $D/good.json", "", 0, "", R"("result":{"Long":429})"},
      {"unknown operation", "run $D/bad.json", "", 2, "bad.json: call 2: unknown operation \"Opn\"",
       ""},
      {"invalid JSON", "run $D/broken.json", "", 2,
       "broken.json: invalid JSON: parse error at line 1", ""},
      {"missing script", "run $D/none.json", "", 1, "none.json: No such file or directory", ""},
      {"missing world", "run --world $D/none.json $D/good.json", "", 1,
       "none.json: No such file or directory", ""},
      {"state not writable", "run $D/good.json --state $D/no/dir/state.json", "", 1, "cannot write",
       "GetErrorNumber"},
      {"trace not writable", "run $D/good.json --trace $D/no/dir/t.txt", "", 1,
       "cannot write the trace file", ""},
      {"standard input", "run -", "[\"GetFileName\", \"ROOT\"]\n[\"GetErrorMessage\"]\n", 0, "",
       R"("result":"ActiveX component can't create object")"},
      {"world on standard input", "run --world $D/world.json -", "[\"GetCurrentID\"]\n", 0, "",
       R"("result":"ROOT","error":{"number":0)"},
      {"bad line on standard input", "run -", "[\"GetErrorNumber\"]\n[\"@3\", \"Release\"]\n", 2,
       "call 2 (line 2): object 3 does not exist", R"("op":"GetErrorNumber")"},
      {"pretty trace", "run --trace-pretty $D/good.json", "", 0,
       "> Integration.CADintegr2_GetFileName", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // in.txt is rewritten for each case, also with empty input, so the program reads an empty file
    // instead of waiting on the terminal of the test run.
    std::string in = dir.write("in.txt", c.input);
    // The shell splits this line and the paths are not quoted, so the program's path and the test
    // directory must hold no spaces.
    std::string command = std::string(MARLOWICK_HOST) + " " + expand(c.args, dir.path().string()) +
                          " <" + in + " >" + dir.file("out.txt") + " 2>" + dir.file("err.txt");
    int status = std::system(command.c_str());
    // std::system returns a wait status, and WEXITSTATUS has a meaning only after a normal exit,
    // so this check has to come first.
    ASSERT_TRUE(WIFEXITED(status));
    std::string out = readText(dir.file("out.txt")), err = readText(dir.file("err.txt"));
    EXPECT_EQ(WEXITSTATUS(status), c.code) << err;
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace marlowick::cli
