/*
 * Supplies the text for run-time error numbers and builds the errors that carry them. An error
 * either owns its description, copied from the standard text or passed in, or points to a string
 * owned elsewhere, and description() prefers the pointer when it is set.
 */
#include "common/automation_error.hpp"

namespace marlowick {

// Returns views of string literals, which stay valid for the whole run. A number added to err
// without a case here gets the default text, as does any number outside the list, such as 1000.
std::string_view standardErrorText(int32_t number) {
  switch (number) {
    case err::InvalidProcedureCall:
      return "Invalid procedure call or argument";
    case err::Overflow:
      return "Overflow";
    case err::OutOfMemory:
      return "Out of memory";
    case err::SubscriptOutOfRange:
      return "Subscript out of range";
    case err::TypeMismatch:
      return "Type mismatch";
    case err::OutOfStackSpace:
      return "Out of stack space";
    case err::Internal:
      return "Internal error";
    case err::FileNotFound:
      return "File not found";
    case err::FileAlreadyExists:
      return "File already exists";
    case err::PermissionDenied:
      return "Permission denied";
    case err::PathFileAccess:
      return "Path/File access error";
    case err::ObjectNotSet:
      return "Object variable or With block variable not set";
    case err::ObjectRequired:
      return "Object required";
    case err::CannotCreateObject:
      return "ActiveX component can't create object";
    case err::NotSupported:
      return "Object doesn't support this property or method";
    case err::WrongArgumentCount:
      return "Wrong number of arguments or invalid property assignment";
    case err::DuplicateKey:
      return "This key is already associated with an element of this collection";
    case err::ElementNotFound:
      return "Element not found";
    default:
      return "Application-defined or object-defined error";
  }
}

AutomationError::AutomationError(int32_t number)
    : number_(number), description_(standardErrorText(number)) {}

AutomationError::AutomationError(int32_t number, std::string description, std::string detail)
    : number_(number), description_(std::move(description)), detail_(std::move(detail)) {}

AutomationError AutomationError::withLastingText(int32_t number, const std::string& description) {
  AutomationError error(number, std::string());
  // Keeps the address, not a copy, and copies of the error share it. A temporary passed as the
  // description would leave them all dangling.
  error.lasting_ = &description;
  return error;
}

}  // namespace marlowick
