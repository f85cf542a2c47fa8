// Both type library descriptions against the operation table: CADintegr2 (cadintegr.idl) lists
// each operation with its CADintegr2 dispatch id, _Integration (marlowick.idl) each one as
// CADintegr2_NAME with its own id, both with the argument count of the dispatch row, and
// neither lists a member the table does not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "integration/dispatch.hpp"
#include "integration/operations.hpp"

namespace marlowick {
namespace {

struct Declared {
  long id;
  size_t inputs;  // [in] parameters
};

// The methods of an IDL text by name: "[id(N)] HRESULT Name(...);".
std::map<std::string, Declared> methodsOf(const std::string& file) {
  const auto path = std::filesystem::path(MARLOWICK_EXAMPLES).parent_path() / "src" / "com" / file;
  std::ifstream in(path);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::stringstream text;
  text << in.rdbuf();
  const std::string idl = text.str();
  static const std::regex method(
      R"(\[id\(((?:0x)?[0-9A-Fa-f]+)\)\]\s*HRESULT\s+(\w+)\(([^;]*)\);)");
  std::map<std::string, Declared> out;
  for (std::sregex_iterator it(idl.begin(), idl.end(), method), end; it != end; ++it) {
    const std::string params = (*it)[3];
    size_t inputs = 0;
    for (size_t at = params.find("[in]"); at != std::string::npos;
         at = params.find("[in]", at + 1)) {
      ++inputs;
    }
    const bool inserted =
        out.emplace((*it)[2], Declared{std::stol((*it)[1], nullptr, 0), inputs}).second;
    EXPECT_TRUE(inserted) << file << " declares " << (*it)[2] << " twice";
  }
  return out;
}

TEST(TypeLibraryDescriptions, ListEveryOperationWithItsIds) {
  const auto interface = methodsOf("cadintegr.idl");
  const auto own = methodsOf("marlowick.idl");
  for (const OperationInfo& info : operations()) {
    const std::string name(info.name);
    SCOPED_TRACE(name);
    const size_t arguments = findMember(info.op).params.size();
    const auto i = interface.find(name);
    ASSERT_TRUE(i != interface.end()) << "cadintegr.idl does not declare " << name;
    EXPECT_EQ(i->second.id, info.interfaceDispId()) << name << " in cadintegr.idl";
    EXPECT_EQ(i->second.inputs, arguments) << name << " in cadintegr.idl";
    const std::string member = std::string(kMemberPrefix) + name;
    const auto o = own.find(member);
    ASSERT_TRUE(o != own.end()) << "marlowick.idl does not declare " << member;
    EXPECT_EQ(o->second.id, info.defaultDispId) << name << " in marlowick.idl";
    EXPECT_EQ(o->second.inputs, arguments) << name << " in marlowick.idl";
  }
  EXPECT_EQ(interface.size(), kOperationCount)
      << "cadintegr.idl declares a member not in the table";
  ASSERT_EQ(own.size(), kOperationCount + 2) << "marlowick.idl declares a member not in the table";
  EXPECT_EQ(own.at("Class_Initialize").id, kClassInitializeDispId);
  EXPECT_EQ(own.at("Class_Terminate").id, kClassTerminateDispId);
}

}  // namespace
}  // namespace marlowick
