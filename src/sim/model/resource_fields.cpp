// Resource field text by field id.
#include "common/text.hpp"
#include "msproject/automation.hpp"
#include "sim/model/errors.hpp"
#include "sim/model/field_values.hpp"
#include "sim/model/row_fields.hpp"

namespace marlowick::sim {
namespace {

// Reads and writes a resource's fields as text by field id. A field's role decides where its text
// lives: some roles map to the row's own members, the hyperlink is put together from two stored
// fields, and the others use a map that leaves out default values. The try functions report a
// refusal as false, and their counterparts turn that into an invalid argument error.
const char* const kResourceTypes[] = {"Work", "Material", "Cost"};

const FieldInfo& resourceField(int32_t id) {
  const FieldInfo* f = fieldById(id);
  if (!f || f->family != pjResource) invalidArgument();
  return *f;
}

std::string stored(const ResourceRow& row, const char* name) {
  const FieldInfo* f = fieldByName(name, pjResource);
  auto it = row.fields.find(f->id);
  return it == row.fields.end() ? "" : it->second;
}

std::optional<int32_t> resourceTypeFrom(std::string_view text) {
  static const char* const kUpperResourceTypes[] = {"WORK", "MATERIAL", "COST"};
  static const char* const kNumbers[] = {"0", "1", "2"};
  const std::string t = upper(trim(text));
  // The index becomes the row's type, so both tables must keep the order of kResourceTypes. "
  // material " and "1" both give 1; "3" gives nothing.
  for (int32_t i = 0; i < 3; ++i) {
    if (t == kUpperResourceTypes[i] || t == kNumbers[i]) return i;
  }
  return std::nullopt;
}

bool setStored(ResourceRow& row, const FieldInfo& f, std::string_view text) {
  auto value = normaliseField(f, text);
  if (!value) return false;
  // A default value is not kept: with the entry erased, getResourceField falls back to
  // defaultFieldText, so the field still reads the same.
  if (*value == defaultFieldText(f))
    row.fields.erase(f.id);
  else
    row.fields[f.id] = std::move(*value);
  return true;
}

}  // namespace

std::string getResourceField(const ResourceRow& row, int32_t fieldId) {
  const FieldInfo& f = resourceField(fieldId);
  switch (f.role) {
    case Role::Name:
      return row.name;
    case Role::Email:
      return row.email;
    case Role::ResourceType:
      return kResourceTypes[row.type];
    case Role::Id:
      return std::to_string(row.id);
    case Role::UniqueId:
      return std::to_string(row.uid);
    case Role::HyperlinkHref: {
      std::string sub = stored(row, "Hyperlink SubAddress");
      return stored(row, "Hyperlink Address") + (sub.empty() ? "" : "#" + sub);
    }
    default:
      break;
  }
  auto it = row.fields.find(fieldId);
  return it == row.fields.end() ? defaultFieldText(f) : it->second;
}

void setResourceField(ResourceRow& row, int32_t fieldId, std::string_view text) {
  if (!trySetResourceField(row, fieldId, text)) invalidArgument();
}

bool trySetResourceField(ResourceRow& row, int32_t fieldId, std::string_view text) {
  const FieldInfo* f = fieldById(fieldId);
  if (!f || f->family != pjResource) return false;
  switch (f->role) {
    case Role::Name:
      return trySetResourceName(row, text);
    case Role::Email:
      row.email = std::string(text);
      return true;
    case Role::ResourceType: {
      auto type = resourceTypeFrom(text);
      if (type) row.type = *type;
      return type.has_value();
    }
    case Role::HyperlinkHref: {
      // Both parts are plain text, which the stored fields always take.
      size_t hash = text.find('#');
      // Splits at the first '#': "plan.htm#a#b" is split into "plan.htm" and "a#b", which
      // getResourceField joins again. Without a '#' the second part is set to empty, so an old one
      // does not linger.
      return setStored(row, *fieldByName("Hyperlink Address", pjResource), text.substr(0, hash)) &&
             setStored(row, *fieldByName("Hyperlink SubAddress", pjResource),
                       hash == std::string_view::npos ? "" : text.substr(hash + 1));
    }
    case Role::None:
      return setStored(row, *f, text);
    default:
      return false;  // ID and Unique ID cannot be written
  }
}

void setResourceName(ResourceRow& row, std::string_view name) {
  if (!trySetResourceName(row, name)) invalidArgument();
}

// The row is written after both checks, so a refused name leaves the old one in place. An empty
// name passes, as does a length of 255; 256 is refused.
bool trySetResourceName(ResourceRow& row, std::string_view name) {
  // The application keeps brackets and the list separator out of resource names.
  if (name.find_first_of("[],") != std::string_view::npos || textLength(name) > 255) {
    return false;
  }
  row.name = std::string(name);
  return true;
}

}  // namespace marlowick::sim
