/*
 * Rewrites the relative file name in a script call in place. resolveFileArguments asks
 * fileArgument which position holds a file name for the called member, and resolve joins that
 * argument to the folder. The result is absolute only if the folder is, which is what callFolder
 * provides.
 */
#include "cli/file_arguments.hpp"

#include <string>
#include <system_error>

#include "common/text.hpp"

namespace marlowick::cli {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kSpecialNames = -1;

void resolve(Variant& arg, const fs::path& folder) {
  if (!arg.isString()) return;
  const std::string& name = arg.asString();
  if (name.empty() || name.find('\0') != std::string::npos) return;
  const fs::path path(name);
  // Only a name with neither a root nor a drive is relative to a folder ("\\plans\\a.mpp" and
  // "C:a.mpp" on Windows are not).
  if (path.has_root_directory() || path.has_root_name()) return;
  arg = Variant((folder / path).lexically_normal().string());
}

bool specialName(const Call& call, std::string_view wanted) {
  const std::vector<Variant>& args = call.args;
  // The count is tested first because args[1] and args[2] are read. The name may be in any letter
  // case, but the third argument must be a Long holding -1.
  return args.size() > 2 && args[1].isString() && upper(args[1].asString()) == wanted &&
         args[2].type() == Variant::Type::Long && args[2].asLong() == kSpecialNames;
}

// The index of the call's file-name argument, or -1.
int fileArgument(const Call& call) {
  const std::string name = upper(std::string(call.member->name));
  if (name == "OPEN" || name == "CLOSE" || name == "ASSEMBLYCOMPONENT") return 0;
  if (name == "SAVEAS" || name == "SAVEPLOTFILE") return 1;
  if (name == "SETATTRIBUTE" && specialName(call, "SAVEAS")) return 4;
  if (name == "GETATTRIBUTE" && specialName(call, "FILELOADED")) return 0;
  return -1;
}

}  // namespace

fs::path callFolder(const fs::path& scriptFolder) {
  std::error_code ec;
  fs::path folder = fs::absolute(scriptFolder.empty() ? fs::path(".") : scriptFolder, ec);
  // When the absolute path cannot be worked out, the folder is returned as given instead of
  // throwing.
  return ec ? scriptFolder : folder.lexically_normal();
}

void resolveFileArguments(Call& call, const fs::path& folder) {
  if (call.kind != Call::Kind::Operation || !call.member) return;
  const int index = fileArgument(call);
  // The position may lie past the end: specialName makes sure of three arguments, while the SAVEAS
  // attribute's value is at index 4.
  if (index >= 0 && static_cast<size_t>(index) < call.args.size()) {
    resolve(call.args[index], folder);
  }
}

}  // namespace marlowick::cli
