/*
 * Carries out script calls on numbered Integration objects and records each outcome with the error
 * state it leaves. Creation, operations and release go through hostCall, which gives a failure
 * back as a value. The order is construction, start, the calls, then finish; the destructor clears
 * up the objects left and the world and tracer factory that construction installed.
 */
#include "cli/runner.hpp"

#include <exception>
#include <new>
#include <utility>

#include "diagnostics/error_state.hpp"
#include "diagnostics/passed_over.hpp"
#include "diagnostics/routine.hpp"
#include "diagnostics/trace.hpp"
#include "integration/host_boundary.hpp"
#include "integration/integration.hpp"
#include "msproject/connection.hpp"
#include "sim/model/world.hpp"

namespace marlowick::cli {
namespace {

OrderedJson errorJson(int32_t number, const std::string& message) {
  OrderedJson e = OrderedJson::object();
  e["number"] = number;
  e["message"] = message;
  return e;
}

// A failed call: its number and text, then the argument at fault and what went wrong, when known.
OrderedJson failureJson(const HostFailure& failure) {
  OrderedJson e = errorJson(failure.number, failure.message);
  // Position 0 means no argument is known to be at fault.
  if (failure.argument != 0) e["argument"] = failure.argument;
  if (!failure.detail.empty()) e["detail"] = failure.detail;
  return e;
}

HostFailure standardFailure(int32_t number) {
  return HostFailure{number, std::string(standardErrorText(number))};
}

// A host call through the component's host boundary; nothing leaves as an exception.
template <class F>
std::optional<HostFailure> hostCall(F&& call) {
  // The qualified name is needed: a plain hostCall would find this template again.
  CallOutcome outcome = marlowick::hostCall(std::forward<F>(call));
  if (outcome.succeeded()) return std::nullopt;
  return HostFailure{outcome.number, std::move(outcome.text), outcome.argument,
                     std::move(outcome.detail)};
}

}  // namespace

Runner::Runner(std::shared_ptr<sim::World> world, TracerFactory tracers)
    : world_(std::move(world)) {
  sim::install(world_);
  setTracerFactory(std::move(tracers));
}

Runner::~Runner() {
  // Objects go first, while the tracer, the application and the world are still in place for their
  // destruction steps.
  objects_.clear();  // each destructor runs the destruction steps it still owes
  gTracer.reset();
  gMSProjApp = nullptr;
  setTracerFactory(nullptr);
  sim::install(nullptr);
}

std::optional<HostFailure> Runner::create(int number) {
  std::unique_ptr<Integration> object;
  auto failed = hostCall([&] { object = std::make_unique<Integration>(); });
  // A failed creation leaves no entry, so later calls on this number answer ObjectNotSet.
  if (!failed) objects_[number] = std::move(object);
  return failed;
}

// The object is gone afterwards even when its destruction steps failed: the host dropped it.
std::optional<HostFailure> Runner::release(int number) {
  auto it = objects_.find(number);
  if (it == objects_.end()) return standardFailure(err::ObjectNotSet);  // its creation failed
  // Held in a local so the entry can be erased first; the destructor runs on return, after the
  // release steps.
  std::unique_ptr<Integration> object = std::move(it->second);
  objects_.erase(it);
  return hostCall([&] { object->release(); });
}

std::optional<OrderedJson> Runner::start() {
  auto failed = create(1);
  if (!failed) return std::nullopt;
  OrderedJson line = OrderedJson::object();
  line["create"] = 1;
  line["failed"] = failureJson(*failed);
  return line;
}

Answer Runner::call(const Call& call) {
  Answer answer;
  answer.call = ++callCount_;
  answer.op = call.opName();
  Variant& result = answer.result;
  std::optional<HostFailure>& failed = answer.failed;
  switch (call.kind) {
    case Call::Kind::Create: {
      // The number is used up even when creation fails: if object 2 fails, the next Create still
      // makes object 3.
      const int number = nextObject_++;
      failed = create(number);
      if (!failed) result = Variant(static_cast<int32_t>(number));
      break;
    }
    case Call::Kind::Release:
      failed = release(call.object);
      break;
    case Call::Kind::Operation: {
      auto it = objects_.find(call.object);
      if (it == objects_.end()) {  // its creation failed
        failed = standardFailure(err::ObjectNotSet);
        break;
      }
      PassedOverNotes notes;
      failed = hostCall([&] { result = invoke(*it->second, *call.member, call.args); });
      answer.passedOver = notes.notes();
      break;
    }
  }
  // Copied for every kind of call, failed ones too, before a later call can change the globals.
  answer.errorNumber = gErrNumber;
  answer.errorMessage = gErrDescription;
  answer.errorDetail = errorDetail();
  return answer;
}

OrderedJson Runner::run(const Call& c) {
  std::string text;
  // Parses the written text back, so the result has exactly the form of the typed output.
  writeAnswer(text, call(c), Format::Typed);
  return OrderedJson::parse(text);
}

std::vector<OrderedJson> Runner::finish() {
  std::vector<OrderedJson> lines;
  while (!objects_.empty()) {
    // The map gives the lowest number first, and release erases the entry even on failure, so the
    // loop ends.
    const int number = objects_.begin()->first;
    if (auto failed = release(number)) {
      OrderedJson line = OrderedJson::object();
      line["release"] = number;
      line["failed"] = failureJson(*failed);
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

}  // namespace marlowick::cli
