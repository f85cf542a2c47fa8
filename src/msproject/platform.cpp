/*
 * Holds the process's one installed Platform in a function-local static, so it is built on first
 * use. attachApplication asks that platform for the running application and turns a Nothing answer
 * into error 429.
 */
#include "msproject/platform.hpp"

namespace marlowick {
namespace {

class NoPlatform : public Platform {
 public:
  Ref<Application> GetActiveObject(const std::string&) override {
    throw AutomationError(err::CannotCreateObject);
  }
  Ref<Global> CreateGlobal() override { throw AutomationError(err::CannotCreateObject); }
};

std::shared_ptr<Platform>& current() {
  static std::shared_ptr<Platform> p = std::make_shared<NoPlatform>();
  return p;
}

}  // namespace

void setPlatform(std::shared_ptr<Platform> platform) {
  // A null argument puts NoPlatform back, so platform() has an object to dereference.
  current() = platform ? std::move(platform) : std::make_shared<NoPlatform>();
}

Platform& platform() { return *current(); }

Ref<Application> attachApplication() {
  Ref<Application> app = platform().GetActiveObject("MSProject.Application");
  if (app.isNothing()) throw AutomationError(err::CannotCreateObject);
  return app;
}

}  // namespace marlowick
