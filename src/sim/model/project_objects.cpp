// Project, its subproject entries and its custom document properties.
#include <algorithm>

#include "common/convert.hpp"
#include "common/text.hpp"
#include "sim/model/documents.hpp"
#include "sim/model/objects.hpp"
#include "sim/model/row_fields.hpp"

namespace marlowick::sim {
namespace {

// Shows a project, its inserted projects and its custom properties as automation objects over
// shared rows. The objects hold pointers to the rows, not copies, so two objects over one row see
// each other's changes, and an object can outlast its row's place in the project. That is why a
// row's alive mark is checked before the row is used. Saving is handed to saveDocument and
// changing an inserted project's path to repointInsertion.
class SimProject final : public Project, Node {
 public:
  SimProject(std::shared_ptr<State> state, std::shared_ptr<ProjectData> project)
      : Node(std::move(state)), project_(std::move(project)) {}

  std::string Name() override { return live<"Project.Name">().name; }
  void SetName(const std::string& name) override {
    ProjectData& p = live<"Project.SetName">();
    // An empty name is refused before anything is written. The full name that FullName and
    // FullFileName return is left as it was.
    if (name.empty()) invalidArgument();
    p.name = name;
  }
  std::string FullName() override { return live<"Project.FullName">().fullName; }
  std::string FullFileName() override { return live<"Project.FullFileName">().fullName; }

  Ref<Task> ProjectSummaryTask() override {
    return makeTask(state_, live<"Project.ProjectSummaryTask">().summary, project_);
  }
  Ref<Tasks> GetTasks() override {
    // Called for its checks alone: the call is counted and a project that no longer exists is
    // refused before the collection is made.
    live<"Project.GetTasks">();
    return makeTasks(state_, {TasksSource::Kind::Project, project_, nullptr});
  }
  Ref<Resources> GetResources() override {
    live<"Project.GetResources">();
    return makeResources(state_, {ResourcesSource::Kind::Project, project_, nullptr});
  }
  Ref<Subprojects> GetSubprojects() override {
    live<"Project.GetSubprojects">();
    return makeSubprojects(state_, project_);
  }
  Ref<DocumentProperties> CustomDocumentProperties() override {
    live<"Project.CustomDocumentProperties">();
    return makeProperties(state_, project_);
  }

  Variant ProjectStart() override { return Variant(live<"Project.ProjectStart">().start); }
  void SetProjectStart(const Variant& start) override {
    live<"Project.SetProjectStart">().start = toTaskDate(start, false);
  }
  Variant ProjectFinish() override { return Variant(live<"Project.ProjectFinish">().finish); }
  void SetProjectFinish(const Variant& finish) override {
    live<"Project.SetProjectFinish">().finish = toTaskDate(finish, true);
  }

  void Activate() override {
    ProjectData& p = live<"Project.Activate">();
    if (!p.window) notAvailable("The project has no window of its own.");
    state_->active = project_;
  }

  // The second argument is ignored. The file name and the backup flag are both checked before
  // saveDocument runs, so a bad argument is refused before saving starts.
  void SaveAs(const std::string& name, const Variant&, const Variant& backup) override {
    ProjectData& p = live<"Project.SaveAs">();
    checkFileName(name);
    bool keep = false;
    // An omitted backup means false. A value CBool cannot convert is reported as an invalid
    // argument, not as the conversion's own error.
    if (!backup.isEmpty()) {
      try {
        keep = CBool(backup);
      } catch (const AutomationError&) {
        invalidArgument();
      }
    }
    saveDocument(*state_, p, name, keep);
  }

  Ref<Application> GetApplication() override {
    live<"Project.GetApplication">();
    return makeApplication(state_);
  }

 private:
  // Counts the call first and checks the row second, so a call on a project that is gone is still
  // counted.
  template <MemberName M>
  ProjectData& live() {
    enter<M>();
    return alive(project_, "project");
  }

  std::shared_ptr<ProjectData> project_;
};

class SimSubproject final : public Subproject, Node {
 public:
  SimSubproject(std::shared_ptr<State> state, std::shared_ptr<TaskRow> task)
      : Node(std::move(state)), task_(std::move(task)) {}

  Ref<Project> SourceProject() override {
    enter<"Subproject.SourceProject">();
    TaskRow& t = alive(task_, "subproject entry");
    // The entry can name a project that is not loaded. Path still answers then, since it reads the
    // stored text.
    if (!t.inserted) notAvailable("The inserted project '" + t.subproject + "' is not loaded.");
    // shared_from_this joins the ownership the project already has, so the returned object keeps
    // the row in memory.
    return makeProject(state_, t.inserted->shared_from_this());
  }
  std::string Path() override {
    enter<"Subproject.Path">();
    return alive(task_, "subproject entry").subproject;
  }
  void SetPath(const std::string& path) override {
    enter<"Subproject.SetPath">();
    repointInsertion(*state_, alive(task_, "subproject entry"), path);
  }

 private:
  std::shared_ptr<TaskRow> task_;
};

class SimSubprojects final : public Subprojects, Node {
 public:
  SimSubprojects(std::shared_ptr<State> state, std::shared_ptr<ProjectData> master)
      : Node(std::move(state)), master_(std::move(master)) {}

  int32_t Count() override {
    enter<"Subprojects.Count">();
    return static_cast<int32_t>(entries().size());
  }
  std::vector<Ref<Subproject>> Items() override {
    enter<"Subprojects.Items">();
    std::vector<Ref<Subproject>> out;
    for (auto& t : entries())
      out.push_back(Ref<Subproject>(std::make_shared<SimSubproject>(state_, t)));
    return out;
  }

 private:
  // Hands on the State's list by reference, so it must not change while Items walks it; making the
  // entry objects leaves it alone.
  const std::vector<std::shared_ptr<TaskRow>>& entries() {
    return state_->subprojectRows(alive(master_, "project"));
  }

  std::shared_ptr<ProjectData> master_;
};

// Objects and arrays are refused as property values, both when a property is added and when its
// value is set later.
void checkStorable(const Variant& value) {
  if (value.isObject() || value.isArray()) invalidArgument();
}

class SimProperty final : public DocumentProperty, Node {
 public:
  SimProperty(std::shared_ptr<State> state, std::shared_ptr<ProjectData> project,
              std::shared_ptr<PropertyRow> row)
      : Node(std::move(state)), project_(std::move(project)), row_(std::move(row)) {}

  std::string Name() override { return live<"DocumentProperty.Name">().name; }
  Variant Value() override { return live<"DocumentProperty.Value">().value; }
  void SetValue(const Variant& value) override {
    PropertyRow& row = live<"DocumentProperty.SetValue">();
    checkStorable(value);
    row.value = value;
  }
  void Delete() override {
    // The row is marked dead before it is removed: other objects may still hold it, and the mark
    // is what makes their next call fail in live(). The erase then takes it out of what Count and
    // Items see.
    live<"DocumentProperty.Delete">().alive = false;
    std::erase_if(project_->properties, [](const auto& p) { return !p->alive; });
  }

 private:
  template <MemberName M>
  PropertyRow& live() {
    enter<M>();
    alive(project_, "project");
    return alive(row_, "document property");
  }

  std::shared_ptr<ProjectData> project_;
  std::shared_ptr<PropertyRow> row_;
};

class SimProperties final : public DocumentProperties, Node {
 public:
  SimProperties(std::shared_ptr<State> state, std::shared_ptr<ProjectData> project)
      : Node(std::move(state)), project_(std::move(project)) {}

  int32_t Count() override {
    enter<"DocumentProperties.Count">();
    return static_cast<int32_t>(alive(project_, "project").properties.size());
  }
  std::vector<Ref<DocumentProperty>> Items() override {
    enter<"DocumentProperties.Items">();
    std::vector<Ref<DocumentProperty>> out;
    for (auto& row : alive(project_, "project").properties) out.push_back(wrap(row));
    return out;
  }
  Ref<DocumentProperty> Add(const std::string& name, bool linkToContent, int32_t type,
                            const Variant& value, const Variant& linkSource) override {
    enter<"DocumentProperties.Add">();
    ProjectData& p = alive(project_, "project");
    // Names are compared in upper case, so with "Owner" present, "OWNER" is taken.
    bool taken = std::any_of(p.properties.begin(), p.properties.end(),
                             [&](const auto& r) { return upper(r->name) == upper(name); });
    bool sourceGiven = linkSource.isString() && !linkSource.asString().empty();
    // Tested before a row is made, so a refused call leaves the list as it was. Types 1 and 5
    // pass, 0 and 6 do not. A linked property needs a source that is a non-empty string.
    if (name.empty() || taken || type < 1 || type > 5 || (linkToContent && !sourceGiven)) {
      invalidArgument();
    }
    checkStorable(value);
    auto row = std::make_shared<PropertyRow>();
    row->name = name;
    row->linkToContent = linkToContent;
    row->type = type;
    row->value = value;
    // A source given for an unlinked property is dropped without an error. For a linked one, the
    // check above has already shown it to be a string.
    row->linkSource = linkToContent ? linkSource.asString() : "";
    p.properties.push_back(row);
    return wrap(row);
  }

 private:
  Ref<DocumentProperty> wrap(const std::shared_ptr<PropertyRow>& row) {
    return Ref<DocumentProperty>(std::make_shared<SimProperty>(state_, project_, row));
  }

  std::shared_ptr<ProjectData> project_;
};

}  // namespace

Ref<Project> makeProject(std::shared_ptr<State> state, std::shared_ptr<ProjectData> project) {
  return Ref<Project>(std::make_shared<SimProject>(std::move(state), std::move(project)));
}

Ref<Subprojects> makeSubprojects(std::shared_ptr<State> state,
                                 std::shared_ptr<ProjectData> master) {
  return Ref<Subprojects>(std::make_shared<SimSubprojects>(std::move(state), std::move(master)));
}

Ref<DocumentProperties> makeProperties(std::shared_ptr<State> state,
                                       std::shared_ptr<ProjectData> project) {
  return Ref<DocumentProperties>(
      std::make_shared<SimProperties>(std::move(state), std::move(project)));
}

}  // namespace marlowick::sim
