#pragma once
// Late-bound calls on an Integration object, as IDispatch makes them: by the CADintegr2 dispatch
// id (1..27), by the _Integration dispatch id (from 0x60030000), or by member name compared
// without regard to letter case ("GetFileName", "CADintegr2_GetFileName", "class_initialize").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/variant.hpp"

namespace marlowick {

class Integration;

enum class ParamType { String, Int32, Bool, Double, Variant };

struct Member {
  std::string_view name;          // the CADintegr2 name ("GetFileName"), or "Class_Initialize"
  int32_t interfaceDispId;        // CADintegr2 dispatch id, 0 for Class_Initialize/Class_Terminate
  int32_t defaultDispId;          // _Integration dispatch id (0x60030000 + n)
  std::vector<ParamType> params;  // in order
  bool hasResult;
};

// The members present, in CADintegr2 order, then Class_Initialize and Class_Terminate.
const std::vector<Member>& members();
const Member* findMember(std::string_view name);  // nullptr when unknown
const Member* findMemberByDispId(int32_t dispId);  // either id space; nullptr when unknown

// Why a late-bound call could not be made (the call never reached the operation).
class DispatchError {
 public:
  enum class Kind { UnknownMember, WrongArgumentCount, TypeMismatch };
  DispatchError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }

 private:
  Kind kind_;
  std::string message_;
};

// Converts the arguments to the member's parameter types (as the automation runtime coerces
// variants) and calls it. Throws DispatchError when the call cannot be made, and lets
// TracerFailure through (a trace-object failure inside an error path). The result is Empty for
// members without one.
Variant invoke(Integration& object, const Member& member, const std::vector<Variant>& args);

}  // namespace marlowick
