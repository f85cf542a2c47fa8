/*
 * Loads a world into a State from parsed JSON, text or a file, and hands out the automation
 * objects that work on it. The loaders end in readWorld followed by absoluteNames, with loadFile
 * going through loadText. The State is shared with the objects handed out, so they act on the same
 * data and on the counter that the counting and fault methods use. install wraps a world in a
 * SimPlatform, through which attachment and object creation then reach it.
 */
#include "sim/model/world.hpp"

#include <filesystem>
#include <stdexcept>

#include "common/text.hpp"
#include "input/json_text.hpp"
#include "input/user_file.hpp"
#include "msproject/platform.hpp"
#include "sim/formats/world_json.hpp"
#include "sim/model/documents.hpp"
#include "sim/model/objects.hpp"

namespace marlowick::sim {

World::World() = default;
World::~World() = default;

std::shared_ptr<World> World::load(const nlohmann::json& world) { return load(world, ""); }

namespace {

// A world of the state read, its full names absolute as the application gives them whatever
// name the world wrote.
std::shared_ptr<State> absoluteNames(std::shared_ptr<State> state) {
  if (state) {
    for (const auto& p : state->projects) p->fullName = absoluteFileName(p->fullName);
  }
  return state;
}

}  // namespace

std::shared_ptr<World> World::load(const nlohmann::json& world, const std::string& baseDir) {
  std::shared_ptr<World> w(new World());
  w->state_ = absoluteNames(readWorld(world, baseDir));
  return w;
}

std::shared_ptr<World> World::loadText(std::string_view text, const std::string& baseDir) {
  // The lists left out of the parsed tree go to readWorld beside it; this local keeps both alive
  // until reading is done.
  const input::JsonLeavingLists world = input::parseJsonLeavingLists(text, leftInWorldText);
  std::shared_ptr<World> w(new World());
  w->state_ = absoluteNames(readWorld(world.value, baseDir, &world.lists));
  return w;
}

std::shared_ptr<World> World::loadFile(const std::string& path) {
  std::string text;
  try {
    text = input::readUserFile(path);
  } catch (const input::UserFileError& e) {
    // Rethrown as invalid_argument, the type a bad world raises too, so callers need one handler.
    throw std::invalid_argument(e.what());
  }
  try {
    return loadText(text, std::filesystem::path(path).parent_path().string());
  } catch (const input::JsonError& e) {
    // JSON errors get the path put in front; an invalid_argument for a bad world passes through
    // unchanged.
    throw std::invalid_argument(path + ": " + e.what());
  }
}

nlohmann::json World::save() const { return writeWorld(*state_); }

void World::saveText(const std::function<void(std::string_view)>& put) const {
  writeWorldText(*state_, put);
}

bool World::running() const { return state_->running; }

Ref<Application> World::application() {
  if (!state_->running) return Ref<Application>();
  return makeApplication(state_);
}

Ref<Global> World::createGlobal() {
  if (!state_->running) throw AutomationError(err::CannotCreateObject);
  return makeGlobal(state_);
}

std::shared_ptr<FileSystem> World::createFileSystemObject() { return makeFileSystem(state_); }

int64_t World::totalCalls() const { return state_->counter.total(); }
int64_t World::calls(const std::string& member) const { return state_->counter.count(member); }
const std::map<std::string, int64_t>& World::callCounts() const { return state_->counter.counts(); }
void World::resetCounts() { state_->counter.reset(); }

void World::failCall(const std::string& member, int64_t n, int32_t number, std::string text) {
  state_->counter.arm(member, n, number, std::move(text));
}
void World::failAnyCall(int64_t n, int32_t number, std::string text) {
  // The empty member name stands for any member.
  state_->counter.arm("", n, number, std::move(text));
}
void World::addFault(const Fault& fault) { state_->counter.addFault(fault); }
void World::disarm() { state_->counter.disarm(); }

State& World::state() { return *state_; }

namespace {

// Shares ownership of the world, which therefore lives at least as long as the platform does.
class SimPlatform : public Platform {
 public:
  explicit SimPlatform(std::shared_ptr<World> world) : world_(std::move(world)) {}

  Ref<Application> GetActiveObject(const std::string& className) override {
    // The class name is compared in upper case, so its case does not matter. A missing world, a
    // stopped application and an unknown class raise the same error.
    if (!world_ || !world_->running() || upper(className) != "MSPROJECT.APPLICATION") {
      throw AutomationError(err::CannotCreateObject);
    }
    return world_->application();
  }

  Ref<Global> CreateGlobal() override {
    // Covers the null world; createGlobal itself refuses one with no application running.
    if (!world_) throw AutomationError(err::CannotCreateObject);
    return world_->createGlobal();
  }

  std::shared_ptr<FileSystem> CreateFileSystemObject() override {
    return world_ ? world_->createFileSystemObject() : createLocalFileSystem();
  }

 private:
  std::shared_ptr<World> world_;
};

}  // namespace

void install(std::shared_ptr<World> world) {
  setPlatform(std::make_shared<SimPlatform>(std::move(world)));
}

}  // namespace marlowick::sim
