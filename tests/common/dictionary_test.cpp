#include "common/dictionary.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "common/error_number.hpp"

namespace marlowick {
namespace {

using test::errorNumberOf;
using Keys = std::vector<std::string>;

class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* key : {"a", "b", "c", "d"}) dict.add(key, Variant(std::string(key) + "!"));
  }
  Dictionary dict;
};

TEST_F(DictionaryTest, KeepsInsertionOrderAcrossRemoveAndReAdd) {
  dict.remove("b");
  dict.add("b", Variant(2));
  dict.remove("a");
  EXPECT_EQ(dict.keys(), (Keys{"c", "d", "b"}));
  EXPECT_EQ(dict.items(), (std::vector<Variant>{"c!", "d!", Variant(2)}));
}

TEST_F(DictionaryTest, SetItemReplacesInPlaceOrAppends) {
  dict.setItem("b", Variant(true));
  dict.setItem("e", Variant(5));
  EXPECT_EQ(dict.keys(), (Keys{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(dict.item("b"), Variant(true));
  EXPECT_EQ(dict.item("e"), Variant(5));
}

TEST_F(DictionaryTest, DuplicateAddRaises457AndKeepsTheItem) {
  EXPECT_EQ(errorNumberOf([&] { dict.add("c", Variant(0)); }), err::DuplicateKey);
  EXPECT_EQ(dict.item("c"), Variant("c!"));
  EXPECT_EQ(dict.count(), 4);
}

TEST_F(DictionaryTest, TryAddGivesAPresentKeyBackAsFalseAndKeepsTheItem) {
  EXPECT_FALSE(dict.tryAdd("c", Variant(0)));
  EXPECT_TRUE(dict.tryAdd("e", Variant(5)));
  EXPECT_EQ(dict.keys(), (Keys{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(dict.item("c"), Variant("c!"));
  EXPECT_EQ(dict.item("e"), Variant(5));
}

// The standard text, as the host reads it; the key only in the detail.
TEST_F(DictionaryTest, TheDuplicateErrorNamesTheKeyInItsDetail) {
  try {
    dict.add("c", Variant(0));
    FAIL() << "no error";
  } catch (const AutomationError& e) {
    EXPECT_EQ(e.description(), "This key is already associated with an element of this collection");
    EXPECT_EQ(e.detail(), "key \"c\"");
  }
}

TEST_F(DictionaryTest, KeysAreCaseSensitive) {
  dict.add("A", Variant(1));
  EXPECT_TRUE(dict.exists("A"));
  EXPECT_FALSE(dict.exists("B"));
  EXPECT_EQ(dict.item("a"), Variant("a!"));
}

TEST_F(DictionaryTest, ItemOfMissingKeyIsEmptyAndAddsNothing) {
  EXPECT_TRUE(dict.item("zz").isEmpty());
  EXPECT_FALSE(dict.exists("zz"));
  EXPECT_EQ(dict.count(), 4);
}

// A lent item is the one "Item" gives, read in place: a replaced item shows through it.
TEST_F(DictionaryTest, LendsTheItemThatItemGives) {
  for (const char* key : {"a", "d", "zz", "A"}) {
    const Variant* lent = dict.lendItem(key);
    ASSERT_NE(lent, nullptr) << key;
    EXPECT_EQ(*lent, dict.Item(Variant(key))) << key;
  }
  const Variant* b = dict.lendItem("b");
  dict.setItem("b", Variant(7));
  EXPECT_EQ(*b, Variant(7));
  EXPECT_FALSE(dict.exists("zz"));
}

TEST_F(DictionaryTest, RemoveOfMissingKeyRaises32811) {
  EXPECT_EQ(errorNumberOf([&] { dict.remove("zz"); }), err::ElementNotFound);
  dict.remove("a");
  EXPECT_EQ(errorNumberOf([&] { dict.remove("a"); }), err::ElementNotFound);
  EXPECT_EQ(dict.count(), 3);
}

TEST_F(DictionaryTest, RemoveAllEmptiesAndAllowsTheSameKeysAgain) {
  dict.removeAll();
  EXPECT_EQ(dict.count(), 0);
  EXPECT_EQ(dict.begin(), dict.end());
  dict.add("d", Variant(1));
  dict.add("a", Variant(2));
  EXPECT_EQ(dict.keys(), (Keys{"d", "a"}));
}

// Walks the dictionary, removing the entries `removeIt` picks: the current one (after stepping
// past it) or any other one still ahead or behind.
struct WalkCase {
  const char* name;
  std::function<std::vector<std::string>(const std::string& current)> toRemove;
  Keys visited;
  Keys left;
};

class DictionaryWalkTest : public DictionaryTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(DictionaryWalkTest, RemovingWhileWalking) {
  Keys visited;
  for (auto it = dict.begin(); it != dict.end();) {
    std::string key = it->first;
    visited.push_back(key);
    ++it;
    for (const std::string& k : GetParam().toRemove(key)) {
      if (it != dict.end() && it->first == k) ++it;
      dict.remove(k);
    }
  }
  EXPECT_EQ(visited, GetParam().visited);
  EXPECT_EQ(dict.keys(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DictionaryWalkTest,
    ::testing::Values(
        WalkCase{"EveryEntry", [](const std::string& k) { return Keys{k}; },
                 Keys{"a", "b", "c", "d"}, Keys{}},
        WalkCase{"EverySecond",
                 [](const std::string& k) { return k == "b" || k == "d" ? Keys{k} : Keys{}; },
                 Keys{"a", "b", "c", "d"}, Keys{"a", "c"}},
        WalkCase{"TheNextOne", [](const std::string& k) { return k == "a" ? Keys{"b"} : Keys{}; },
                 Keys{"a", "c", "d"}, Keys{"a", "c", "d"}},
        WalkCase{"OneBehind", [](const std::string& k) { return k == "c" ? Keys{"a"} : Keys{}; },
                 Keys{"a", "b", "c", "d"}, Keys{"b", "c", "d"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marlowick
