#pragma once
// A folder of its own under the system's temporary folder for a test's files,
// removed with everything in it when the object goes, unless kept.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

class TTempFolder {
public:
  // Named Prefix-XXXXXX; throws std::system_error when it cannot be made.
  explicit TTempFolder(const std::string& Prefix = "quelma-test") {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || base.empty())
      base = "/tmp";
    std::string name = (base / (Prefix + "-XXXXXX")).string();
    if (!::mkdtemp(name.data()))
      throw std::system_error(errno, std::generic_category(), "cannot make the folder " + name);
    Path = name;
  }
  ~TTempFolder() {
    if (FKept)
      return;
    std::error_code ec;
    // A test may have taken the owner's rights away to see a write fail.
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(Path, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // Leaves the folder and its files behind, for a closer look after a fault.
  void Keep() { FKept = true; }

  std::filesystem::path operator/(const std::filesystem::path& Name) const {
    return std::filesystem::path(Path) / Name;
  }
  operator std::filesystem::path() const { return Path; }

  std::string Path;

private:
  bool FKept = false;
};
