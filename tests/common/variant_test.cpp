/*
 * Pins down how a Variant gives out its content and how arrays and collections check their
 * indexes. Typed access either returns the held value or object unchanged or raises a numbered
 * AutomationError, which errorNumberOf turns into a plain number to compare. Array bounds run
 * through a parameter table, since the lower bound may differ from zero, while Collection counts
 * from one. The tests build their own objects and share no state.
 */
#include "common/variant.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "common/collection.hpp"
#include "common/dictionary.hpp"
#include "common/error_number.hpp"

namespace marlowick {
namespace {

using test::errorNumberOf;

// Nothing converts to a null Ref without raising. The error comes later, when a member is called
// through that Ref.
TEST(VariantAs, NothingGivesANullRef) {
  Ref<Dictionary> d = Variant::nothing().as<Dictionary>();
  EXPECT_TRUE(d.isNothing());
  EXPECT_EQ(errorNumberOf([&] { d->count(); }), err::ObjectNotSet);
}

TEST(VariantAs, TheRightClassGivesTheSameObject) {
  auto dict = std::make_shared<Dictionary>();
  Ref<Dictionary> d = Variant(dict).as<Dictionary>();
  EXPECT_EQ(d.ptr(), dict);
  EXPECT_TRUE(d.is(Ref<Object>(dict)));
}

// Here the conversion itself raises, before any member is called. Empty counts as a non-object,
// unlike Nothing.
TEST(VariantAs, AnotherClassOrANonObjectRaises13) {
  EXPECT_EQ(errorNumberOf([] { Variant(std::make_shared<Collection>()).as<Dictionary>(); }),
            err::TypeMismatch);
  EXPECT_EQ(errorNumberOf([] { Variant(5).as<Dictionary>(); }), err::TypeMismatch);
  EXPECT_EQ(errorNumberOf([] { Variant().as<Dictionary>(); }), err::TypeMismatch);
}

// Even a widening from Integer to Long is refused, so a caller has to know the exact type held.
TEST(VariantAccess, RawAccessDoesNotConvert) {
  EXPECT_EQ(errorNumberOf([] { Variant::integer(3).asLong(); }), err::TypeMismatch);
  EXPECT_EQ(errorNumberOf([] { Variant(3).asDouble(); }), err::TypeMismatch);
  EXPECT_EQ(errorNumberOf([] { Variant("3").asLong(); }), err::TypeMismatch);
  EXPECT_EQ(Variant::integer(3).asInteger(), 3);
}

// The type takes part in the comparison, so a Long 3 differs from an Integer 3 and from a Double
// 3.0. Objects compare by identity: two empty dictionaries are unequal.
TEST(VariantEquality, SameTypeAndValueOrSameObject) {
  auto a = std::make_shared<Dictionary>();
  auto b = std::make_shared<Dictionary>();
  EXPECT_EQ(Variant(a), Variant(a));
  EXPECT_NE(Variant(a), Variant(b));
  EXPECT_NE(Variant(3), Variant::integer(3));
  EXPECT_NE(Variant(3), Variant(3.0));
}

TEST(VariantTypeName, NamesAsVisualBasicDoes) {
  EXPECT_EQ(typeName(Variant()), "Empty");
  EXPECT_EQ(typeName(Variant::integer(1)), "Integer");
  EXPECT_EQ(typeName(Variant(1)), "Long");
  EXPECT_EQ(typeName(Variant::nothing()), "Nothing");
  EXPECT_EQ(typeName(Variant(std::make_shared<Dictionary>())), "Dictionary");
  EXPECT_EQ(typeName(Variant(Array{})), "Variant()");
}

struct BoundsCase {
  const char* name;
  int32_t lbound;
  size_t size;
  // Wider than a Long so that a row can pass an index no Long can hold.
  int64_t index;
  bool inside;
};

class ArrayBoundsTest : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ArrayBoundsTest, AtRaises9OutsideLboundToUbound) {
  const BoundsCase& c = GetParam();
  Array a{c.lbound, {}};
  // Each element holds its zero-based position, so the element at an index must equal index -
  // lbound. With lbound -2 and size 2, index -2 reads 0.
  for (size_t i = 0; i < c.size; ++i) a.items.emplace_back(static_cast<int32_t>(i));
  // When at() raises, the comparison inside the lambda is abandoned and the error number alone
  // decides the row.
  int32_t error = errorNumberOf(
      [&] { EXPECT_EQ(a.at(c.index), Variant(static_cast<int32_t>(c.index - c.lbound))); });
  EXPECT_EQ(error, c.inside ? 0 : err::SubscriptOutOfRange);
}

// BeyondALong uses 2^40, whose low 32 bits are zero. Cut down to a Long it would become index 0
// and wrongly hit the single element.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayBoundsTest,
    ::testing::Values(
        BoundsCase{"FromZeroFirst", 0, 3, 0, true}, BoundsCase{"FromZeroLast", 0, 3, 2, true},
        BoundsCase{"FromZeroPastTheEnd", 0, 3, 3, false},
        BoundsCase{"FromZeroBelow", 0, 3, -1, false}, BoundsCase{"FromOneAtZero", 1, 3, 0, false},
        BoundsCase{"FromOneLast", 1, 3, 3, true}, BoundsCase{"FromOnePastTheEnd", 1, 3, 4, false},
        BoundsCase{"Empty", 0, 0, 0, false}, BoundsCase{"FromMinusTwo", -2, 2, -2, true},
        BoundsCase{"BeyondALong", 0, 1, int64_t{1} << 40, false}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

// The upper bound is lbound + size - 1, so an empty array from 0 ends at -1 and two elements from
// 1 end at 2.
TEST(ArrayBounds, EmptyArrayHasUboundBelowLbound) {
  EXPECT_EQ((Array{0, {}}).ubound(), -1);
  EXPECT_EQ((Array{1, {Variant(1), Variant(2)}}).ubound(), 2);
  // With the lowest Long as lower bound and no elements, the upper bound is -2147483649. That does
  // not fit a Long, so ubound has to compute and return 64 bits.
  const Array lowest{std::numeric_limits<int32_t>::min(), {}};
  EXPECT_EQ(lowest.ubound(), int64_t{std::numeric_limits<int32_t>::min()} - 1);
  EXPECT_THROW(lowest.at(std::numeric_limits<int32_t>::min()), AutomationError);
}

TEST(Collection, ReadsFromOneInAppendOrderAndRaises9Outside) {
  Collection c;
  EXPECT_EQ(errorNumberOf([&] { c.item(1); }), err::SubscriptOutOfRange);
  // Added from a list: g++ 12 at -O2 reports moving these temporaries as maybe-uninitialized.
  for (const Variant& item : {Variant("x"), Variant(2), Variant()}) c.add(item);
  EXPECT_EQ(c.count(), 3);
  EXPECT_EQ(c.item(1), Variant("x"));
  EXPECT_EQ(c.item(2), Variant(2));
  EXPECT_TRUE(c.item(3).isEmpty());
  // Three items make 1 to 3 valid, so 0 and 4 are the nearest misses on either side.
  for (int64_t outside : {int64_t{0}, int64_t{-1}, int64_t{4}, int64_t{1} << 40}) {
    EXPECT_EQ(errorNumberOf([&] { c.item(outside); }), err::SubscriptOutOfRange) << outside;
  }
}

}  // namespace
}  // namespace marlowick
