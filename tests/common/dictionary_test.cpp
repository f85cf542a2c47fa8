/*
 * Checks a dictionary that keeps its entries in insertion order and finds them by key. Most tests
 * start from the same four entries, filled in anew by the fixture, and compare the keys and items
 * left after a few changes. A separate test runs the lookup through up to 3000 keys with removals
 * and additions, and a parameterized one removes entries while an iterator is under way. Error
 * numbers are read through errorNumberOf.
 */
#include "common/dictionary.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "common/error_number.hpp"

namespace marlowick {
namespace {

using test::errorNumberOf;
using Keys = std::vector<std::string>;

class DictionaryTest : public ::testing::Test {
 protected:
  // Runs before each test on a new dictionary. The tests rely on these entries, in this order: "a"
  // holds "a!", "b" holds "b!" and so on, four in all.
  void SetUp() override {
    for (const char* key : {"a", "b", "c", "d"}) dict.add(key, Variant(std::string(key) + "!"));
  }
  Dictionary dict;
};

// A key added again goes to the end and not to its old place: without "b" the order is a, c, d,
// then a, c, d, b, and removing "a" leaves c, d, b.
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
  // Caught by hand because errorNumberOf gives only the number, and this test needs the texts.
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

// Reading must not create the key, as reading a missing key from Scripting.Dictionary does.
TEST_F(DictionaryTest, ItemOfMissingKeyIsEmptyAndAddsNothing) {
  EXPECT_TRUE(dict.item("zz").isEmpty());
  EXPECT_FALSE(dict.exists("zz"));
  EXPECT_EQ(dict.count(), 4);
}

// A lent item is the one "Item" gives, read in place: a replaced item shows through it.
TEST_F(DictionaryTest, LendsTheItemThatItemGives) {
  // "zz" is missing and "A" differs from "a" in case. For both the lent pointer must still not be
  // null and has to point to the value Item gives.
  for (const char* key : {"a", "d", "zz", "A"}) {
    const Variant* lent = dict.lendItem(key);
    ASSERT_NE(lent, nullptr) << key;
    EXPECT_EQ(*lent, dict.Item(Variant(key))) << key;
  }
  // The pointer is taken before the replacement, so setItem has to write into the existing entry
  // for this to hold.
  const Variant* b = dict.lendItem("b");
  dict.setItem("b", Variant(7));
  EXPECT_EQ(*b, Variant(7));
  EXPECT_FALSE(dict.exists("zz"));
}

// The count of 3 shows that only the one successful removal changed anything.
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

// The index through growth and removal: a removal moves the keys after it back, and every key
// must stay reachable, whatever its neighbours in the table were.
TEST(DictionaryIndexTest, EveryKeyStaysReachableThroughGrowthAndRemoval) {
  for (int n : {1, 12, 13, 200, 3000}) {
    Dictionary dict;
    const auto key = [](int i) { return "k" + std::to_string(i); };
    for (int i = 0; i < n; ++i) dict.add(key(i), Variant(i));
    // Takes out every third key, starting with the first: k0, k3, k6 and so on.
    for (int i = 0; i < n; i += 3) dict.remove(key(i));
    // Collects the order keys() must report: the survivors first, then the keys added again. For
    // 12 keys that is k1, k2, k4, k5, k7, k8, k10, k11, then k0, k3, k6, k9.
    Keys expected;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(dict.exists(key(i)), i % 3 != 0) << n << " " << i;
      if (i % 3 != 0) {
        EXPECT_EQ(dict.item(key(i)), Variant(i)) << n << " " << i;
        expected.push_back(key(i));
      }
    }
    for (int i = 0; i < n; i += 3) {
      // The negative value tells an entry added again from a stale one: k3 must now give -3, not
      // 3.
      dict.add(key(i), Variant(-i));
      expected.push_back(key(i));
    }
    EXPECT_EQ(dict.keys(), expected) << n;
    for (int i = n - 1; i >= 0; --i) {  // asked for against the order they were added
      EXPECT_EQ(dict.item(key(i)), Variant(i % 3 == 0 ? -i : i)) << n << " " << i;
    }
  }
}

// Lookups in the order of the keys, the way a host reads a record, with entries removed and
// replaced between them.
TEST_F(DictionaryTest, LookupsInOrderSeeRemovalsAndReplacements) {
  EXPECT_EQ(dict.item("a"), Variant("a!"));
  dict.remove("b");
  EXPECT_TRUE(dict.item("b").isEmpty());
  EXPECT_EQ(dict.item("c"), Variant("c!"));
  dict.setItem("d", Variant(4));
  EXPECT_EQ(dict.item("d"), Variant(4));
  dict.add("b", Variant(2));
  EXPECT_EQ(dict.item("b"), Variant(2));
  EXPECT_EQ(dict.keys(), (Keys{"a", "c", "d", "b"}));
}

TEST_F(DictionaryTest, AMovedDictionaryKeepsItsEntriesAndLeavesAnEmptyOne) {
  EXPECT_EQ(dict.item("a"), Variant("a!"));  // a hint into the entries that move
  Dictionary moved(std::move(dict));
  EXPECT_EQ(moved.item("b"), Variant("b!"));
  EXPECT_EQ(moved.keys(), (Keys{"a", "b", "c", "d"}));
  EXPECT_EQ(dict.count(), 0);  // NOLINT(bugprone-use-after-move): left empty on purpose
  // The emptied dictionary must also remain usable, so it is filled again and read.
  dict.add("a", Variant(1));
  EXPECT_EQ(dict.item("a"), Variant(1));
  Dictionary assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.item("c"), Variant("c!"));
  EXPECT_FALSE(moved.exists("c"));  // NOLINT(bugprone-use-after-move)
}

// Walks the dictionary, removing the entries `removeIt` picks: the current one (after stepping
// past it) or any other one still ahead or behind.
struct WalkCase {
  const char* name;
  // Called once for each visited entry. The keys it returns must still be present, since remove
  // raises an error for a missing one.
  std::function<std::vector<std::string>(const std::string& current)> toRemove;
  // An entry removed before the walk gets to it does not appear here.
  Keys visited;
  Keys left;
};

class DictionaryWalkTest : public DictionaryTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(DictionaryWalkTest, RemovingWhileWalking) {
  Keys visited;
  for (auto it = dict.begin(); it != dict.end();) {
    // A copy, because the entry that holds the key may be removed further down.
    std::string key = it->first;
    visited.push_back(key);
    // Stepping on before any removal keeps the iterator off the current entry, so that entry can
    // go.
    ++it;
    for (const std::string& k : GetParam().toRemove(key)) {
      // If the entry to remove is the one the iterator now stands on, it moves on once more. In
      // TheNextOne, at "a" the iterator is already on "b"; it steps to "c" before "b" goes, and
      // the walk visits a, c, d. In OneBehind the removed entry lies behind, and the iterator must
      // stay good without a step.
      if (it != dict.end() && it->first == k) ++it;
      dict.remove(k);
    }
  }
  EXPECT_EQ(visited, GetParam().visited);
  EXPECT_EQ(dict.keys(), GetParam().left);
}

// The last argument turns each case's name into the test name, so names must be unique and made of
// letters and digits.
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
