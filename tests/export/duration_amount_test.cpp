// The duration amount conversion on the values the application reports for lags and amounts.
#include "export/duration_amount.hpp"

#include <gtest/gtest.h>

#include "export/export_fixture.hpp"

namespace marlowick {
namespace {

// TextAmount sets the type of the amount only for a text that is not numeric; numbers come out as
// Double hours with either setting, so 480 gives 8# both times. Negative lags keep their sign:
// -120 gives -2#. As a Long, 2.5d and 1.5d both round to 2&.
TEST(DurationAmount, NumbersAreMinutesInHoursAndTextsKeepTheirUnit) {
  const struct {
    Variant value;
    TextAmount textAmount;
    // The unit is an Integer code: 0% minutes, 1% hours, 2% days, 3% weeks.
    std::vector<std::string> elements;  // amount, then unit when there is one
  } cases[] = {
      {Variant(480), TextAmount::Long, {"8#", "1%"}},
      {Variant(90), TextAmount::Long, {"1.5#", "1%"}},
      {Variant(0), TextAmount::Long, {"0#", "1%"}},
      {Variant(-120), TextAmount::Long, {"-2#", "1%"}},
      {Variant(90.6), TextAmount::Long, {"1.51666666666667#", "1%"}},  // rounded to 91 minutes
      {Variant(" 480 "), TextAmount::Long, {"8#", "1%"}},              // a numeric text
      {Variant("2d"), TextAmount::Long, {"2&", "2%"}},
      {Variant(" 1W "), TextAmount::Long, {"1&", "3%"}},
      {Variant("30m"), TextAmount::Long, {"30&", "0%"}},
      {Variant("4H"), TextAmount::Long, {"4&", "1%"}},
      {Variant("2.5d"), TextAmount::Long, {"2&", "2%"}},  // half to even
      {Variant("1.5d"), TextAmount::Long, {"2&", "2%"}},
      {Variant("50%"), TextAmount::Long, {"50&"}},  // no unit letter: no unit element
      {Variant("3d"), TextAmount::Double, {"3#", "2%"}},
      {Variant(480), TextAmount::Double, {"8#", "1%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::typed(c.value));
    // The conversion appends to what it is given, so each case needs a new collection.
    Collection relation;
    appendDurationAmount(relation, c.value, c.textAmount);
    std::vector<std::string> got;
    for (const Variant& v : relation) got.push_back(testing::typed(v));
    EXPECT_EQ(got, c.elements);
  }
}

TEST(DurationAmount, TextWithoutANumberBeforeItsUnitFails) {
  const struct {
    const char* text;
    int32_t error;
  } cases[] = {
      {"xd", err::TypeMismatch}, {"d", err::TypeMismatch}, {"", err::InvalidProcedureCall}};
  for (const auto& c : cases) {
    Collection relation;
    try {
      appendDurationAmount(relation, Variant(c.text), TextAmount::Long);
      // ADD_FAILURE does not end the test, so the remaining texts are still tried.
      ADD_FAILURE() << c.text << " converted";
    } catch (const AutomationError& e) {
      EXPECT_EQ(e.number(), c.error) << c.text;
    }
    // A failed conversion must leave the relation untouched, otherwise a caller could be left with
    // an amount that lacks its unit.
    EXPECT_EQ(relation.count(), 0) << c.text;
  }
}

}  // namespace
}  // namespace marlowick
