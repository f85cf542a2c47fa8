// Attribute commands. Most names go to the project-property routines; with the type -1 a few
// special names (compared upper-cased, untrimmed) are answered by other routines.
#include <string_view>

#include "common/convert.hpp"
#include "common/text.hpp"
#include "integration/call_frame.hpp"
#include "integration/integration.hpp"
#include "msproject/document_files.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/document_names.hpp"
#include "msproject/project_properties.hpp"

namespace marlowick {
namespace {

// The type value that enables the special names.
constexpr int32_t kSpecialNames = -1;

// SetAttribute alone strips one of these from the front of objid (case-sensitive, the first that
// matches, nothing after it).
std::string targetId(const std::string& objid) {
  for (std::string_view prefix : {"COMPONENT", "PM_PROJECT", "DOCUMENT"}) {
    if (objid.starts_with(prefix)) return objid.substr(prefix.size());
  }
  return objid;
}

}  // namespace

// A plain property comes back as the routine gave it (Nothing for a property that is not
// there); after a failure the result stays the empty string.
Variant Integration::CADintegr2_GetAttribute(const std::string& objid, const std::string& name,
                                             int32_t Ttype, int32_t) {
  return runOperation<Variant, Op::GetAttribute>([&](Variant& result, OperationCall& call) {
    const std::string special = Ttype == kSpecialNames ? upper(name) : std::string();
    if (special == "STATUS") {
      result = Variant(MSProjGetCompStatus(objid));
      call.failed();
      return;
    }
    if (special == "FILELOADED") {
      // An objid that is no file path leaves the empty string.
      if (IsIdFilePath(objid)) result = Variant(!MSProjGetDocFromPath(objid).isNothing());
      return;
    }
    if (special == "EXTE") {
      std::string extension = MSProjGetExtension(objid);
      if (!call.failed()) result = Variant(std::move(extension));
      return;
    }
    Ref<Project> doc = MSProjGetDocumentFromId(objid);
    if (call.failed()) return;
    Variant value = MSProjGetProperty(doc, name);
    if (!call.failed()) result = std::move(value);
  });
}

// The exit line names the target and the attribute: "...SetAttribute : ID, name:NAME". A value
// that does not convert for a special name is an error of the operation; no routine runs.
void Integration::CADintegr2_SetAttribute(const std::string& objid, const std::string& name,
                                          int32_t Ttype, int32_t, const Variant& value) {
  const std::string target = targetId(objid);
  runOperation<Op::SetAttribute>(
      [&](OperationCall& call) {
        const std::string special = Ttype == kSpecialNames ? upper(name) : std::string();
        if (special == "STATUS") {
          MSProjSetCompStatus(target, CLng(value));
        } else if (special == "SAVEAS") {
          MSProjSaveAsDocument(target, CStr(value), false);
        } else if (special == "CHANGECOMPNAME") {
          MSProjRenameComponent(target, CStr(value));
        } else {
          // The property routine's outcome replaces the lookup's: it runs on a miss too.
          MSProjSetProperty(MSProjGetDocumentFromId(target), name, Ttype, value);
        }
        call.failed();
      },
      operationInfo(Op::SetAttribute).label() + " : " + target + ", name:" + name);
}

// objid is looked up whole: no prefix is stripped here.
void Integration::CADintegr2_DeleteAttribute(const std::string& objid, const std::string& name,
                                             int32_t) {
  runOperation<Op::DeleteAttribute>([&](OperationCall& call) {
    MSProjDelProperty(MSProjGetDocumentFromId(objid), name);
    call.failed();
  });
}

}  // namespace marlowick
