#include "msproject/document_names.hpp"

#include "common/convert.hpp"
#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/automation.hpp"
#include "msproject/connection.hpp"
#include "msproject/document_lookup.hpp"

namespace marlowick {
namespace {

// The last n characters (code points) of a UTF-8 text; the whole text when it is shorter.
std::string lastCharacters(const std::string& s, size_t n) {
  size_t pos = s.size();
  for (size_t seen = 0; seen < n && pos > 0; ++seen) {
    do {
      --pos;
    } while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80);
  }
  return s.substr(pos);
}

// The first character (code point) of a UTF-8 text.
std::string firstCharacter(const std::string& s) {
  size_t end = s.empty() ? 0 : 1;
  while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
  return s.substr(0, end);
}

}  // namespace

std::string MSProjGetFileName(const std::string& id) {
  return routine("MSProjGetFileName", std::string(), [&id](std::string& result) {
    Ref<Project> doc = MSProjGetDocumentFromId(id);
    if (HasError()) {
      LogError();
      return;
    }
    Trace(TraceInfo, "ID: " + id);
    std::string fullName = doc->FullName();
    Trace(TraceInfo, "MSProjGetFileName: " + fullName);
    result = fullName;
  });
}

// No HasError test between the lookup and the read: a miss fails on the null project.
std::string MSProjGetExtension(const std::string& id) {
  return routine("MSProjGetExtension", std::string(), [&id](std::string& result) {
    Ref<Project> doc = MSProjGetDocumentFromId(id);
    const std::string tail = lastCharacters(doc->FullName(), 3);
    result = upper(firstCharacter(tail)) == "C" ? "mpp" : tail;
  });
}

std::string MSProjGetComponentName(const std::string& id) {
  return routine("MSProjGetComponentName", std::string(), [&id](std::string& result) {
    result = gMSProjApp->ActiveProject()->Name();
    if (upper(id) != "ROOT" && IsNumeric(Variant(id))) {
      result = MSProjGetDocumentFromId(id)->Name();
    }
    if (HasError()) LogError();
  });
}

}  // namespace marlowick
