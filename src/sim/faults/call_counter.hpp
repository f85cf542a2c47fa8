#pragma once
// Counting automation calls by member ("Task.GetField"), and failing chosen calls. Every member
// of the simulated objects enters through call(); the member's slot is resolved once per call
// site, so counting is an array increment.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace marlowick::sim {

// A member name usable as a template argument: memberSlot<"Task.GetField">().
template <size_t N>
struct MemberName {
  char text[N]{};
  constexpr MemberName(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// The process-wide slot of a member name (the same name always gives the same slot).
int registerMember(std::string_view name);

template <MemberName M>
int memberSlot() {
  static const int slot = registerMember(M.text);
  return slot;
}

// A chosen failure: the n-th call of a member (or of any member), or every call from the n-th on.
struct Fault {
  std::string member;   // "Class.Member"; empty for any member
  int64_t call = 1;     // counted from 1, from the moment the fault is added
  bool onward = false;  // every call from that one on, not that call alone
  int32_t number = 0;
  std::string text;
};

class CallCounter {
 public:
  // Counts a call of the member in the slot; throws the AutomationError of the first fault this
  // call meets (the failing call is counted too). A fault of one call is spent once it fails.
  void call(int slot) {
    auto index = static_cast<size_t>(slot);
    if (index >= perSlot_.size()) perSlot_.resize(index + 1, 0);
    ++perSlot_[index];
    ++total_;
    if (!faults_.empty()) meetFaults(slot);
  }

  int64_t total() const { return total_; }
  int64_t count(std::string_view member) const;
  // The members called at least once, by name.
  const std::map<std::string, int64_t>& counts() const;
  void reset();

  // Adds a fault beside those armed already; each counts its member's calls on its own.
  // Throws std::invalid_argument for a call number below 1.
  void addFault(const Fault& fault);
  // Fails the n-th call (from 1, counted from now) of the member, or of any member when member
  // is empty, in place of every fault armed before.
  void arm(std::string_view member, int64_t n, int32_t number, std::string text);
  void disarm() { faults_.clear(); }

 private:
  struct Armed {
    int slot;  // -1: any member
    int64_t at;
    bool onward;
    int64_t seen;
    int32_t number;
    std::string text;
  };

  void meetFaults(int slot);

  std::vector<int64_t> perSlot_;
  int64_t total_ = 0;
  std::vector<Armed> faults_;
  mutable std::map<std::string, int64_t> snapshot_;
};

}  // namespace marlowick::sim
