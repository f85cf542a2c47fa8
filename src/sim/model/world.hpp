#pragma once
// The simulated application as a whole: loaded from a JSON world (docs/world-format.md), written
// back in the same format, with every automation call counted and any calls failable.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "msproject/automation.hpp"
#include "msproject/file_system.hpp"
#include "sim/faults/call_counter.hpp"

namespace marlowick::sim {

class State;  // the application's data (projects, rows, selection); see state.hpp

class World {
 public:
  // A world as docs/world-format.md describes it; null means no application running.
  // Throws std::invalid_argument with a message naming the offending place for a bad world.
  static std::shared_ptr<World> load(const nlohmann::json& world);
  // The same, relative "file" paths taken from baseDir ("" for the working directory).
  static std::shared_ptr<World> load(const nlohmann::json& world, const std::string& baseDir);
  // The same from the text of a world file, each project's tasks read one at a time from the
  // text: no tree of a large world is held. Throws input::JsonError for text that is no JSON
  // (or nests too deep), std::invalid_argument for a bad world.
  static std::shared_ptr<World> loadText(std::string_view text, const std::string& baseDir);
  // A world file; its relative "file" paths are taken from the file's folder.
  static std::shared_ptr<World> loadFile(const std::string& path);
  ~World();

  // The state in the world format (null when no application is running).
  nlohmann::json save() const;
  // The same as the text of a world file (save() dumped with an indent of two, invalid UTF-8
  // replaced, and a line feed), put out piece by piece: a large world is never held as a tree.
  void saveText(const std::function<void(std::string_view)>& put) const;

  bool running() const;
  // The application object; Nothing when no application is running.
  Ref<Application> application();
  Ref<Global> createGlobal();  // raises 429 when no application is running
  // The local file system object, its calls counted and failable like the application's
  // ("FileSystemObject.SetAttributes"); also when no application is running.
  std::shared_ptr<FileSystem> createFileSystemObject();

  // Automation calls, counted by member as "Class.Member" ("Task.GetField",
  // "Application.ActiveProject").
  int64_t totalCalls() const;
  int64_t calls(const std::string& member) const;
  const std::map<std::string, int64_t>& callCounts() const;
  void resetCounts();
  // Makes the n-th call (from 1, counted from now) of a member, or of any member, fail with the
  // number and text instead of running, in place of every failure armed before (the world's
  // "faults" included).
  void failCall(const std::string& member, int64_t n, int32_t number, std::string text);
  void failAnyCall(int64_t n, int32_t number, std::string text);
  // Adds a failure beside those armed already (as the world's "faults" do).
  void addFault(const Fault& fault);
  void disarm();

  State& state();

 private:
  World();
  std::shared_ptr<State> state_;  // shared with the automation objects handed out
};

// Makes the world the running application that attachment finds (and the creator of the global
// object and of the file system object). Null, or a world with no application running, makes
// attachment raise 429; with null the file system object is the local one, uncounted.
void install(std::shared_ptr<World> world);

}  // namespace marlowick::sim
