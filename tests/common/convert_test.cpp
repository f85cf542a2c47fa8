/*
 * Checks the conversions from Variant to Long, Integer, Double, Boolean and String, and beside
 * them the formatting, rounding and parsing of numbers. Each conversion test hands a table of
 * cases and the function under test to checkCases, which compares the error number first and the
 * value only where success is expected. The number tests loop over their own small tables, since
 * they work on plain doubles and text. The constants at the top are inputs shared by the tables,
 * and no test changes them.
 */
#include "common/convert.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/collection.hpp"
#include "common/dictionary.hpp"
#include "common/error_number.hpp"

namespace marlowick {
namespace {

using test::errorNumberOf;

// Inputs that have no plain value to convert. Nothing raises ObjectNotSet wherever it is converted
// below, the array TypeMismatch; the dictionary raises TypeMismatch too, except in CStr, where it
// is NotSupported.
const Variant kNothing = Variant::nothing();
const Variant kDictionary = Variant(std::make_shared<Dictionary>());
// It has exactly one element, a number, to show that an array is not converted through its only
// item.
const Variant kArray = Variant(Array{0, {Variant(1)}});

// A conversion's expected outcome: the value, or the error number it raises.
template <class T>
struct Case {
  Variant input;
  T expected;
  // 0 stands for success. A row with two fields expects a value; in a row with three, expected is
  // only a filler that is not compared.
  int32_t error = 0;
};

// T can't be deduced from a braced list, so callers name it: checkCases<int32_t>({...}, CLng).
template <class T, class F>
void checkCases(const std::vector<Case<T>>& cases, F convert) {
  for (const Case<T>& c : cases) {
    // Puts the type and, for text, the content into the failure message; a row has no name of its
    // own.
    SCOPED_TRACE(typeName(c.input) + " " + (c.input.isString() ? c.input.asString() : ""));
    // Stays at T{} when convert raises, which is why the value is compared only for rows that
    // expect no error.
    T got{};
    int32_t error = errorNumberOf([&] { got = convert(c.input); });
    EXPECT_EQ(error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(got, c.expected);
    }
  }
}

// An exact half goes to the even neighbour, also for dates: 45663.5 gives 45664, but 45662.5 gives
// 45662. 1.5000001 is no half and goes to 2 as the nearest. True is -1, not 1.
TEST(CLng, RoundsHalfToEvenAndReadsEveryType) {
  checkCases<int32_t>({{2.5, 2},
                       {3.5, 4},
                       {-2.5, -2},
                       {-3.5, -4},
                       {0.5, 0},
                       {1.5000001, 2},
                       {2.4999999, 2},
                       {"1.5", 2},
                       {" 42 ", 42},
                       {"\t-7\t", -7},
                       {"+1e3", 1000},
                       {"&HFF", 255},
                       {true, -1},
                       {false, 0},
                       {Variant(), 0},
                       {Variant::integer(-12), -12},
                       {Date{45663.5}, 45664},
                       {Date{45662.5}, 45662}},
                      CLng);
}

TEST(CLng, RaisesOverflowTypeMismatchAndObjectErrors) {
  checkCases<int32_t>({{2147483647.0, 2147483647},
                       {2147483647.4, 2147483647},
                       {-2147483648.0, -2147483647 - 1},
                       {-2147483648.5, -2147483647 - 1},
                       {2147483647.5, 0, err::Overflow},
                       {2147483648.0, 0, err::Overflow},
                       {"2147483648", 0, err::Overflow},
                       {-2147483649.0, 0, err::Overflow},
                       {1e300, 0, err::Overflow},
                       {std::numeric_limits<double>::quiet_NaN(), 0, err::Overflow},
                       {"abc", 0, err::TypeMismatch},
                       {"", 0, err::TypeMismatch},
                       {" ", 0, err::TypeMismatch},
                       {"1,000", 0, err::TypeMismatch},
                       {"True", 0, err::TypeMismatch},
                       {kNothing, 0, err::ObjectNotSet},
                       {kDictionary, 0, err::TypeMismatch},
                       {kArray, 0, err::TypeMismatch}},
                      CLng);
}

// The same rounding before the range check: 32767.5 becomes 32768 and overflows, -32768.5 becomes
// -32768 and fits.
TEST(CInt, HasTheSixteenBitRange) {
  checkCases<int16_t>({{32767.0, 32767},
                       {-32768.0, -32768},
                       {"12.5", 12},
                       {"13.5", 14},
                       {32768, 0, err::Overflow},
                       {32767.5, 0, err::Overflow},
                       {-32769, 0, err::Overflow},
                       {-32768.5, -32768},
                       {"x", 0, err::TypeMismatch},
                       {kNothing, 0, err::ObjectNotSet}},
                      CInt);
}

// A date converts to its serial. Text beyond the range of a Double, "1e999", counts as no number
// and raises TypeMismatch, unlike "2147483648" in CLng, which is read as a number and then
// overflows.
TEST(CDbl, ReadsNumbersTextBooleansAndDates) {
  checkCases<double>({{Variant(), 0.0},
                      {Variant::integer(7), 7.0},
                      {3, 3.0},
                      {"1.5e2", 150.0},
                      {" .25", 0.25},
                      {"-5.", -5.0},
                      {true, -1.0},
                      {Date{45663.25}, 45663.25},
                      {"1e", 0, err::TypeMismatch},
                      {"1e999", 0, err::TypeMismatch},
                      {kNothing, 0, err::ObjectNotSet},
                      {kArray, 0, err::TypeMismatch}},
                     CDbl);
}

// Text is not true merely for being there: "0" and "0.0" are read as numbers and give False. The
// words are taken in any case and with blanks around them, but empty text is an error, although an
// Empty Variant is False.
TEST(CBool, NumbersAreTrueWhenNonZeroAndTextReadsTrueFalseOrANumber) {
  checkCases<bool>({{Variant(), false},
                    {0, false},
                    {0.1, true},
                    {-1, true},
                    {Variant::integer(0), false},
                    {true, true},
                    {"True", true},
                    {"false", false},
                    {" TRUE ", true},
                    {"1", true},
                    {"0", false},
                    {"0.0", false},
                    {Date{0.0}, false},
                    {"yes", false, err::TypeMismatch},
                    {"", false, err::TypeMismatch},
                    {kNothing, false, err::ObjectNotSet},
                    {kDictionary, false, err::TypeMismatch}},
                   CBool);
}

// Text comes back untouched, blanks included. The date is serial 45663 plus 8 of 24 hours, hence
// 8:00:00 AM on 1/6/2025.
TEST(CStr, WritesEachTypeAsVisualBasicDoes) {
  checkCases<std::string>({{Variant(), ""},
                           {true, "True"},
                           {false, "False"},
                           {-5, "-5"},
                           {Variant::integer(-32768), "-32768"},
                           {"  as is ", "  as is "},
                           {1.5, "1.5"},
                           {Date{45663 + 8.0 / 24}, "1/6/2025 8:00:00 AM"},
                           {kNothing, "", err::ObjectNotSet},
                           {kDictionary, "", err::NotSupported},
                           {kArray, "", err::TypeMismatch}},
                          CStr);
}

struct DoubleText {
  double value;
  const char* text;
};

// 0.1 + 0.2 is stored as 0.30000000000000004, and 15 digits bring it back to 0.3. Plain notation
// ends where 15 whole digits no longer suffice: 999999999999999 is written out, 1e15 is not. At
// the small end 0.0001 is still plain and 0.00001 becomes 1E-05. The exponent carries a sign and
// at least two digits.
TEST(FormatDouble, FifteenSignificantDigitsAndExponentsOutsideTheMiddleRange) {
  const DoubleText cases[] = {
      {0.0, "0"},
      {100.0, "100"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {-12345.678, "-12345.678"},
      {-480.0, "-480"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {999999999999999.0, "999999999999999"},
      {123456789012345.6, "123456789012346"},
      {1e15, "1E+15"},
      {1e16, "1E+16"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {1e100, "1E+100"},
      {0.0001, "0.0001"},
      {0.000123, "0.000123"},
      {0.00001, "1E-05"},
      {-2.5e-7, "-2.5E-07"},
      {9.999999999999999e14, "1E+15"},  // rounding to 15 digits moves the exponent
      {1e-300, "1E-300"},
  };
  for (const DoubleText& c : cases) EXPECT_EQ(formatDouble(c.value), c.text) << c.value;
}

TEST(RoundHalfEven, OnlyExactHalvesGoToEven) {
  const std::pair<double, double> cases[] = {{0.5, 0.0},
                                             {1.5, 2.0},
                                             {2.5, 2.0},
                                             {-0.5, 0.0},
                                             {-1.5, -2.0},
                                             {-2.5, -2.0},
                                             {2.51, 3.0},
                                             {2.49, 2.0},
                                             {-2.51, -3.0},
                                             {1e300, 1e300},
                                             {4503599627370497.0, 4503599627370497.0}};
  for (auto [in, out] : cases) EXPECT_EQ(roundHalfEven(in), out) << in;
}

// No value means the text must be refused, which differs from being read as 0.
struct NumberText {
  const char* text;
  std::optional<double> value;
};

// Hexadecimal text is read as a signed 32-bit number: &HFF is 255, but &HFFFFFFFF is -1, and a
// ninth digit is refused. "inf", "nan" and "0x10" are there because strtod in the C library takes
// them, so parsing by that function alone would let them through. The last row begins with a
// no-break space, which is no blank here; its "1" is a separate literal because the hex escape
// would otherwise swallow it.
TEST(ParseNumber, AcceptsBlanksSignDigitsPointAndExponentOnly) {
  const NumberText cases[] = {{"0", 0.0},
                              {"42", 42.0},
                              {"  42  ", 42.0},
                              {"\t42", 42.0},
                              {"-1.5", -1.5},
                              {"+1.5", 1.5},
                              {".5", 0.5},
                              {"5.", 5.0},
                              {"1e3", 1000.0},
                              {"1E-2", 0.01},
                              {"2.5e+1", 25.0},
                              {"&HFF", 255.0},
                              {"&hff", 255.0},
                              {"&HFFFFFFFF", -1.0},
                              {"", std::nullopt},
                              {" ", std::nullopt},
                              {".", std::nullopt},
                              {"-", std::nullopt},
                              {"1e", std::nullopt},
                              {"1e+", std::nullopt},
                              {"e5", std::nullopt},
                              {"--1", std::nullopt},
                              {"1.2.3", std::nullopt},
                              {"1,000", std::nullopt},
                              {"1 2", std::nullopt},
                              {"12abc", std::nullopt},
                              {"- 1", std::nullopt},
                              {"&H", std::nullopt},
                              {"&HG", std::nullopt},
                              {"&H123456789", std::nullopt},
                              {"inf", std::nullopt},
                              {"nan", std::nullopt},
                              {"0x10", std::nullopt},
                              {"\xC2\xA0"
                               "1",
                               std::nullopt}};
  for (const NumberText& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
}

// The answer is not the same as whether CDbl succeeds: a date converts to a Double but is not
// numeric. An Empty Variant is numeric, empty text is not.
TEST(IsNumeric, NumbersBooleansEmptyAndNumericText) {
  const std::pair<Variant, bool> cases[] = {{Variant(), true},
                                            {Variant::integer(1), true},
                                            {1, true},
                                            {1.5, true},
                                            {false, true},
                                            {" 1e3 ", true},
                                            {"abc", false},
                                            {"", false},
                                            {Date{45663.0}, false},
                                            {kNothing, false},
                                            {kDictionary, false},
                                            {kArray, false}};
  for (const auto& [v, numeric] : cases) EXPECT_EQ(IsNumeric(v), numeric) << typeName(v);
}

}  // namespace
}  // namespace marlowick
