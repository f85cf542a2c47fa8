// The file system object of the simulated platform: the local one, with every call counted and
// failable like the application's own members ("FileSystemObject.SetAttributes"). The scripting
// runtime is not part of the application, so it works whether or not the application runs.
#include "msproject/file_system.hpp"
#include "sim/model/objects.hpp"

namespace marlowick::sim {
namespace {

class SimFileSystem final : public FileSystem, Node {
 public:
  explicit SimFileSystem(std::shared_ptr<State> state)
      : Node(std::move(state)), local_(state_->disk->fileSystem()) {}

  bool FileExists(const std::string& path) override {
    enter<"FileSystemObject.FileExists">();
    return local_->FileExists(path);
  }
  void DeleteFile(const std::string& path, bool force) override {
    enter<"FileSystemObject.DeleteFile">();
    local_->DeleteFile(path, force);
  }
  int32_t GetAttributes(const std::string& path) override {
    enter<"FileSystemObject.GetAttributes">();
    return local_->GetAttributes(path);
  }
  void SetAttributes(const std::string& path, int32_t attributes) override {
    enter<"FileSystemObject.SetAttributes">();
    local_->SetAttributes(path, attributes);
  }
  std::string GetTempName() override {
    enter<"FileSystemObject.GetTempName">();
    return local_->GetTempName();
  }
  void MoveFile(const std::string& source, const std::string& destination) override {
    enter<"FileSystemObject.MoveFile">();
    local_->MoveFile(source, destination);
  }
  void CopyFile(const std::string& source, const std::string& destination) override {
    enter<"FileSystemObject.CopyFile">();
    local_->CopyFile(source, destination);
  }

 private:
  std::shared_ptr<FileSystem> local_;
};

}  // namespace

std::shared_ptr<FileSystem> makeFileSystem(std::shared_ptr<State> state) {
  return std::make_shared<SimFileSystem>(std::move(state));
}

}  // namespace marlowick::sim
