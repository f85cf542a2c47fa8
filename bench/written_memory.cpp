// One measuring run of bench/written_files_bench.cpp: parses a project XML file with pugixml,
// opens it in the simulated application, or opens it and saves it under another name, and
// prints the process's peak resident memory (VmHWM) beyond what it held before, in bytes, and
// then the seconds the operation took (a steady clock around the parse, the open, or the open and
// the save: the process's start and exit are not in it).
//
//     written_memory parse|open|save FILE SAVED
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "sim/model/world.hpp"

namespace {

// A figure of /proc/self/status in bytes ("VmHWM:  1234 kB").
long long statusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key))) * 1024;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: written_memory parse|open|save FILE SAVED\n");
    return 2;
  }
  const std::string what = argv[1], path = argv[2], saved = argv[3];
  auto world = marlowick::sim::World::load(nlohmann::json::parse(R"({"projects": []})"));
  pugi::xml_document document;
  const long long before = statusBytes("VmRSS:");
  const auto started = std::chrono::steady_clock::now();
  try {
    if (what == "parse") {
      if (!document.load_file(path.c_str())) return 1;
    } else {
      world->application()->FileOpen(path);
      if (what == "save") {
        world->application()->ActiveProject()->SaveAs(saved, marlowick::Variant(),
                                                      marlowick::Variant());
      }
    }
  } catch (...) {
    return 1;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  std::printf("%lld\n%.6f\n", statusBytes("VmHWM:") - before, took.count());
  return 0;
}
