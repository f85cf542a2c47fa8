#pragma once
// A directory of its own for one test, removed afterwards.
#include <filesystem>
#include <string>
#include <vector>

namespace marlowick::cli::test_files {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes the file and returns its path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

std::string readText(const std::string& path);
std::vector<std::string> splitLines(const std::string& text);

}  // namespace marlowick::cli::test_files
