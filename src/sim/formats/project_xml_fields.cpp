/*
 * Converts values both ways between the elements of task and resource rows and the text the fields
 * show. Two constant tables pair a field name with its element and form; the first call of
 * elementFields turns the names into ids and keeps the lists from then on. The form then picks the
 * conversion. fieldText checks the element's text and passes most results through normaliseField,
 * giving nothing for a value it refuses, while elementText goes the other way and falls back to a
 * default or to the text itself.
 */
#include "sim/formats/project_xml_fields.hpp"

#include <cmath>
#include <vector>

#include "common/convert.hpp"
#include "common/dates.hpp"
#include "common/text.hpp"
#include "msproject/automation.hpp"
#include "sim/formats/project_xml_forms.hpp"
#include "sim/formats/units.hpp"
#include "sim/formats/xml_schema_values.hpp"
#include "sim/model/field_table.hpp"
#include "sim/model/field_values.hpp"

namespace marlowick::sim::xmlfields {
namespace {

struct Named {
  std::string_view field;  // the name in the field table
  std::string_view element;
  Form form;
};

// The reader lists these elements in the same order at the end of kTaskElements and matches them
// by position. An entry out of step is still read, but through a separate search of the row's
// children.
constexpr Named kTaskFields[] = {
    {"Duration", "Duration", Form::Duration},
    {"Work", "Work", Form::Work},
    {"Milestone", "Milestone", Form::Flag},
    {"% Work Complete", "PercentWorkComplete", Form::Percent},
    {"Hyperlink SubAddress", "HyperlinkSubAddress", Form::Text},
};
constexpr Named kResourceFields[] = {
    {"Initials", "Initials", Form::Text},
    {"Code", "Code", Form::Text},
    {"Group", "Group", Form::Text},
    {"Hyperlink", "Hyperlink", Form::Text},
    {"Hyperlink Address", "HyperlinkAddress", Form::Text},
    {"Hyperlink SubAddress", "HyperlinkSubAddress", Form::Text},
    {"Notes", "Notes", Form::Text},
    {"Max Units", "MaxUnits", Form::Units},
    {"Standard Rate", "StandardRate", Form::Rate},
    {"Work", "Work", Form::Work},
    {"Start", "Start", Form::Date},
    {"Finish", "Finish", Form::Date},
};

// A name the field table lacks for the family is left out, which moves the later entries up one
// place.
std::vector<ElementField> resolved(int32_t family, std::span<const Named> named) {
  std::vector<ElementField> out;
  for (const Named& n : named) {
    if (const FieldInfo* field = fieldByName(n.field, family)) {
      out.push_back({n.element, field->id, n.form});
    }
  }
  return out;
}

// The result of fieldById is used without a test, so the id has to be one that resolved() took
// from the field table.
const FieldInfo& infoOf(const ElementField& field) { return *fieldById(field.id); }

}  // namespace

// The lists are static, so spans and pointers into them stay valid after the call. Any family but
// pjTask gets the resource list.
std::span<const ElementField> elementFields(int32_t family) {
  static const std::vector<ElementField> tasks = resolved(pjTask, kTaskFields);
  static const std::vector<ElementField> resources = resolved(pjResource, kResourceFields);
  return family == pjTask ? std::span<const ElementField>(tasks)
                          : std::span<const ElementField>(resources);
}

const ElementField* elementFieldById(int32_t family, int32_t id) {
  for (const ElementField& field : elementFields(family)) {
    if (field.id == id) return &field;
  }
  return nullptr;
}

// 4 em, 6 eh, 8 ed, 10 ew, 12 emo, 20 e%, and the same 32 higher for estimated durations.
bool isElapsedFormat(long long format) {
  // Base formats stay below 35, so 20 is kept as it is, while 36 becomes 4 and 52 becomes 20.
  long long base = format >= 35 ? format - 32 : format;
  return base == 4 || base == 6 || base == 8 || base == 10 || base == 12 || base == 20;
}

std::optional<std::string> fieldText(const ElementField& field, std::string_view element,
                                     std::optional<long long> durationFormat) {
  std::string_view text = xml::trimSpace(element);
  const FieldInfo& info = infoOf(field);
  switch (field.form) {
    case Form::Text:
      // Text takes the element untrimmed, since its white space may be part of the value; the
      // other forms use the trimmed text.
      return normaliseField(info, element);
    case Form::Flag:
      if (text == "true") return "Yes";
      if (text == "false") return "No";
      if (text != "0" && text != "1") return std::nullopt;
      return normaliseField(info, text);
    case Form::Duration:
    case Form::Work: {
      // parseDuration also reads shown text such as "10 days"; asking for the leading P keeps that
      // out of a document's values.
      if (text.empty() || text[0] != 'P') return std::nullopt;
      auto minutes = parseDuration(text, 1);
      if (!minutes || minutes->minutes < 0) return std::nullopt;
      // Work goes on in minutes whatever the row's format: "PT40H0M0S" becomes "2400m" before
      // normaliseField.
      if (field.form == Form::Work)
        return normaliseField(info, formatDouble(minutes->minutes) + "m");
      // In the unit the row shows, days where it names none.
      return normaliseField(info,
                            units::durationText(minutes->minutes, durationFormat.value_or(7)));
    }
    case Form::Percent: {
      auto n = xmlforms::parseNumber(text);
      if (!n) return std::nullopt;
      return normaliseField(info, formatDouble(*n) + "%");
    }
    case Form::Units: {
      auto n = xmlforms::parseNumber(text);
      if (!n || std::fabs(*n) > 1e9) return std::nullopt;
      // An element value of 0.5 becomes "50%"; elementText divides by 100 to undo this.
      return normaliseField(info, formatDouble(*n * 100) + "%");
    }
    case Form::Rate: {
      auto n = xmlforms::parseNumber(text);
      if (!n) return std::nullopt;
      return normaliseField(info, formatDouble(*n));
    }
    case Form::Date: {
      auto date = xmlforms::normalDate(text);
      if (!date) return std::nullopt;
      return normaliseField(info, *date);
    }
  }
  return std::nullopt;
}

std::string elementText(const ElementField& field, std::string_view shown, int* durationFormat) {
  switch (field.form) {
    case Form::Text:
      return std::string(shown);
    case Form::Flag:
      return upper(trim(shown)) == "YES" ? "1" : "0";
    case Form::Duration:
    case Form::Work: {
      auto d = parseDuration(shown, field.form == Form::Work ? 60 : kMinutesPerDay);
      // Set for Work as well as Duration, and even when the text could not be parsed; in that case
      // the value written is zero minutes.
      if (durationFormat) *durationFormat = units::formatOf(shown);
      return units::isoText(d ? d->minutes : 0);
    }
    case Form::Percent: {
      std::string t = trim(shown);
      if (!t.empty() && t.back() == '%') t.pop_back();
      return t;
    }
    case Form::Units: {
      std::string t = trim(shown);
      if (!t.empty() && t.back() == '%') t.pop_back();
      auto n = xmlforms::parseNumber(t);
      // Text that is no number is written as 1, which is 100%.
      return formatDouble(n ? *n / 100 : 1);
    }
    case Form::Rate: {
      std::string t = trim(shown);
      // The element holds the bare hourly amount, so "$50.00/hr" loses its suffix before parseCost
      // and is written as 50.
      if (t.ends_with("/hr")) t.resize(t.size() - 3);
      return formatDouble(parseCost(t).value_or(0));
    }
    case Form::Date: {
      auto d = parseAppDate(shown, infoOf(field).finishTime);
      return d ? formatIsoDate(*d) : "";
    }
  }
  return std::string(shown);
}

}  // namespace marlowick::sim::xmlfields
