#pragma once
// Reading one PROJECT object of the world format into a loaded project. Links that leave the
// project (inserted projects, dependencies on other projects' tasks) are collected for the caller
// to resolve once every project is loaded.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/model/state.hpp"

namespace marlowick::sim {

// Reading values of the world format; each throws std::invalid_argument naming the place.
[[noreturn]] void badWorld(const std::string& where, const std::string& what);
std::string placeOf(const std::string& where, const std::string& key);
// An object holding only the keys given.
void checkObject(const nlohmann::json& object, const std::string& where,
                 std::initializer_list<const char*> keys);
std::string textOf(const nlohmann::json& object, const char* key, const std::string& where,
                   std::string otherwise = "");
int64_t integerOf(const nlohmann::json& object, const char* key, const std::string& where,
                  int64_t otherwise, int64_t least, int64_t most);
bool flagOf(const nlohmann::json& object, const char* key, const std::string& where,
            bool otherwise = false);
Date dateOf(const nlohmann::json& object, const char* key, const std::string& where,
            Date otherwise);
const nlohmann::json& listOf(const nlohmann::json& object, const char* key,
                             const std::string& where);

// A lag, work or delay (minutes, a duration text, with percent a text such as "50%"), and an
// assignment's units.
Variant amountFrom(const nlohmann::json& value, const std::string& where, bool percent);
Variant unitsFrom(const nlohmann::json& value, const std::string& where);

class ProjectReader;
struct XmlProject;
// The projects a document's tasks insert: the loaded ones of their file names, else read from
// their files when they can be (without a window).
void loadInsertedDocuments(State& state, const ProjectReader& reader);

class ProjectReader {
 public:
  struct Insertion {
    std::shared_ptr<TaskRow> task;
    std::string where;
  };
  struct OuterLink {
    std::shared_ptr<TaskRow> to;
    std::string project;
    int32_t uid;
    int32_t type;
    Variant lag;
    std::string where;
  };

  ProjectReader(State& state, std::string baseDir) : state_(state), baseDir_(std::move(baseDir)) {}
  // The lists of a world's text left in it, which the projects' values stand for.
  void readListsFrom(const std::vector<std::string_view>& lists) { lists_ = &lists; }

  // The project, added to the state's projects. Throws std::invalid_argument naming the place.
  // A project read from a document file (fromFile) is read as a world's "file" is: fields the
  // application does not know, values a field cannot take and links it would refuse are skipped.
  std::shared_ptr<ProjectData> read(const nlohmann::json& project, const std::string& where,
                                    size_t index, bool fromFile = false);

  // Custom field titles by field id (decimal text), added to the titles given.
  void readTitles(const nlohmann::json& titles, const std::string& where,
                  std::map<int32_t, std::string>& into);

  std::vector<Insertion> insertions;
  std::vector<OuterLink> outerLinks;

 private:
  // Where a link was given, put together only for a refusal: the place of its task among the
  // project's tasks and its own among the task's predecessors. A document's links are never
  // refused and have none.
  struct LinkPlace {
    uint32_t task = 0;
    uint32_t link = 0;
  };
  // Its task is held by the project being read, which outlives the links read for it.
  struct Link {
    TaskRow* to;
    int32_t uid;
    int32_t type;
    Variant lag;
    LinkPlace place;
    bool lenient;
  };

  // The rows of the project being read by unique ID (at least 1): open addressing in one
  // array, which a project of a hundred thousand tasks fills without an allocation per row.
  // Unique IDs mostly run from 1 up with few gaps: those below twice the rows reserved have a
  // place in a list, so that a document's rows, read in the order of their IDs, are found in
  // order in memory; the others are in an open-addressed table.
  class TasksByUid {
   public:
    void reserve(size_t rows);
    // False when a row of that unique ID is there already.
    bool add(int32_t uid, TaskRow* row);
    TaskRow* find(int32_t uid) const;  // null when no row has it

   private:
    struct Slot {
      int32_t uid = 0;  // 0: empty
      TaskRow* row = nullptr;
    };
    bool dense(int32_t uid) const { return uid > 0 && static_cast<size_t>(uid) < dense_.size(); }
    // The slot of the unique ID, or the empty one where it would go; there are slots.
    size_t slotOf(int32_t uid) const;
    void rehash(size_t capacity);

    std::vector<TaskRow*> dense_;
    std::vector<Slot> slots_;
    size_t count_ = 0;  // in slots_
  };

  friend class DocumentRows;  // a project XML document read straight into rows

  // The pieces a project is read from, whether its values come from the world's objects or
  // straight from a document's; each refusal names the place given (a row's "tasks[3]").
  std::shared_ptr<ProjectData> startProject(const std::string& name, const std::string& fullName);
  void datesOf(ProjectData& p, Date start, Date finish);
  std::shared_ptr<TaskRow> newTask(ProjectData& p, int64_t uid, const std::string& where);
  // The row after the others, with its outline level (checked by the caller) and the project's
  // start.
  void placeTask(ProjectData& p, const std::shared_ptr<TaskRow>& row, int64_t level);
  void nameTask(TaskRow& row, std::string_view name, const std::string& where);
  void insertAt(const std::shared_ptr<TaskRow>& row, std::string path, const std::string& where);
  std::shared_ptr<ResourceRow> newResource(ProjectData& p, int64_t uid, const std::string& where);
  void nameResource(ResourceRow& row, std::string_view name, const std::string& where);
  // A field by id; a value it cannot take is refused, or skipped while lenient.
  void setField(int32_t id, std::string_view text, TaskRow* task, ResourceRow* resource,
                const std::string& where);
  void assign(TaskRow& row, ResourceRow& resource, Variant units, Variant work, Variant delay);
  // A link from the task of that unique ID in this project, made once every row is read.
  void addLink(TaskRow& row, int32_t uid, int32_t type, Variant lag, LinkPlace place);
  std::string placeOfLink(const LinkPlace& place) const;
  // Numbers, the WBS codes and the links, once every row is read.
  void completeProject(ProjectData& p);

  // The path a "file" names, from the base folder when relative.
  std::string filePath(const nlohmann::json& file, const std::string& place) const;
  // A "file" in project XML read straight into rows, when the keys given beside it replace
  // nothing the document holds; null when it is not (file: its PROJECT object, if read).
  std::shared_ptr<ProjectData> readRows(const nlohmann::json& given, const std::string& path,
                                        const std::string& where, XmlProject& file);
  // The document a "file" names (read here unless given), with the other keys given in its place.
  nlohmann::json withFile(const nlohmann::json& given, const std::string& path,
                          const std::string& where, nlohmann::json document);
  // The values read after the rows: the properties, and the next unique IDs once complete.
  void readProperties(ProjectData& p, const nlohmann::json& project, const std::string& where);
  void readNextUids(ProjectData& p, const nlohmann::json& project, const std::string& where);
  // Each element of a list, whether the value holds it or stands for one left in the text.
  void eachOf(const nlohmann::json& object, const char* key, const std::string& where,
              const std::function<void(const nlohmann::json&, const std::string&)>& each);
  void readSummary(ProjectData& p, const nlohmann::json& summary, const std::string& where);
  void readTask(ProjectData& p, const nlohmann::json& task, const std::string& where);
  // named: the task's name is among the values (the summary task's is read apart).
  void readTaskValues(TaskRow& row, const nlohmann::json& task, const std::string& where,
                      bool named = true);
  void readAssignments(TaskRow& row, const nlohmann::json& list, const std::string& where);
  void readPredecessors(TaskRow& row, const nlohmann::json& list, const std::string& where);
  void readResource(ProjectData& p, const nlohmann::json& resource, const std::string& where);
  void readProperty(ProjectData& p, const nlohmann::json& property, const std::string& where);
  void readFields(int32_t family, const nlohmann::json& fields, const std::string& where,
                  TaskRow* task, ResourceRow* resource);
  void linkInside();

  State& state_;
  std::string baseDir_;
  // Keys whose values come from a document: unknown fields and values there are skipped.
  std::set<std::string> fromFile_;
  bool lenient_ = false;
  // The project XML document a "file" was read from, for the project read from it.
  std::shared_ptr<const xml::Document> fileSource_;
  std::vector<Link> links_;
  std::string projectPlace_;  // of the project being read, for the places of its links
  // The rows of the project being read by unique ID, blank ones included; the outline level of
  // its last row that is not blank (0 before the first).
  TasksByUid tasksByUid_;
  std::unordered_map<int32_t, ResourceRow*> resourcesByUid_;
  int32_t lastLevel_ = 0;
  OutlineWbs outlineWbs_;
  // The texts of the lists a world's text left out of its value (input/json_text.hpp).
  const std::vector<std::string_view>* lists_ = nullptr;
};

// A world's "file" read as loadDocumentFile reads it, but only into rows, nothing else loaded:
// the tasks that insert projects are handed back for the world to resolve. A document in the
// application's own format is read into no rows (null): the file holds its PROJECT object.
std::shared_ptr<ProjectData> readDocumentRows(State& state, const std::string& path,
                                              XmlProject& file,
                                              std::vector<ProjectReader::Insertion>& insertions);

}  // namespace marlowick::sim
