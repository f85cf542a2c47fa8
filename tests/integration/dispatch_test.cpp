// Late-bound calls: finding members by dispatch id and name, coercing arguments, the results.
#include "integration/dispatch.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "integration/integration_fixture.hpp"

namespace marlowick {
namespace {

using testing::project;
using testing::world;

// An interface id of 0 marks the two lifecycle members, which can be reached only by their default
// id and their bare name.
TEST(DispatchTable, EveryMemberIsFoundByBothIdsAndBothNames) {
  const struct {
    const char* name;
    int32_t interfaceId;
    int32_t defaultId;
    size_t params;
    bool result;
  } expected[] = {
      {"SetAttribute", 1, 0x60030012, 5, false},
      {"GetAttribute", 2, 0x60030005, 4, true},
      {"DeleteAttribute", 3, 0x60030004, 3, false},
      {"GetReferences", 4, 0x6003000C, 3, true},
      {"GetFileName", 5, 0x60030009, 1, true},
      {"SetFileName", 6, 0x60030013, 2, false},
      {"GetReadOnly", 7, 0x6003000B, 1, true},
      {"SetReadOnly", 8, 0x60030014, 2, false},
      {"Open", 9, 0x6003000D, 2, false},
      {"Save", 10, 0x6003000E, 1, false},
      {"SaveAs", 11, 0x6003000F, 2, false},
      {"Close", 12, 0x60030002, 1, false},
      {"SavePlotFile", 13, 0x60030011, 6, false},
      {"SaveImage", 14, 0x60030010, 5, false},
      {"AssemblyComponent", 15, 0x60030000, 1, false},
      {"GetErrorMessage", 16, 0x60030007, 0, true},
      {"GetCurrentID", 17, 0x60030006, 0, true},
      {"GetErrorNumber", 18, 0x60030008, 0, true},
      {"Backup", 19, 0x60030001, 1, false},
      {"CloseWindow", 20, 0x60030003, 0, false},
      {"GetGeneric", 21, 0x6003000A, 2, true},
      {"Execute", 22, 0x60030016, 2, true},
      {"GetFileExtension", 23, 0x6003001A, 1, true},
      {"GetValue", 24, 0x60030017, 2, true},
      {"SetValue", 25, 0x60030018, 3, false},
      {"IsFileLoaded", 26, 0x60030019, 1, true},
      {"Replace", 27, 0x6003001B, 3, false},
      {"Class_Initialize", 0, 0x60030015, 0, false},
      {"Class_Terminate", 0, 0x6003001C, 0, false},
  };
  // Members run in CADintegr2 order, the creation and destruction steps last.
  int32_t previous = 0;
  // Starting from 0, each id must be greater than the last, so a duplicate or two swapped rows
  // fail here.
  for (const Member& m : members()) {
    if (m.interfaceDispId == 0) continue;
    EXPECT_GT(m.interfaceDispId, previous) << m.name;
    previous = m.interfaceDispId;
  }
  EXPECT_EQ(members().back().name, "Class_Terminate");
  // The loop below goes only from the expected rows to the members. The equal size is what shows
  // that the table holds no member beyond these 29.
  ASSERT_EQ(members().size(), std::size(expected));
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const Member* m = findMember(e.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->interfaceDispId, e.interfaceId);
    EXPECT_EQ(m->defaultDispId, e.defaultId);
    EXPECT_EQ(m->params.size(), e.params);
    EXPECT_EQ(m->hasResult, e.result);
    // Compares addresses: every lookup must lead to the same table entry, not to an equal copy.
    EXPECT_EQ(findMemberByDispId(e.defaultId), m);
    if (e.interfaceId != 0) {
      EXPECT_EQ(findMemberByDispId(e.interfaceId), m);
      EXPECT_EQ(findMember("CADintegr2_" + std::string(e.name)), m);
      EXPECT_EQ(findMember("cadintegr2_" + std::string(e.name)), m);
      ASSERT_TRUE(m->op.has_value());
      EXPECT_EQ(&findMember(*m->op), m);
    }
  }
  EXPECT_EQ(findMember("GETFILENAME"), findMember("GetFileName"));
  EXPECT_EQ(findMember("class_initialize"), findMember("Class_Initialize"));
  // The prefix is accepted only before an operation's name. Alone it leaves an empty name, and the
  // lifecycle members are not found with it.
  for (const char* unknown : {"CADintegr2_Class_Initialize", "CADintegr2_", "FileName", ""}) {
    EXPECT_EQ(findMember(unknown), nullptr) << unknown;
  }
  // The lifecycle members carry 0 as their interface id, so a search that did not exclude 0 would
  // return one of them.
  EXPECT_EQ(findMemberByDispId(0), nullptr);
  EXPECT_EQ(findMemberByDispId(0x60030100), nullptr);
}

TEST(DispatchTable, ParameterTypesFollowTheSignatures) {
  using P = ParamType;
  // Order counts, because arguments are coerced by position: the last three of SaveImage must
  // convert to a 32-bit integer.
  EXPECT_EQ(findMember("SaveImage")->params,
            (std::vector<P>{P::String, P::String, P::Int32, P::Int32, P::Int32}));
  EXPECT_EQ(findMember("SetReadOnly")->params, (std::vector<P>{P::String, P::Bool}));
  EXPECT_EQ(findMember("Execute")->params, (std::vector<P>{P::String, P::Variant}));
}

class DispatchTest : public testing::IntegrationTest {};

TEST_F(DispatchTest, ResultsKeepTheirTypes) {
  useWorld(world({project("M", "/data/M.mpp")}));
  EXPECT_EQ(call("GetFileName", {"ROOT"}), Variant("/data/M.mpp"));
  EXPECT_EQ(call("GetErrorNumber"), Variant(int32_t{0}));
  EXPECT_EQ(call("GetReadOnly", {"ROOT"}), Variant(false));
  EXPECT_EQ(call("GetFileExtension", {"ROOT"}), Variant(""));
  // Execute has a result and CloseWindow has none, yet the caller gets Empty from both.
  EXPECT_TRUE(call("Execute", {"x", Variant::nothing()}).isEmpty());
  EXPECT_TRUE(call("CloseWindow").isEmpty());
}

// A call that cannot be made never reaches the operation: the error state stays as it was. Its
// number is that of the coercion (13, or 6 for a value out of range, NaN included), never the
// number of whatever the conversion met on the way (91 for Nothing).
TEST_F(DispatchTest, ArgumentsThatCannotBeCoercedFailTheCall) {
  using K = DispatchError::Kind;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The argument position counts from 1, and 0 means that the number of arguments was wrong.
  // 3.0e10 is beyond 2147483647 and so overflows a 32-bit parameter. 40000 overflows a Boolean
  // one, where "maybe" is a type mismatch.
  const struct {
    const char* op;
    std::vector<Variant> args;
    K kind;
    int32_t number;
    int32_t argument;
  } cases[] = {
      {"GetFileName", {}, K::WrongArgumentCount, err::WrongArgumentCount, 0},
      {"GetErrorNumber", {1}, K::WrongArgumentCount, err::WrongArgumentCount, 0},
      {"SaveImage", {"ROOT", "f", 0, "wide", 1}, K::BadArgument, err::TypeMismatch, 4},
      {"SaveImage", {"ROOT", "f", 0, 3.0e10, 1}, K::BadArgument, err::Overflow, 4},
      {"SaveImage", {"ROOT", "f", 0, 1, nan}, K::BadArgument, err::Overflow, 5},
      {"SetReadOnly", {"ROOT", 40000}, K::BadArgument, err::Overflow, 2},
      {"SetReadOnly", {"ROOT", "maybe"}, K::BadArgument, err::TypeMismatch, 2},
      {"GetFileName", {Variant::nothing()}, K::BadArgument, err::TypeMismatch, 1},
  };
  freshObject();
  // Leaves a known error behind. If one of the calls below got as far as an operation that clears
  // or sets the error, the check at the end would notice.
  object().CADintegr2_GetCurrentID();  // no application: 429
  log().clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // Caught by hand because the kind, number and argument are all checked. A call that returns
    // normally is reported as a failure.
    try {
      call(c.op, c.args);
      ADD_FAILURE() << "DispatchError expected";
    } catch (const DispatchError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.number(), c.number);
      EXPECT_EQ(e.argument(), c.argument);
    }
  }
  EXPECT_TRUE(lines().empty());
  // Reads the global directly, since asking through GetErrorNumber would run an operation.
  EXPECT_EQ(gErrNumber, err::CannotCreateObject);
}

// The body bound to a member runs the frame of that member's own row: its entry line is the
// member's label, and an operation without a frame writes nothing.
TEST_F(DispatchTest, EveryMemberRunsTheFrameOfItsOwnRow) {
  useWorld(world({project("M", "/data/M.mpp")}));
  // A text that names no document and, as a file, a place in the test's folder: the file
  // commands write there.
  const std::string text = (dir() / "ROOT").string();
  // Lifecycle members have no operation and are skipped.
  for (const Member& m : members()) {
    if (!m.op) continue;
    SCOPED_TRACE(m.name);
    std::vector<Variant> args;
    for (ParamType p : m.params) {
      // A 32-bit 0 can be coerced to each of the other parameter types, so one value serves for
      // integers, Booleans and variants.
      args.push_back(p == ParamType::String ? Variant(text) : Variant(int32_t{0}));
    }
    // The first and last lines are compared below, so the trace must begin with this member's call
    // and hold nothing of the one before.
    freshObject();
    call(std::string(m.name), args);
    const OperationInfo& info = operationInfo(*m.op);
    if (!info.frame) {
      EXPECT_TRUE(lines().empty());
      continue;
    }
    // Stops the test here if nothing was traced, because front() and back() on an empty list are
    // undefined.
    ASSERT_FALSE(lines().empty());
    EXPECT_EQ(lines().front(), "WriteIn\t" + info.label());
    // SetAttribute's exit line also names its target and attribute.
    const std::string exit =
        *m.op == Op::SetAttribute ? info.label() + " : " + text + ", name:" + text : info.label();
    // The same text was passed for both the object ID and the name, so it appears twice in
    // SetAttribute's line.
    EXPECT_EQ(lines().back(), "WriteOut\t" + exit);
  }
}

TEST(OperationTable, NamesEveryOperationOnceInInterfaceOrder) {
  // These are the 29 members of the dispatch table less the two lifecycle ones.
  EXPECT_EQ(operations().size(), 27u);
  EXPECT_EQ(operationInfo(Op::Replace).name, "Replace");
  EXPECT_EQ(operationInfo(Op::Replace).defaultDispId, 0x6003001B);
  EXPECT_EQ(findOperation("getvalue"), Op::GetValue);
  EXPECT_EQ(findOperation("NoSuchOperation"), std::nullopt);
  EXPECT_FALSE(operationInfo(Op::IsFileLoaded).frame);
  // Were the error cleared on entry, GetErrorNumber would wipe out the number it is asked for and
  // report 0 every time.
  EXPECT_FALSE(operationInfo(Op::GetErrorNumber).frame->clearsError);
}

TEST_F(DispatchTest, NumbersAndTextsAreCoercedLikeTheAutomationRuntime) {
  useWorld(world({project("12", "/data/M.mpp")}));
  EXPECT_EQ(call("GetFileName", {int32_t{12}}), Variant("/data/M.mpp"));  // CStr(12) = "12"
  // The text "2", the fraction 2.5 and a Boolean are all accepted for 32-bit parameters. Only the
  // acceptance is checked, not the values they become.
  EXPECT_NO_THROW(call("SaveImage", {"ROOT", "f", "2", 2.5, true}));
  EXPECT_EQ(call("GetErrorNumber"), Variant(int32_t{0}));
}

TEST_F(DispatchTest, LifecycleMembersRunTheStepsOnceMore) {
  freshObject();
  // Called by name, this runs the termination step only. The object itself lives on, which is why
  // the initialisation can be called on it next and bring the tracer back.
  call("Class_Terminate");
  EXPECT_FALSE(gTracer);
  call("class_initialize");
  EXPECT_EQ(texts("StartTrace"), std::vector<std::string>{"Marlowick"});
  EXPECT_TRUE(gTracer);
}

}  // namespace
}  // namespace marlowick
