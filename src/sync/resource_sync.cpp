#include "sync/resource_sync.hpp"

#include "common/convert.hpp"
#include "common/host_values.hpp"
#include "common/text.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/document_lookup.hpp"
#include "msproject/field_ids.hpp"
#include "msproject/revision_fields.hpp"
#include "sync/extra_fields.hpp"
#include "sync/lookup_dictionaries.hpp"
#include "sync/record_columns.hpp"
#include "sync/sync_support.hpp"

namespace marlowick {
namespace {

// A record of this many entries or fewer is not applied.
constexpr int32_t kFixedResourceKeys = 2;

// Both commands trim the name and the address.
constexpr sync::Column kResourceColumns[] = {{"RevDes", field::kResourceName, true},
                                             {"EMail", field::kResourceEmail, true}};

}  // namespace

bool MSProjSyncResList(const std::string&, const Variant& value) {
  return routine("MSProjSyncResList", false, [&](bool& done) {
    done = sync::applyByName<Resource>(value, MSProjCreateResDict, gResDict, MSProjSyncRes);
  });
}

bool MSProjSyncRes(const Ref<Resource>& resource, const Variant& record) {
  return routine("MSProjSyncRes", false, [&](bool& applied) {
    Ref<HostDictionary> r = hostDictionary(record);
    const int32_t count = r->Count();
    if (count <= kFixedResourceKeys) {
      sync::noteShortRecord(count, kFixedResourceKeys, "a resource record");
      return;
    }
    sync::writeColumns<Resource>(resource, *r, kResourceColumns);
    sync::writeExtraFields(resource, *r, pjResource);
    applied = true;
  });
}

bool MSProjAddResList(const std::string&, const Variant& value) {
  // A name no resource carries gives no anchor.
  return routine("MSProjAddResList", false, [&](bool& done) {
    done = sync::applyAtAnchors<Resource>(value, MSProjCreateResDict, gResDict, MSProjAddRes);
  });
}

bool MSProjAddRes(const Ref<Resource>& anchor, const Variant& record) {
  return routine("MSProjAddRes", false, [&](bool& applied) {
    Ref<Project> target = anchor ? anchor->Parent() : MSProjGetActiveDocument();
    const int32_t position = anchor ? sync::positionOf(target->GetResources(), anchor)
                                    : target->GetResources()->Count() + 1;
    Ref<HostDictionary> r = hostDictionary(record);
    const std::string revName = trim(CStr(hostItem(*r, "RevName")));
    Ref<Resource> resource = sync::rowNamed<Resource>(gResDict, revName);
    const bool created = !resource;
    if (created) {
      resource = target->GetResources()->Add(hostItem(*r, "RevDes"), Variant(position));
    }
    const int32_t count = r->Count();
    if (count <= kFixedResourceKeys) {  // a new resource keeps only its name
      sync::noteShortRecord(
          count, kFixedResourceKeys,
          created ? "a resource record (the new resource has only its name)" : "a resource record");
      return;
    }
    const sync::Column revisionColumn[] = {{"RevName", gResRevField, true}};
    sync::writeColumns<Resource>(resource, *r, revisionColumn);
    // Entered under the name it now carries, so the records after it find it; a row left
    // unnamed is not entered, as the lookup enters none.
    if (created && gResDict && !revName.empty()) gResDict->setItem(revName, Variant(resource));
    sync::writeColumns<Resource>(resource, *r, kResourceColumns);
    resource->SetField(field::kResourceType, "0");
    sync::writeExtraFields(resource, *r, pjResource);
    applied = true;
  });
}

}  // namespace marlowick
