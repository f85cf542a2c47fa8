/*
 * Turns one Answer into text appended to the caller's buffer. writeAnswer picks the layout: typed
 * and objects share one JSON line and differ in the value style handed to writeValue, while table
 * tries aligned columns first. A failed call carries "failed" in place of "result", and the error
 * state follows in both cases.
 */
#include "cli/answer_writer.hpp"

#include "cli/table_writer.hpp"
#include "input/value_writer.hpp"

namespace marlowick::cli {
namespace {

using input::writeJsonString;

void writeNumber(std::string& out, int64_t n) { out += std::to_string(n); }

void writeError(std::string& out, const Answer& answer) {
  out += "{\"number\":";
  writeNumber(out, answer.errorNumber);
  out += ",\"message\":";
  writeJsonString(out, answer.errorMessage);
  if (!answer.errorDetail.empty()) {
    out += ",\"detail\":";
    writeJsonString(out, answer.errorDetail);
  }
  out += '}';
}

void writeLine(std::string& out, const Answer& answer, input::ValueStyle style) {
  out += "{\"call\":";
  writeNumber(out, answer.call);
  out += ",\"op\":";
  writeJsonString(out, answer.op);
  if (answer.failed) {
    out += ",\"failed\":";
    writeFailure(out, *answer.failed);
  } else {
    out += ",\"result\":";
    input::writeValue(out, answer.result, style);
  }
  out += ",\"error\":";
  writeError(out, answer);
  out += "}\n";
}

}  // namespace

void writeFailure(std::string& out, const HostFailure& failure) {
  out += "{\"number\":";
  writeNumber(out, failure.number);
  out += ",\"message\":";
  writeJsonString(out, failure.message);
  // 0 stands for no argument at fault, so the key is left out; argument 2 puts ,"argument":2
  // between message and detail.
  if (failure.argument != 0) {
    out += ",\"argument\":";
    writeNumber(out, failure.argument);
  }
  if (!failure.detail.empty()) {
    out += ",\"detail\":";
    writeJsonString(out, failure.detail);
  }
  out += '}';
}

void writeAnswer(std::string& out, const Answer& answer, Format format) {
  switch (format) {
    case Format::Typed:
      writeLine(out, answer, input::ValueStyle::Typed);
      return;
    case Format::Objects:
      writeLine(out, answer, input::ValueStyle::Plain);
      return;
    case Format::Table:
      // A failed answer has no result to tabulate, so it skips writeTable. The fallback line goes
      // into the same buffer, after anything writeTable may have left there.
      if (answer.failed || !writeTable(out, answer)) {
        writeLine(out, answer, input::ValueStyle::Plain);
      }
      return;
  }
}

}  // namespace marlowick::cli
