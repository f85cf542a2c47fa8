#include "export/duration_amount.hpp"

#include <optional>
#include <string>

#include "common/convert.hpp"
#include "common/text.hpp"

namespace marlowick {
namespace {

std::optional<DurationUnitCode> unitOf(const std::string& letter) {
  const std::string u = upper(letter);
  if (u == "M") return kUnitMinutes;
  if (u == "H") return kUnitHours;
  if (u == "D") return kUnitDays;
  if (u == "W") return kUnitWeeks;
  return std::nullopt;
}

// Where the last character of a text starts (a character may take several bytes).
size_t lastCharacterAt(const std::string& text) {
  size_t pos = text.size() - 1;
  while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

}  // namespace

void appendDurationAmount(Collection& relation, const Variant& value, TextAmount textAmount) {
  const std::string text = trim(CStr(value));
  if (IsNumeric(value)) {
    relation.add(Variant(CLng(Variant(text)) / 60.0));
    relation.add(Variant::integer(kUnitHours));
    return;
  }
  // Taking all but the last character of an empty text is an invalid call.
  if (text.empty()) throw AutomationError(err::InvalidProcedureCall);
  const size_t last = lastCharacterAt(text);
  const int32_t whole = CLng(Variant(text.substr(0, last)));
  Variant amount(whole);
  if (textAmount == TextAmount::Double) amount = CDbl(amount);
  relation.add(amount);
  if (auto unit = unitOf(text.substr(last))) relation.add(Variant::integer(*unit));
}

}  // namespace marlowick
