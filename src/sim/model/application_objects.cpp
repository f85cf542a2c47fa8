// Application, Projects, Selection and the application-level Global object.
#include "common/convert.hpp"
#include "sim/model/documents.hpp"
#include "sim/model/field_table.hpp"
#include "sim/model/field_values.hpp"
#include "sim/model/objects.hpp"
#include "sim/model/row_fields.hpp"

namespace marlowick::sim {
namespace {

// Raises when no project is open, so callers can dereference the result without testing it.
std::shared_ptr<ProjectData> activeOf(const State& state) {
  if (!state.active) notAvailable("No project is open.");
  return state.active;
}

// Keeps no list of its own: each call asks the state for its windows again, so projects opened or
// closed in between are taken into account.
class SimProjects final : public Projects, Node {
 public:
  using Node::Node;

  int32_t Count() override {
    return static_cast<int32_t>(enter<"Projects.Count">().windows().size());
  }

  // A string is looked up as a project name, and anything else must be a position counted from 1.
  Ref<Project> Item(const Variant& index) override {
    State& s = enter<"Projects.Item">();
    auto open = s.windows();
    if (index.isString()) {
      if (auto p = s.findProject(index.asString(), true)) return makeProject(state_, p);
      invalidArgument();
    }
    // A Boolean is ruled out before conversion, so True cannot pass for a position. With two
    // windows open, 1 and 2 give open[0] and open[1], while 0 and 3 are refused.
    auto n = index.type() == Variant::Type::Boolean ? std::nullopt : toWholeNumber(index);
    if (!n || *n < 1 || *n > static_cast<int64_t>(open.size())) invalidArgument();
    return makeProject(state_, open[static_cast<size_t>(*n - 1)]);
  }

  std::vector<Ref<Project>> Items() override {
    std::vector<Ref<Project>> out;
    for (auto& p : enter<"Projects.Items">().windows()) out.push_back(makeProject(state_, p));
    return out;
  }
};

class SimSelection final : public Selection, Node {
 public:
  using Node::Node;

  Ref<Tasks> GetTasks() override {
    State& s = enter<"Selection.GetTasks">();
    // The selection has one kind at a time, so this call and GetResources cannot both succeed on
    // the same selection.
    if (s.selection.kind != SelectionData::Kind::Tasks) {
      notAvailable("The active view offers no task selection.");
    }
    return makeTasks(state_, {TasksSource::Kind::Selection, nullptr, nullptr});
  }

  Ref<Resources> GetResources() override {
    State& s = enter<"Selection.GetResources">();
    if (s.selection.kind != SelectionData::Kind::Resources) {
      notAvailable("The active view offers no resource selection.");
    }
    return makeResources(state_, {ResourcesSource::Kind::Selection, nullptr, nullptr});
  }
};

// The objects handed out here share this one's state pointer, so what is opened or closed through
// one is seen by the others.
class SimApplication final : public Application, Node {
 public:
  using Node::Node;

  Ref<Projects> GetProjects() override {
    enter<"Application.GetProjects">();
    return Ref<Projects>(std::make_shared<SimProjects>(state_));
  }

  Ref<Project> ActiveProject() override {
    return makeProject(state_, activeOf(enter<"Application.ActiveProject">()));
  }

  Ref<Selection> ActiveSelection() override {
    // Called only for its error: with no project open, no selection object is handed out.
    activeOf(enter<"Application.ActiveSelection">());
    return makeSelection(state_);
  }

  void FileOpen(const std::string& name) override {
    State& s = enter<"Application.FileOpen">();
    checkFileName(name);
    // A file that is already loaded is not read again; either way its project becomes the active
    // one, which ActiveProject then returns.
    openDocument(s, name);
  }

  void FileClose(const Variant& save) override {
    State& s = enter<"Application.FileClose">();
    // Holding a shared pointer here keeps the project alive to the end of the call, even once
    // closing drops it from the state.
    auto project = activeOf(s);
    // Only the value 1 saves; a value that yields no whole number counts as 0. A project without a
    // file name is closed unsaved even for 1, as there is no path to write to.
    if (toWholeNumber(save).value_or(0) == 1 && !project->fullName.empty()) {
      checkFileName(project->fullName);
      saveDocument(s, *project, project->fullName, false);
    }
    // Comes after the save, so a save that raises leaves the project open with its changes.
    s.closeProject(project);
  }

  void SetVisible(bool visible) override { enter<"Application.SetVisible">().visible = visible; }

  Variant FieldNameToFieldConstant(const std::string& field, int32_t fieldType) override {
    return TryFieldNameToFieldConstant(field, fieldType).take();
  }

  // Gives an unknown name back as an error value instead of raising it. The plain form delegates
  // here, so the member is entered once whichever form is called.
  Outcome<Variant> TryFieldNameToFieldConstant(const std::string& field,
                                               int32_t fieldType) override {
    auto id = fieldIdByName(enter<"Application.FieldNameToFieldConstant">(), field, fieldType);
    if (!id) return invalidArgumentError();
    return Variant(*id);
  }

  void CustomFieldRename(int32_t& fieldId, const std::string& newName,
                         const std::string&) override {
    State& s = enter<"Application.CustomFieldRename">();
    const FieldInfo* f = fieldById(fieldId);
    // Only fields marked custom can be renamed. An empty new name removes the stored title instead
    // of storing an empty one.
    if (!f || !f->custom) invalidArgument();
    if (newName.empty())
      s.titlesInUse().erase(fieldId);
    else
      s.titlesInUse()[fieldId] = newName;
  }

  void Invoke2034() override { enter<"Application.Invoke2034">(); }
  void Invoke607() override { enter<"Application.Invoke607">(); }
};

class SimGlobal final : public Global, Node {
 public:
  using Node::Node;

  void ConsolidateProjects(std::string& fileNames, const Variant&, const Variant&) override {
    State& s = enter<"Global.ConsolidateProjects">();
    checkFileName(fileNames);
    // The insertion goes into the active project, and the whole string is taken as a single path,
    // not split into several. The two unnamed arguments have no effect.
    insertDocument(s, *activeOf(s), fileNames);
  }
};

}  // namespace

Ref<Application> makeApplication(std::shared_ptr<State> state) {
  return Ref<Application>(std::make_shared<SimApplication>(std::move(state)));
}

Ref<Global> makeGlobal(std::shared_ptr<State> state) {
  return Ref<Global>(std::make_shared<SimGlobal>(std::move(state)));
}

Ref<Selection> makeSelection(std::shared_ptr<State> state) {
  return Ref<Selection>(std::make_shared<SimSelection>(std::move(state)));
}

}  // namespace marlowick::sim
