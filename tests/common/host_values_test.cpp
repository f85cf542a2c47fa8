// The host's values as the commands read them: our Dictionary answers the host dictionary's
// members, and only dictionaries and arrays pass as such.
#include "common/host_values.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "common/collection.hpp"
#include "common/dictionary.hpp"
#include "common/error_number.hpp"

namespace marlowick {
namespace {

using test::errorNumberOf;

TEST(HostValuesTest, OurDictionaryAnswersCountItemAndKeysInItsOrder) {
  auto dict = std::make_shared<Dictionary>();
  dict->add("b", Variant(2));
  dict->add("a", Variant("one"));
  dict->add("7", Variant(7));
  Ref<HostDictionary> host = hostDictionary(Variant(dict));
  EXPECT_EQ(host->Count(), 3);
  EXPECT_EQ(hostKeys(*host).items(), (std::vector<Variant>{"b", "a", "7"}));
  EXPECT_EQ(hostItem(*host, "a"), Variant("one"));
  // A key the host passes as a number is looked up by its text; a missing one yields Empty.
  EXPECT_EQ(host->Item(Variant(7)), Variant(7));
  EXPECT_TRUE(host->Item(Variant("missing")).isEmpty());
  EXPECT_EQ(dict->count(), 3);
}

// A host class whose "keys" member answers with something else than an array.
class KeysAreText : public HostDictionary {
 public:
  int32_t Count() override { return 1; }
  Variant Item(const Variant&) override { return Variant(); }
  Variant Keys() override { return Variant("a"); }
};

TEST(HostValuesTest, KeysThatAreNoArrayAreATypeMismatch) {
  KeysAreText host;
  EXPECT_EQ(errorNumberOf([&] { hostKeys(host); }), err::TypeMismatch);
  EXPECT_TRUE(HostKeys().items().empty());
}

TEST(HostValuesTest, OnlyADictionaryIsOne) {
  EXPECT_TRUE(hostDictionary(Variant::nothing()).isNothing());
  EXPECT_EQ(errorNumberOf([] { hostDictionary(Variant::nothing())->Count(); }), err::ObjectNotSet);
  for (const Variant& v : {Variant(), Variant("text"), Variant(Array{0, {Variant(1)}}),
                           Variant(std::make_shared<Collection>())}) {
    EXPECT_EQ(errorNumberOf([&] { hostDictionary(v); }), err::TypeMismatch) << typeName(v);
  }
}

TEST(HostValuesTest, ArraysAreReadByUpperBoundAndElement) {
  const Variant a(Array{1, {Variant("x"), Variant("y")}});
  EXPECT_EQ(hostUBound(a), 2);
  EXPECT_EQ(hostElement(a, 2), Variant("y"));
  EXPECT_EQ(errorNumberOf([&] { hostElement(a, 0); }), err::SubscriptOutOfRange);
  EXPECT_EQ(errorNumberOf([&] { hostElement(a, 3); }), err::SubscriptOutOfRange);
  EXPECT_EQ(errorNumberOf([] { hostUBound(Variant("x")); }), err::TypeMismatch);
  EXPECT_EQ(errorNumberOf([] { hostElement(Variant(), 1); }), err::TypeMismatch);
}

}  // namespace
}  // namespace marlowick
