#pragma once
// What a command passed over without an error: a record too short to be applied, a name that
// names no row. The component's behaviour stays as it is (nothing done, nothing recorded) and
// neither the host nor the trace sees these notes; a host that wants to tell its user (the
// command-line host) collects them around a call. With no collector they cost one test.
#include <string>
#include <vector>

namespace marlowick {

// Collects the notes of this thread while it lives (the innermost collector, when nested).
class PassedOverNotes {
 public:
  PassedOverNotes();
  ~PassedOverNotes();
  PassedOverNotes(const PassedOverNotes&) = delete;
  PassedOverNotes& operator=(const PassedOverNotes&) = delete;

  const std::vector<std::string>& notes() const { return notes_; }
  void add(std::string note) { notes_.push_back(std::move(note)); }

 private:
  std::vector<std::string> notes_;
  PassedOverNotes* outer_;
};

// Whether anyone collects: build a note's text only then.
bool collectingPassedOver();
// Adds the note, prefixed with the entries being gone through ("record \"T-9\": ").
void notePassedOver(const std::string& note);

// The entry a list is going through while it lives, named in the notes made meanwhile
// ("record \"T-9\""); does nothing when nobody collects.
class PassedOverEntry {
 public:
  explicit PassedOverEntry(const std::string& name);
  ~PassedOverEntry();
  PassedOverEntry(const PassedOverEntry&) = delete;
  PassedOverEntry& operator=(const PassedOverEntry&) = delete;

 private:
  bool active_;
};

}  // namespace marlowick
