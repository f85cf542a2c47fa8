// Each class of the model over one IDispatch of the application. A member the model numbers is
// called by that dispatch id; the others by name (the name's id is looked up once per object and
// member). Results keep the variant type the application gives (model Variants) or convert as
// Visual Basic would assign them (CStr, CLng); objects come back wrapped in their model class.
#include "com/application_client.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch_client.hpp"
#include "com/peer_object.hpp"
#include "com/variants.hpp"
#include "common/convert.hpp"

namespace marlowick::com {
namespace {

// Both flags go out together, as Visual Basic does when it wants a result, so one path serves
// properties such as Name and methods that return something, such as GetField or Add.
constexpr WORD kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;
constexpr WORD kCall = DISPATCH_METHOD;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;

// A member: its dispatch id, or its name.
struct MemberRef {
  MemberRef(DISPID id) : id(id) {}  // NOLINT: either form reads as a member
  // Only a wide array, in practice a string literal, matches here. With a plain const wchar_t*
  // parameter the literal 0 in text(0) would convert equally well to a null name and to an id, and
  // the call would be ambiguous.
  template <size_t N>
  MemberRef(const wchar_t (&n)[N]) : name(n) {}  // NOLINT
  DISPID id = DISPID_UNKNOWN;
  // Null means the member goes by id; idOf tests this field first. The pointer is not owned, which
  // suits literals because they live as long as the program.
  const wchar_t* name = nullptr;
};

// Arguments as VARIANTs, freed together.
class Arguments {
 public:
  Arguments(std::initializer_list<Variant> values) {
    for (const Variant& v : values) {
      // The slot exists in the vector before it is filled, so if a conversion throws, the values
      // converted so far are still destroyed with owned_.
      owned_.emplace_back();
      toVariant(v, owned_.back().out());
    }
  }
  // These are bitwise copies in the order of the initializer list: strings and interface pointers
  // in them still belong to owned_. The Arguments object must outlive the call that uses them, and
  // nobody may clear the copies.
  std::vector<VARIANT> raw() const {
    std::vector<VARIANT> out;
    for (const OwnedVariant& v : owned_) out.push_back(*v);
    return out;
  }

 private:
  std::vector<OwnedVariant> owned_;
};

// Holds the application's object and makes the calls on it for the client classes below. A call
// turns its values into VARIANTs, finds the member's id through idOf, invokes, and converts the
// result before the raw VARIANT is freed.
class Peer : public DispatchBacked {
 public:
  // d is moved from first, and identity_ is then computed from d_. This relies on d_ being
  // declared before identity_, since members are initialized in order of declaration and not in
  // the order written here.
  explicit Peer(ComPtr<IDispatch> d) : d_(std::move(d)), identity_(identityOf(d_.get())) {}
  IDispatch* dispatch() const override { return d_.get(); }
  const void* peerIdentity() const { return identity_; }

 protected:
  Variant invoke(MemberRef m, WORD flags, std::initializer_list<Variant> values = {}) {
    Arguments args(values);
    std::vector<VARIANT> raw = args.raw();
    // args has to stay in scope up to this point because raw only borrows from it.
    OwnedVariant result = invokeMember(d_.get(), idOf(m), flags, raw);
    return fromRaw(*result);
  }
  // The same call with the application's refusal given back.
  Outcome<Variant> tryInvoke(MemberRef m, WORD flags, std::initializer_list<Variant> values) {
    Arguments args(values);
    std::vector<VARIANT> raw = args.raw();
    OwnedVariant result;
    // Only a failure that tryInvokeMember hands back ends up in the Outcome. Whatever is thrown on
    // the way, while converting the arguments or looking up the name, still passes to the caller
    // as an exception.
    if (std::optional<AutomationError> failure =
            tryInvokeMember(d_.get(), idOf(m), flags, raw, result)) {
      return std::move(*failure);
    }
    return fromRaw(*result);
  }
  Variant get(MemberRef m, std::initializer_list<Variant> values = {}) {
    return invoke(m, kGet, values);
  }
  void call(MemberRef m, std::initializer_list<Variant> values = {}) { invoke(m, kCall, values); }
  void put(MemberRef m, const Variant& value) { invoke(m, kPut, {value}); }
  std::string text(MemberRef m) { return CStr(get(m)); }
  int32_t number(MemberRef m) { return CLng(get(m)); }

  // An object result, in the model class W wraps it in.
  template <class W>
  Ref<typename W::Model> object(MemberRef m, std::initializer_list<Variant> values = {}) {
    return wrap<W>(objectResult(m, values));
  }
  template <class W>
  static Ref<typename W::Model> wrap(ComPtr<IDispatch> d) {
    // A null pointer becomes a Ref that is Nothing, without a wrapper. Callers can then test for
    // Nothing instead of holding a client that has no object to call.
    if (!d) return Ref<typename W::Model>();
    // Each call makes a new wrapper with an empty id cache, so reading the same object twice gives
    // two wrappers; identity() is what they offer for comparison.
    return Ref<typename W::Model>(std::make_shared<W>(std::move(d)));
  }
  // The members of a collection, through its _NewEnum, each wrapped in W (blank rows Nothing).
  template <class W>
  std::vector<Ref<typename W::Model>> enumerate() {
    std::vector<VARIANT> none;
    OwnedVariant result = invokeMember(d_.get(), DISPID_NEWENUM, kGet, none);
    ComPtr<IEnumVARIANT> items;
    if (V_VT(&*result) == VT_UNKNOWN || V_VT(&*result) == VT_DISPATCH) {
      // V_UNKNOWN is also right for VT_DISPATCH: both pointers lie in the same union and IDispatch
      // derives from IUnknown.
      items = ComPtr<IUnknown>::share(V_UNKNOWN(&*result)).query<IEnumVARIANT>();
    }
    // Reached when the result was not an object, and also when the object does not offer
    // IEnumVARIANT; both leave items null.
    if (!items) throw AutomationError(err::NotSupported);
    std::vector<Ref<typename W::Model>> out;
    for (;;) {
      // Declared inside the loop so that every round starts with an empty VARIANT and frees the
      // last one, after wrap has taken its own hold on the object.
      OwnedVariant item;
      ULONG fetched = 0;
      if (items->Next(1, item.out(), &fetched) != S_OK || fetched != 1) break;
      // Blank rows are kept and not skipped, so positions still match the application's: a task, a
      // blank row and a task give three entries, the second of them Nothing.
      out.push_back(wrap<W>(dispatchOf(*item)));
    }
    return out;
  }

 private:
  ComPtr<IDispatch> objectResult(MemberRef m, std::initializer_list<Variant> values) {
    Arguments args(values);
    std::vector<VARIANT> raw = args.raw();
    OwnedVariant result = invokeMember(d_.get(), idOf(m), kGet, raw);
    return dispatchOf(*result);
  }
  // Sorts a result that should be an object. Empty and Null count as no object and end as Nothing
  // in wrap, while a plain value, a VT_I4 of 5 for instance, is a type mismatch.
  static ComPtr<IDispatch> dispatchOf(const VARIANT& v) {
    if (V_VT(&v) == VT_DISPATCH) return ComPtr<IDispatch>::share(V_DISPATCH(&v));
    if (V_VT(&v) == VT_UNKNOWN) return ComPtr<IUnknown>::share(V_UNKNOWN(&v)).query<IDispatch>();
    if (V_VT(&v) == VT_EMPTY || V_VT(&v) == VT_NULL) return {};
    throw AutomationError(err::TypeMismatch);
  }
  // Plain values as they come; objects the model does not type stay the application's.
  static Variant fromRaw(const VARIANT& v) {
    if (V_VT(&v) == VT_DISPATCH) {
      // An object variable that is Nothing arrives as VT_DISPATCH with a null pointer. It must be
      // caught before the next line, which would wrap the null pointer as if it were an object.
      if (!V_DISPATCH(&v)) return Variant::nothing();
      return Variant(std::make_shared<PeerObject>(ComPtr<IDispatch>::share(V_DISPATCH(&v))));
    }
    return fromVariant(v);
  }
  // Refs with an id return at once and never touch the cache. The map is keyed by the text of the
  // name and not by its address, so L"Name" written in two members shares one entry.
  DISPID idOf(MemberRef m) {
    if (!m.name) return m.id;
    auto known = ids_.find(m.name);
    if (known != ids_.end()) return known->second;
    // The lookup comes before the entry is made. If it throws, no entry with id 0 stays behind,
    // which later calls would take for the default member.
    const DISPID id = dispIdOf(d_.get(), m.name);
    ids_[m.name] = id;
    return id;
  }

  ComPtr<IDispatch> d_;
  const void* identity_;
  std::map<std::wstring, DISPID> ids_;
};

// The model class M over one IDispatch of the application.
template <class M>
class PeerOf : public M, public Peer {
 public:
  using Model = M;
  // Only Peer receives the pointer; the model class M is default-constructed. Clients inherit this
  // constructor through their using declarations, which is how wrap can build any of them from a
  // ComPtr alone.
  explicit PeerOf(ComPtr<IDispatch> d) : Peer(std::move(d)) {}
  const void* identity() const override { return peerIdentity(); }
};

// A collection of the model over one IDispatch: its count and its members through _NewEnum,
// each wrapped in ItemClient (defined by the end of this file).
template <class M, class ItemClient>
class CollectionOf : public PeerOf<M> {
 public:
  using PeerOf<M>::PeerOf;

  int32_t Count() override { return this->number(L"Count"); }
  // The return type is taken from the model's own Items, so the override matches for every M
  // without naming the item type a second time. The this-> and template keywords in the body are
  // needed because the base class depends on M.
  decltype(std::declval<M&>().Items()) Items() override {
    return this->template enumerate<ItemClient>();
  }
};

// These classes refer to one another in a circle: a task gives its project, a project its tasks.
// Members that wrap a class not yet defined are therefore only declared in their class, and their
// bodies follow once that class is complete.
class ProjectClient;
class TaskClient;
class ResourceClient;

class DocumentPropertyClient final : public PeerOf<DocumentProperty> {
 public:
  using PeerOf::PeerOf;

  std::string Name() override { return text(L"name"); }
  Variant Value() override { return get(L"value"); }
  void SetValue(const Variant& value) override { put(L"value", value); }
  void Delete() override { call(L"Delete"); }
};

class DocumentPropertiesClient final
    : public CollectionOf<DocumentProperties, DocumentPropertyClient> {
 public:
  using CollectionOf::CollectionOf;

  Ref<DocumentProperty> Add(const std::string& name, bool linkToContent, int32_t type,
                            const Variant& value, const Variant& linkSource) override {
    return object<DocumentPropertyClient>(
        L"Add", {Variant(name), Variant(linkToContent), Variant(type), value, linkSource});
  }
};

class TaskDependencyClient final : public PeerOf<TaskDependency> {
 public:
  using PeerOf::PeerOf;

  Ref<Task> From() override;
  Ref<Task> To() override;
  int32_t Type() override { return number(L"Type"); }
  void SetType(int32_t type) override { put(L"Type", Variant(type)); }
  Variant Lag() override { return get(L"Lag"); }
  void SetLag(const Variant& lag) override { put(L"Lag", lag); }
  void Delete() override { call(L"Delete"); }
};

class TaskDependenciesClient final : public CollectionOf<TaskDependencies, TaskDependencyClient> {
 public:
  using CollectionOf::CollectionOf;

  Ref<TaskDependency> Add(const Ref<Task>& from, const Variant& type, const Variant& lag) override;
};

class AssignmentClient final : public PeerOf<Assignment> {
 public:
  using PeerOf::PeerOf;

  int32_t ResourceUniqueID() override { return number(L"ResourceUniqueID"); }
  Variant Work() override { return get(L"Work"); }
  void SetWork(const Variant& work) override { put(L"Work", work); }
  Variant Delay() override { return get(L"Delay"); }
  void SetDelay(const Variant& delay) override { put(L"Delay", delay); }
  void Delete() override { call(L"Delete"); }
};

class AssignmentsClient final : public CollectionOf<Assignments, AssignmentClient> {
 public:
  using CollectionOf::CollectionOf;

  Ref<Assignment> Add(const Variant& taskID, const Variant& resourceID,
                      const Variant& units) override {
    return object<AssignmentClient>(L"Add", {taskID, resourceID, units});
  }
};

class ResourceClient final : public PeerOf<Resource> {
 public:
  using PeerOf::PeerOf;

  std::string Name() override { return text(L"Name"); }
  void SetName(const std::string& name) override { put(L"Name", Variant(name)); }
  std::string GetField(int32_t fieldId) override { return CStr(get(L"GetField", {fieldId})); }
  void SetField(int32_t fieldId, const std::string& value) override {
    call(L"SetField", {Variant(fieldId), Variant(value)});
  }
  // Sends exactly the call SetField sends, but a refusal by the application comes back in the
  // Outcome, so a caller can try a value without catching an exception.
  Outcome<Variant> TrySetField(int32_t fieldId, const std::string& value) override {
    return tryInvoke(L"SetField", kCall, {Variant(fieldId), Variant(value)});
  }
  Ref<Project> Parent() override;
  int32_t UniqueID() override { return number(L"UniqueID"); }
  int32_t Type() override { return number(L"Type"); }
  int32_t ID() override { return number(L"ID"); }
  void Delete() override { call(L"Delete"); }
};

class ResourcesClient final : public CollectionOf<Resources, ResourceClient> {
 public:
  using CollectionOf::CollectionOf;

  Ref<Resource> Add(const Variant& name, const Variant& before) override {
    return object<ResourceClient>(L"Add", {name, before});
  }
};

class TasksClient final : public CollectionOf<Tasks, TaskClient> {
 public:
  using CollectionOf::CollectionOf;

  Ref<Task> Add(const Variant& name, const Variant& before) override;
};

class TaskClient final : public PeerOf<Task> {
 public:
  using PeerOf::PeerOf;

  std::string Name() override { return text(L"Name"); }
  void SetName(const std::string& name) override { put(L"Name", Variant(name)); }
  std::string Notes() override { return text(L"Notes"); }
  void SetNotes(const std::string& notes) override { put(L"Notes", Variant(notes)); }
  Variant Start() override { return get(L"Start"); }
  void SetStart(const Variant& start) override { put(L"Start", start); }
  Variant Finish() override { return get(L"Finish"); }
  void SetFinish(const Variant& finish) override { put(L"Finish", finish); }
  Variant Priority() override { return get(L"Priority"); }
  void SetPriority(const Variant& priority) override { put(L"Priority", priority); }
  std::string GetField(int32_t fieldId) override { return CStr(get(L"GetField", {fieldId})); }
  void SetField(int32_t fieldId, const std::string& value) override {
    call(L"SetField", {Variant(fieldId), Variant(value)});
  }
  Outcome<Variant> TrySetField(int32_t fieldId, const std::string& value) override {
    return tryInvoke(L"SetField", kCall, {Variant(fieldId), Variant(value)});
  }
  Ref<Project> Parent() override;
  // The body can stay here although it wraps TaskClient itself, because a class counts as complete
  // inside its own member functions. Parent cannot, as ProjectClient is defined further down.
  Ref<Task> OutlineParent() override { return object<TaskClient>(L"OutlineParent"); }
  Ref<Tasks> OutlineChildren() override { return object<TasksClient>(L"OutlineChildren"); }
  Ref<Tasks> PredecessorTasks() override { return object<TasksClient>(L"PredecessorTasks"); }
  std::string Subproject() override { return text(L"Subproject"); }
  std::string Hyperlink() override { return text(L"Hyperlink"); }
  Ref<TaskDependencies> GetTaskDependencies() override {
    return object<TaskDependenciesClient>(L"TaskDependencies");
  }
  Ref<Assignments> GetAssignments() override { return object<AssignmentsClient>(L"Assignments"); }
  Ref<Resources> GetResources() override { return object<ResourcesClient>(L"Resources"); }
  int32_t ID() override { return number(L"ID"); }
  int32_t UniqueID() override { return number(L"UniqueID"); }
  void Delete() override { call(L"Delete"); }
};

Ref<Task> TasksClient::Add(const Variant& name, const Variant& before) {
  return object<TaskClient>(L"Add", {name, before});
}
Ref<Task> TaskDependencyClient::From() { return object<TaskClient>(L"From"); }
Ref<Task> TaskDependencyClient::To() { return object<TaskClient>(L"To"); }

// A task of ours goes back as the application's own object.
Variant asArgument(const Ref<Task>& task) {
  if (task.isNothing()) return Variant::nothing();
  // The model's Task is abstract as far as this code knows. A task that is not backed by a
  // dispatch has no object the application could accept, so it is refused as a type mismatch
  // before any call is made.
  auto* backed = dynamic_cast<DispatchBacked*>(task.ptr().get());
  if (!backed) throw AutomationError(err::TypeMismatch);
  return Variant(std::make_shared<PeerObject>(ComPtr<IDispatch>::share(backed->dispatch())));
}

Ref<TaskDependency> TaskDependenciesClient::Add(const Ref<Task>& from, const Variant& type,
                                                const Variant& lag) {
  // The task must go through asArgument, since the application can only link its own object and
  // not our wrapper around it.
  return object<TaskDependencyClient>(L"Add", {asArgument(from), type, lag});
}

class SubprojectClient final : public PeerOf<Subproject> {
 public:
  using PeerOf::PeerOf;

  Ref<Project> SourceProject() override;
  std::string Path() override { return text(L"Path"); }
  void SetPath(const std::string& path) override { put(L"Path", Variant(path)); }
};

class SubprojectsClient final : public CollectionOf<Subprojects, SubprojectClient> {
 public:
  using CollectionOf::CollectionOf;
};

class SelectionClient final : public PeerOf<Selection> {
 public:
  using PeerOf::PeerOf;

  // Ids belong to the class of the object they are used on. That 1 and 2 lead to tasks and
  // resources on ProjectClient as well does not make ids interchangeable between classes.
  Ref<Tasks> GetTasks() override { return object<TasksClient>(1); }
  Ref<Resources> GetResources() override { return object<ResourcesClient>(2); }
};

class ApplicationClient;

class ProjectClient final : public PeerOf<Project> {
 public:
  using PeerOf::PeerOf;

  // Id 0 is DISPID_VALUE, the default member, so the project's name is read and written through
  // it.
  std::string Name() override { return text(0); }
  void SetName(const std::string& name) override { put(0, Variant(name)); }
  std::string FullName() override { return text(42); }
  std::string FullFileName() override { return text(L"FullFileName"); }
  Ref<Task> ProjectSummaryTask() override { return object<TaskClient>(80); }
  Ref<Tasks> GetTasks() override { return object<TasksClient>(1); }
  Ref<Resources> GetResources() override { return object<ResourcesClient>(2); }
  Ref<Subprojects> GetSubprojects() override { return object<SubprojectsClient>(6007); }
  Ref<DocumentProperties> CustomDocumentProperties() override {
    return object<DocumentPropertiesClient>(54);
  }
  Variant ProjectStart() override { return get(7); }
  void SetProjectStart(const Variant& start) override { put(7, start); }
  Variant ProjectFinish() override { return get(8); }
  void SetProjectFinish(const Variant& finish) override { put(8, finish); }
  void Activate() override { call(13); }
  void SaveAs(const std::string& name, const Variant& format, const Variant& backup) override {
    // An empty backup is left out instead of being sent as an Empty value: the application then
    // sees two arguments and treats the third as not given. The format is always sent, even when
    // empty.
    if (backup.isEmpty())
      call(6003, {Variant(name), format});
    else
      call(6003, {Variant(name), format, backup});
  }
  Ref<Application> GetApplication() override;
};

Ref<Project> TaskClient::Parent() { return object<ProjectClient>(L"Parent"); }
Ref<Project> ResourceClient::Parent() { return object<ProjectClient>(L"Parent"); }
Ref<Project> SubprojectClient::SourceProject() { return object<ProjectClient>(L"SourceProject"); }

class ProjectsClient final : public CollectionOf<Projects, ProjectClient> {
 public:
  using CollectionOf::CollectionOf;

  Ref<Project> Item(const Variant& index) override {
    // DISPID_VALUE is the default member, so this is the call Visual Basic makes for
    // Projects(index). The index is passed on without being checked here.
    return object<ProjectClient>(DISPID_VALUE, {index});
  }
};

class ApplicationClient final : public PeerOf<Application> {
 public:
  using PeerOf::PeerOf;

  Ref<Projects> GetProjects() override { return object<ProjectsClient>(5000); }
  Ref<Project> ActiveProject() override { return object<ProjectClient>(5002); }
  Ref<Selection> ActiveSelection() override { return object<SelectionClient>(5032); }
  void FileOpen(const std::string& name) override { call(102, {Variant(name)}); }
  void FileClose(const Variant& save) override { call(103, {save}); }
  void SetVisible(bool visible) override { put(5006, Variant(visible)); }
  Variant FieldNameToFieldConstant(const std::string& field, int32_t fieldType) override {
    return invoke(5066, kCall, {Variant(field), Variant(fieldType)});
  }
  Outcome<Variant> TryFieldNameToFieldConstant(const std::string& field,
                                               int32_t fieldType) override {
    return tryInvoke(5066, kCall, {Variant(field), Variant(fieldType)});
  }
  // The field id goes by reference, as the application takes it.
  void CustomFieldRename(int32_t& fieldId, const std::string& newName,
                         const std::string& fullName) override {
    // A separate LONG is needed because int32_t and LONG are different types on Windows, so the
    // address of fieldId would not fit V_I4REF. It must live until the call returns, as the
    // application may write to it.
    LONG id = fieldId;
    OwnedVariant name, full;
    toVariant(Variant(newName), name.out());
    toVariant(Variant(fullName), full.out());
    VARIANT byReference;
    VariantInit(&byReference);
    V_VT(&byReference) = VT_BYREF | VT_I4;
    V_I4REF(&byReference) = &id;
    // The vector only borrows: name and full free their strings at the end of the function, and
    // byReference owns nothing and needs no clearing.
    std::vector<VARIANT> args{byReference, *name, *full};
    invokeMember(dispatch(), 2378, kCall, args);
    // Copied back only after the call, so if invokeMember throws, the caller's fieldId keeps its
    // old value.
    fieldId = id;
  }
  void Invoke2034() override { call(2034); }
  void Invoke607() override { call(607); }
};

// The literal is the positive id 65524. It is not sign-extended to -12, so it must not be
// rewritten as a negative id.
Ref<Application> ProjectClient::GetApplication() { return object<ApplicationClient>(0xfff4); }

// ConsolidateProjects takes named arguments: 0 the file names (by reference), 1 the new-window
// flag, 4 the hide-subtasks flag.
class GlobalClient final : public PeerOf<Global> {
 public:
  using PeerOf::PeerOf;

  void ConsolidateProjects(std::string& fileNames, const Variant& newWindow,
                           const Variant& hideSubtasks) override {
    OwnedVariant names, window, hide;
    toVariant(Variant(fileNames), names.out());
    toVariant(newWindow, window.out());
    toVariant(hideSubtasks, hide.out());
    VARIANT byReference;
    VariantInit(&byReference);
    // The reference is to a whole VARIANT and not to a string, so the application may replace the
    // type as well as the text. names stays the owner and frees whatever is in it at the end.
    V_VT(&byReference) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&byReference) = names.get();
    std::vector<VARIANT> args{byReference, *window, *hide};
    // The list pairs up with args by position: args[0] is parameter 0, args[1] is 1 and args[2] is
    // 4. Parameters 2 and 3 are not sent at all, so a new argument needs an entry in both lists at
    // the same place.
    invokeMember(dispatch(), 124, kCall, args, {0, 1, 4});
    fileNames = CStr(fromVariant(*names));
  }
};

}  // namespace

// The way into the model: the other clients are reached from this Ref, each wrapped as it is
// returned, and each holds its own pointer to its object.
Ref<Application> applicationOver(ComPtr<IDispatch> application) {
  return Ref<Application>(std::make_shared<ApplicationClient>(std::move(application)));
}

Ref<Global> globalOver(ComPtr<IDispatch> global) {
  return Ref<Global>(std::make_shared<GlobalClient>(std::move(global)));
}

}  // namespace marlowick::com
