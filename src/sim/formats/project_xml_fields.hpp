#pragma once
// One table from field to element: the fields of data/task_fields.tsv and
// data/resource_fields.tsv that a project XML row holds in an element of its own (Duration, Work,
// Milestone, PercentWorkComplete, MaxUnits, Initials, ...), each with the form the element takes.
// Reading gives the field the element's value as the application shows it ("10 days", "40 hrs",
// "Yes", "50%", "100%", "$50.00/hr"); writing puts the field's text back in the element's form.
// The row's own values (Name, Start, WBS, ...) are read and written by the reader and writer
// themselves; custom fields (Text1, Cost1, ...) are ExtendedAttribute entries, and a field that
// is neither has no place in the format.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marlowick::sim::xmlfields {

enum class Form {
  Text,      // as it is
  Flag,      // 0/1 (true/false read too) for "No"/"Yes"
  Duration,  // "PT80H0M0S" in working time, with the row's DurationFormat, for "10 days"
  Work,      // "PT40H0M0S" for "40 hrs"
  Percent,   // a whole number for "50%"
  Units,     // a fraction, 1 for "100%"
  Rate,      // an amount per hour for "$50.00/hr"
  Date       // "2025-01-06T08:00:00" for "1/6/2025 8:00 AM"
};

struct ElementField {
  std::string_view element;
  int32_t id;
  Form form;
};

// The fields of the family (pjTask, pjResource) with an element of their own, in a fixed order.
std::span<const ElementField> elementFields(int32_t family);
const ElementField* elementFieldById(int32_t family, int32_t id);

// The field's text for the element's text: what the application shows once it has read it;
// nothing when the field cannot take the value. durationFormat is the row's DurationFormat.
std::optional<std::string> fieldText(const ElementField& field, std::string_view element,
                                     std::optional<long long> durationFormat = std::nullopt);
// The element's text for the field's text (one the field took); the DurationFormat a duration
// is shown in goes to *durationFormat.
std::string elementText(const ElementField& field, std::string_view shown,
                        int* durationFormat = nullptr);

// Whether a duration format shows elapsed time (edays, ehrs, ...; estimated ones too).
bool isElapsedFormat(long long format);

}  // namespace marlowick::sim::xmlfields
