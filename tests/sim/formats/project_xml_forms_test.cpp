#include "sim/formats/project_xml_forms.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace marlowick::sim::xmlforms {
namespace {

// Dates and times as the format writes them, completed to seconds; anything shorter or in
// another shape is no date. Each text is read from a buffer of its own exact size, so a look
// past its end shows in the sanitizer build.
TEST(NormalDate, CompletesTheFormatsFormsAndRefusesOthers) {
  const struct {
    const char* text;
    const char* normal;  // null: no date
  } cases[] = {
      {"2025-03-17", "2025-03-17T00:00:00"},
      {" 2025-03-17T08:30 ", "2025-03-17T08:30:00"},
      {"2025-03-17T08:30:15", "2025-03-17T08:30:15"},
      {"2025", nullptr},
      {"2025-", nullptr},
      {"2025-03-1", nullptr},
      {"2025-03-17T8:30", nullptr},
      {"17/03/2025", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string source(c.text);
    auto exact = std::make_unique<char[]>(source.size());
    source.copy(exact.get(), source.size());
    auto normal = normalDate(std::string_view(exact.get(), source.size()));
    if (c.normal) {
      EXPECT_EQ(normal, std::string(c.normal));
    } else {
      EXPECT_FALSE(normal.has_value()) << *normal;
    }
  }
}

}  // namespace
}  // namespace marlowick::sim::xmlforms
