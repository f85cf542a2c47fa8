#pragma once
// The fields the simulated application knows: the names and ids of the compiled-in field tables
// (data/task_fields.tsv, data/resource_fields.tsv), each with the kind of value it holds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlowick::sim {

// Fields kept as text in the row, checked and shown by kind (field_values.hpp).
enum class FieldKind {
  Text,
  Number,
  Flag,
  Date,
  Duration,
  Work,
  Cost,
  Percent,
  Units,
  Rate,
  Own  // a field with a meaning of its own (Role)
};

// Fields with a meaning of their own in the row.
enum class Role {
  None,
  Name,
  Notes,
  Start,
  Finish,
  Priority,
  PercentComplete,
  TaskType,
  Status,
  Wbs,
  Hyperlink,
  HyperlinkAddress,
  HyperlinkHref,
  Id,
  UniqueId,
  OutlineLevel,
  Summary,
  Predecessors,
  Successors,
  ResourceNames,
  OutlineNumber,
  Email,
  ResourceType
};

struct FieldInfo {
  std::string name;
  int32_t id = 0;
  int32_t family = 0;  // pjTask or pjResource
  FieldKind kind = FieldKind::Text;
  Role role = Role::None;
  bool finishTime = false;  // a date without a time of day means 5:00 PM, not 8:00 AM
  bool custom = false;      // TextN, NumberN, ...: may be given a title
};

const FieldInfo* fieldById(int32_t id);
// By the table's name, letter case ignored ("E-mail Address" also names "Email Address").
const FieldInfo* fieldByName(std::string_view name, int32_t family);
// The same for a name upper-cased already (upper()).
const FieldInfo* fieldByUpperName(const std::string& upperName, int32_t family);
const FieldInfo* fieldByUpperView(std::string_view upperName, int32_t family);

// The longest name upper-cased on the stack; longer ones take a string of their own.
inline constexpr size_t kLongestAsciiName = 64;
// Upper-cases an ASCII name of at most kLongestAsciiName bytes into out, as upper() would; false,
// out unspecified, for a longer name or one with any other character (upper() maps some of those
// to ASCII letters, so only upper() decides for them).
bool upperAscii(std::string_view name, char (&out)[kLongestAsciiName]);
// fieldByName for a name upperAscii takes: the field or null; nothing for any other name.
std::optional<const FieldInfo*> fieldByAsciiName(std::string_view name, int32_t family);

// A field id written as text: a 32-bit whole number in decimal ("188744016", "-1"). Nothing for
// any other text, "188744016.0", "1.8874401e8" and numbers out of range included, so that no
// id is ever read through a floating-point value.
std::optional<int32_t> parseFieldId(std::string_view text);

}  // namespace marlowick::sim
