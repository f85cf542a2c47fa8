// The dispatch table: each row binds a member of Integration to its name and dispatch ids; the
// parameter types and the result come from the method's own signature.
#include "integration/dispatch.hpp"

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/convert.hpp"
#include "diagnostics/routine.hpp"
#include "integration/integration.hpp"

namespace marlowick {
namespace {

constexpr int32_t kDefaultBase = 0x60030000;

// --- argument coercion, as the automation runtime coerces variants --------------------------

// A Boolean parameter keeps the 16-bit value: a Boolean gives -1 or 0, a number its own value
// (so 1 stays 1, which a flag tested for exactly True does not take as True).
int16_t toBool16(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Boolean:
      return v.asBoolean() ? -1 : 0;
    case Variant::Type::Integer:
      return v.asInteger();
    case Variant::Type::Long:
    case Variant::Type::Double:
      return CInt(v);
    case Variant::Type::String:
      if (parseNumber(v.asString())) return CInt(v);
      return CBool(v) ? -1 : 0;
    default:
      return CBool(v) ? -1 : 0;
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
struct Param<int16_t> {
  static constexpr ParamType type = ParamType::Bool;
  static int16_t convert(const Variant& v) { return toBool16(v); }
};
template <>
struct Param<const Variant&> {
  static constexpr ParamType type = ParamType::Variant;
  static Variant convert(const Variant& v) { return v; }
};

template <class P>
auto convertArgument(const std::vector<Variant>& args, size_t index, std::string_view member) {
  try {
    return Param<P>::convert(args[index]);
  } catch (const AutomationError& e) {
    throw DispatchError(
        DispatchError::Kind::TypeMismatch,
        std::string(member) + ": argument " + std::to_string(index + 1) + ": " + e.description());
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

// position: the member's place in the _Integration order (its id is 0x60030000 + position).
template <auto Method>
Row bind(std::string_view name, int32_t interfaceDispId, int32_t position) {
  using B = Bound<Method>;
  return Row{Member{name, interfaceDispId, kDefaultBase + position, B::params(), B::hasResult},
             &B::call};
}

// In CADintegr2 order, then the creation and destruction steps. The operations of the later
// groups take their rows at their places below.
const std::vector<Row>& rows() {
  static const std::vector<Row> table{
      // 1 SetAttribute, 2 GetAttribute, 3 DeleteAttribute, 4 GetReferences
      bind<&Integration::CADintegr2_GetFileName>("GetFileName", 5, 9),
      bind<&Integration::CADintegr2_SetFileName>("SetFileName", 6, 19),
      bind<&Integration::CADintegr2_GetReadOnly>("GetReadOnly", 7, 11),
      bind<&Integration::CADintegr2_SetReadOnly>("SetReadOnly", 8, 20),
      // 9 Open, 10 Save, 11 SaveAs, 12 Close, 13 SavePlotFile
      bind<&Integration::CADintegr2_SaveImage>("SaveImage", 14, 16),
      // 15 AssemblyComponent
      bind<&Integration::CADintegr2_GetErrorMessage>("GetErrorMessage", 16, 7),
      bind<&Integration::CADintegr2_GetCurrentID>("GetCurrentID", 17, 6),
      bind<&Integration::CADintegr2_GetErrorNumber>("GetErrorNumber", 18, 8),
      bind<&Integration::CADintegr2_Backup>("Backup", 19, 1),
      bind<&Integration::CADintegr2_CloseWindow>("CloseWindow", 20, 3),
      // 21 GetGeneric
      bind<&Integration::CADintegr2_Execute>("Execute", 22, 22),
      bind<&Integration::CADintegr2_GetFileExtension>("GetFileExtension", 23, 26),
      // 24 GetValue, 25 SetValue
      bind<&Integration::CADintegr2_IsFileLoaded>("IsFileLoaded", 26, 25),
      // 27 Replace
      bind<&Integration::Class_Initialize>("Class_Initialize", 0, 0x15),
      bind<&Integration::Class_Terminate>("Class_Terminate", 0, 0x1C),
  };
  return table;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

bool isOperation(const Member& m) { return m.interfaceDispId != 0; }

// "GetFileName" or "CADintegr2_GetFileName" for an operation; the plain name for the others.
bool nameMatches(const Member& m, std::string_view name) {
  if (equalsIgnoringCase(m.name, name)) return true;
  constexpr std::string_view prefix = "CADintegr2_";
  return isOperation(m) && name.size() > prefix.size() &&
         equalsIgnoringCase(name.substr(0, prefix.size()), prefix) &&
         equalsIgnoringCase(name.substr(prefix.size()), m.name);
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

const Member* findMemberByDispId(int32_t dispId) {
  if (dispId == 0) return nullptr;
  for (const Member& m : members()) {
    if (m.interfaceDispId == dispId || m.defaultDispId == dispId) return &m;
  }
  return nullptr;
}

Variant invoke(Integration& object, const Member& member, const std::vector<Variant>& args) {
  const Row* row = rowOf(member);
  if (!row) {
    throw DispatchError(DispatchError::Kind::UnknownMember,
                        "unknown member " + std::string(member.name));
  }
  if (args.size() != row->member.params.size()) {
    throw DispatchError(DispatchError::Kind::WrongArgumentCount,
                        std::string(member.name) + " takes " +
                            std::to_string(row->member.params.size()) + " argument(s), " +
                            std::to_string(args.size()) + " given");
  }
  return row->call(object, args, row->member.name);
}

}  // namespace marlowick
