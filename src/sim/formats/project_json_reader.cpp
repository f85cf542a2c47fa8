/*
 * Builds ProjectData rows from a PROJECT object, whether it stands in a world, is opened as a
 * document, or names a file to load. ProjectReader::read first settles where the values come from,
 * then reads the summary, resources, tasks and properties in that order, because assignments look
 * up resources already read. Links between tasks are collected on the way and made at the end,
 * when every task is known. Values that came from a file are read leniently for some faults, and
 * values given directly strictly; refusals go through badWorld with the path of the bad value.
 */
#include "sim/formats/project_json_reader.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "common/convert.hpp"
#include "common/dates.hpp"
#include "common/text.hpp"
#include "input/json_text.hpp"
#include "msproject/automation.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/formats/world_json_values.hpp"
#include "sim/model/field_table.hpp"
#include "sim/model/field_values.hpp"
#include "sim/model/row_fields.hpp"

namespace marlowick::sim {

using nlohmann::json;

namespace {

constexpr int64_t kMaxLong = std::numeric_limits<int32_t>::max();
constexpr const char* kNotAFieldId = "not a field id (a 32-bit whole number in decimal)";

std::string lastPart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only, so "plan.v2.mpp" gives "plan.v2". A name whose only dot comes first,
// such as ".mpp", is kept whole, as cutting it would leave nothing.
std::string withoutExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Field setters take text, so a JSON value is put into text first: true becomes "Yes" and a number
// goes through formatDouble. Null, lists and objects are refused.
std::string fieldText(const json& value, const std::string& where) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "Yes" : "No";
  if (value.is_number()) return formatDouble(value.get<double>());
  badWorld(where, "expected a text");
}

Variant amountOf(const json& object, const char* key, const std::string& where, bool percent) {
  auto it = object.find(key);
  if (it == object.end()) return Variant(0);
  return amountFrom(*it, placeOf(where, key), percent);
}

}  // namespace

Variant amountFrom(const json& value, const std::string& where, bool percent) {
  Variant v = variantFromJson(value, where);
  if (!parseAmount(v, percent, percent)) badWorld(where, "expected minutes or a duration text");
  return v;
}

// A number, or a number tagged with its type ({"Double": 2.0}, as an integral Double is saved).
Variant unitsFrom(const json& value, const std::string& where) {
  Variant units = variantFromJson(value, where);
  if (!assignmentUnits(units)) badWorld(where, "expected a number");
  return units;
}

[[noreturn]] void badWorld(const std::string& where, const std::string& what) {
  throw std::invalid_argument(where.empty() ? what : where + ": " + what);
}

std::string placeOf(const std::string& where, const std::string& key) {
  return where.empty() ? key : where + "." + key;
}

// Unknown keys are errors, so a misspelt key is reported instead of being silently passed over. A
// key added to the format must also be added to the list at the call.
void checkObject(const json& object, const std::string& where,
                 std::initializer_list<const char*> keys) {
  if (!object.is_object()) badWorld(where, "expected an object");
  for (const auto& [key, value] : object.items()) {
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
      badWorld(placeOf(where, key), "unknown key");
    }
  }
}

// Only an absent key gives the default. A key holding null is present and not a string, so it is
// refused; the other readers by key below treat null the same way.
std::string textOf(const json& object, const char* key, const std::string& where,
                   std::string otherwise) {
  auto it = object.find(key);
  if (it == object.end()) return otherwise;
  if (!it->is_string()) badWorld(placeOf(where, key), "expected a text");
  return it->get<std::string>();
}

// The default is returned without a range check, so a caller whose default may lie outside the
// limits has to check it itself, as newTask and newResource do. A value such as 2.0 is a number
// but not an integer in JSON terms, and is refused.
int64_t integerOf(const json& object, const char* key, const std::string& where, int64_t otherwise,
                  int64_t least, int64_t most) {
  auto it = object.find(key);
  if (it == object.end()) return otherwise;
  std::string place = placeOf(where, key);
  if (!it->is_number()) badWorld(place, "expected a number");
  if (!it->is_number_integer()) badWorld(place, "expected a whole number");
  // An unsigned value above the int64_t range could turn negative in the cast and slip past the
  // upper limit. Capping it at 2^62 keeps it positive and, with the 32-bit limits used here, still
  // too large.
  int64_t n = it->is_number_unsigned()
                  ? static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), uint64_t{1} << 62))
                  : it->get<int64_t>();
  if (n < least || n > most) {
    badWorld(place,
             "expected a number from " + std::to_string(least) + " to " + std::to_string(most));
  }
  return n;
}

bool flagOf(const json& object, const char* key, const std::string& where, bool otherwise) {
  auto it = object.find(key);
  if (it == object.end()) return otherwise;
  if (!it->is_boolean()) badWorld(placeOf(where, key), "expected true or false");
  return it->get<bool>();
}

Date dateOf(const json& object, const char* key, const std::string& where, Date otherwise) {
  auto it = object.find(key);
  if (it == object.end()) return otherwise;
  auto d = it->is_string() ? parseIsoDate(it->get<std::string>()) : std::nullopt;
  if (!d) badWorld(placeOf(where, key), "expected an ISO date (YYYY-MM-DDTHH:MM:SS)");
  return *d;
}

// Returns a reference, either into object or to an empty list that lives as long as the process.
// The object must therefore outlive the use of the result.
const json& listOf(const json& object, const char* key, const std::string& where) {
  static const json empty = json::array();
  auto it = object.find(key);
  if (it == object.end()) return empty;
  if (!it->is_array()) badWorld(placeOf(where, key), "expected a list");
  return *it;
}

std::shared_ptr<ProjectData> ProjectReader::read(const json& given, const std::string& where,
                                                 size_t index, bool fromFile) {
  checkObject(given, where,
              {"file", "name", "fullName", "window", "summary", "start", "finish", "tasks",
               "resources", "properties", "fieldTitles", "nextTaskUid", "nextResourceUid"});
  // Both belong to one project. Left from an earlier read, they would make given values count as
  // file values, or attach another file's source.
  fromFile_.clear();
  fileSource_ = nullptr;
  // Only a project naming a file is copied (to put the given keys in the file's place): a
  // document's project is large.
  json withItsFile;
  const json* read = &given;
  if (auto file = given.find("file"); file != given.end()) {
    std::string path = filePath(*file, placeOf(where, "file"));
    XmlProject document;
    if (!fromFile) {
      // A null result means the general way has to be taken. For a document in the native format,
      // its project is by then in document, and withFile uses it without reading the file again.
      if (auto p = readRows(given, path, where, document)) return p;
    }
    withItsFile = withFile(given, path, where, std::move(document.project));
    read = &withItsFile;
  }
  const json& project = *read;
  projectPlace_ = where;
  // A document's keys all count as coming from a file, which is what makes its sections lenient
  // below.
  if (fromFile) {
    for (const auto& [key, value] : project.items()) fromFile_.insert(key);
  }
  std::string fullName = textOf(project, "fullName", where);
  // A project without a name takes the last part of its full name, or a number counted from 1:
  // index 0 gives "Project1".
  std::string fallback =
      fullName.empty() ? "Project" + std::to_string(index + 1) : lastPart(fullName);
  auto p = startProject(textOf(project, "name", where, fallback), fullName);
  p->window = flagOf(project, "window", where, true);
  Date start = dateOf(project, "start", where, p->start);
  datesOf(*p, start, dateOf(project, "finish", where, p->finish));
  // A world's projects start with the world's titles; a document opened has its own only.
  if (!fromFile) p->fieldTitles = state_.fieldTitles;
  if (auto t = project.find("fieldTitles"); t != project.end()) {
    readTitles(*t, placeOf(where, "fieldTitles"), p->fieldTitles);
  }
  state_.projects.push_back(p);
  if (auto s = project.find("summary"); s != project.end()) {
    lenient_ = fromFile_.count("summary") > 0;
    readSummary(*p, *s, placeOf(where, "summary"));
  }
  // Leniency is decided for each section by where its key came from. A world that names a file but
  // gives its own "resources" has those read strictly, while the file's tasks stay lenient.
  lenient_ = fromFile_.count("resources") > 0;
  const json& resources = listOf(project, "resources", where);
  for (size_t i = 0; i < resources.size(); ++i) {
    readResource(*p, resources[i], placeOf(where, "resources") + "[" + std::to_string(i) + "]");
  }
  lenient_ = fromFile_.count("tasks") > 0;
  // Sizes the index of unique IDs before the first task is added. The list may also be held in
  // another form than an array, in which case no size is taken and the index grows as needed.
  if (auto t = project.find("tasks"); t != project.end() && t->is_array()) {
    tasksByUid_.reserve(t->size());
  }
  eachOf(project, "tasks", where,
         [&](const json& task, const std::string& place) { readTask(*p, task, place); });
  // Properties are read strictly in both cases. The links still to be made are not affected, as
  // each carries the leniency it was read with.
  lenient_ = false;
  readProperties(*p, project, where);
  completeProject(*p);
  // Comes after the rows, whose unique IDs set the lowest value allowed here.
  readNextUids(*p, project, where);
  return p;
}

void ProjectReader::readProperties(ProjectData& p, const json& project, const std::string& where) {
  const json& properties = listOf(project, "properties", where);
  for (size_t i = 0; i < properties.size(); ++i) {
    readProperty(p, properties[i], placeOf(where, "properties") + "[" + std::to_string(i) + "]");
  }
}

// The value reached by the rows is both the default and the lower limit. With a highest task
// unique ID of 12 the next is at least 13, so a given 10 is refused, as it could hand out an ID
// already in use.
void ProjectReader::readNextUids(ProjectData& p, const json& project, const std::string& where) {
  p.nextTaskUid = static_cast<int32_t>(
      integerOf(project, "nextTaskUid", where, p.nextTaskUid, p.nextTaskUid, kMaxLong));
  p.nextResourceUid = static_cast<int32_t>(
      integerOf(project, "nextResourceUid", where, p.nextResourceUid, p.nextResourceUid, kMaxLong));
}

// Walks a list in one of two forms. When listIn gives the list as text, its elements come from
// eachElement one at a time; otherwise the JSON array is walked. Both count from 0, so an error
// names the same place either way.
void ProjectReader::eachOf(const json& object, const char* key, const std::string& where,
                           const std::function<void(const json&, const std::string&)>& each) {
  const std::string place = placeOf(where, key);
  auto it = object.find(key);
  std::optional<std::string_view> left;
  if (it != object.end() && lists_) left = input::listIn(*it, *lists_);
  size_t i = 0;
  if (left) {
    input::eachElement(
        *left, [&](json& element) { each(element, place + "[" + std::to_string(i++) + "]"); });
    return;
  }
  for (const json& element : listOf(object, key, where)) {
    each(element, place + "[" + std::to_string(i++) + "]");
  }
}

// Clears what is held per project, so unique IDs, links and outline levels of the project before
// cannot reach this one. With lastLevel_ at 0, the first task can only be at level 1.
std::shared_ptr<ProjectData> ProjectReader::startProject(const std::string& name,
                                                         const std::string& fullName) {
  tasksByUid_ = {};
  resourcesByUid_.clear();
  links_.clear();  // of a project whose reading failed
  lastLevel_ = 0;
  outlineWbs_ = {};
  auto p = state_.newProject(name, fullName);
  p->summary->name = withoutExtension(p->name);
  p->source = std::move(fileSource_);
  return p;
}

// The summary row carries its own copy of the dates, so both are set together. Values in "summary"
// are read later and may replace that copy.
void ProjectReader::datesOf(ProjectData& p, Date start, Date finish) {
  p.start = start;
  p.finish = finish;
  p.summary->start = start;
  p.summary->finish = finish;
}

// The tasks have their IDs as they are placed; the resources, few, are numbered here.
void ProjectReader::completeProject(ProjectData& p) {
  State::renumberResources(p);
  p.wbsFromOutline = outlineWbs_.holds();
  linkInside();
}

// A relative path is taken from baseDir_ when there is one; otherwise it stays relative to the
// working directory.
std::string ProjectReader::filePath(const json& file, const std::string& place) const {
  if (!file.is_string()) badWorld(place, "expected a text");
  std::filesystem::path path = file.get<std::string>();
  if (path.is_relative() && !baseDir_.empty()) path = std::filesystem::path(baseDir_) / path;
  return path.string();
}

// Keys a world may give beside a "file" read straight into rows: none of them replaces a value
// of the document, and each is read after the document's rows as it would be read after them
// anyway.
constexpr const char* kBesideRows[] = {"file",       "fullName",    "window",
                                       "properties", "nextTaskUid", "nextResourceUid"};

std::shared_ptr<ProjectData> ProjectReader::readRows(const json& given, const std::string& path,
                                                     const std::string& where, XmlProject& file) {
  // Any other key, such as "tasks" or "name", would have to replace a value of the document, which
  // needs the document as an object. The file has not been opened yet at this point.
  for (const auto& [key, value] : given.items()) {
    if (std::none_of(std::begin(kBesideRows), std::end(kBesideRows),
                     [&](const char* k) { return key == k; })) {
      return nullptr;
    }
  }
  // Remembered because a failed reading may already have added its project to the state. Only a
  // project beyond this count is dropped, so earlier ones stay.
  const size_t before = state_.projects.size();
  auto dropPartial = [&] {
    if (state_.projects.size() > before) state_.discard(state_.projects.back());
  };
  std::vector<Insertion> inserted;
  std::shared_ptr<ProjectData> p;
  try {
    p = readDocumentRows(state_, path, file, inserted);
  } catch (const AutomationError& e) {
    dropPartial();
    badWorld(placeOf(where, "file"), e.description());
  } catch (const std::invalid_argument&) {
    // Read again through its PROJECT object, the document is refused as the world reads it:
    // the first fault in the world's order (the resources before the tasks) is the one named.
    dropPartial();
    return nullptr;
  } catch (...) {
    dropPartial();
    throw;
  }
  if (!p) return nullptr;  // the application's own format
  p->fullName = textOf(given, "fullName", where, p->fullName);
  // emplace does not replace an existing entry, so a title from the document wins over the world's
  // title for the same field.
  p->window = flagOf(given, "window", where, true);
  // The world's titles, beneath the document's own.
  for (const auto& [id, title] : state_.fieldTitles) p->fieldTitles.emplace(id, title);
  p->source = std::move(file.source);
  for (auto& insertion : inserted) {
    // The places recorded by the document's reading start at its own root; they get the prefix of
    // this project, so that a later error points into the world.
    insertions.push_back({std::move(insertion.task), placeOf(where, insertion.where)});
  }
  readProperties(*p, given, where);
  readNextUids(*p, given, where);
  return p;
}

// The document a "file" names (read unless given), with the other keys given in its place.
json ProjectReader::withFile(const json& given, const std::string& path, const std::string& where,
                             json document) {
  if (document.is_null()) {
    try {
      XmlProject file = readDocumentFile(path, *state_.disk);
      document = std::move(file.project);
      fileSource_ = std::move(file.source);
    } catch (const AutomationError& e) {
      badWorld(placeOf(where, "file"), e.description());
    }
  }
  // Every key first counts as the file's, and each key given in the world is then taken off again,
  // as its value is no longer the file's.
  for (const auto& [key, value] : document.items()) fromFile_.insert(key);
  for (const auto& [key, value] : given.items()) {
    if (key == "file") continue;
    // Replaces the whole value, with no merging inside it: a given "tasks" list of two tasks
    // stands in place of all the document's tasks.
    document[key] = value;
    fromFile_.erase(key);
  }
  return document;
}

void ProjectReader::readTitles(const json& titles, const std::string& where,
                               std::map<int32_t, std::string>& into) {
  if (!titles.is_object()) badWorld(where, "expected an object");
  for (const auto& [key, title] : titles.items()) {
    std::string place = placeOf(where, key);
    auto id = parseFieldId(key);
    if (!id) badWorld(place, kNotAFieldId);
    const FieldInfo* f = fieldById(*id);
    if (!f || !f->custom) badWorld(place, "not the id of a custom field");
    if (!title.is_string()) badWorld(place, "expected a text");
    // An empty title is skipped and does not erase one already in the map, such as a title taken
    // over from the world.
    if (!title.get<std::string>().empty()) into[f->id] = title.get<std::string>();
  }
}

void ProjectReader::readSummary(ProjectData& p, const json& summary, const std::string& where) {
  checkObject(summary, where,
              {"name", "notes", "priority", "start", "finish", "type", "percentComplete", "wbs",
               "hyperlink", "hyperlinkAddress", "fields"});
  // The summary task bears the project's document ID, which may be longer than a task name.
  if (summary.contains("name")) p.summary->name = textOf(summary, "name", where);
  // Called with named false, because the name was set directly above and would otherwise go
  // through the length check for task names.
  readTaskValues(*p.summary, summary, where, false);
}

// The order matters. Placing the row gives it default dates before its own are read, assignments
// need the resources read earlier, and readPredecessors takes the row to be the last in the
// project. The outline numbering sees the row after its "wbs" is read.
void ProjectReader::readTask(ProjectData& p, const json& task, const std::string& where) {
  checkObject(task, where,
              {"uid", "name", "outlineLevel", "notes", "start", "finish", "priority", "type",
               "percentComplete", "wbs", "hyperlink", "hyperlinkAddress", "fields", "predecessors",
               "assignments", "subproject", "blank"});
  auto row = newTask(p, integerOf(task, "uid", where, p.nextTaskUid, 1, kMaxLong - 1), where);
  row->blank = flagOf(task, "blank", where);
  // A task may go at most one level deeper than the last task that is not blank: after level 2,
  // level 3 is accepted and 4 refused.
  placeTask(p, row, integerOf(task, "outlineLevel", where, 1, 1, lastLevel_ + 1));
  readTaskValues(*row, task, where);
  // Worked out from the start just read, in place of the project start that placeTask put there.
  if (!task.contains("finish")) row->finish = defaultFinish(row->start);
  readAssignments(*row, listOf(task, "assignments", where), placeOf(where, "assignments"));
  readPredecessors(*row, listOf(task, "predecessors", where), placeOf(where, "predecessors"));
  insertAt(row, textOf(task, "subproject", where), where);
  outlineWbs_.add(*row);
}

// Gives room for direct lookup by unique ID: 1000 rows make 2 * 1000 + 64 = 2064 places. IDs that
// do not fit go to the hashed slots.
void ProjectReader::TasksByUid::reserve(size_t rows) {
  // Set before the first row only: a row moved to the list would be in both.
  if (dense_.empty() && count_ == 0) dense_.assign(2 * rows + 64, nullptr);
}

// Returns false for a unique ID already present and keeps the first row. The index holds bare
// pointers and does not own the rows.
bool ProjectReader::TasksByUid::add(int32_t uid, TaskRow* row) {
  if (dense(uid)) {
    TaskRow*& place = dense_[static_cast<size_t>(uid)];
    if (place) return false;
    place = row;
    return true;
  }
  // Keeps the table at most half full. With 16 slots and 8 entries, the ninth gives 18 > 16 and
  // the table grows to 32. It must happen before the slot is looked up, as growing moves the
  // slots.
  if ((count_ + 1) * 2 > slots_.size()) rehash(std::max<size_t>(16, slots_.size() * 2));
  Slot& slot = slots_[slotOf(uid)];
  if (slot.uid == uid) return false;
  slot = {uid, row};
  ++count_;
  return true;
}

TaskRow* ProjectReader::TasksByUid::find(int32_t uid) const {
  if (dense(uid)) return dense_[static_cast<size_t>(uid)];
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[slotOf(uid)];
  return slot.uid == uid ? slot.row : nullptr;
}

// Finds the slot holding uid, or the empty slot where it would go, by stepping on from its hashed
// position. The mask works because the capacity is a power of two, and the loop ends because half
// the slots are free. A uid of 0 marks an empty slot, which is why 0 cannot be stored.
size_t ProjectReader::TasksByUid::slotOf(int32_t uid) const {
  const size_t mask = slots_.size() - 1;
  // The high bits of the product mix all of the unique ID's.
  size_t i = static_cast<size_t>((static_cast<uint64_t>(uid) * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
  while (slots_[i].uid != 0 && slots_[i].uid != uid) i = (i + 1) & mask;
  return i;
}

void ProjectReader::TasksByUid::rehash(size_t capacity) {
  std::vector<Slot> old(capacity);
  // After the swap slots_ is the new empty table, so slotOf already uses the new mask when the old
  // entries are put in.
  old.swap(slots_);
  for (const Slot& s : old) {
    if (s.uid != 0) slots_[slotOf(s.uid)] = s;
  }
}

std::shared_ptr<TaskRow> ProjectReader::newTask(ProjectData& p, int64_t uid,
                                                const std::string& where) {
  // Also catches the default, which integerOf does not check: after a task with uid 2147483646 the
  // next would be 2147483647, refused here. The limit leaves room for uid + 1 in 32 bits below.
  if (uid < 1 || uid > kMaxLong - 1) {
    badWorld(placeOf(where, "uid"), "expected a number from 1 to " + std::to_string(kMaxLong - 1));
  }
  auto row = std::make_shared<TaskRow>();
  row->project = &p;
  row->uid = static_cast<int32_t>(uid);
  if (!tasksByUid_.add(row->uid, row.get())) {
    badWorld(placeOf(where, "uid"), "used by another task");
  }
  p.nextTaskUid = std::max(p.nextTaskUid, row->uid + 1);
  return row;
}

void ProjectReader::placeTask(ProjectData& p, const std::shared_ptr<TaskRow>& row, int64_t level) {
  row->start = p.start;
  row->finish = p.start;
  row->outlineLevel = static_cast<int32_t>(level);
  // A blank row does not change the level, so the next task is measured against the last real one.
  if (!row->blank) lastLevel_ = row->outlineLevel;
  p.tasks.push_back(row);
  // Taken after the row is added, so IDs count from 1.
  row->id = static_cast<int32_t>(p.tasks.size());
}

void ProjectReader::insertAt(const std::shared_ptr<TaskRow>& row, std::string path,
                             const std::string& where) {
  row->subproject = std::move(path);
  if (!row->subproject.empty()) insertions.push_back({row, placeOf(where, "subproject")});
}

void ProjectReader::readTaskValues(TaskRow& row, const json& task, const std::string& where,
                                   bool named) {
  if (named && task.contains("name")) nameTask(row, textOf(task, "name", where), where);
  // Each value falls back to what the row already holds, so an absent key changes nothing.
  // "fields" come last and may therefore replace a value set by one of the keys above.
  row.notes = textOf(task, "notes", where, row.notes);
  row.wbs = textOf(task, "wbs", where, row.wbs);
  row.hyperlink = textOf(task, "hyperlink", where, row.hyperlink);
  row.hyperlinkAddress = textOf(task, "hyperlinkAddress", where, row.hyperlinkAddress);
  row.start = dateOf(task, "start", where, row.start);
  row.finish = dateOf(task, "finish", where, row.finish);
  row.priority = static_cast<int32_t>(integerOf(task, "priority", where, row.priority, 0, 1000));
  row.type = static_cast<int32_t>(integerOf(task, "type", where, row.type, 0, 2));
  row.percentComplete =
      static_cast<int32_t>(integerOf(task, "percentComplete", where, row.percentComplete, 0, 100));
  if (auto f = task.find("fields"); f != task.end()) {
    readFields(pjTask, *f, placeOf(where, "fields"), &row, nullptr);
  }
}

void ProjectReader::nameTask(TaskRow& row, std::string_view name, const std::string& where) {
  try {
    setTaskName(row, name);
  } catch (const AutomationError&) {
    badWorld(placeOf(where, "name"), "too long");
  }
}

void ProjectReader::readFields(int32_t family, const json& fields, const std::string& where,
                               TaskRow* task, ResourceRow* resource) {
  // Exactly one of task and resource is expected; the other is null. The titles matter because a
  // custom field may be named by its title in this project.
  const auto& titles = (task ? task->project : resource->project)->fieldTitles;
  if (!fields.is_object()) badWorld(where, "expected an object");
  for (const auto& [key, value] : fields.items()) {
    std::string place = placeOf(where, key);
    std::optional<int32_t> id;
    if (auto number = parseFieldId(key)) {
      const FieldInfo* f = fieldById(*number);
      // An ID known for the other family leaves id empty, so a resource field on a task is treated
      // like an unknown one.
      if (f && f->family == family) id = f->id;
    } else if (parseNumber(key)) {
      badWorld(place, kNotAFieldId);  // a number, but no field id: never a field name either
    } else {
      id = fieldIdByName(titles, key, family);
    }
    if (!id) {
      if (lenient_) continue;
      badWorld(place, "no such field");
    }
    setField(*id, fieldText(value, place), task, resource, place);
  }
}

// An error from the application while setting a value is dropped when reading leniently, and the
// field is passed over. In strict reading it becomes a refusal naming the field.
void ProjectReader::setField(int32_t id, std::string_view text, TaskRow* task,
                             ResourceRow* resource, const std::string& where) {
  try {
    if (task)
      setTaskField(state_, *task, id, text);
    else
      setResourceField(*resource, id, text);
  } catch (const AutomationError&) {
    if (!lenient_) badWorld(where, "not a value this field can take");
  }
}

void ProjectReader::readAssignments(TaskRow& row, const json& list, const std::string& where) {
  std::unordered_set<const ResourceRow*> assigned;
  // Starts from the assignments the row already has, so a resource assigned before this list also
  // counts as assigned twice.
  for (const auto& a : row.assignments) assigned.insert(a->resource);
  for (size_t i = 0; i < list.size(); ++i) {
    std::string place = where + "[" + std::to_string(i) + "]";
    const json& a = list[i];
    checkObject(a, place, {"resource", "units", "work", "delay"});
    if (!a.contains("resource")) badWorld(placeOf(place, "resource"), "required");
    auto uid = static_cast<int32_t>(integerOf(a, "resource", place, 0, 1, kMaxLong));
    auto found = resourcesByUid_.find(uid);
    // A blank resource row has a unique ID but is no resource that can be assigned, so it gets the
    // same error as an unknown ID.
    if (found == resourcesByUid_.end() || found->second->blank) {
      badWorld(placeOf(place, "resource"), "no such resource");
    }
    if (!assigned.insert(found->second).second) {
      badWorld(placeOf(place, "resource"), "assigned twice");
    }
    Variant units = 1;
    if (auto u = a.find("units"); u != a.end()) units = unitsFrom(*u, placeOf(place, "units"));
    Variant work = amountOf(a, "work", place, false);
    assign(row, *found->second, std::move(units), std::move(work),
           amountOf(a, "delay", place, false));
  }
}

void ProjectReader::assign(TaskRow& row, ResourceRow& resource, Variant units, Variant work,
                           Variant delay) {
  auto assignment = std::make_shared<AssignmentRow>();
  assignment->task = &row;
  assignment->resource = &resource;
  assignment->units = std::move(units);
  assignment->work = std::move(work);
  assignment->delay = std::move(delay);
  row.assignments.push_back(std::move(assignment));
}

void ProjectReader::readPredecessors(TaskRow& row, const json& list, const std::string& where) {
  // An index from 0 for error places, one less than the row's ID.
  const auto task = static_cast<uint32_t>(row.project->tasks.size() - 1);  // placed last
  for (size_t i = 0; i < list.size(); ++i) {
    std::string place = where + "[" + std::to_string(i) + "]";
    const json& link = list[i];
    checkObject(link, place, {"uid", "type", "lag", "project"});
    if (!link.contains("uid")) badWorld(placeOf(place, "uid"), "required");
    auto uid = static_cast<int32_t>(integerOf(link, "uid", place, 0, 1, kMaxLong));
    auto type = static_cast<int32_t>(integerOf(link, "type", place, 1, 0, 3));
    Variant lag = amountOf(link, "lag", place, true);
    std::string project = textOf(link, "project", place);
    // A link inside the project is only noted, since its predecessor may stand further down the
    // list. One naming another project goes to outerLinks, with a shared pointer that keeps the
    // row alive.
    if (project.empty())
      addLink(row, uid, type, std::move(lag), {task, static_cast<uint32_t>(i)});
    else
      outerLinks.push_back({row.shared_from_this(), project, uid, type, lag, place});
  }
}

// lenient_ is stored as it is now, because read() switches it off before the links are made.
void ProjectReader::addLink(TaskRow& row, int32_t uid, int32_t type, Variant lag, LinkPlace place) {
  links_.push_back({&row, uid, type, std::move(lag), place, lenient_});
}

// Builds the text only when an error needs it, so a link carries just two numbers: task 3 and link
// 0 of "projects[0]" give "projects[0].tasks[3].predecessors[0]".
std::string ProjectReader::placeOfLink(const LinkPlace& place) const {
  return placeOf(projectPlace_, "tasks") + "[" + std::to_string(place.task) + "].predecessors[" +
         std::to_string(place.link) + "]";
}

// All at once, with the errors linking them one by one would give: the first fault in order.
// The links read and the index of the rows are let go before linking: a large project's links
// are made while it holds as little else as it can.
void ProjectReader::linkInside() {
  std::vector<State::PendingLink> pending;
  pending.reserve(links_.size());
  std::vector<LinkPlace> places;  // of each pending link
  places.reserve(links_.size());
  std::optional<LinkPlace> missing;  // the first link from a task the project lacks
  bool lenient = !links_.empty() && links_.front().lenient;  // all of one tasks list
  // Stops at the first missing predecessor in strict reading, but keeps the links before it. They
  // are still tried below, so a refused link that stands earlier is reported first.
  for (size_t i = 0; i < links_.size() && !missing; ++i) {
    Link& link = links_[i];
    TaskRow* from = tasksByUid_.find(link.uid);
    if (from && !from->blank) {
      // The lag is moved out, so links_ is no longer usable after this loop; places grows in step
      // with pending, so both share an index.
      pending.push_back({from, link.to, link.type, std::move(link.lag)});
      places.push_back(link.place);
    } else if (!lenient) {
      missing = link.place;
    }
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<Link>().swap(links_);
  tasksByUid_ = {};
  // The result is an index into pending; one below its size means that link was refused.
  size_t refused = state_.linkAll(pending, lenient);
  if (refused < pending.size()) {
    badWorld(placeOfLink(places[refused]), "the application would refuse this link");
  }
  if (missing) badWorld(placeOf(placeOfLink(*missing), "uid"), "no such task");
}

void ProjectReader::readResource(ProjectData& p, const json& resource, const std::string& where) {
  checkObject(resource, where, {"uid", "name", "email", "type", "fields", "blank"});
  auto row =
      newResource(p, integerOf(resource, "uid", where, p.nextResourceUid, 1, kMaxLong - 1), where);
  row->blank = flagOf(resource, "blank", where);
  nameResource(*row, textOf(resource, "name", where), where);
  row->email = textOf(resource, "email", where);
  row->type = static_cast<int32_t>(integerOf(resource, "type", where, 0, 0, 2));
  p.resources.push_back(row);
  if (auto f = resource.find("fields"); f != resource.end()) {
    readFields(pjResource, *f, placeOf(where, "fields"), nullptr, row.get());
  }
}

// Works as newTask does, with a separate index: a resource and a task may have the same unique ID,
// but two resources may not.
std::shared_ptr<ResourceRow> ProjectReader::newResource(ProjectData& p, int64_t uid,
                                                        const std::string& where) {
  if (uid < 1 || uid > kMaxLong - 1) {
    badWorld(placeOf(where, "uid"), "expected a number from 1 to " + std::to_string(kMaxLong - 1));
  }
  auto row = std::make_shared<ResourceRow>();
  row->project = &p;
  row->uid = static_cast<int32_t>(uid);
  if (!resourcesByUid_.emplace(row->uid, row.get()).second) {
    badWorld(placeOf(where, "uid"), "used by another resource");
  }
  p.nextResourceUid = std::max(p.nextResourceUid, row->uid + 1);
  return row;
}

void ProjectReader::nameResource(ResourceRow& row, std::string_view name,
                                 const std::string& where) {
  try {
    setResourceName(row, name);
  } catch (const AutomationError&) {
    badWorld(placeOf(where, "name"), "a resource name cannot hold '[', ']' or ','");
  }
}

void ProjectReader::readProperty(ProjectData& p, const json& property, const std::string& where) {
  checkObject(property, where, {"name", "type", "value", "linkToContent", "linkSource"});
  auto row = std::make_shared<PropertyRow>();
  row->name = textOf(property, "name", where);
  if (row->name.empty()) badWorld(placeOf(where, "name"), "required");
  for (const auto& other : p.properties) {
    // Compared without regard to letter case, so "Owner" and "OWNER" count as the same property.
    if (upper(other->name) == upper(row->name)) badWorld(placeOf(where, "name"), "used twice");
  }
  row->type = static_cast<int32_t>(integerOf(property, "type", where, 4, 1, 5));
  row->linkToContent = flagOf(property, "linkToContent", where);
  row->linkSource = textOf(property, "linkSource", where);
  if (auto v = property.find("value"); v != property.end()) {
    std::optional<Date> date;
    // Only a date property has its text read as an ISO date. A text that does not parse as one
    // leaves date empty, and the value goes through the general conversion like any other.
    if (row->type == msoPropertyTypeDate && v->is_string())
      date = parseIsoDate(v->get<std::string>());
    row->value = date ? Variant(*date) : variantFromJson(*v, placeOf(where, "value"));
  }
  p.properties.push_back(std::move(row));
}

}  // namespace marlowick::sim
