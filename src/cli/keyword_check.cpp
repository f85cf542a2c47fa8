/*
 * Finds GetValue and SetValue calls whose keyword the component does not know and words a warning
 * for them. keywordWarning picks the rule by operation; each rule normalises the keyword as its
 * operation reads it and then looks it up. The rules differ on blanks and commas, so a name that
 * passes for one operation can be warned of for the other.
 */
#include "cli/keyword_check.hpp"

#include <algorithm>
#include <string_view>

#include "cli/suggest.hpp"
#include "common/text.hpp"
#include "integration/keywords.hpp"

namespace marlowick::cli {
namespace {

// Compares exactly, case included, so callers upper-case the keyword first.
bool known(const std::vector<std::string_view>& keywords, const std::string& keyword) {
  return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

// Quotes the keyword as written, but searches for a near name with compared, the normalised form,
// so case and outer blanks do not spoil the suggestion.
std::string unknown(std::string_view op, const std::string& written,
                    const std::vector<std::string_view>& keywords, const std::string& compared) {
  std::string message = std::string(op) + " keyword \"" + written +
                        "\" is none of the component's, so the call does nothing";
  if (auto near = nearestName(compared, keywords)) {
    message += "; did you mean " + std::string(*near) + "?";
  }
  return message;
}

// GetValue reads the keyword as the name trimmed, cut at the first comma, upper-cased and trimmed
// again. An empty name is an error the operation records (9): no warning.
std::optional<std::string> queryWarning(const std::string& name) {
  const std::vector<std::string> parts = split(trim(name), ",");
  if (parts.empty()) return std::nullopt;
  const std::string keyword = trim(upper(parts[0]));
  if (known(queryKeywords(), keyword)) return std::nullopt;
  return unknown("GetValue", parts[0], queryKeywords(), keyword);
}

// SetValue reads the keyword as the whole name upper-cased, blanks and commas included.
std::optional<std::string> commandWarning(const std::string& name) {
  const std::string keyword = upper(name);
  if (known(commandKeywords(), keyword)) return std::nullopt;
  // The exact lookup has failed; these looser readings only find the reason. Blanks are tried
  // before commas, so " ABC " is told to drop its blanks and "ABC,1" to stop at "ABC", if ABC is
  // known.
  const std::string plain = trim(keyword);
  if (known(commandKeywords(), plain)) {
    return "SetValue keyword \"" + name + "\" has blanks around it, which SetValue does not " +
           "trim, so the call does nothing; write \"" + plain + "\"";
  }
  const std::vector<std::string> parts = split(plain, ",");
  if (parts.size() > 1 && known(commandKeywords(), trim(parts[0]))) {
    return "SetValue keyword \"" + name + "\" goes on after a comma, which SetValue does not " +
           "split at, so the call does nothing; write \"" + trim(parts[0]) + "\"";
  }
  return unknown("SetValue", name, commandKeywords(), plain);
}

}  // namespace

std::optional<std::string> keywordWarning(const Member& member, const std::vector<Variant>& args) {
  if (!member.op || args.size() < 2 || !args[1].isString()) return std::nullopt;
  if (*member.op == Op::GetValue) return queryWarning(args[1].asString());
  if (*member.op == Op::SetValue) return commandWarning(args[1].asString());
  return std::nullopt;
}

}  // namespace marlowick::cli
