#pragma once
// The pending error: every failing platform call, conversion or null dereference throws an
// AutomationError. Routine frames catch it, record it in the error state and trace it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace marlowick {

// Visual Basic run-time error numbers the component raises or meets.
namespace err {
inline constexpr int32_t InvalidProcedureCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t OutOfMemory = 7;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t OutOfStackSpace = 28;
inline constexpr int32_t Internal = 51;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t FileAlreadyExists = 58;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathFileAccess = 75;
inline constexpr int32_t ObjectNotSet = 91;
inline constexpr int32_t ObjectRequired = 424;
inline constexpr int32_t CannotCreateObject = 429;
inline constexpr int32_t NotSupported = 438;
inline constexpr int32_t WrongArgumentCount = 450;
inline constexpr int32_t DuplicateKey = 457;
inline constexpr int32_t ElementNotFound = 32811;
}  // namespace err

// The standard text of a number above; "Application-defined or object-defined error" otherwise.
std::string_view standardErrorText(int32_t number);

// The number and description are what the host reads and the trace writes.
class AutomationError {
 public:
  explicit AutomationError(int32_t number);  // with the standard text
  AutomationError(int32_t number, std::string description, std::string detail = {});
  // An error whose description lives as long as the program (a constant text), held by
  // reference: making it, and copying it, allocate nothing. The refusals that callers pass over
  // on purpose, several per record, are made this way.
  static AutomationError withLastingText(int32_t number, const std::string& description);

  int32_t number() const { return number_; }
  const std::string& description() const { return lasting_ ? *lasting_ : description_; }
  // What was refused, for people (which row, field and value; which key and where): never part
  // of the number's text, and never seen by the host or the trace. "" when nothing more is known.
  const std::string& detail() const { return detail_; }
  void setDetail(std::string detail) { detail_ = std::move(detail); }

 private:
  int32_t number_;
  const std::string* lasting_ = nullptr;  // the description, when it is a lasting text
  std::string description_;
  std::string detail_;
};

}  // namespace marlowick
