// The field-name lookup that gives its refusal back: the same answer and the same call to the
// application as the lookup that raises it.
#include <gtest/gtest.h>

#include "common/convert.hpp"
#include "sim/model/errors.hpp"
#include "sim/sim_fixture.hpp"

namespace marlowick::sim {
namespace {

using testing::errorOf;
using testing::worldOf;

TEST(FieldNameRefusal, AnUnknownNameIsRefusedAsAValueCountedAsTheCallItStandsFor) {
  auto world = worldOf(R"({"projects": [{"name": "Plan.mpp", "tasks": [{"name": "A"}]}]})");
  Ref<Application> app = world->application();
  for (auto [name, family] : {std::pair{"RevDes", pjTask}, {"Text30 ", pjTask}, {"Text30", 2}}) {
    SCOPED_TRACE(name);
    world->resetCounts();
    Outcome<Variant> refused = app->TryFieldNameToFieldConstant(name, family);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().number(), kInvalidArgument);
    EXPECT_EQ(refused.error().description(), kInvalidArgumentText);
    EXPECT_EQ(errorOf([&] { app->FieldNameToFieldConstant(name, family); }), kInvalidArgument);
    EXPECT_EQ(world->calls("Application.FieldNameToFieldConstant"), 2);
  }
  Outcome<Variant> found = app->TryFieldNameToFieldConstant("Text30", pjTask);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, Variant(188744016));
  // A failure of the call itself is raised, as the lookup that raises would.
  world->failCall("Application.FieldNameToFieldConstant", 1, 462, "The server is gone.");
  EXPECT_EQ(errorOf([&] { app->TryFieldNameToFieldConstant("Text30", pjTask); }), 462);
}

// A field write refused as a value is the same SetField call to the application; a failure of the
// call itself is raised.
TEST(FieldNameRefusal, AFieldWriteRefusedAsAValueIsCountedAsSetField) {
  auto world = worldOf(R"({"projects": [{"name": "Plan.mpp", "tasks": [{"name": "A"}],
                                          "resources": [{"name": "Anna"}]}]})");
  Ref<Application> app = world->application();
  Ref<Task> task = app->ActiveProject()->GetTasks()->Items()[0];
  Ref<Resource> resource = app->ActiveProject()->GetResources()->Items()[0];
  const int32_t taskId = CLng(app->FieldNameToFieldConstant("ID", pjTask));
  const int32_t resourceId = CLng(app->FieldNameToFieldConstant("ID", pjResource));
  world->resetCounts();
  EXPECT_FALSE(task->TrySetField(taskId, "5"));
  EXPECT_FALSE(resource->TrySetField(resourceId, "5"));
  EXPECT_EQ(world->calls("Task.SetField"), 1);
  EXPECT_EQ(world->calls("Resource.SetField"), 1);
  world->failCall("Task.SetField", 1, 462, "The server is gone.");
  EXPECT_EQ(errorOf([&] { task->TrySetField(taskId, "5"); }), 462);
}

}  // namespace
}  // namespace marlowick::sim
