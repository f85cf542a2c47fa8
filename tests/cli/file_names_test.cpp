// Relative file names in calls: a script's are taken from its folder, standard input's from the
// working directory, and the application holds every document under its absolute name.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/host.hpp"
#include "temp_dir.hpp"

namespace marlowick::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_files::TempDir;

constexpr int kInvalidArgument = 1101;

// Runs marlowick from folder, and goes back to the working directory of the test afterwards.
struct RunFrom {
  explicit RunFrom(const fs::path& folder) : before(fs::current_path()) {
    fs::current_path(folder);
  }
  ~RunFrom() { fs::current_path(before); }
  fs::path before;
};

std::vector<json> answers(const std::vector<std::string>& args, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  EXPECT_EQ(runHost(args, in, out, err), 0) << err.str();
  std::vector<json> result;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) result.push_back(json::parse(line));
  return result;
}

// The calls, with the absolute name the same file has where the relative names are taken from.
json calls(const std::string& absolute) {
  const std::string twisted = (fs::path(absolute).parent_path() / "." / "m.xml").string();
  return json::array({
      json::array({"SaveAs", "ROOT", "sub/../m.xml"}),  // 1: saved under a relative name
      json::array({"GetFileName", "ROOT"}),             // 2: the absolute, normalised name
      json::array({"Close", "m.xml"}),                  // 3: the same file by its short name
      json::array({"Open", "m.xml", 0}),                // 4
      json::array({"Open", twisted, 0}),                // 5: one document, not a second
      json::array({"GetReferences", "ROOT", 0, 1}),     // 6
      json::array({"AssemblyComponent", absolute}),     // 7: the master into itself
      json::array({"AssemblyComponent", "m.xml"}),      // 8: the same by its relative name
      json::array({"GetFileName", "ROOT"}),             // 9
  });
}

TEST(FileNames, RelativeNamesComeFromOneFolderAndFullNamesAreAbsolute) {
  const struct {
    const char* name;
    bool standardInput;  // else a script in the folder "scripts"
    const char* folder;  // where relative names are taken from
  } cases[] = {{"script in another folder than the working directory", false, "scripts"},
               {"standard input, from the working directory", true, "work"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path root = fs::canonical(dir.path());
    fs::create_directories(root / "scripts" / "sub");
    fs::create_directories(root / "work" / "sub");
    const std::string world =
        dir.write("world.json", R"({"projects": [{"summary": {"name": "M"}}]})");
    const std::string expected = (root / c.folder / "m.xml").string();
    RunFrom from(root / "work");
    std::vector<json> got;
    if (c.standardInput) {
      std::string lines;
      for (const json& call : calls(expected)) lines += call.dump() + "\n";
      got = answers({"run", "--world", world, "-"}, lines);
    } else {
      const std::string script =
          dir.write("scripts/s.json",
                    json({{"application", "../world.json"}, {"calls", calls(expected)}}).dump());
      got = answers({"run", script}, "");
    }
    ASSERT_EQ(got.size(), 9u);
    for (size_t i : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(got[i]["error"]["number"], 0) << got[i];
    EXPECT_EQ(got[1]["result"], expected);
    EXPECT_EQ(got[5]["result"], json::parse(R"({"Collection": []})")) << "one document";
    EXPECT_EQ(got[6]["error"]["number"], kInvalidArgument) << got[6];
    EXPECT_EQ(got[7]["error"]["number"], kInvalidArgument) << got[7];
    EXPECT_EQ(got[8]["result"], expected);
    EXPECT_TRUE(fs::is_regular_file(expected));
    const char* other = c.standardInput ? "scripts" : "work";
    EXPECT_FALSE(fs::exists(root / other / "m.xml"));
  }
}

}  // namespace
}  // namespace marlowick::cli
