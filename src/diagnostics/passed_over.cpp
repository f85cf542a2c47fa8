#include "diagnostics/passed_over.hpp"

#include <utility>

namespace marlowick {
namespace {
thread_local PassedOverNotes* tCollector = nullptr;
thread_local std::vector<std::string> tEntries;
}  // namespace

PassedOverNotes::PassedOverNotes() : outer_(tCollector) { tCollector = this; }
PassedOverNotes::~PassedOverNotes() { tCollector = outer_; }

bool collectingPassedOver() { return tCollector != nullptr; }

void notePassedOver(const std::string& note) {
  if (!tCollector) return;
  try {
    std::string text;
    for (const std::string& entry : tEntries) text += entry + ": ";
    tCollector->add(text + note);
  } catch (...) {
    // A note is for people; running out of memory for one changes nothing of the call.
  }
}

PassedOverEntry::PassedOverEntry(const std::string& name) : active_(tCollector != nullptr) {
  if (!active_) return;
  try {
    tEntries.push_back(name);
  } catch (...) {
    active_ = false;
  }
}

PassedOverEntry::~PassedOverEntry() {
  if (active_) tEntries.pop_back();
}

}  // namespace marlowick
