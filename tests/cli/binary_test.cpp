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

struct Case {
  const char* name;
  std::string args;  // after the program name; $D is the test's directory
  std::string input;
  int code;
  std::string err;  // a part of standard error; $D as in args
  std::string out;  // a part of standard output
};

std::string expand(std::string text, const std::string& dir) {
  for (size_t p; (p = text.find("$D")) != std::string::npos;) text.replace(p, 2, dir);
  return text;
}

TEST(Binary, ExitCodesAndMessages) {
  TempDir dir;
  dir.write("good.json", R"({"calls": [["GetFileName", "ROOT"], ["GetErrorNumber"]]})");
  dir.write("bad.json", R"({"calls": [["GetErrorNumber"], ["Opn", "x"]]})");
  dir.write("broken.json", R"({"calls": [)");
  dir.write("world.json", R"({"projects": [{"name": "A.mpp", "summary": {"name": "A-1"}}]})");
  dir.write("lost.json", R"({"application": "gone.json", "calls": []})");
  const Case cases[] = {
      {"no command", "", "", 2, "usage: marlowick run", ""},
      {"help", "help", "", 0, "", "usage: marlowick run"},
      {"version", "--version", "", 0, "", "marlowick 0."},
      {"run help", "run --help", "", 0, "", "  --state FILE"},
      {"unknown command", "walk x", "", 2, "unknown command walk", ""},
      {"unknown option", "run --fast $D/good.json", "", 2, "unknown option --fast", ""},
      {"no script", "run --trace-pretty", "", 2, "run needs a script", ""},
      {"trace without file", "run $D/good.json --trace", "", 2, "--trace needs a file name", ""},
      {"good script", "run $D/good.json", "", 0, "", R"("result":{"Long":429})"},
      {"unknown operation", "run $D/bad.json", "", 2, "bad.json: call 2: unknown operation \"Opn\"",
       ""},
      {"invalid JSON", "run $D/broken.json", "", 2,
       "broken.json: line 1, column 12: invalid JSON: syntax error", ""},
      {"missing script", "run $D/none.json", "", 1,
       "marlowick: cannot open $D/none.json: No such file or directory\n", ""},
      {"missing world", "run --world $D/none.json $D/good.json", "", 1,
       "cannot open $D/none.json: No such file or directory", ""},
      {"missing world of the script", "run $D/lost.json", "", 1,
       "cannot open $D/gone.json: No such file or directory", ""},
      {"missing world on standard input", "run --world $D/none.json -", "[\"GetCurrentID\"]\n", 1,
       "cannot open $D/none.json: No such file or directory", ""},
      {"state not writable", "run $D/good.json --state $D/no/dir/state.json", "", 1,
       "cannot write $D/no/dir/state.json: No such file or directory", ""},
      {"trace not writable", "run $D/good.json --trace $D/no/dir/t.txt", "", 1,
       "cannot write $D/no/dir/t.txt: No such file or directory", ""},
      {"script is a folder", "run $D", "", 1, "cannot open $D: Is a directory", ""},
      {"standard input", "run -", "[\"GetFileName\", \"ROOT\"]\n[\"GetErrorMessage\"]\n", 0, "",
       R"("result":"ActiveX component can't create object")"},
      {"world on standard input", "run --world $D/world.json -", "[\"GetCurrentID\"]\n", 0, "",
       R"("result":"ROOT","error":{"number":0)"},
      {"bad line on standard input", "run -", "[\"@3\", \"Release\"]\n[\"GetErrorNumber\"]\n", 2,
       "",
       R"x({"line":1,"rejected":"object 3 does not exist (no Create made it yet)"})x"
       "\n"
       R"({"call":1,"op":"GetErrorNumber")"},
      {"pretty trace", "run --trace-pretty $D/good.json", "", 0,
       "> Integration.CADintegr2_GetFileName", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string in = dir.write("in.txt", c.input);
    std::string command = std::string(MARLOWICK_HOST) + " " + expand(c.args, dir.path().string()) +
                          " <" + in + " >" + dir.file("out.txt") + " 2>" + dir.file("err.txt");
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::string out = readText(dir.file("out.txt")), err = readText(dir.file("err.txt"));
    EXPECT_EQ(WEXITSTATUS(status), c.code) << err;
    EXPECT_NE(err.find(expand(c.err, dir.path().string())), std::string::npos) << err;
    EXPECT_NE(out.find(expand(c.out, dir.path().string())), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace marlowick::cli
