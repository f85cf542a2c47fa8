// Structure commands: a master project and its subprojects as the host's assembly and its
// components.
#include "common/text.hpp"
#include "integration/call_frame.hpp"
#include "integration/integration.hpp"
#include "msproject/document_files.hpp"
#include "msproject/document_names.hpp"
#include "msproject/subproject_structure.hpp"

namespace marlowick {

// kind 0 lists: level 1 the first-level collection, any other level the dictionary of all
// levels. Any other kind lists nothing, and a failure drops the partial result: Nothing.
Variant Integration::CADintegr2_GetReferences(const std::string& objid, int32_t kind,
                                              int32_t level) {
  return runOperation<Variant, Op::GetReferences>([&](Variant& result, OperationCall& call) {
    if (kind != 0) return;
    if (level == 1) {
      Ref<Collection> firstLevel = MSProjGetFirstLevelEntities(objid);
      if (!call.failed()) result = Variant(firstLevel);
      return;
    }
    std::shared_ptr<Dictionary> allLevels = std::make_shared<Dictionary>();
    MSProjGetAllEntityLevels(objid, VbTrue, allLevels);
    if (!call.failed()) result = Variant(allLevels);
  });
}

// The ID names the question, not a document: "EXTE" answers for the active project, "REDRAW"
// with the word True or False. level is not read.
std::string Integration::CADintegr2_GetGeneric(const std::string& ID, int32_t) {
  return runOperation<std::string, Op::GetGeneric>([&](std::string& result, OperationCall& call) {
    const std::string question = upper(ID);
    if (question == "EXTE") {
      result = MSProjGetExtension("ROOT");
      call.failed();
    } else if (question == "REDRAW") {
      result = MSProjRedraw() ? "True" : "False";
    }
  });
}

void Integration::CADintegr2_AssemblyComponent(const std::string& name) {
  runOperation<Op::AssemblyComponent>([&](OperationCall& call) {
    MSProjAddAssyComponent(name);
    call.failed();
  });
}

// Does not attach: it works on the application an earlier operation attached. "ROOT" (any
// letter case) is never replaced; options is True only when it reads "TRUE" exactly, letter case
// aside. The routine logs its own failure.
void Integration::CADintegr2_Replace(const std::string& oldId, const std::string& newId,
                                     const std::string& options) {
  runOperation<Op::Replace>([&](OperationCall&) {
    const bool flag = upper(options) == "TRUE";
    if (upper(oldId) != "ROOT") MSProjReplaceAssyComponent(oldId, newId, flag);
  });
}

}  // namespace marlowick
