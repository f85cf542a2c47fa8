// Project XML documents read straight into the rows of a loaded project: each value goes from the
// parsed document to its row as the document is walked, with no PROJECT object between them. The
// rows are made as the world format's reader makes them for a document (project_json_reader.cpp),
// whose pieces are used here, so that both refuse and skip alike.
#include <algorithm>
#include <stdexcept>

#include "common/automation_error.hpp"
#include "msproject/automation.hpp"
#include "sim/formats/document_file.hpp"
#include "sim/formats/project_json_reader.hpp"
#include "sim/formats/project_xml_sink.hpp"
#include "sim/formats/world_json.hpp"
#include "sim/formats/world_json_values.hpp"
#include "sim/model/field_table.hpp"
#include "sim/model/field_values.hpp"

namespace marlowick::sim {

using nlohmann::json;

namespace {

constexpr int32_t kFileError = 1004;
constexpr long long kMostUid = 2147483647;

std::string lastPart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string rowPlace(const char* list, size_t index) {
  return std::string(list) + "[" + std::to_string(index) + "]";
}

}  // namespace

// A document's values are the application's to skip: a field it does not know, a value a field
// cannot take and a link it would refuse are left out, as for a world's "file".
class DocumentRows : public XmlProjectSink {
 public:
  DocumentRows(State& state, const std::string& path) : reader_(state, ""), path_(path) {
    reader_.lenient_ = true;
  }

  ProjectReader& reader() { return reader_; }
  const std::shared_ptr<ProjectData>& project() const { return project_; }

  void project(const std::optional<XmlDate>& start, const std::optional<XmlDate>& finish,
               const std::vector<std::pair<int32_t, std::string_view>>& titles,
               size_t tasks) override {
    project_ = reader_.startProject(lastPart(path_), path_);
    ProjectData& p = *project_;
    p.tasks.reserve(tasks);
    reader_.tasksByUid_.reserve(tasks);
    reader_.links_.reserve(tasks);
    reader_.datesOf(p, start ? start->date : p.start, finish ? finish->date : p.finish);
    if (!titles.empty()) {
      json byId = json::object();
      for (const auto& [id, title] : titles) byId[std::to_string(id)] = std::string(title);
      reader_.readTitles(byId, "fieldTitles", p.fieldTitles);
    }
    reader_.state_.projects.push_back(project_);
  }

  void task(const XmlTask& given) override {
    ProjectData& p = *project_;
    std::string where = rowPlace("tasks", tasks_++);
    auto row = reader_.newTask(p, given.uid, where);
    row->blank = given.blank;
    // The reader has put a level deeper than the row before at the top.
    reader_.placeTask(p, row, given.blank ? 1 : given.outlineLevel.value_or(1));
    if (given.blank) {
      row->finish = defaultFinish(row->start);
      return;
    }
    if (given.name) reader_.nameTask(*row, *given.name, where);
    values(*row, given.values);
    if (!given.values.finish) row->finish = defaultFinish(row->start);
    for (const XmlLink& link : given.links) {
      // No task holds a unique ID beyond these: the link is one to a task the document lacks.
      if (link.uid < 1 || link.uid > kMostUid) continue;
      Variant lag = link.lag == json(0) ? Variant(0) : amountFrom(link.lag, where, true);
      reader_.addLink(*row, static_cast<int32_t>(link.uid), link.type, std::move(lag), {});
    }
    if (given.subproject) reader_.insertAt(row, std::string(*given.subproject), where);
    reader_.outlineWbs_.add(*row);
  }

  void resource(const XmlResource& given) override {
    ProjectData& p = *project_;
    std::string where = rowPlace("resources", resources_++);
    auto row = reader_.newResource(p, given.uid, where);
    row->blank = given.blank;
    if (!given.blank) {
      if (given.name) reader_.nameResource(*row, *given.name, where);
      if (given.email) row->email = *given.email;
      row->type = given.type.value_or(0);
    }
    p.resources.push_back(row);
    if (!given.blank) fields(given.fields, pjResource, nullptr, row.get());
  }

  void assignment(size_t task, const XmlAssignment& given) override {
    TaskRow& row = *project_->tasks[task];
    ResourceRow& resource = *reader_.resourcesByUid_.at(static_cast<int32_t>(given.resource));
    // Put together only for a refusal: a task has one assignment or a few.
    auto at = [&](const char* key) {
      return rowPlace("tasks", task) + ".assignments[" + std::to_string(row.assignments.size()) +
             "]." + key;
    };
    for (const auto& other : row.assignments) {
      if (other->resource == &resource) badWorld(at("resource"), "assigned twice");
    }
    Variant units = given.units.is_null() ? Variant(1) : unitsFrom(given.units, at("units"));
    Variant delay =
        given.delay.is_null() ? Variant(0) : amountFrom(given.delay, at("delay"), false);
    // Work read from a document is a number of minutes, which is always an amount.
    reader_.assign(row, resource, std::move(units), variantFromJson(given.work, "work"),
                   std::move(delay));
  }

  void summary(std::optional<std::string_view> name, const XmlTaskValues* given) override {
    TaskRow& summary = *project_->summary;
    if (name) summary.name = std::string(*name);
    if (given) values(summary, *given);
  }

  void end() override { reader_.completeProject(*project_); }

 private:
  void values(TaskRow& row, const XmlTaskValues& v) {
    if (v.notes) row.notes = *v.notes;
    if (v.wbs) row.wbs = *v.wbs;
    if (v.hyperlink) row.hyperlink = *v.hyperlink;
    if (v.hyperlinkAddress) row.hyperlinkAddress = *v.hyperlinkAddress;
    if (v.start) row.start = v.start->date;
    if (v.finish) row.finish = v.finish->date;
    if (v.priority) row.priority = *v.priority;
    if (v.type) row.type = *v.type;
    if (v.percentComplete) row.percentComplete = *v.percentComplete;
    fields(v.fields, pjTask, &row, nullptr);
  }

  // Each field once, with the last value the document gives it, in the order of their ids.
  void fields(const std::vector<XmlField>& given, int32_t family, TaskRow* task,
              ResourceRow* resource) {
    if (given.empty()) return;
    byId_.clear();
    for (const XmlField& field : given) byId_.push_back(&field);
    // By id, and in document order within one id (the fields lie in that order in memory).
    std::sort(byId_.begin(), byId_.end(), [](const XmlField* a, const XmlField* b) {
      return a->id != b->id ? a->id < b->id : a < b;
    });
    static const std::string kNowhere;  // lenient: a value skipped names no place
    stored_.clear();
    for (size_t i = 0; i < byId_.size(); ++i) {
      if (i + 1 < byId_.size() && byId_[i + 1]->id == byId_[i]->id) continue;
      const FieldInfo* f = byId_[i]->info;
      if (!f || f->family != family) continue;
      if (task && f->kind != FieldKind::Own) {
        store(*task, *f, byId_[i]->text);
      } else {
        if (task) flush(*task);  // what the setter reads is in place, as it was stored
        reader_.setField(f->id, byId_[i]->text, task, resource, kNowhere);
      }
    }
    if (task) flush(*task);
  }

  // A field the row keeps as text, as setTaskField keeps it, the value shown worked out once for
  // each text in a row: a column of a schedule mostly repeats its values. A value to hold waits
  // in stored_ until flush(), which puts them all in place with one allocation.
  void store(TaskRow& row, const FieldInfo& f, const std::string& text) {
    auto last =
        std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.field == &f; });
    if (last == shown_.end()) last = shown_.insert(shown_.end(), Shown{&f, {}, {}, false});
    if (!last->given || last->text != text) {
      last->text = text;
      last->shown = normaliseField(f, text);
      last->given = true;
    }
    if (!last->shown) return;  // a value the field cannot take: skipped
    if (*last->shown == defaultFieldText(f)) {
      row.fields.erase(f.id);
    } else {
      stored_.push_back(static_cast<size_t>(last - shown_.begin()));
    }
  }

  // The values store() took, in the order of their ids: the row's fields grow once for them.
  void flush(TaskRow& row) {
    if (stored_.empty()) return;
    row.fields.reserve(row.fields.size() + stored_.size());
    for (size_t at : stored_) row.fields[shown_[at].field->id] = *shown_[at].shown;
    stored_.clear();
  }

  struct Shown {
    const FieldInfo* field;
    std::string text;
    std::optional<std::string> shown;
    bool given;
  };
  std::vector<Shown> shown_;

  ProjectReader reader_;
  std::string path_;
  std::shared_ptr<ProjectData> project_;
  size_t tasks_ = 0, resources_ = 0;
  std::vector<const XmlField*> byId_;
  std::vector<size_t> stored_;  // entries of shown_ the row is to hold, by ascending field id
};

std::shared_ptr<ProjectData> loadDocumentFile(State& state, const std::string& path, bool window) {
  size_t before = state.projects.size();
  DocumentRows rows(state, path);
  XmlProject file;
  try {
    file = readDocumentFile(path, *state.disk, &rows);
  } catch (const std::invalid_argument& e) {
    if (state.projects.size() > before) state.discard(state.projects.back());
    throw AutomationError(kFileError, std::string("The document cannot be loaded: ") + e.what());
  } catch (...) {
    if (state.projects.size() > before) state.discard(state.projects.back());
    throw;
  }
  if (!file.project.is_null()) return addDocument(state, file.project, window);
  std::shared_ptr<ProjectData> p = rows.project();
  p->window = window;
  p->source = std::move(file.source);
  loadInsertedDocuments(state, rows.reader());
  return p;
}

std::shared_ptr<ProjectData> readDocumentRows(State& state, const std::string& path,
                                              XmlProject& file,
                                              std::vector<ProjectReader::Insertion>& insertions) {
  DocumentRows rows(state, path);
  file = readDocumentFile(path, *state.disk, &rows);
  insertions = std::move(rows.reader().insertions);
  return rows.project();
}

}  // namespace marlowick::sim
