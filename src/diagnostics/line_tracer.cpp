/*
 * Turns an operation name back into a call on a trace object, looking it up in a fixed table of
 * member pointers. The match is exact and case-sensitive.
 */
#include "diagnostics/line_tracer.hpp"

namespace marlowick {

void callTraceOperation(HostTracer& tracer, std::string_view operation, const std::string& text) {
  using Member = void (HostTracer::*)(const std::string&);
  struct Entry {
    std::string_view name;
    Member member;
  };
  static constexpr Entry kOperations[] = {
      {"StartTrace", &HostTracer::StartTrace},   {"WriteIn", &HostTracer::WriteIn},
      {"WriteInfo", &HostTracer::WriteInfo},     {"WriteOut", &HostTracer::WriteOut},
      {"WriteError", &HostTracer::WriteError},   {"WriteWarning", &HostTracer::WriteWarning},
      {"BeginTiming", &HostTracer::BeginTiming}, {"EndTiming", &HostTracer::EndTiming},
      {"WriteFatal", &HostTracer::WriteFatal},   {"WriteDebug", &HostTracer::WriteDebug},
  };
  // Handled apart from the table because StopTrace takes no text and so does not fit Member; text
  // is ignored.
  if (operation == "StopTrace") {
    tracer.StopTrace();
    return;
  }
  for (const Entry& e : kOperations) {
    if (e.name == operation) {
      (tracer.*e.member)(text);
      return;
    }
  }
}

}  // namespace marlowick
