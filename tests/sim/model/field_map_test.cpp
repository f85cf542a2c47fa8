// The fields a row holds, kept sorted by id in one vector: each case stores and erases fields in
// some order and checks what the row then holds, in id order, and that ids it does not hold are
// not found.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "sim/model/field_map.hpp"

namespace marlowick::sim::testing {
namespace {

// A text stored for the id, or (no text) the id erased, which takes away as many fields as
// given.
struct Step {
  int32_t id;
  std::optional<std::string> text;
  size_t erased = 0;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::pair<int32_t, std::string>> held;  // in id order
  std::vector<int32_t> absent;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

Step set(int32_t id, std::string text) { return {id, std::move(text)}; }
Step erase(int32_t id, size_t erased) { return {id, std::nullopt, erased}; }

const Case kCases[] = {
    {"AppendsInIdOrder",
     {set(1, "a"), set(5, "b"), set(9, "c")},
     {{1, "a"}, {5, "b"}, {9, "c"}},
     {0, 2, 10}},
    {"InsertsBeforeTheFirst",
     {set(5, "b"), set(9, "c"), set(1, "a")},
     {{1, "a"}, {5, "b"}, {9, "c"}},
     {0, 3}},
    {"InsertsInTheMiddle",
     {set(1, "a"), set(9, "c"), set(5, "b"), set(7, "d")},
     {{1, "a"}, {5, "b"}, {7, "d"}, {9, "c"}},
     {6, 8}},
    {"ReplacesAHeldText",
     {set(1, "a"), set(5, "b"), set(9, "c"), set(5, "B"), set(1, "A")},
     {{1, "A"}, {5, "B"}, {9, "c"}},
     {}},
    // The last id stored again replaces its text: it is not appended a second time.
    {"ReplacesTheLastText", {set(1, "a"), set(9, "c"), set(9, "C")}, {{1, "a"}, {9, "C"}}, {5}},
    {"ErasesFirstMiddleAndLast",
     {set(1, "a"), set(5, "b"), set(9, "c"), set(12, "d"), erase(5, 1), erase(1, 1), erase(12, 1)},
     {{9, "c"}},
     {1, 5, 12}},
    {"EraseOfAnAbsentIdKeepsTheRest",
     {set(1, "a"), set(9, "c"), erase(5, 0), erase(10, 0), erase(0, 0), erase(9, 1), erase(9, 0)},
     {{1, "a"}},
     {5, 9, 10}},
    {"ErasedIdStoredAgain",
     {set(1, "a"), set(5, "b"), erase(5, 1), set(5, "c")},
     {{1, "a"}, {5, "c"}},
     {}},
    {"EmptyText", {set(3, ""), set(2, "x")}, {{2, "x"}, {3, ""}}, {1}},
    // Field ids are signed: a negative one sorts before every custom field's.
    {"SignedIds",
     {set(188743731, "t"), set(-1, "n"), set(0, "z"), set(INT32_MAX, "m")},
     {{-1, "n"}, {0, "z"}, {188743731, "t"}, {INT32_MAX, "m"}},
     {INT32_MIN, 1}},
    {"Nothing", {erase(4, 0)}, {}, {4, 0}},
};

class FieldMapTest : public ::testing::TestWithParam<Case> {};

TEST_P(FieldMapTest, HoldsEachIdOnceInIdOrder) {
  const Case& c = GetParam();
  FieldMap fields;
  for (const Step& step : c.steps) {
    if (step.text) {
      fields[step.id] = *step.text;
    } else {
      EXPECT_EQ(fields.erase(step.id), step.erased) << "erase " << step.id;
    }
  }
  std::vector<std::pair<int32_t, std::string>> held;
  for (const auto& [id, text] : fields) held.emplace_back(id, text);
  EXPECT_EQ(held, c.held);
  EXPECT_EQ(fields.size(), c.held.size());
  EXPECT_EQ(fields.empty(), c.held.empty());
  const FieldMap& shown = fields;
  for (const auto& [id, text] : c.held) {
    auto it = shown.find(id);
    ASSERT_NE(it, shown.end()) << id;
    EXPECT_EQ(it->second, text);
    EXPECT_TRUE(shown.contains(id));
  }
  for (int32_t id : c.absent) {
    EXPECT_EQ(shown.find(id), shown.end()) << id;
    EXPECT_EQ(fields.find(id), fields.end()) << id;
    EXPECT_EQ(shown.count(id), 0u) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldMapTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick::sim::testing
