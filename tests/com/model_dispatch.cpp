// Each model class has a table of rows: a dispatch id (one of the application's where the DLL's
// client calls by id, else one of ours), a name (for the members the client calls by name) and
// what the call does. Failures travel as the application's would: DISP_E_EXCEPTION with the
// error's number and text.
#include "model_dispatch.hpp"

#include <cwchar>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "com/collection_object.hpp"
#include "com/dispatch_client.hpp"
#include "com/failures.hpp"
#include "com/ref_counted.hpp"
#include "com/variants.hpp"
#include "com/wide_text.hpp"
#include "common/convert.hpp"
#include "msproject/automation.hpp"

namespace marlowick::com::test {
namespace {

// {5B0F8E52-6C1D-4C7A-9E43-2F7D1B6A9C01}
constexpr IID kModelIid = {
    0x5b0f8e52, 0x6c1d, 0x4c7a, {0x9e, 0x43, 0x2f, 0x7d, 0x1b, 0x6a, 0x9c, 0x01}};

// One call as a member sees it: the arguments in order (objects of ours as model objects), and
// the result to fill.
struct Call {
  // Set for a property put. The new value is then the last of args, and result is null.
  bool put = false;
  std::vector<Variant> args;
  std::vector<VARIANT*> raw;  // in order, for arguments by reference
  VARIANT* result = nullptr;

  // An argument the client left out reads as an empty Variant, so a handler can ask for optional
  // ones without checking the count. The shared empty value is never changed.
  const Variant& arg(size_t i) const {
    static const Variant empty;
    return i < args.size() ? args[i] : empty;
  }
  // Only for use when put is set: a put carries at least the new value, while args may be empty in
  // other calls.
  const Variant& value() const { return args.back(); }  // of a property put
  std::string text(size_t i) const { return CStr(arg(i)); }
  int32_t number(size_t i) const { return CLng(arg(i)); }

  // Plain values are converted, and model objects go out wrapped in a new ModelServer. When the
  // client wants no result, or the call is a put, nothing is written.
  void give(const Variant& v) {
    if (!result) return;
    if (v.isObject() && v.asObject()) {
      // The pointer is set before the type: serve throws for an object without a table, and the
      // result is then still a valid empty VARIANT. detach hands the reference over to the result.
      V_DISPATCH(result) = serve(v.asObject()).detach();
      V_VT(result) = VT_DISPATCH;
    } else {
      toVariant(v, result);
    }
  }
  template <class T>
  void give(const Ref<T>& r) {
    if (r.isNothing()) {
      if (result) V_VT(result) = VT_DISPATCH;
      return;
    }
    give(Variant(ObjectPtr(r.ptr())));
  }
  // For Each: an enumerator over the items, each served.
  template <class T>
  void giveItems(const std::vector<Ref<T>>& items) {
    // The items are served into a temporary CollectionObject, which is then asked for its own
    // enumerator, so no second enumerator class is needed. The list is fixed at this point: a
    // client that deletes members inside its For Each loop does not shift the items still to come.
    ComPtr<CollectionObject> all = CollectionObject::create();
    for (const Ref<T>& item : items) {
      OwnedVariant v;
      V_VT(v.out()) = VT_DISPATCH;
      if (!item.isNothing()) V_DISPATCH(v.get()) = serve(ObjectPtr(item.ptr())).detach();
      all->add(*v);
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    check(
        all->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_METHOD, &none, result, nullptr, nullptr));
  }
};

using Handler = std::function<void(const ObjectPtr&, Call&)>;
// A row can be reached by id, by name or both. A null name means by id only; kOwn as id means that
// the client must look the name up first; Item of Projects has both a fixed id and a name.
struct Row {
  DISPID id;
  const wchar_t* name;
  Handler run;
};
using Rows = std::vector<Row>;

// The cast is not checked: the object must be a T. That holds because rowsOf picks a table by the
// same class that its rows are written for. The reference stays valid as long as o keeps the
// object alive.
template <class T>
T& as(const ObjectPtr& o) {
  return *std::dynamic_pointer_cast<T>(o);
}

// A row of class T: fn(T&, Call&).
template <class T, class F>
Row row(DISPID id, const wchar_t* name, F fn) {
  // Hides the class behind the common Handler type, so that tables of different classes share one
  // Row type. T appears in no parameter and must be named at each use, as in row<A>(...).
  return Row{id, name, [fn](const ObjectPtr& o, Call& c) { fn(as<T>(o), c); }};
}

// Marks a row without a fixed id. The value is never given out: idOf replaces it with a number
// made from the row's place.
constexpr DISPID kOwn = DISPID_UNKNOWN;  // a member the client calls by name

// Turns a client's argument into what the model works with. One level of reference to a VARIANT is
// followed, then an object served from here is unwrapped, so the model gets its own object back
// and not a COM wrapper. Anything else, foreign objects included, goes through fromVariant.
Variant argumentOf(const VARIANT& v) {
  const VARIANT* plain = &v;
  if (V_VT(plain) == (VT_BYREF | VT_VARIANT)) plain = V_VARIANTREF(plain);
  if (V_VT(plain) == VT_DISPATCH) {
    if (ObjectPtr model = modelOf(V_DISPATCH(plain))) return Variant(model);
  }
  return fromVariant(*plain);
}

// For model methods that take a typed reference where the others take a Variant, such as Add of
// TaskDependencies.
template <class T>
Ref<T> modelArgument(const Variant& v) {
  return v.as<T>();
}

// --- the tables ------------------------------------------------------------------------------

const Rows& applicationRows() {
  using A = Application;
  // Built on the first call and kept until the program ends. Every table here has to be static
  // like this, because each ModelServer stores only a reference to its rows.
  static const Rows rows{
      row<A>(5000, nullptr, [](A& a, Call& c) { c.give(a.GetProjects()); }),
      row<A>(5002, nullptr, [](A& a, Call& c) { c.give(a.ActiveProject()); }),
      row<A>(5032, nullptr, [](A& a, Call& c) { c.give(a.ActiveSelection()); }),
      row<A>(102, nullptr, [](A& a, Call& c) { a.FileOpen(c.text(0)); }),
      row<A>(103, nullptr, [](A& a, Call& c) { a.FileClose(c.arg(0)); }),
      row<A>(5006, nullptr, [](A& a, Call& c) { a.SetVisible(CBool(c.value())); }),
      row<A>(5066, nullptr,
             [](A& a, Call& c) { c.give(a.FieldNameToFieldConstant(c.text(0), c.number(1))); }),
      row<A>(2378, nullptr,
             [](A& a, Call& c) {
               // The model gets a local copy of the id. It is written back only if the client
               // passed a reference to a long; an id passed by value has nowhere to go. The other
               // arguments are input only.
               int32_t id = c.number(0);
               a.CustomFieldRename(id, c.text(1), c.text(2));
               if (V_VT(c.raw[0]) == (VT_BYREF | VT_I4)) *V_I4REF(c.raw[0]) = id;
             }),
      row<A>(2034, nullptr, [](A& a, Call&) { a.Invoke2034(); }),
      row<A>(607, nullptr, [](A& a, Call&) { a.Invoke607(); }),
  };
  return rows;
}

// Count has no fixed id, so clients reach it through GetIDsOfNames.
template <class C>
Row countRow() {
  return row<C>(kOwn, L"Count", [](C& c, Call& call) { call.give(Variant(c.Count())); });
}
// DISPID_NEWENUM is what For Each asks a collection for, which is why the row needs no name.
template <class C>
Row itemsRow() {
  return row<C>(DISPID_NEWENUM, nullptr, [](C& c, Call& call) { call.giveItems(c.Items()); });
}

// With DISPID_VALUE as its id, Item is also the default member, so projects(x) and
// projects.Item(x) run the same handler. The key goes on as a Variant, unconverted.
const Rows& projectsRows() {
  using P = Projects;
  static const Rows rows{
      countRow<P>(),
      itemsRow<P>(),
      row<P>(DISPID_VALUE, L"Item", [](P& p, Call& c) { c.give(p.Item(c.arg(0))); }),
  };
  return rows;
}

const Rows& projectRows() {
  using P = Project;
  static const Rows rows{
      row<P>(0, nullptr,
             [](P& p, Call& c) {
               // One id serves both directions, and only the flag in the call tells them apart. On
               // a put nothing is returned.
               if (c.put)
                 p.SetName(CStr(c.value()));
               else
                 c.give(Variant(p.Name()));
             }),
      row<P>(42, nullptr, [](P& p, Call& c) { c.give(Variant(p.FullName())); }),
      row<P>(kOwn, L"FullFileName", [](P& p, Call& c) { c.give(Variant(p.FullFileName())); }),
      row<P>(80, nullptr, [](P& p, Call& c) { c.give(p.ProjectSummaryTask()); }),
      row<P>(1, nullptr, [](P& p, Call& c) { c.give(p.GetTasks()); }),
      row<P>(2, nullptr, [](P& p, Call& c) { c.give(p.GetResources()); }),
      row<P>(6007, nullptr, [](P& p, Call& c) { c.give(p.GetSubprojects()); }),
      row<P>(54, nullptr, [](P& p, Call& c) { c.give(p.CustomDocumentProperties()); }),
      row<P>(7, nullptr,
             [](P& p, Call& c) {
               if (c.put)
                 p.SetProjectStart(c.value());
               else
                 c.give(p.ProjectStart());
             }),
      row<P>(8, nullptr,
             [](P& p, Call& c) {
               if (c.put)
                 p.SetProjectFinish(c.value());
               else
                 c.give(p.ProjectFinish());
             }),
      row<P>(13, nullptr, [](P& p, Call&) { p.Activate(); }),
      row<P>(6003, nullptr, [](P& p, Call& c) { p.SaveAs(c.text(0), c.arg(1), c.arg(2)); }),
      row<P>(0xfff4, nullptr, [](P& p, Call& c) { c.give(p.GetApplication()); }),
  };
  return rows;
}

// The ids 1 and 2 also occur in the project's table. They do not clash, because a server searches
// only the table of its own object.
const Rows& selectionRows() {
  using S = Selection;
  static const Rows rows{
      row<S>(1, nullptr, [](S& s, Call& c) { c.give(s.GetTasks()); }),
      row<S>(2, nullptr, [](S& s, Call& c) { c.give(s.GetResources()); }),
  };
  return rows;
}

const Rows& subprojectsRows() {
  static const Rows rows{countRow<Subprojects>(), itemsRow<Subprojects>()};
  return rows;
}

const Rows& subprojectRows() {
  using S = Subproject;
  static const Rows rows{
      row<S>(kOwn, L"SourceProject", [](S& s, Call& c) { c.give(s.SourceProject()); }),
      row<S>(kOwn, L"Path",
             [](S& s, Call& c) {
               // Path is written as text whatever type the client sends, since CStr converts the
               // value first.
               if (c.put)
                 s.SetPath(CStr(c.value()));
               else
                 c.give(Variant(s.Path()));
             }),
  };
  return rows;
}

// Get and put of a Variant property.
template <class T, Variant (T::*Get)(), void (T::*Set)(const Variant&)>
Row variantProperty(const wchar_t* name) {
  // The accessors are template arguments, so each property gets its own handler with nothing to
  // capture. The value passes unconverted in both directions, which leaves its type to the model.
  return row<T>(kOwn, name, [](T& t, Call& c) {
    if (c.put)
      (t.*Set)(c.value());
    else
      c.give((t.*Get)());
  });
}
template <class T, std::string (T::*Get)(), void (T::*Set)(const std::string&)>
Row textProperty(const wchar_t* name) {
  // Like variantProperty, for members the model holds as std::string: a put is converted with CStr
  // first, so a client may also assign a number.
  return row<T>(kOwn, name, [](T& t, Call& c) {
    if (c.put)
      (t.*Set)(CStr(c.value()));
    else
      c.give(Variant((t.*Get)()));
  });
}
template <class T, class R, R (T::*Get)()>
Row getter(const wchar_t* name) {
  return row<T>(kOwn, name, [](T& t, Call& c) {
    // Text and numbers must be wrapped in a Variant, while a Ref goes straight to the overload of
    // give that serves objects. The choice is made at compile time, so only the branch that fits R
    // is compiled. A getter with another plain return type has to be added to this condition.
    if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, int32_t>) {
      c.give(Variant((t.*Get)()));
    } else {
      c.give((t.*Get)());
    }
  });
}
// Gives no result: the client's VARIANT stays empty, as Invoke initialised it.
template <class T>
Row deleteRow() {
  return row<T>(kOwn, L"Delete", [](T& t, Call&) { t.Delete(); });
}

const Rows& tasksRows() {
  using T = Tasks;
  // Rows without a fixed id are numbered by place: Count is row 0 and gets 1000, Add is row 2 and
  // gets 1002. The enumerator at row 1 keeps its own id but still takes up a place.
  static const Rows rows{
      countRow<T>(),
      itemsRow<T>(),
      row<T>(kOwn, L"Add", [](T& t, Call& c) { c.give(t.Add(c.arg(0), c.arg(1))); }),
  };
  return rows;
}

const Rows& taskRows() {
  using T = Task;
  // GetField and SetField take the field's number as first argument, the kind of value that
  // FieldNameToFieldConstant of the application returns. SetField writes text only.
  static const Rows rows{
      textProperty<T, &T::Name, &T::SetName>(L"Name"),
      textProperty<T, &T::Notes, &T::SetNotes>(L"Notes"),
      variantProperty<T, &T::Start, &T::SetStart>(L"Start"),
      variantProperty<T, &T::Finish, &T::SetFinish>(L"Finish"),
      variantProperty<T, &T::Priority, &T::SetPriority>(L"Priority"),
      row<T>(kOwn, L"GetField", [](T& t, Call& c) { c.give(Variant(t.GetField(c.number(0)))); }),
      row<T>(kOwn, L"SetField", [](T& t, Call& c) { t.SetField(c.number(0), c.text(1)); }),
      getter<T, Ref<Project>, &T::Parent>(L"Parent"),
      getter<T, Ref<Task>, &T::OutlineParent>(L"OutlineParent"),
      getter<T, Ref<Tasks>, &T::OutlineChildren>(L"OutlineChildren"),
      getter<T, Ref<Tasks>, &T::PredecessorTasks>(L"PredecessorTasks"),
      getter<T, std::string, &T::Subproject>(L"Subproject"),
      getter<T, std::string, &T::Hyperlink>(L"Hyperlink"),
      getter<T, Ref<TaskDependencies>, &T::GetTaskDependencies>(L"TaskDependencies"),
      getter<T, Ref<Assignments>, &T::GetAssignments>(L"Assignments"),
      getter<T, Ref<Resources>, &T::GetResources>(L"Resources"),
      getter<T, int32_t, &T::ID>(L"ID"),
      getter<T, int32_t, &T::UniqueID>(L"UniqueID"),
      deleteRow<T>(),
  };
  return rows;
}

const Rows& resourcesRows() {
  using R = Resources;
  static const Rows rows{
      countRow<R>(),
      itemsRow<R>(),
      row<R>(kOwn, L"Add", [](R& r, Call& c) { c.give(r.Add(c.arg(0), c.arg(1))); }),
  };
  return rows;
}

const Rows& resourceRows() {
  using R = Resource;
  // ID, UniqueID and Type are numbers and read-only here, so they use getter; only Name and the
  // fields can be written.
  static const Rows rows{
      textProperty<R, &R::Name, &R::SetName>(L"Name"),
      row<R>(kOwn, L"GetField", [](R& r, Call& c) { c.give(Variant(r.GetField(c.number(0)))); }),
      row<R>(kOwn, L"SetField", [](R& r, Call& c) { r.SetField(c.number(0), c.text(1)); }),
      getter<R, Ref<Project>, &R::Parent>(L"Parent"),
      getter<R, int32_t, &R::UniqueID>(L"UniqueID"),
      getter<R, int32_t, &R::Type>(L"Type"),
      getter<R, int32_t, &R::ID>(L"ID"),
      deleteRow<R>(),
  };
  return rows;
}

const Rows& assignmentsRows() {
  using A = Assignments;
  // Add passes three Variants on as they come; one left out by the client arrives empty.
  static const Rows rows{
      countRow<A>(),
      itemsRow<A>(),
      row<A>(kOwn, L"Add", [](A& a, Call& c) { c.give(a.Add(c.arg(0), c.arg(1), c.arg(2))); }),
  };
  return rows;
}

const Rows& assignmentRows() {
  using A = Assignment;
  static const Rows rows{
      getter<A, int32_t, &A::ResourceUniqueID>(L"ResourceUniqueID"),
      variantProperty<A, &A::Work, &A::SetWork>(L"Work"),
      variantProperty<A, &A::Delay, &A::SetDelay>(L"Delay"),
      deleteRow<A>(),
  };
  return rows;
}

const Rows& dependenciesRows() {
  using D = TaskDependencies;
  // The first argument has to be a task served from here: argumentOf has already unwrapped it, and
  // modelArgument gives it the type Add expects.
  static const Rows rows{
      countRow<D>(),
      itemsRow<D>(),
      row<D>(
          kOwn, L"Add",
          [](D& d, Call& c) { c.give(d.Add(modelArgument<Task>(c.arg(0)), c.arg(1), c.arg(2))); }),
  };
  return rows;
}

const Rows& dependencyRows() {
  using D = TaskDependency;
  static const Rows rows{
      getter<D, Ref<Task>, &D::From>(L"From"),
      getter<D, Ref<Task>, &D::To>(L"To"),
      row<D>(kOwn, L"Type",
             [](D& d, Call& c) {
               // Written out because neither property helper fits: the model keeps the type as a
               // number, so a put goes through CLng.
               if (c.put)
                 d.SetType(CLng(c.value()));
               else
                 c.give(Variant(d.Type()));
             }),
      variantProperty<D, &D::Lag, &D::SetLag>(L"Lag"),
      deleteRow<D>(),
  };
  return rows;
}

const Rows& propertiesRows() {
  using P = DocumentProperties;
  static const Rows rows{
      countRow<P>(),
      itemsRow<P>(),
      row<P>(kOwn, L"Add",
             [](P& p, Call& c) {
               // The first three arguments are converted to a text, a truth value and a number;
               // the last two go on as Variants and arrive empty when the client leaves them out.
               c.give(p.Add(c.text(0), CBool(c.arg(1)), c.number(2), c.arg(3), c.arg(4)));
             }),
  };
  return rows;
}

const Rows& propertyRows() {
  using P = DocumentProperty;
  // The lower-case names do not restrict the client, because the lookup ignores letter case.
  static const Rows rows{
      getter<P, std::string, &P::Name>(L"name"),
      variantProperty<P, &P::Value, &P::SetValue>(L"value"),
      deleteRow<P>(),
  };
  return rows;
}

// Named arguments 0 (the file names, by reference), 1 and 4.
const Rows& globalRows() {
  static const Rows rows{
      row<Global>(124, nullptr,
                  [](Global& g, Call& c) {
                    // A local copy for ConsolidateProjects to work on; what it holds after the
                    // call is handed back to the client below. Arguments 2 and 3 are not named by
                    // the client and are not read.
                    std::string names = c.text(0);
                    g.ConsolidateProjects(names, c.arg(1), c.arg(4));
                    // Only a client that passed a reference to a VARIANT gets the names back. The
                    // old content is cleared first, since overwriting it would leak its string;
                    // the handler no longer needs it, having taken its own copy above.
                    if (V_VT(c.raw[0]) == (VT_BYREF | VT_VARIANT)) {
                      VariantClear(V_VARIANTREF(c.raw[0]));
                      toVariant(Variant(names), V_VARIANTREF(c.raw[0]));
                    }
                  }),
  };
  return rows;
}

// A null object is no instance of any class, so it gives false here and ends up without a table.
template <class T>
bool is(const ObjectPtr& o) {
  return dynamic_cast<T*>(o.get()) != nullptr;
}

// The first match wins, so a class derived from another one in this list would have to be tested
// before its base. A new model class needs a line here as well as a table; without it serve
// refuses the object.
const Rows* rowsOf(const ObjectPtr& o) {
  if (is<Application>(o)) return &applicationRows();
  if (is<Projects>(o)) return &projectsRows();
  if (is<Project>(o)) return &projectRows();
  if (is<Selection>(o)) return &selectionRows();
  if (is<Subprojects>(o)) return &subprojectsRows();
  if (is<Subproject>(o)) return &subprojectRows();
  if (is<Tasks>(o)) return &tasksRows();
  if (is<Task>(o)) return &taskRows();
  if (is<Resources>(o)) return &resourcesRows();
  if (is<Resource>(o)) return &resourceRows();
  if (is<Assignments>(o)) return &assignmentsRows();
  if (is<Assignment>(o)) return &assignmentRows();
  if (is<TaskDependencies>(o)) return &dependenciesRows();
  if (is<TaskDependency>(o)) return &dependencyRows();
  if (is<DocumentProperties>(o)) return &propertiesRows();
  if (is<DocumentProperty>(o)) return &propertyRows();
  if (is<Global>(o)) return &globalRows();
  return nullptr;
}

// The dispatch id of a row: the application's, or 1000 + its place for one called by name.
DISPID idOf(const Rows& rows, size_t i) {
  // For a subproject, SourceProject gets 1000 and Path 1001. A fixed id in a table must stay clear
  // of the numbers made this way, because Invoke runs the first row that matches. Reordering rows
  // changes the made-up ids, so clients have to look them up by name.
  return rows[i].id != kOwn ? rows[i].id : static_cast<DISPID>(1000 + i);
}

// The client may pass no EXCEPINFO and then learns only that the call failed. Otherwise the
// structure is reset first, so that fields not set here are null, and the client frees the
// description.
HRESULT failed(EXCEPINFO* exception, int32_t number, const std::string& text) {
  if (exception) {
    *exception = EXCEPINFO{};
    exception->scode = hresultOf(number);
    exception->bstrDescription = SysAllocString(toUtf16(text).c_str());
  }
  return DISP_E_EXCEPTION;
}

// Presents one model object as an IDispatch driven by its class's table. It shares ownership of
// the model, which therefore lives at least as long as a client holds the wrapper. Every serve
// makes a new wrapper, so two COM pointers to the same model object can differ; modelOf finds the
// common object behind them.
class ModelServer final : public WithoutTypeInfo<IDispatch> {
 public:
  // The rows are kept by reference and must outlive the server, as the static tables do.
  ModelServer(ObjectPtr model, const Rows& rows) : model_(std::move(model)), rows_(rows) {}

  const ObjectPtr& model() const { return model_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // The private interface id is how modelOf recognises an object made here. The pointer returned
    // is a ModelServer, not an interface, and it carries no reference, so it must not be released.
    if (iid == kModelIid) {
      *out = this;  // not counted
      return S_OK;
    }
    return offer(iid, out, {IID_IDispatch});
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    // Only the member's name, the first in the list, can be resolved. Any further names are those
    // of arguments, which the tables do not know: the member's id is still filled in, but the
    // answer is DISP_E_UNKNOWNNAME.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    for (size_t i = 0; i < rows_.size(); ++i) {
      // Rows with a null name are passed over, so members the client calls by id cannot be found
      // by name.
      if (rows_[i].name && _wcsicmp(rows_[i].name, names[0]) == 0) {
        ids[0] = idOf(rows_, i);
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
      }
    }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT*) override {
    const Row* found = nullptr;
    for (size_t i = 0; i < rows_.size() && !found; ++i) {
      if (idOf(rows_, i) == id) found = &rows_[i];
    }
    if (!found) return DISP_E_MEMBERNOTFOUND;
    if (result) VariantInit(result);
    Call call;
    call.put = (flags & DISPATCH_PROPERTYPUT) != 0;
    // A null result makes give do nothing, so a put never writes to the client's VARIANT.
    call.result = call.put ? nullptr : result;
    // rgvarg holds the positional arguments last first, after the named ones; a named argument
    // goes to the position its id gives.
    const UINT named = call.put ? 0 : params->cNamedArgs;
    const UINT count = params->cArgs;
    call.raw.assign(count, nullptr);
    for (UINT i = 0; i < count; ++i) {
      // With three named arguments whose ids are 4, 1 and 0, the first goes to position 4 and the
      // list grows to five, with gaps at 2 and 3. Without names, entry 0 of three goes to 3 - 1 -
      // 0 = 2. The value of a put is named with a special negative id that is no position, so puts
      // count as unnamed and the value lands last.
      const UINT position =
          i < named ? static_cast<UINT>(params->rgdispidNamedArgs[i]) : count - 1 - i;
      if (position >= call.raw.size()) call.raw.resize(position + 1, nullptr);
      call.raw[position] = &params->rgvarg[i];
    }
    // No C++ exception may cross a COM call, so each one is turned into DISP_E_EXCEPTION.
    // Converting the arguments can throw too and therefore happens inside.
    try {
      // Gaps become empty Variants, so args and raw have the same length and the same positions.
      for (VARIANT* v : call.raw) call.args.push_back(v ? argumentOf(*v) : Variant());
      found->run(model_, call);
      return S_OK;
    } catch (const AutomationError& e) {
      return failed(exception, e.number(), e.description());
    } catch (const std::bad_alloc&) {
      return failed(exception, err::OutOfMemory, "Out of memory");
    } catch (...) {
      return failed(exception, err::Internal, "Internal error");
    }
  }

 private:
  // Private, so that a server cannot live on the stack or be deleted by a client: its lifetime is
  // ruled by its references.
  ~ModelServer() override = default;
  ObjectPtr model_;
  const Rows& rows_;
};

}  // namespace

// Gives null for a null pointer and for an object that was not made by serve, which does not know
// the private interface id. The result shares ownership of the model and stays valid after the
// wrapper is gone.
ObjectPtr modelOf(IDispatch* object) {
  void* self = nullptr;
  if (!object || FAILED(object->QueryInterface(kModelIid, &self))) return nullptr;
  return static_cast<ModelServer*>(self)->model();
}

// Throws for a null object or a class without a table. Inside a handler, Invoke reports that to
// the client as a type mismatch. Otherwise the returned pointer holds the new server's first
// reference.
ComPtr<IDispatch> serve(const ObjectPtr& object) {
  const Rows* rows = rowsOf(object);
  if (!rows) throw AutomationError(err::TypeMismatch);
  return ComPtr<IDispatch>::attach(new ModelServer(object, *rows));
}

}  // namespace marlowick::com::test
