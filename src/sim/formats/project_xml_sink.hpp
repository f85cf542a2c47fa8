#pragma once
// What reading a project XML document finds, handed on value by value as it walks the parsed
// document once: to the rows of a loaded project (project_xml_rows.cpp), or to the PROJECT object
// of the world format (parseProjectXml). The values are checked already: a value the application
// cannot take has been skipped and named; the texts point into the parsed document and live as
// long as it does.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/dates.hpp"

namespace marlowick::sim {

struct XmlDate {
  std::array<char, 19> text;  // "YYYY-MM-DDTHH:MM:SS"
  Date date;
  std::string shown() const { return std::string(text.data(), text.size()); }
};

struct FieldInfo;

struct XmlField {
  int32_t id;
  std::string text;       // as the application shows it
  const FieldInfo* info;  // the field of that id; null for one the application does not know
};

// The values a task has that the summary task has as well; a number is given only when it is
// not the application's default.
struct XmlTaskValues {
  std::optional<std::string_view> notes, wbs, hyperlink, hyperlinkAddress;
  std::optional<XmlDate> start, finish;
  std::optional<int32_t> priority, type, percentComplete;
  // In document order; a later value of a field replaces an earlier one.
  std::vector<XmlField> fields;
};

struct XmlLink {
  long long uid;
  int32_t type;        // 0 FF, 1 FS, 2 SF, 3 SS
  nlohmann::json lag;  // minutes as a number, or "N%"; 0 for none
};

// A blank row (blank) has its unique ID only: the other members are left as they were.
struct XmlTask {
  long long uid = 0;
  bool blank = false;
  std::optional<std::string_view> name;
  std::optional<long long> outlineLevel;  // from 1 at the top
  XmlTaskValues values;
  // Links to tasks the document may not hold: dropped, with those to blank rows, at the end.
  std::vector<XmlLink> links;
  std::optional<std::string_view> subproject;
};

struct XmlResource {
  long long uid = 0;
  bool blank = false;
  std::optional<std::string_view> name, email;
  std::optional<int32_t> type;  // 0 work, 1 material, 2 cost
  std::vector<XmlField> fields;
};

struct XmlAssignment {
  long long resource;    // a resource the document holds, not blank
  nlohmann::json work;   // minutes
  nlohmann::json delay;  // minutes; null for none
  nlohmann::json units;  // null for 1
};

// In this order: the project's dates and custom field titles, then each task other than the
// summary task, each resource, each assignment (naming its task by its place among the tasks;
// never a blank one), the summary task, and the end.
class XmlProjectSink {
 public:
  virtual ~XmlProjectSink() = default;
  // tasks: how many Task elements the document holds (the summary task among them).
  virtual void project(const std::optional<XmlDate>& start, const std::optional<XmlDate>& finish,
                       const std::vector<std::pair<int32_t, std::string_view>>& titles,
                       size_t tasks) = 0;
  virtual void task(const XmlTask& task) = 0;
  virtual void resource(const XmlResource& resource) = 0;
  virtual void assignment(size_t task, const XmlAssignment& assignment) = 0;
  // The summary's name is the document ID (else its title or name); values only when the
  // document has a summary task.
  virtual void summary(std::optional<std::string_view> name, const XmlTaskValues* values) = 0;
  virtual void end() = 0;
};

}  // namespace marlowick::sim
