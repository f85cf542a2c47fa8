// Scripts, lines of standard input and host values as users write them: whatever the bytes, each
// reader either gives a value or refuses with its own error, and a value that is read encodes to
// JSON that reads back to the same encoding, and the host's streamed text of it is the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/script.hpp"
#include "fuzz_support.hpp"
#include "input/json_text.hpp"
#include "input/value_codec.hpp"
#include "input/value_writer.hpp"

namespace {

using namespace marlowick;
using input::ValueScope;

// Encoding is the fixed point: a decoded value may be normalised once (a Date to whole seconds),
// never again.
void valueRoundTrip(const nlohmann::json& json, ValueScope scope) {
  Variant value;
  try {
    value = input::decodeValue(json, scope);
  } catch (const input::ValueError&) {
    return;
  }
  const input::OrderedJson first = input::encodeValue(value, scope);
  const Variant again = input::decodeValue(nlohmann::json::parse(first.dump()), scope);
  const input::OrderedJson second = input::encodeValue(again, scope);
  fuzz::require(first == second, "a value's encoding reads back to another", first.dump());
  if (scope == ValueScope::Host) {
    // The host writes answers without the tree: the text must be the tree's, byte for byte.
    std::string written;
    input::writeValue(written, value);
    const std::string dumped =
        first.dump(-1, ' ', false, input::OrderedJson::error_handler_t::replace);
    fuzz::require(written == dumped, "the streamed text of a value is not its tree's", dumped);
    written.clear();
    input::writeValue(written, value, input::ValueStyle::Plain);
    static_cast<void>(nlohmann::json::parse(written));  // the plain text is JSON too
  }
}

void values(std::string_view text) {
  nlohmann::json json;
  try {
    json = input::parseJson(text);
  } catch (const input::JsonError&) {
    return;
  }
  valueRoundTrip(json, ValueScope::Host);
  valueRoundTrip(json, ValueScope::World);
}

// A world named by path is looked for under a folder that does not exist, so the target reads
// no files of the machine by relative names.
void script(std::string_view text) {
  try {
    cli::parseScript(text, "/nonexistent/marlowick-fuzz");
  } catch (const cli::ScriptError&) {
  } catch (const cli::FileError&) {
  }
}

void line(std::string_view text) {
  cli::CallChecker checker;
  try {
    cli::parseLine(text, checker, 1);
  } catch (const cli::ScriptError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  values(text);
  script(text);
  line(text);
  return 0;
}
