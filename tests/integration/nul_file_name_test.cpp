// A document whose full file name holds a NUL character. The operating system would read the
// name only up to the NUL, so "DIR/a.mpp\0/../b.mpp" would reach DIR/a.mpp: no operation may
// change any file through such a name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "integration/integration_fixture.hpp"

namespace marlowick {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class NulFileNameTest : public testing::IntegrationTest {
 protected:
  // a.mpp and b.mpp in the test's folder; the active project is named "DIR/a.mpp\0/../b.mpp",
  // written in the world as JSON writes a NUL ("\u0000").
  std::string openNulNamedPlan(fs::perms perms) {
    for (const char* name : {"a.mpp", "b.mpp"}) {
      std::ofstream(dir() / name) << "plan";
      fs::permissions(dir() / name, perms);
    }
    const std::string shown = testing::json((dir() / "a.mpp").string()).dump();
    const std::string worldText = R"({"projects": [{"fullName": )" +
                                  shown.substr(0, shown.size() - 1) +
                                  R"(\u0000/../b.mpp", "summary": {"name": "PLAN"}}]})";
    useWorld(testing::json::parse(worldText));
    freshObject();
    return (dir() / "a.mpp").string() + std::string(1, '\0') + "/../b.mpp";
  }
  std::map<std::string, fs::perms> files() {
    std::map<std::string, fs::perms> found;
    for (const auto& entry : fs::directory_iterator(dir())) {
      found[entry.path().filename().string()] = entry.status().permissions();
    }
    return found;
  }
};

TEST_F(NulFileNameTest, SetReadOnlyChangesNoFileAndRecordsFileNotFound) {
  const struct {
    const char* name;
    fs::perms before;
    bool flag;
  } cases[] = {
      {"making read-only", fs::perms::owner_read | fs::perms::owner_write, true},
      {"making normal", fs::perms::owner_read, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    object_.reset();
    const std::string name = openNulNamedPlan(c.before);
    ASSERT_EQ(call("GetFileName", {"ROOT"}), Variant(name));  // the world holds the whole name
    const auto before = files();
    call("SetReadOnly", {"ROOT", c.flag});
    EXPECT_EQ(files(), before);
    EXPECT_EQ(errorNumber(), err::FileNotFound);
    EXPECT_EQ(errorMessage(), "File not found");
  }
}

// Saving under such a name, or closing (which saves first), writes no file: neither a.mpp nor
// b.mpp changes; nor is a file opened or inserted through it.
TEST_F(NulFileNameTest, SavingOpeningOrInsertingThroughTheNameTouchesNoFile) {
  const Variant zero{int32_t{0}};
  const struct {
    const char* op;
    std::vector<Variant> (*args)(const std::string& name, const Variant& zero);
  } cases[] = {
      {"Save", [](const std::string&, const Variant&) { return std::vector<Variant>{"ROOT"}; }},
      {"SaveAs",
       [](const std::string& name, const Variant&) { return std::vector<Variant>{"ROOT", name}; }},
      {"SavePlotFile",
       [](const std::string& name, const Variant& z) {
         return std::vector<Variant>{"ROOT", name, "", z, z, Variant(1.0)};
       }},
      {"Close", [](const std::string& name, const Variant&) { return std::vector<Variant>{name}; }},
      {"Open",
       [](const std::string& name, const Variant& z) { return std::vector<Variant>{name, z}; }},
      {"AssemblyComponent",
       [](const std::string& name, const Variant&) { return std::vector<Variant>{name}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    object_.reset();
    const std::string name = openNulNamedPlan(fs::perms::owner_read | fs::perms::owner_write);
    const auto before = files();
    call(c.op, c.args(name, zero));
    EXPECT_EQ(files(), before);
    EXPECT_EQ(readText(dir() / "a.mpp"), "plan");
    EXPECT_NE(errorNumber(), 0);
  }
}

}  // namespace
}  // namespace marlowick
