/*
 * Reads PCManFM and PCManFM-Qt desktop-items files. FindItemsFiles lists them across all profiles.
 * Read picks the profile of the newest file, parses each of that profile's files with GLib and
 * offsets each position by its monitor's origin. Group names are unescaped the way each writer
 * escapes them, and the icon size comes from the matching settings file.
 */
#include "app/desktopicons/PcmanfmIconSource.h"

#include <algorithm>

#include "app/desktopicons/GlibKeyFile.h"

namespace quelma {

namespace fs = std::filesystem;

namespace {

struct TItemsFile {
  fs::path Path;
  // Set for files under pcmanfm-qt: group names are then unescaped the QSettings way, and the size
  // is read from the profile's settings.conf.
  bool Qt = false;
  int Monitor = 0;
  fs::file_time_type Time;
};

// "desktop-items-<n>.conf" -> n; -1 for other names (monitor plug names count as 0).
int ItemsFileMonitor(const std::string& Name) {
  const std::string prefix = "desktop-items-", suffix = ".conf";
  if (!Name.starts_with(prefix) || !Name.ends_with(suffix) ||
      Name.size() <= prefix.size() + suffix.size())
    return -1;
  const std::string mid = Name.substr(prefix.size(), Name.size() - prefix.size() - suffix.size());
  const std::optional<int> n = ParseInt(mid);
  // "desktop-items-1.conf" gives 1; "desktop-items-HDMI-1.conf" or a negative number give 0;
  // "desktop-items-.conf" is refused by the size check.
  return n && *n >= 0 ? *n : 0;
}

// Group names as PCManFM writes them: \\, \n, \r escaped (GLib leaves
// group names as they are).
std::string UnescapeGroup(std::string_view s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      // Unknown escapes keep the escaped character, so a backslash before 't' gives 't'; a lone
      // trailing backslash stays.
      r += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      r += s[i];
    }
  }
  return r;
}

int Hex(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// QSettings group names: %XX for bytes outside plain ASCII names.
std::string UnescapeQtGroup(std::string_view s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    // Both hex digits must be present: "My%20File" gives "My File", while a '%' near the end or
    // before non-hex stays as it is.
    if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      r += char(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return r;
}

// "@Point(12 34)" -> (12, 34).
std::optional<TIconPoint> ParseQtPoint(std::string_view v) {
  v = Trim(v);
  if (!v.starts_with("@Point(") || !v.ends_with(")"))
    return std::nullopt;
  // Drops "@Point(" (7 bytes) and ")": "@Point( 12 34 )" leaves " 12 34 ", which trims to "12 34".
  v = v.substr(7, v.size() - 8);
  const size_t space = Trim(v).find(' ');
  if (space == std::string_view::npos)
    return std::nullopt;
  const std::string_view t = Trim(v);
  // The space index was found in this same trimmed text, so it splits t; ParseInt trims each half
  // again.
  const std::optional<int> x = ParseInt(t.substr(0, space)), y = ParseInt(t.substr(space + 1));
  if (!x || !y)
    return std::nullopt;
  return TIconPoint{*x, *y};
}

std::vector<TItemsFile> FindItemsFiles(const fs::path& ConfigHome) {
  std::vector<TItemsFile> files;
  for (const auto& [dir, qt] : {std::pair{"pcmanfm", false}, std::pair{"pcmanfm-qt", true}}) {
    std::error_code ec;
    for (fs::directory_iterator p(ConfigHome / dir, ec), end; !ec && p != end; p.increment(ec)) {
      std::error_code ec2;
      // Each subfolder of pcmanfm and pcmanfm-qt is a profile; folders that cannot be read are
      // passed over.
      if (!p->is_directory(ec2))
        continue;
      for (fs::directory_iterator f(p->path(), ec2), fend; !ec2 && f != fend; f.increment(ec2)) {
        const int monitor = ItemsFileMonitor(f->path().filename().string());
        std::error_code ec3;
        if (monitor < 0 || !f->is_regular_file(ec3))
          continue;
        files.push_back({f->path(), qt, monitor, f->last_write_time(ec3)});
      }
    }
  }
  return files;
}

} // namespace

bool TPcmanfmIconSource::Serves(std::string_view CurrentDesktop) const {
  return DesktopNamed(CurrentDesktop, {"LXDE", "LXQt"});
}

std::optional<TDesktopIcons> TPcmanfmIconSource::Read(const TDesktopPlace& Place) {
  std::vector<TItemsFile> files = FindItemsFiles(Place.ConfigHome);
  if (files.empty())
    return std::nullopt;
  std::sort(files.begin(), files.end(), [](const TItemsFile& a, const TItemsFile& b) {
    return a.Monitor != b.Monitor ? a.Monitor < b.Monitor : a.Path < b.Path;
  });
  // Strict > keeps the first of equally new files in sorted order, so the pick does not depend on
  // directory order.
  const TItemsFile* newest = &files.front();
  for (const TItemsFile& f : files)
    if (f.Time > newest->Time)
      newest = &f;
  const fs::path profile = newest->Path.parent_path();
  const bool qt = newest->Qt;

  TDesktopIcons icons;
  for (const TItemsFile& f : files) {
    // Only the newest profile counts; other profiles never mix their positions in.
    if (f.Path.parent_path() != profile)
      continue;
    TIconPoint origin{};
    // A monitor number past Place.Monitors keeps the origin at (0, 0).
    if (f.Monitor >= 0 && std::size_t(f.Monitor) < Place.Monitors.size()) {
      const TScreenRect& m = Place.Monitors[std::size_t(f.Monitor)];
      origin = {m.Left, m.Top};
    }
    const TGlibKeyFile items = TGlibKeyFile::Load(f.Path);
    for (const std::string& g : items.Groups()) {
      const std::string name = qt ? UnescapeQtGroup(g) : UnescapeGroup(g);
      std::error_code ec;
      // A name with '/' would reach outside the desktop folder; names not in the folder are left
      // out.
      if (name.empty() || name.find('/') != std::string::npos ||
          !fs::exists(Place.DesktopDir / name, ec))
        continue;
      std::optional<TIconPoint> p;
      // "pos" wins over x/y whichever program wrote the file; an unreadable pos gives no position
      // rather than falling back.
      if (const std::optional<std::string> pos = items.Value(g, "pos")) {
        p = ParseQtPoint(*pos);
      } else if (const std::optional<std::string> x = items.Value(g, "x"), y = items.Value(g, "y");
                 x && y) {
        const std::optional<int> px = ParseInt(*x), py = ParseInt(*y);
        if (px && py)
          p = TIconPoint{*px, *py};
      }
      if (p)
        icons.Positions.push_back({origin.X + p->X, origin.Y + p->Y});
    }
  }
  // nullopt lets ReadDesktopIcons try the next source.
  if (icons.Positions.empty())
    return std::nullopt;

  const std::optional<std::string> size =
      qt ? TGlibKeyFile::Load(profile / "settings.conf").Value("Desktop", "DesktopIconSize")
         : TGlibKeyFile::Load(Place.ConfigHome / "libfm" / "libfm.conf")
               .Value("ui", "big_icon_size");
  // A size that cannot be read or lies outside 1..1024 leaves IconSize untouched.
  if (size)
    if (const std::optional<int> s = ParseInt(*size); s && *s > 0 && *s <= 1024)
      icons.IconSize = *s;
  return icons;
}

} // namespace quelma
