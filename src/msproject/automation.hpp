#pragma once
// The application's automation model: every object and member the component calls. Member names
// follow the application's own object model, so a COM client maps them one to one; the number in
// brackets is the member's dispatch id where the component relies on it.
//
// Every member may throw AutomationError (the application refusing the call, a deleted row, a
// view that offers no selection). A Try member gives the application's refusal back as an
// Outcome instead, for the callers that pass it over; it is the same call to the application
// (counted as the member it stands for), and a failure of the call itself may still throw.
// References that may be null are Ref<T>, which raises 91 when
// used while null. Values the application hands out as variants (dates, priorities, lags,
// amounts, property values) stay Variant.
#include <cstdint>
#include <string>
#include <vector>

#include "common/object.hpp"
#include "common/outcome.hpp"
#include "common/variant.hpp"

namespace marlowick {

class Application;
class Project;
class Projects;
class Selection;
class Subprojects;
class Subproject;
class Task;
class Tasks;
class Resource;
class Resources;
class Assignment;
class Assignments;
class TaskDependency;
class TaskDependencies;
class DocumentProperties;
class DocumentProperty;

// Field families of FieldNameToFieldConstant.
inline constexpr int32_t pjTask = 0;
inline constexpr int32_t pjResource = 1;

// The argument of FileClose that saves the project before closing it.
inline constexpr int32_t pjSave = 1;

// Custom document property types.
inline constexpr int32_t msoPropertyTypeNumber = 1;
inline constexpr int32_t msoPropertyTypeDate = 3;
inline constexpr int32_t msoPropertyTypeString = 4;

class Application : public Object {
 public:
  std::string typeName() const override { return "Application"; }
  virtual Ref<Projects> GetProjects() = 0;             // [5000] Projects
  virtual Ref<Project> ActiveProject() = 0;            // [5002] fails when no project is open
  virtual Ref<Selection> ActiveSelection() = 0;        // [5032]
  virtual void FileOpen(const std::string& name) = 0;  // [102]
  virtual void FileClose(
      const Variant& save) = 0;               // [103] closes the active project; 1 saves first
  virtual void SetVisible(bool visible) = 0;  // [5006] the Boolean setting made after open
  // [5066] the field id of a field name (English name or custom-field title); fields: pjTask
  // or pjResource. Fails for a name the application does not know.
  virtual Variant FieldNameToFieldConstant(const std::string& field, int32_t fieldType) = 0;
  // The same lookup, its refusal of an unknown name given back: the extra-field pass and the
  // requested fields try every key a host gives, and most are no field name.
  virtual Outcome<Variant> TryFieldNameToFieldConstant(const std::string& field,
                                                       int32_t fieldType) = 0;
  // [2378] gives a custom field a title; the field id is passed by reference.
  virtual void CustomFieldRename(int32_t& fieldId, const std::string& newName,
                                 const std::string& fullName) = 0;
  // [2034] and [607]: argumentless calls made around the walk over custom document properties.
  virtual void Invoke2034() = 0;
  virtual void Invoke607() = 0;
};

class Projects : public Object {
 public:
  std::string typeName() const override { return "Projects"; }
  virtual int32_t Count() = 0;
  // By position from 1 or by name (a project's name or full file name, any letter case).
  virtual Ref<Project> Item(const Variant& index) = 0;
  virtual std::vector<Ref<Project>> Items() = 0;  // enumeration, in window order
};

class Project : public Object {
 public:
  std::string typeName() const override { return "Project"; }
  virtual std::string Name() = 0;                     // [0]
  virtual void SetName(const std::string& name) = 0;  // [0]
  virtual std::string FullName() = 0;                 // [42] "" for a project never saved
  virtual std::string FullFileName() = 0;             // the same, called by name "FullFileName"
  virtual Ref<Task> ProjectSummaryTask() = 0;         // [80]
  virtual Ref<Tasks> GetTasks() = 0;                  // [1] Tasks
  virtual Ref<Resources> GetResources() = 0;          // [2] Resources
  virtual Ref<Subprojects> GetSubprojects() = 0;      // [6007] Subprojects
  virtual Ref<DocumentProperties> CustomDocumentProperties() = 0;  // [54]
  virtual Variant ProjectStart() = 0;                              // [7]
  virtual void SetProjectStart(const Variant& start) = 0;
  virtual Variant ProjectFinish() = 0;  // [8]
  virtual void SetProjectFinish(const Variant& finish) = 0;
  virtual void Activate() = 0;  // [13]
  // [6003] saves under a file name; Empty arguments are omitted. The component passes
  // (name, 0, backup) by name and (name, -1) by position.
  virtual void SaveAs(const std::string& name, const Variant& format, const Variant& backup) = 0;
  virtual Ref<Application> GetApplication() = 0;  // [0xfff4] Application
};

class Selection : public Object {
 public:
  std::string typeName() const override { return "Selection"; }
  virtual Ref<Tasks> GetTasks() = 0;          // [1] fails when the view offers no tasks
  virtual Ref<Resources> GetResources() = 0;  // [2] fails when the view offers no resources
};

class Subprojects : public Object {
 public:
  std::string typeName() const override { return "Subprojects"; }
  virtual int32_t Count() = 0;
  virtual std::vector<Ref<Subproject>> Items() = 0;
};

class Subproject : public Object {
 public:
  std::string typeName() const override { return "Subproject"; }
  virtual Ref<Project> SourceProject() = 0;
  virtual std::string Path() = 0;
  virtual void SetPath(const std::string& path) = 0;
};

class Tasks : public Object {
 public:
  std::string typeName() const override { return "Tasks"; }
  virtual int32_t Count() = 0;
  // Enumeration; blank rows are Nothing.
  virtual std::vector<Ref<Task>> Items() = 0;
  // Inserts a task at a position from 1 (Count() + 1 appends).
  virtual Ref<Task> Add(const Variant& name, const Variant& before) = 0;
};

class Task : public Object {
 public:
  std::string typeName() const override { return "Task"; }
  virtual std::string Name() = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual std::string Notes() = 0;
  virtual void SetNotes(const std::string& notes) = 0;
  virtual Variant Start() = 0;
  virtual void SetStart(const Variant& start) = 0;
  virtual Variant Finish() = 0;
  virtual void SetFinish(const Variant& finish) = 0;
  virtual Variant Priority() = 0;
  virtual void SetPriority(const Variant& priority) = 0;
  // The field's value as text, as the application shows it; writing parses the text and fails
  // for a value the field cannot take.
  virtual std::string GetField(int32_t fieldId) = 0;
  virtual void SetField(int32_t fieldId, const std::string& value) = 0;
  // The same write, its refusal given back (Empty when the value is taken): the extra-field
  // pass writes every key that names a field and passes over what the application refuses.
  virtual Outcome<Variant> TrySetField(int32_t fieldId, const std::string& value) = 0;
  virtual Ref<Project> Parent() = 0;      // the project that owns the task
  virtual Ref<Task> OutlineParent() = 0;  // a top-level task's is the summary task
  virtual Ref<Tasks> OutlineChildren() = 0;
  virtual Ref<Tasks> PredecessorTasks() = 0;
  virtual std::string Subproject() = 0;  // file of the inserted project, "" for a task
  virtual std::string Hyperlink() = 0;   // "" without a hyperlink
  virtual Ref<TaskDependencies> GetTaskDependencies() = 0;  // TaskDependencies
  virtual Ref<Assignments> GetAssignments() = 0;            // Assignments
  virtual Ref<Resources> GetResources() = 0;                // the resources assigned
  virtual int32_t ID() = 0;
  virtual int32_t UniqueID() = 0;
  virtual void Delete() = 0;
};

class Resources : public Object {
 public:
  std::string typeName() const override { return "Resources"; }
  virtual int32_t Count() = 0;
  virtual std::vector<Ref<Resource>> Items() = 0;  // blank rows are Nothing
  virtual Ref<Resource> Add(const Variant& name, const Variant& before) = 0;
};

class Resource : public Object {
 public:
  std::string typeName() const override { return "Resource"; }
  virtual std::string Name() = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual std::string GetField(int32_t fieldId) = 0;
  virtual void SetField(int32_t fieldId, const std::string& value) = 0;
  // As Task::TrySetField.
  virtual Outcome<Variant> TrySetField(int32_t fieldId, const std::string& value) = 0;
  virtual Ref<Project> Parent() = 0;
  virtual int32_t UniqueID() = 0;  // also called by name "UniqueID"
  virtual int32_t Type() = 0;      // 0 work, 1 material, 2 cost
  virtual int32_t ID() = 0;        // the number Assignments.Add takes
  virtual void Delete() = 0;
};

class Assignments : public Object {
 public:
  std::string typeName() const override { return "Assignments"; }
  virtual int32_t Count() = 0;
  virtual std::vector<Ref<Assignment>> Items() = 0;
  // Assigns the resource with that ID to the task with that ID; Empty units are omitted.
  virtual Ref<Assignment> Add(const Variant& taskID, const Variant& resourceID,
                              const Variant& units) = 0;
};

class Assignment : public Object {
 public:
  std::string typeName() const override { return "Assignment"; }
  virtual int32_t ResourceUniqueID() = 0;
  // Two durations: minutes as a number, or a text of a number and a unit letter; writing takes
  // either form ("8h", "2d").
  virtual Variant Work() = 0;
  virtual void SetWork(const Variant& work) = 0;
  virtual Variant Delay() = 0;
  virtual void SetDelay(const Variant& delay) = 0;
  virtual void Delete() = 0;
};

class TaskDependencies : public Object {
 public:
  std::string typeName() const override { return "TaskDependencies"; }
  virtual int32_t Count() = 0;
  virtual std::vector<Ref<TaskDependency>> Items() = 0;
  // Links from (the predecessor) to the task owning this collection; Empty lag is omitted.
  virtual Ref<TaskDependency> Add(const Ref<Task>& from, const Variant& type,
                                  const Variant& lag) = 0;
};

class TaskDependency : public Object {
 public:
  std::string typeName() const override { return "TaskDependency"; }
  virtual Ref<Task> From() = 0;
  virtual Ref<Task> To() = 0;
  virtual int32_t Type() = 0;  // 0 FF, 1 FS, 2 SF, 3 SS
  virtual void SetType(int32_t type) = 0;
  virtual Variant Lag() = 0;  // minutes as a number, or a text such as "50%"
  virtual void SetLag(const Variant& lag) = 0;
  virtual void Delete() = 0;
};

class DocumentProperties : public Object {
 public:
  std::string typeName() const override { return "DocumentProperties"; }
  virtual int32_t Count() = 0;
  virtual std::vector<Ref<DocumentProperty>> Items() = 0;
  // "Add": linked properties take their value from the field named by linkSource.
  virtual Ref<DocumentProperty> Add(const std::string& name, bool linkToContent, int32_t type,
                                    const Variant& value, const Variant& linkSource) = 0;
};

class DocumentProperty : public Object {
 public:
  std::string typeName() const override { return "DocumentProperty"; }
  virtual std::string Name() = 0;  // by name "name"
  virtual Variant Value() = 0;     // by name "value"
  virtual void SetValue(const Variant& value) = 0;
  virtual void Delete() = 0;  // by name "Delete"
};

// The application library's application-level object.
class Global : public Object {
 public:
  std::string typeName() const override { return "Global"; }
  // [124] inserts a project file into the active project as a subproject. Named arguments:
  // 0 the file name (by reference), 1 a new window (the component passes False), 4 (True).
  virtual void ConsolidateProjects(std::string& fileNames, const Variant& newWindow,
                                   const Variant& hideSubtasks) = 0;
};

}  // namespace marlowick
