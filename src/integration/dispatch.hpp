#pragma once
// Late-bound calls on an Integration object, as IDispatch makes them: by the CADintegr2 dispatch
// id (1..27), by the _Integration dispatch id (from 0x60030000), or by member name compared
// without regard to letter case ("GetFileName", "CADintegr2_GetFileName", "class_initialize").
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/automation_error.hpp"
#include "common/variant.hpp"
#include "integration/operations.hpp"

namespace marlowick {

class Integration;

enum class ParamType { String, Int32, Bool, Double, Variant };

struct Member {
  std::string_view name;          // the CADintegr2 name ("GetFileName"), or "Class_Initialize"
  std::optional<Op> op;           // none for Class_Initialize and Class_Terminate
  int32_t interfaceDispId;        // CADintegr2 dispatch id, 0 for Class_Initialize/Class_Terminate
  int32_t defaultDispId;          // _Integration dispatch id (0x60030000 + n)
  std::vector<ParamType> params;  // in order
  bool hasResult;
};

// The members in CADintegr2 order, then Class_Initialize and Class_Terminate. Every operation of
// the table has its member: the build fails for one without its dispatch row or its body.
const std::vector<Member>& members();
const Member* findMember(std::string_view name);   // nullptr when unknown
const Member* findMemberByDispId(int32_t dispId);  // either id space; nullptr when unknown
const Member& findMember(Op op);

// Why a late-bound call could not be made (the call never reached the operation).
class DispatchError {
 public:
  enum class Kind { UnknownMember, WrongArgumentCount, BadArgument };
  // number: the error the call fails with (438, 450, or the argument conversion's 13 or 6);
  // argument: the 1-based position of the argument at fault, 0 when none is.
  DispatchError(Kind kind, int32_t number, std::string message, int32_t argument = 0)
      : kind_(kind), number_(number), argument_(argument), message_(std::move(message)) {}
  Kind kind() const { return kind_; }
  int32_t number() const { return number_; }
  int32_t argument() const { return argument_; }
  // What went wrong, for people: "SaveImage: argument 4: Type mismatch".
  const std::string& message() const { return message_; }

 private:
  Kind kind_;
  int32_t number_;
  int32_t argument_;
  std::string message_;
};

// Throws DispatchError (WrongArgumentCount) unless the member takes count arguments.
void checkArgumentCount(const Member& member, size_t count);

// Converts the arguments to the member's parameter types (as the automation runtime coerces
// variants) and calls it. Throws DispatchError when the call cannot be made, and lets
// TracerFailure through (a trace-object failure inside an error path). The result is Empty for
// members without one.
Variant invoke(Integration& object, const Member& member, const std::vector<Variant>& args);

}  // namespace marlowick
