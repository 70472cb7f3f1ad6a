#pragma once
// The "[group]" / "key=value" files desktops keep their settings and icon
// positions in, read by GLib. GLib takes a file whole or not at all: a line
// it cannot read (a ';' comment, a '[' in a group name, a key before the
// first group, a byte-order mark) leaves the file empty, as it does for the
// desktops that read theirs with GLib. A group named twice is one group, a
// key's later value winning.
#include <glib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/desktopicons/IconPositionSource.h"

namespace quelma {

class TGlibKeyFile {
public:
  // An empty file when it cannot be read or parsed.
  static TGlibKeyFile Load(const std::filesystem::path& FileName) {
    return Parse(ReadTextFile(FileName));
  }
  static TGlibKeyFile Parse(std::string_view Text) {
    TGlibKeyFile f;
    if (!g_key_file_load_from_data(f.FFile.get(), Text.data(), Text.size(), G_KEY_FILE_NONE,
                                   nullptr))
      f.FFile.reset(g_key_file_new()); // what was read before the fault is dropped too
    return f;
  }

  // Group names as written (GLib undoes no escapes in them), in file order.
  std::vector<std::string> Groups() const {
    std::vector<std::string> names;
    g_auto(GStrv) groups = g_key_file_get_groups(FFile.get(), nullptr);
    for (char** g = groups; *g; ++g)
      names.emplace_back(*g);
    return names;
  }
  // The value as written, blanks around it dropped: the writers of these
  // files escape in ways of their own (a shell's quotes, QSettings'), so
  // GLib's unescaping would be wrong for some of them.
  std::optional<std::string> Value(const std::string& Group, const char* Key) const {
    g_autofree char* v = g_key_file_get_value(FFile.get(), Group.c_str(), Key, nullptr);
    if (!v)
      return std::nullopt;
    return std::string(Trim(v));
  }

private:
  TGlibKeyFile() : FFile(g_key_file_new()) {}
  struct TFree {
    void operator()(GKeyFile* F) const { g_key_file_free(F); }
  };
  std::unique_ptr<GKeyFile, TFree> FFile;
};

} // namespace quelma
