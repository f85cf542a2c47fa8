/*
 * Stores document attributes as custom document properties and carries five special names through
 * to project fields. A write finds or adds the property and then lets writeField pass the value on
 * to the project; a read of a special name goes straight to the field through readField, whatever
 * the stored property holds. kLinkedFields decides for both directions which names are special.
 * Each public routine runs its body inside the routine frame with a default result, so an early
 * return in a body leaves that default standing.
 */
#include "msproject/project_properties.hpp"

#include "common/convert.hpp"
#include "common/text.hpp"
#include "diagnostics/refusal.hpp"
#include "diagnostics/routine.hpp"
#include "msproject/document_lookup.hpp"

namespace marlowick {
namespace {

// The custom property whose name matches, upper-cased on both sides; null when none does.
Ref<DocumentProperty> findProperty(const Ref<DocumentProperties>& properties,
                                   const std::string& name) {
  const std::string wanted = upper(name);
  for (const Ref<DocumentProperty>& property : properties->Items()) {
    if (upper(property->Name()) == wanted) return property;
  }
  return Ref<DocumentProperty>();
}

std::string trimmedText(const Variant& value) { return trim(CStr(value)); }

// A field of the project a special name stands for: how a new property is linked to it.
struct LinkedField {
  const char* name;  // upper-cased attribute name
  int32_t type;
  const char* linkSource;
  bool trimmed;  // the value is stored and written trimmed
};
// A row added here also needs its own branch in writeField and readField: writeField silently
// ignores a name it has no branch for, and readField would answer with the priority.
constexpr LinkedField kLinkedFields[] = {
    {"PM_NAME", msoPropertyTypeString, "Name", true},
    {"PM_DESC", msoPropertyTypeString, "NOTES", true},
    {"STARTDATE", msoPropertyTypeDate, "Start", false},
    {"FINISHDATE", msoPropertyTypeDate, "Finish", false},
    {"PRIORITY", msoPropertyTypeNumber, "Priority", false},
};

const LinkedField* linkedField(const std::string& upperName) {
  for (const LinkedField& field : kLinkedFields) {
    if (upperName == field.name) return &field;
  }
  return nullptr;
}

// Writes a special name's field. A property that existed already writes the project's own start
// and finish; one just added the summary task's.
void writeField(const Ref<Project>& project, const std::string& upperName, const Variant& value,
                bool existed) {
  if (upperName == "PM_NAME") {
    project->ProjectSummaryTask()->SetName(trimmedText(value));
  } else if (upperName == "PM_DESC") {
    project->ProjectSummaryTask()->SetNotes(trimmedText(value));
  } else if (upperName == "STARTDATE") {
    if (existed) {
      project->SetProjectStart(value);
    } else {
      project->ProjectSummaryTask()->SetStart(value);
    }
  } else if (upperName == "FINISHDATE") {
    if (existed) {
      project->SetProjectFinish(value);
    } else {
      project->ProjectSummaryTask()->SetFinish(value);
    }
  } else if (upperName == "PRIORITY") {
    project->ProjectSummaryTask()->SetPriority(value);
  }
}

// A special name's field as the read gives it.
Variant readField(const Ref<Project>& project, const std::string& upperName) {
  // Dates are read from the summary task in every case, also after a write that went to the
  // project's own start or finish.
  Ref<Task> summary = project->ProjectSummaryTask();
  if (upperName == "PM_NAME") return Variant(trim(summary->Name()));
  if (upperName == "PM_DESC") return Variant(trim(summary->Notes()));
  if (upperName == "STARTDATE") return summary->Start();
  if (upperName == "FINISHDATE") return summary->Finish();
  // Only PRIORITY gets this far, because the caller has already checked the name with linkedField.
  return summary->Priority();
}

void noSuchProperty(const std::string& name) {
  Trace(TraceInfo, "Doesn't get the property for the name " + name);
  LogError();
}

}  // namespace

bool MSProjSetProperty(const Ref<Project>& project, const std::string& name, int32_t,
                       const Variant& value) {
  return routine("MSProjSetProperty", false, [&](bool& result) {
    Ref<DocumentProperties> properties = project->CustomDocumentProperties();
    Ref<DocumentProperty> existing = findProperty(properties, name);
    const std::string key = upper(name);
    const LinkedField* field = linkedField(key);
    // The property change and the field write share one wrapper, so a refusal of either is
    // described with the same attribute name and value.
    describingRefusal(
        [&] {
          if (existing.isNothing()) {
            if (field) {
              // Only PM_NAME and PM_DESC are turned into trimmed text; dates and the priority go
              // in as the Variant they came in.
              const Variant stored = field->trimmed ? Variant(trimmedText(value)) : value;
              properties->Add(name, true, field->type, stored, Variant(field->linkSource));
            } else {
              properties->Add(name, false, msoPropertyTypeString, value, Variant());
            }
          } else if (!field) {
            // Reached for ordinary names only. An existing property with a special name is not set
            // here; its field is written below instead.
            existing->SetValue(value);
          }
          // existing still holds the lookup made before Add. A first write of STARTDATE therefore
          // passes false and sets the summary task's start, while a second one finds the property,
          // passes true and sets the project start.
          if (field) writeField(project, key, value, !existing.isNothing());
        },
        [&] {
          return "the attribute \"" + name + "\" was refused the value " + shownValue(value);
        });

    // A document name equal to the project's summary name would give the host two names for one
    // thing; the property stays written, but the write reports False.
    if (name == "DOCNAME" && upper(project->ProjectSummaryTask()->Name()) == upper(CStr(value))) {
      Trace(TraceInfo,
            "Document Name and Project name are identical, please rename project summary name ");
      LogError();
      return;
    }
    result = true;
  });
}

Variant MSProjGetProperty(const Ref<Project>& project, const std::string& name) {
  return routineWithExit(
      "MSProjGetProperty", Variant::nothing(),
      [&](Variant& result) {
        Ref<DocumentProperties> properties = project->CustomDocumentProperties();
        Ref<Application> application = project->GetApplication();
        application->Invoke2034();
        const std::string wanted = upper(name);
        Ref<DocumentProperty> found;
        // The same search as findProperty, with one Invoke607 call before each comparison: a match
        // in third place makes three calls, and the break prevents further ones.
        for (const Ref<DocumentProperty>& property : properties->Items()) {
          application->Invoke607();
          if (upper(property->Name()) == wanted) {
            found = property;
            break;
          }
        }
        // This test comes before the one on found, so a special name is answered from its field
        // even when no custom property carries it, and it never reaches noSuchProperty.
        if (linkedField(wanted)) {
          result = readField(project, wanted);
        } else if (!found.isNothing()) {
          result = found->Value();
        } else {
          noSuchProperty(name);
        }
      },
      [&name](const Variant& result) {
        return "MSProjGetProperty: " + name + "=" + textOf(result);
      });
}

bool MSProjDelProperty(const Ref<Project>& project, const std::string& name) {
  return routine("MSProjDelProperty", false, [&](bool& result) {
    Ref<DocumentProperty> found = findProperty(project->CustomDocumentProperties(), name);
    if (found.isNothing()) {
      noSuchProperty(name);
      return;
    }
    // Deleting a special name's property also resets how the next write treats it:
    // MSProjSetProperty finds nothing, adds the property again and sends a STARTDATE to the
    // summary task, not to the project start.
    found->Delete();
    result = true;
  });
}

bool MSProjSetCompStatus(const std::string&, int32_t) {
  return routine("MSProjSetCompStatus", false, [](bool& result) { result = true; });
}

int32_t MSProjGetCompStatus(const std::string&) {
  // The empty body leaves the initial 0 as the result.
  return routine("MSProjGetCompStatus", int32_t{0}, [](int32_t&) {});
}

bool MSProjRenameComponent(const std::string& id, const std::string& newName) {
  return routine("MSProjRenameComponent", false, [&](bool& result) {
    Ref<Project> doc = MSProjGetDocumentFromId(id);
    // A failed lookup is read from the error state; returning here keeps the result False and doc
    // unused.
    if (HasError()) {
      LogError();
      return;
    }
    // The old name has to be traced before SetName replaces it.
    Trace(TraceInfo, "Rename the Document: " + doc->Name());
    doc->SetName(newName);
    Trace(TraceInfo, "to new Name: " + newName);
    result = true;
  });
}

}  // namespace marlowick
