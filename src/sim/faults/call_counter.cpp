/*
 * Turns member names into small integers shared by the whole process, and keeps each counter's
 * tallies and armed failures against those integers. The name table sits behind a mutex, while a
 * counter's own array has no lock. The inline call() counts first and enters meetFaults only while
 * something is armed, so a failing call is already in the totals when the error is thrown.
 */
#include "sim/faults/call_counter.hpp"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "common/automation_error.hpp"

namespace marlowick::sim {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::string> names;
  std::unordered_map<std::string, int> slots;
};

Registry& registry() {
  static Registry r;
  return r;
}

std::string memberName(int slot) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.names[static_cast<size_t>(slot)];
}

int findMember(std::string_view name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.slots.find(std::string(name));
  return it == r.slots.end() ? -1 : it->second;
}

}  // namespace

// The next free slot is the current number of names, so slots run 0, 1, 2 without gaps; a name
// already present keeps its slot and names stays unchanged.
int registerMember(std::string_view name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto [it, added] = r.slots.try_emplace(std::string(name), static_cast<int>(r.names.size()));
  if (added) r.names.emplace_back(name);
  return it->second;
}

void CallCounter::meetFaults(int slot) {
  Armed* firing = nullptr;
  // The loop goes on after a fault has been picked, because the other matching faults must count
  // this call too.
  for (Armed& f : faults_) {
    if (f.slot >= 0 && f.slot != slot) continue;
    ++f.seen;
    if (!firing && (f.onward ? f.seen >= f.at : f.seen == f.at)) firing = &f;
  }
  if (!firing) return;
  // Built before the erase, since firing points into faults_ and its text goes with the entry.
  AutomationError failure(firing->number, firing->text);
  if (!firing->onward) faults_.erase(faults_.begin() + (firing - faults_.data()));
  throw failure;
}

int64_t CallCounter::count(std::string_view member) const {
  int slot = findMember(member);
  if (slot < 0 || static_cast<size_t>(slot) >= perSlot_.size()) return 0;
  return perSlot_[static_cast<size_t>(slot)];
}

const std::map<std::string, int64_t>& CallCounter::counts() const {
  snapshot_.clear();
  for (size_t i = 0; i < perSlot_.size(); ++i) {
    if (perSlot_[i] > 0) snapshot_[memberName(static_cast<int>(i))] = perSlot_[i];
  }
  return snapshot_;
}

void CallCounter::reset() {
  perSlot_.assign(perSlot_.size(), 0);
  total_ = 0;
}

void CallCounter::addFault(const Fault& fault) {
  if (fault.call < 1) throw std::invalid_argument("the call to fail is counted from 1");
  const int slot = fault.member.empty() ? -1 : registerMember(fault.member);
  faults_.push_back(Armed{slot, fault.call, fault.onward, 0, fault.number, fault.text});
}

void CallCounter::arm(std::string_view member, int64_t n, int32_t number, std::string text) {
  Fault fault{std::string(member), n, false, number, std::move(text)};
  // Checked before disarm(), so a bad n leaves the earlier faults armed.
  if (n < 1) throw std::invalid_argument("the call to fail is counted from 1");
  disarm();
  addFault(fault);
}

}  // namespace marlowick::sim
