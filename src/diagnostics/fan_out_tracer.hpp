#pragma once
// FanOutTracer: a trace object that forwards every call to several trace objects in order (the
// command-line host writes the trace file and the readable tree at once). Every target gets the
// call even when an earlier one fails; the first failure is raised afterwards.
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/host_tracer.hpp"

namespace marlowick {

class FanOutTracer : public HostTracer {
 public:
  explicit FanOutTracer(std::vector<std::shared_ptr<HostTracer>> targets);

  void StartTrace(const std::string& source) override;
  void StopTrace() override;
  void WriteIn(const std::string& text) override;
  void WriteInfo(const std::string& text) override;
  void WriteOut(const std::string& text) override;
  void WriteError(const std::string& text) override;
  void WriteWarning(const std::string& text) override;
  void BeginTiming(const std::string& label) override;
  void EndTiming(const std::string& label) override;
  void WriteFatal(const std::string& text) override;
  void WriteDebug(const std::string& text) override;

 private:
  template <class Call>
  void forward(Call&& call);

  std::vector<std::shared_ptr<HostTracer>> targets_;
};

}  // namespace marlowick
