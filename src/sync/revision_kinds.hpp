#pragma once
// The three kinds of rows that carry a revision name, as the lists and fills see them: which rows
// of a selection or a project they walk, which of those still lack a name (the candidates), the
// name a list gives for a candidate, and the field a fill writes and labels. Blank rows are
// never walked.
#include <cstdint>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "msproject/automation.hpp"
#include "msproject/connection.hpp"
#include "msproject/revision_fields.hpp"
#include "msproject/rows.hpp"
#include "sync/revision_names.hpp"

namespace marlowick::revision {

inline constexpr int32_t kHyperlinkField = 188743897;  // 0x0B4000D9

// A field holding only blanks is not empty: such a row is named already.
struct TaskRows {
  static std::vector<Ref<Task>> selected() {
    return nonBlankRows(gMSProjApp->ActiveSelection()->GetTasks());
  }
  static std::vector<Ref<Task>> of(const Ref<Project>& p) { return nonBlankRows(p->GetTasks()); }
  static bool isCandidate(const Ref<Task>& t) { return t->GetField(gTaskRevField).empty(); }
  static std::string listedName(const Ref<Task>& t) { return t->Name(); }
  static void write(const Ref<Task>& t, const std::string& name) {
    t->SetField(gTaskRevField, name);
  }
  static int32_t& labelledField() { return gTaskRevFieldToName; }
  static const std::string& label() { return gRevFieldTitle; }
};

struct ResourceRows {
  static std::vector<Ref<Resource>> selected() {
    return nonBlankRows(gMSProjApp->ActiveSelection()->GetResources());
  }
  static std::vector<Ref<Resource>> of(const Ref<Project>& p) {
    return nonBlankRows(p->GetResources());
  }
  static bool isCandidate(const Ref<Resource>& r) { return r->GetField(gResRevField).empty(); }
  static std::string listedName(const Ref<Resource>& r) { return r->Name(); }
  static void write(const Ref<Resource>& r, const std::string& name) {
    r->SetField(gResRevField, name);
  }
  static int32_t& labelledField() { return gResRevFieldToName; }
  static const std::string& label() { return gRevFieldTitle; }
};

// The external files: tasks with a hyperlink, named in the hyperlink revision field.
struct ExtFileRows {
  static std::vector<Ref<Task>> selected() { return TaskRows::selected(); }
  static std::vector<Ref<Task>> of(const Ref<Project>& p) { return TaskRows::of(p); }
  static bool isCandidate(const Ref<Task>& t) {
    // Both conditions are evaluated, as the application's And does.
    const bool linked = !t->GetField(kHyperlinkField).empty();
    const bool unnamed = t->GetField(gTaskLinkRevField).empty();
    return linked && unnamed;
  }
  static std::string listedName(const Ref<Task>& t) { return trim(t->Name()); }
  static void write(const Ref<Task>& t, const std::string& name) {
    t->SetField(gTaskLinkRevField, name);
  }
  static int32_t& labelledField() { return gTaskLinkRevFieldToName; }
  static const std::string& label() { return gLinkRevFieldTitle; }
};

}  // namespace marlowick::revision
