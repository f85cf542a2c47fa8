#include "sim/model/field_table.hpp"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <charconv>
#include <map>
#include <unordered_map>

#include "common/text.hpp"
#include "field_tables.inc"
#include "msproject/automation.hpp"

namespace marlowick::sim {
namespace {

struct Named {
  FieldKind kind;
  Role role;
};

// Fields with a meaning of their own, and the plain fields that are not custom fields.
const std::map<std::string, Named>& taskNamed() {
  static const std::map<std::string, Named> m = {
      {"Name", {FieldKind::Own, Role::Name}},
      {"Notes", {FieldKind::Own, Role::Notes}},
      {"Start", {FieldKind::Own, Role::Start}},
      {"Finish", {FieldKind::Own, Role::Finish}},
      {"Duration", {FieldKind::Duration, Role::None}},
      {"Work", {FieldKind::Work, Role::None}},
      {"Priority", {FieldKind::Own, Role::Priority}},
      {"% Complete", {FieldKind::Own, Role::PercentComplete}},
      {"WBS", {FieldKind::Own, Role::Wbs}},
      {"Outline Level", {FieldKind::Own, Role::OutlineLevel}},
      {"Type", {FieldKind::Own, Role::TaskType}},
      {"Status", {FieldKind::Own, Role::Status}},
      {"Hyperlink", {FieldKind::Own, Role::Hyperlink}},
      {"Hyperlink Address", {FieldKind::Own, Role::HyperlinkAddress}},
      {"Hyperlink SubAddress", {FieldKind::Text, Role::None}},
      {"Hyperlink Href", {FieldKind::Own, Role::HyperlinkHref}},
      {"ID", {FieldKind::Own, Role::Id}},
      {"Unique ID", {FieldKind::Own, Role::UniqueId}},
      {"Milestone", {FieldKind::Flag, Role::None}},
      {"Summary", {FieldKind::Own, Role::Summary}},
      {"Predecessors", {FieldKind::Own, Role::Predecessors}},
      {"Successors", {FieldKind::Own, Role::Successors}},
      {"Resource Names", {FieldKind::Own, Role::ResourceNames}},
      {"% Work Complete", {FieldKind::Percent, Role::None}},
      {"Outline Number", {FieldKind::Own, Role::OutlineNumber}},
  };
  return m;
}

const std::map<std::string, Named>& resourceNamed() {
  static const std::map<std::string, Named> m = {
      {"Name", {FieldKind::Own, Role::Name}},
      {"Email Address", {FieldKind::Own, Role::Email}},
      {"Type", {FieldKind::Own, Role::ResourceType}},
      {"Max Units", {FieldKind::Units, Role::None}},
      {"Standard Rate", {FieldKind::Rate, Role::None}},
      {"ID", {FieldKind::Own, Role::Id}},
      {"Unique ID", {FieldKind::Own, Role::UniqueId}},
      {"Work", {FieldKind::Work, Role::None}},
      {"Start", {FieldKind::Date, Role::None}},
      {"Finish", {FieldKind::Date, Role::None}},
      {"Hyperlink Href", {FieldKind::Own, Role::HyperlinkHref}},
  };
  return m;
}

// Custom fields by the name without its number: "Text12" -> Text.
bool classifyCustom(const std::string& name, FieldInfo& f) {
  size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  if (end == name.size() || end == 0) return false;
  static const std::map<std::string, FieldKind> bases = {
      {"Text", FieldKind::Text},         {"Number", FieldKind::Number},
      {"Flag", FieldKind::Flag},         {"Date", FieldKind::Date},
      {"Duration", FieldKind::Duration}, {"Cost", FieldKind::Cost},
      {"Start", FieldKind::Date},        {"Finish", FieldKind::Date},
      {"Outline Code", FieldKind::Text}};
  auto it = bases.find(name.substr(0, end));
  if (it == bases.end()) return false;
  f.kind = it->second;
  f.custom = true;
  f.finishTime = it->first == "Finish";
  return true;
}

void classify(FieldInfo& f) {
  if (classifyCustom(f.name, f)) return;
  const auto& named = f.family == pjTask ? taskNamed() : resourceNamed();
  auto it = named.find(f.name);
  if (it != named.end()) {
    f.kind = it->second.kind;
    f.role = it->second.role;
  }
  f.finishTime = f.name == "Finish";
}

std::vector<FieldInfo> parseTable(const char* tsv, int32_t family) {
  std::vector<FieldInfo> out;
  std::vector<std::string> lines = split(tsv, "\n");
  for (size_t i = 1; i < lines.size(); ++i) {  // line 0 names the columns
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cols = split(line, "\t");
    if (cols.size() < 3) continue;
    FieldInfo f;
    f.name = cols[0];
    auto id = parseFieldId(cols[2]);
    if (!id) continue;  // the tables are compiled in; a bad line is left out, not guessed at
    f.id = *id;
    f.family = family;
    classify(f);
    out.push_back(std::move(f));
  }
  return out;
}

// Names are looked up by a view of the upper-cased text, so that a name upper-cased on the stack
// needs no string of its own.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using NameIndex = std::unordered_map<std::string, const FieldInfo*, NameHash, std::equal_to<>>;

// The fields of one run of ids sharing their upper 16 bits (a family's ids are one such run),
// each at its id's lower bits: every write and read by id looks its field up, so it is an index
// rather than a hash.
struct IdBlock {
  int32_t high = 0;
  std::vector<const FieldInfo*> fields;
};

// A name's length and first and last characters, folded into 16 bits. Most names asked for are
// no field name (the extra-field pass asks for every key of a record), and no field name has the
// shape of most of them: those are refused without a lookup.
size_t shapeOf(std::string_view name) {
  if (name.empty()) return 0;
  const auto bits = [](char c) { return static_cast<size_t>(static_cast<unsigned char>(c) & 31); };
  return (name.size() & 63) << 10 | bits(name.front()) << 5 | bits(name.back());
}

struct Index {
  std::vector<FieldInfo> tables[2];
  std::vector<IdBlock> byId;
  NameIndex byName[2];
  std::bitset<1 << 16> shapes[2];  // the shapes of the names in byName

  Index() {
    tables[pjTask] = parseTable(kTaskFieldTable, pjTask);
    tables[pjResource] = parseTable(kResourceFieldTable, pjResource);
    for (int family : {pjTask, pjResource}) {
      for (const FieldInfo& f : tables[family]) {
        enterId(f);
        byName[family].emplace(upper(f.name), &f);
      }
    }
    if (auto it = byName[pjResource].find("EMAIL ADDRESS"); it != byName[pjResource].end()) {
      byName[pjResource].emplace("E-MAIL ADDRESS", it->second);
    }
    for (int family : {pjTask, pjResource}) {
      for (const auto& entry : byName[family]) shapes[family].set(shapeOf(entry.first));
    }
  }

  // The first field of an id stays, as it did in a map.
  void enterId(const FieldInfo& f) {
    const int32_t high = f.id >> 16;
    const size_t low = static_cast<size_t>(f.id & 0xFFFF);
    auto block =
        std::find_if(byId.begin(), byId.end(), [&](const IdBlock& b) { return b.high == high; });
    if (block == byId.end()) block = byId.insert(byId.end(), IdBlock{high, {}});
    if (block->fields.size() <= low) block->fields.resize(low + 1, nullptr);
    if (!block->fields[low]) block->fields[low] = &f;
  }
};

const Index& index() {
  static const Index i;
  return i;
}

}  // namespace

const FieldInfo* fieldById(int32_t id) {
  const int32_t high = id >> 16;
  const size_t low = static_cast<size_t>(id & 0xFFFF);
  for (const IdBlock& block : index().byId) {
    if (block.high == high) return low < block.fields.size() ? block.fields[low] : nullptr;
  }
  return nullptr;
}

const FieldInfo* fieldByName(std::string_view name, int32_t family) {
  std::optional<const FieldInfo*> ascii = fieldByAsciiName(name, family);
  return ascii ? *ascii : fieldByUpperName(upper(name), family);
}

const FieldInfo* fieldByUpperName(const std::string& upperName, int32_t family) {
  return fieldByUpperView(upperName, family);
}

const FieldInfo* fieldByUpperView(std::string_view upperName, int32_t family) {
  if (family != pjTask && family != pjResource) return nullptr;
  if (!index().shapes[family].test(shapeOf(upperName))) return nullptr;
  const auto& m = index().byName[family];
  auto it = m.find(upperName);
  return it == m.end() ? nullptr : it->second;
}

std::optional<const FieldInfo*> fieldByAsciiName(std::string_view name, int32_t family) {
  char buffer[kLongestAsciiName];
  if (!upperAscii(name, buffer)) return std::nullopt;
  return fieldByUpperView(std::string_view(buffer, name.size()), family);
}

bool upperAscii(std::string_view name, char (&out)[kLongestAsciiName]) {
  if (name.size() > kLongestAsciiName) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return true;
}

std::optional<int32_t> parseFieldId(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  int32_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

}  // namespace marlowick::sim
