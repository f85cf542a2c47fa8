// Creation, destruction and the call frame of the host operations: the error state and the trace.
#include <gtest/gtest.h>

#include "diagnostics/routine.hpp"
#include "integration/integration_fixture.hpp"

namespace marlowick {
namespace {

using testing::json;
using testing::project;
using testing::world;
using Lines = std::vector<std::string>;

class IntegrationFrameTest : public testing::IntegrationTest {};

TEST_F(IntegrationFrameTest, CreationSetsTheVariablesAndReleaseStopsTheTracer) {
  gErrNumber = 5;
  gMSProjApp = useWorld(world({project("M", "/data/M.mpp")})).application();
  Integration first;
  EXPECT_EQ(lines(), (Lines{"StartTrace\tMarlowick", "WriteIn\tIntegration.Class_Initialize",
                            "WriteOut\tIntegration.Class_Initialize"}));
  EXPECT_EQ(gErrNumber, 0);
  EXPECT_TRUE(gMSProjApp.isNothing());
  const int32_t fields[] = {gTaskRevField,       gTaskLinkRevField,       gResRevField,
                            gTaskRevFieldToName, gTaskLinkRevFieldToName, gResRevFieldToName};
  const int32_t expected[] = {188744016, 188744015, 205521140, 188744016, 188744015, 205521140};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fields[i], expected[i]) << i;
  EXPECT_EQ(gRevFieldTitle, "RevName");
  EXPECT_EQ(gLinkRevFieldTitle, "HyperLinkRevName");

  log().clear();
  first.release();
  EXPECT_EQ(lines(), (Lines{"WriteIn\tIntegration.Class_Terminate", "WriteIn\tMSProjDisConnect",
                            "WriteOut\tMSProjDisConnect", "WriteOut\tIntegration.Class_Terminate",
                            "StopTrace\t"}));
  EXPECT_FALSE(gTracer);
}

// Without Microsoft Project the attaching operations log 429 twice (MSProjConnect, then the
// operation), skip their body and return the initial result; the others do not attach.
TEST_F(IntegrationFrameTest, WithoutApplicationOnlyAttachingOperationsFail) {
  const struct {
    const char* op;
    std::vector<Variant> args;
    Variant result;
    int32_t error;
    size_t lines;  // 10: label, timing, MSProjConnect with its error, the error again
  } cases[] = {
      {"GetFileName", {"ROOT"}, Variant(""), err::CannotCreateObject, 10},
      {"GetCurrentID", {}, Variant(""), err::CannotCreateObject, 10},
      {"SetReadOnly", {"ROOT", true}, Variant(), err::CannotCreateObject, 10},
      {"SaveImage", {"ROOT", "/tmp/x.png", 0, 10, 10}, Variant(), err::CannotCreateObject, 10},
      {"SetFileName", {"ROOT", "x"}, Variant(), 0, 2},
      {"GetReadOnly", {"ROOT"}, Variant(false), 0, 2},
      {"Backup", {"/tmp"}, Variant(), 0, 2},
      {"CloseWindow", {}, Variant(), 0, 4},  // and MSProjDisConnect
  };
  freshObject();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    log().clear();
    EXPECT_EQ(call(c.op, c.args), c.result);
    const Lines errors = texts("WriteError");
    EXPECT_EQ(errors.size(), c.error ? 4u : 0u);
    EXPECT_EQ(lines().size(), c.lines);
    EXPECT_EQ(errorNumber(), c.error);
    EXPECT_EQ(errorNumber(), c.error);
    EXPECT_EQ(errorMessage(), c.error ? "ActiveX component can't create object" : "");
  }
}

TEST_F(IntegrationFrameTest, ReadingTheErrorStateTracesButKeepsIt) {
  freshObject();
  object().CADintegr2_GetCurrentID();
  log().clear();
  EXPECT_EQ(errorNumber(), err::CannotCreateObject);
  EXPECT_EQ(errorMessage(), "ActiveX component can't create object");
  EXPECT_EQ(lines(), (Lines{"WriteIn\tIntegration.CADintegr2_GetErrorNumber",
                            "WriteOut\tIntegration.CADintegr2_GetErrorNumber",
                            "WriteIn\tIntegration.CADintegr2_GetErrorMessage",
                            "WriteOut\tIntegration.CADintegr2_GetErrorMessage"}));
}

TEST_F(IntegrationFrameTest, SuccessClearsAnEarlierError) {
  freshObject();
  EXPECT_EQ(object().CADintegr2_GetFileName("ROOT"), "");
  EXPECT_EQ(errorNumber(), err::CannotCreateObject);
  useWorld(world({project("M", "/data/M.mpp")}));
  EXPECT_EQ(object().CADintegr2_GetFileName("ROOT"), "/data/M.mpp");
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(errorMessage(), "");
}

TEST_F(IntegrationFrameTest, AttachmentIsStickyUntilCloseWindow) {
  freshObject();
  useWorld(world({project("One", "/data/One.mpp")}));
  EXPECT_EQ(object().CADintegr2_GetFileName("ROOT"), "/data/One.mpp");
  useWorld(world({project("Two", "/data/Two.mpp")}));
  EXPECT_EQ(object().CADintegr2_GetFileName("ROOT"), "/data/One.mpp");
  object().CADintegr2_CloseWindow();
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_EQ(object().CADintegr2_GetFileName("ROOT"), "/data/Two.mpp");
}

TEST_F(IntegrationFrameTest, AfterTheSecondObjectIsDestroyedTheFirstWorksSilently) {
  useWorld(world({project("M", "/data/M.mpp")}));
  freshObject();
  object().CADintegr2_GetCurrentID();
  ASSERT_FALSE(gMSProjApp.isNothing());
  {
    Integration second;
    EXPECT_TRUE(gMSProjApp.isNothing());  // creation drops the attachment for all
  }
  // One start per object; the first tracer was dropped without being stopped.
  EXPECT_EQ(texts("StartTrace"), (Lines{"Marlowick"}));
  EXPECT_EQ(texts("StopTrace").size(), 1u);
  log().clear();
  EXPECT_EQ(object().CADintegr2_GetFileName("ROOT"), "/data/M.mpp");
  EXPECT_EQ(errorNumber(), 0);
  EXPECT_TRUE(lines().empty());
}

TEST_F(IntegrationFrameTest, FailingRoutineIsLoggedByTheRoutineAndAgainByTheOperation) {
  useWorld(world({project("M", "/data/M.mpp")}));
  freshObject();
  EXPECT_EQ(object().CADintegr2_GetFileName("NOSUCHDOC"), "");
  const std::string no91 = "WriteError\tErrNo: 91";
  const std::string msg91 = "WriteError\tErrMsg: Object variable or With block variable not set";
  EXPECT_EQ(lines(), (Lines{"WriteIn\tIntegration.CADintegr2_GetFileName",
                            "BeginTiming\tGetFileName",
                            "WriteIn\tMSProjConnect",
                            "WriteOut\tMSProjConnect",
                            "WriteIn\tMSProjGetFileName",
                            "WriteIn\tMSProjGetDocumentFromId",
                            "WriteIn\tMSProjGetActiveDocument",
                            "WriteInfo\tGet Current Document",
                            "WriteOut\tMSProjGetActiveDocument",
                            "WriteIn\tMSProjProcessAllSubOcc",
                            "WriteOut\tMSProjProcessAllSubOcc",
                            "WriteInfo\tMSProjGetDocumentFromId : No document found from the ID",
                            "WriteOut\tMSProjGetDocumentFromId",
                            "WriteInfo\tID: NOSUCHDOC",
                            no91,
                            msg91,
                            "WriteOut\tMSProjGetFileName",
                            no91,
                            msg91,
                            "EndTiming\tGetFileName",
                            "WriteOut\tIntegration.CADintegr2_GetFileName"}));
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);
}

// A trace-object failure inside a body is an ordinary error; inside an error path it leaves the
// operation (release() too), while the destructor swallows it.
TEST_F(IntegrationFrameTest, TraceObjectFailures) {
  useWorld(world({project("M", "/data/M.mpp")}));
  freshObject();
  log().failCall("WriteInfo", 1, 1234, "tracer busy");
  EXPECT_EQ(object().CADintegr2_GetFileName("ROOT"), "");
  EXPECT_EQ(errorNumber(), err::ObjectNotSet);  // the active document came back null

  log().failCall("EndTiming", 1, 1234, "tracer busy");
  EXPECT_NO_THROW(object().CADintegr2_GetCurrentID());  // the error path ends the timing again
  EXPECT_EQ(errorNumber(), 1234);

  log().failCall("WriteError", 1, 1234, "tracer busy");
  object().CADintegr2_CloseWindow();
  sim::install(nullptr);
  try {
    object().CADintegr2_GetFileName("ROOT");
    ADD_FAILURE() << "TracerFailure expected";
  } catch (const TracerFailure& failure) {
    EXPECT_EQ(failure.error().number(), 1234);
  }

  log().failCall("WriteOut", 1, 1234, "tracer busy", true);
  EXPECT_THROW(object().release(), TracerFailure);
  log().clearFailures();
  {
    Integration other;
    log().failCall("WriteOut", 1, 1234, "tracer busy", true);
  }  // its destruction fails the same way, silently
  log().clearFailures();
}

// Destruction whose entry line fails takes the error path, which ends by stopping the tracer:
// when that fails too, what leaves release() is a TracerFailure, never the plain error.
TEST_F(IntegrationFrameTest, ReleaseLetsOnlyATraceFailureOut) {
  freshObject();
  log().failCall("WriteIn", 1, 5, "Invalid procedure call or argument");
  log().failCall("StopTrace", 1, 1234, "tracer busy");
  try {
    object().release();
    ADD_FAILURE() << "TracerFailure expected";
  } catch (const TracerFailure& failure) {
    EXPECT_EQ(failure.error().number(), 1234);
  } catch (...) {
    ADD_FAILURE() << "only a TracerFailure may leave";
  }
  log().clearFailures();
}

// The references the thread holds go when its last object goes, not at thread exit.
TEST_F(IntegrationFrameTest, TheLastObjectOfTheThreadReleasesTheThreadsReferences) {
  useWorld(world({project("M", "/data/M.mpp")}));
  auto first = std::make_unique<Integration>();
  auto second = std::make_unique<Integration>();
  second->CADintegr2_GetCurrentID();
  gTaskDict = std::make_shared<Dictionary>();
  gResDict = std::make_shared<Dictionary>();
  gMSProjGlobal = world_->createGlobal();
  first.reset();  // Class_Terminate drops the application for all, nothing else
  EXPECT_TRUE(gMSProjApp.isNothing());
  EXPECT_TRUE(gTaskDict && gResDict && !gMSProjGlobal.isNothing());
  second.reset();
  EXPECT_FALSE(gTaskDict);
  EXPECT_FALSE(gResDict);
  EXPECT_TRUE(gMSProjGlobal.isNothing());
  EXPECT_FALSE(gTracer);
  EXPECT_FALSE(gFileSystem);
}

TEST_F(IntegrationFrameTest, FailedTracerCreationIsRecordedAndCreationSucceeds) {
  setTracerFactory(
      []() -> std::shared_ptr<HostTracer> { throw AutomationError(err::CannotCreateObject); });
  freshObject();
  EXPECT_FALSE(gTracer);
  EXPECT_EQ(gErrNumber, err::CannotCreateObject);
  EXPECT_EQ(gTaskRevField, 0);  // the steps after the failure did not run
  EXPECT_EQ(errorNumber(), err::CannotCreateObject);
}

}  // namespace
}  // namespace marlowick
