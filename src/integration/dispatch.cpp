// The dispatch table: each row binds a member of Integration to its operation's row in the
// operation table; the parameter types and the result come from the method's own signature.
#include "integration/dispatch.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/convert.hpp"
#include "common/text.hpp"
#include "common/vb_bool.hpp"
#include "diagnostics/routine.hpp"
#include "integration/integration.hpp"

namespace marlowick {
namespace {

// --- argument coercion, as the automation runtime coerces variants --------------------------

// A Boolean parameter keeps the 16-bit value: a Boolean gives -1 or 0, a number its own value
// (so 1 stays 1, which a flag tested for exactly True does not take as True).
VbBool toVbBool(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Boolean:
      return VbBool::fromBool(v.asBoolean());
    case Variant::Type::Integer:
      return VbBool(v.asInteger());
    case Variant::Type::Long:
    case Variant::Type::Double:
      return VbBool(CInt(v));
    case Variant::Type::String:
      if (parseNumber(v.asString())) return VbBool(CInt(v));
      return VbBool::fromBool(CBool(v));
    default:
      return VbBool::fromBool(CBool(v));
  }
}

template <class P>
struct Param;
template <>
struct Param<const std::string&> {
  static constexpr ParamType type = ParamType::String;
  static std::string convert(const Variant& v) { return CStr(v); }
};
template <>
struct Param<int32_t> {
  static constexpr ParamType type = ParamType::Int32;
  static int32_t convert(const Variant& v) { return CLng(v); }
};
template <>
struct Param<double> {
  static constexpr ParamType type = ParamType::Double;
  static double convert(const Variant& v) { return CDbl(v); }
};
template <>
struct Param<VbBool> {
  static constexpr ParamType type = ParamType::Bool;
  static VbBool convert(const Variant& v) { return toVbBool(v); }
};
template <>
struct Param<const Variant&> {
  static constexpr ParamType type = ParamType::Variant;
  static Variant convert(const Variant& v) { return v; }
};

// A value out of the parameter's range fails as an overflow; any other value the parameter does
// not take (an object, an array, a text that is no number) as a type mismatch.
template <class P>
auto convertArgument(const std::vector<Variant>& args, size_t index, std::string_view member) {
  try {
    return Param<P>::convert(args[index]);
  } catch (const AutomationError& e) {
    const int32_t number = e.number() == err::Overflow ? err::Overflow : err::TypeMismatch;
    const auto position = static_cast<int32_t>(index + 1);
    throw DispatchError(DispatchError::Kind::BadArgument, number,
                        std::string(member) + ": argument " + std::to_string(position) + ": " +
                            std::string(standardErrorText(number)),
                        position);
  }
}

// --- binding a method ------------------------------------------------------------------------

using Handler = std::function<Variant(Integration&, const std::vector<Variant>&, std::string_view)>;

template <auto Method>
struct Bound;

template <class R, class... P, R (Integration::*Method)(P...)>
struct Bound<Method> {
  static std::vector<ParamType> params() { return {Param<P>::type...}; }
  static constexpr bool hasResult = !std::is_void_v<R>;

  static Variant call(Integration& object, const std::vector<Variant>& args,
                      std::string_view member) {
    return callWith(object, args, member, std::index_sequence_for<P...>{});
  }

  template <size_t... I>
  static Variant callWith(Integration& object, [[maybe_unused]] const std::vector<Variant>& args,
                          [[maybe_unused]] std::string_view member, std::index_sequence<I...>) {
    // Braced initialisation converts the arguments left to right.
    std::tuple<std::decay_t<P>...> converted{convertArgument<P>(args, I, member)...};
    if constexpr (hasResult) {
      return Variant((object.*Method)(std::get<I>(converted)...));
    } else {
      (object.*Method)(std::get<I>(converted)...);
      return Variant();
    }
  }
};

struct Row {
  Member member;
  Handler call;
};

// An operation's row: its name and dispatch ids come from the operation table.
template <Op op, auto Method>
struct Binding {
  static constexpr Op kOp = op;
  static Row row() {
    using B = Bound<Method>;
    const OperationInfo& info = operationInfo(op);
    return Row{Member{info.name, op, info.interfaceDispId(), info.defaultDispId, B::params(),
                      B::hasResult},
               &B::call};
  }
};

template <auto Method>
Row bindLifecycle(std::string_view name, int32_t defaultDispId) {
  using B = Bound<Method>;
  return Row{Member{name, std::nullopt, 0, defaultDispId, B::params(), B::hasResult}, &B::call};
}

// The position of the first operation of the table whose row is missing or out of place;
// kOperationCount when the rows follow the table to the end.
template <size_t N>
constexpr size_t firstUnboundOperation(const std::array<Op, N>& bound) {
  for (size_t i = 0; i < kOperationCount; ++i) {
    if (i >= N || bound[i] != operations()[i].op) return i;
  }
  return kOperationCount;
}

// Instantiated only for an operation of the table without its dispatch row: the build fails
// with the operation's name ("OperationWithoutDispatchRow<marlowick::Op::Replace>").
template <Op op>
struct OperationWithoutDispatchRow {
  static_assert(op != op, "every operation of the table needs its dispatch row, in table order");
};

template <class... Bindings>
std::vector<Row> operationRows() {
  constexpr std::array<Op, sizeof...(Bindings)> bound{Bindings::kOp...};
  constexpr size_t unbound = firstUnboundOperation(bound);
  if constexpr (unbound < kOperationCount) {
    [[maybe_unused]] OperationWithoutDispatchRow<operations()[unbound].op> missing;
  }
  static_assert(bound.size() == kOperationCount, "one dispatch row for each operation, no more");
  return {Bindings::row()...};
}

// In CADintegr2 order, then the creation and destruction steps.
const std::vector<Row>& rows() {
  using I = Integration;
  static const std::vector<Row> table = [] {
    std::vector<Row> out = operationRows<
        Binding<Op::SetAttribute, &I::CADintegr2_SetAttribute>,
        Binding<Op::GetAttribute, &I::CADintegr2_GetAttribute>,
        Binding<Op::DeleteAttribute, &I::CADintegr2_DeleteAttribute>,
        Binding<Op::GetReferences, &I::CADintegr2_GetReferences>,
        Binding<Op::GetFileName, &I::CADintegr2_GetFileName>,
        Binding<Op::SetFileName, &I::CADintegr2_SetFileName>,
        Binding<Op::GetReadOnly, &I::CADintegr2_GetReadOnly>,
        Binding<Op::SetReadOnly, &I::CADintegr2_SetReadOnly>,
        Binding<Op::Open, &I::CADintegr2_Open>, Binding<Op::Save, &I::CADintegr2_Save>,
        Binding<Op::SaveAs, &I::CADintegr2_SaveAs>, Binding<Op::Close, &I::CADintegr2_Close>,
        Binding<Op::SavePlotFile, &I::CADintegr2_SavePlotFile>,
        Binding<Op::SaveImage, &I::CADintegr2_SaveImage>,
        Binding<Op::AssemblyComponent, &I::CADintegr2_AssemblyComponent>,
        Binding<Op::GetErrorMessage, &I::CADintegr2_GetErrorMessage>,
        Binding<Op::GetCurrentID, &I::CADintegr2_GetCurrentID>,
        Binding<Op::GetErrorNumber, &I::CADintegr2_GetErrorNumber>,
        Binding<Op::Backup, &I::CADintegr2_Backup>,
        Binding<Op::CloseWindow, &I::CADintegr2_CloseWindow>,
        Binding<Op::GetGeneric, &I::CADintegr2_GetGeneric>,
        Binding<Op::Execute, &I::CADintegr2_Execute>,
        Binding<Op::GetFileExtension, &I::CADintegr2_GetFileExtension>,
        Binding<Op::GetValue, &I::CADintegr2_GetValue>,
        Binding<Op::SetValue, &I::CADintegr2_SetValue>,
        Binding<Op::IsFileLoaded, &I::CADintegr2_IsFileLoaded>,
        Binding<Op::Replace, &I::CADintegr2_Replace>>();
    out.push_back(bindLifecycle<&I::Class_Initialize>("Class_Initialize", kClassInitializeDispId));
    out.push_back(bindLifecycle<&I::Class_Terminate>("Class_Terminate", kClassTerminateDispId));
    return out;
  }();
  return table;
}

// "GetFileName" or "CADintegr2_GetFileName" for an operation; the plain name for the others.
bool nameMatches(const Member& m, std::string_view name) {
  if (equalsIgnoringAsciiCase(m.name, name)) return true;
  const std::string_view plain = withoutMemberPrefix(name);
  return m.op && plain.size() != name.size() && equalsIgnoringAsciiCase(plain, m.name);
}

const Row* rowOf(const Member& member) {
  for (const Row& row : rows()) {
    if (&row.member == &member || row.member.name == member.name) return &row;
  }
  return nullptr;
}

}  // namespace

const std::vector<Member>& members() {
  static const std::vector<Member> list = [] {
    std::vector<Member> out;
    for (const Row& row : rows()) out.push_back(row.member);
    return out;
  }();
  return list;
}

const Member* findMember(std::string_view name) {
  for (const Member& m : members()) {
    if (nameMatches(m, name)) return &m;
  }
  return nullptr;
}

const Member& findMember(Op op) {
  // The operation rows come first, in table order (operationRows checks it).
  return members()[static_cast<size_t>(op) - 1];
}

const Member* findMemberByDispId(int32_t dispId) {
  if (dispId == 0) return nullptr;
  for (const Member& m : members()) {
    if (m.interfaceDispId == dispId || m.defaultDispId == dispId) return &m;
  }
  return nullptr;
}

void checkArgumentCount(const Member& member, size_t count) {
  if (count == member.params.size()) return;
  throw DispatchError(DispatchError::Kind::WrongArgumentCount, err::WrongArgumentCount,
                      std::string(member.name) + " takes " + std::to_string(member.params.size()) +
                          " argument(s), " + std::to_string(count) + " given");
}

Variant invoke(Integration& object, const Member& member, const std::vector<Variant>& args) {
  const Row* row = rowOf(member);
  if (!row) {
    throw DispatchError(DispatchError::Kind::UnknownMember, err::NotSupported,
                        "unknown member " + std::string(member.name));
  }
  checkArgumentCount(row->member, args.size());
  return row->call(object, args, row->member.name);
}

}  // namespace marlowick
