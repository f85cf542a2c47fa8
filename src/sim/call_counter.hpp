#pragma once
// Counting automation calls by member ("Task.GetField"), and failing a chosen call. Every member
// of the simulated objects enters through call(); the member's slot is resolved once per call
// site, so counting is an array increment.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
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

class CallCounter {
 public:
  // Counts a call of the member in the slot; throws the armed AutomationError when this is the
  // call chosen to fail (the failing call is counted too, then the failure is disarmed).
  void call(int slot);

  int64_t total() const { return total_; }
  int64_t count(std::string_view member) const;
  // The members called at least once, by name.
  const std::map<std::string, int64_t>& counts() const;
  void reset();

  // Fails the n-th call (from 1, counted from now) of the member, or of any member when member
  // is empty. One failure is armed at a time. Throws std::invalid_argument for n < 1.
  void arm(std::string_view member, int64_t n, int32_t number, std::string text);
  void disarm() { armed_.reset(); }

 private:
  struct Armed {
    int slot;  // -1: any member
    int64_t remaining;
    int32_t number;
    std::string text;
  };

  std::vector<int64_t> perSlot_;
  int64_t total_ = 0;
  std::optional<Armed> armed_;
  mutable std::map<std::string, int64_t> snapshot_;
};

}  // namespace marlowick::sim
