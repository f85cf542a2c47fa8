#pragma once
// FanOutTracer: a trace object that forwards every call to several trace objects in order (the
// command-line host writes the trace file and the readable tree at once). Every target gets the
// call even when an earlier one fails; the first failure is raised afterwards.
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/line_tracer.hpp"

namespace marlowick::cli {

class FanOutTracer : public LineTracer {
 public:
  explicit FanOutTracer(std::vector<std::shared_ptr<HostTracer>> targets);

 protected:
  void line(std::string_view operation, const std::string& text) override;

 private:
  std::vector<std::shared_ptr<HostTracer>> targets_;
};

}  // namespace marlowick::cli
