/*
 * Gathers the user's desktop (home, config home, desktop folder, current desktop, screens) and
 * asks the position sources for its icons. DesktopPlaceFromEnvironment builds the TDesktopPlace,
 * and DesktopDirectory resolves the folder through user-dirs.dirs. ReadDesktopIcons orders the
 * sources and takes the first answer; DesktopEntries lists the folder for sources that place icons
 * by entry.
 */
#include "app/desktopicons/IconPositionSource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/desktopicons/GioMetadataIconSource.h"
#include "app/desktopicons/GlibKeyFile.h"
#include "app/desktopicons/GridIconSource.h"
#include "app/desktopicons/PcmanfmIconSource.h"
#include "app/desktopicons/XfdesktopIconSource.h"

namespace quelma {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? std::string(v) : std::string();
}

std::string Lower(std::string_view s) {
  std::string r(s);
  // Casting to unsigned char keeps bytes above 127 a valid argument for std::tolower.
  for (char& c : r)
    c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

} // namespace

std::string_view Trim(std::string_view Text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!Text.empty() && blank(Text.front()))
    Text.remove_prefix(1);
  while (!Text.empty() && blank(Text.back()))
    Text.remove_suffix(1);
  return Text;
}

std::optional<int> ParseInt(std::string_view Text) {
  Text = Trim(Text);
  // std::from_chars takes a '-' but not a '+', so a leading '+' is dropped first.
  if (!Text.empty() && Text.front() == '+')
    Text.remove_prefix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), v);
  // Trailing characters or overflow reject the whole text: "12px" and "99999999999" give nullopt,
  // as does an empty or all-blank text.
  if (ec != std::errc() || end != Text.data() + Text.size() || Text.empty())
    return std::nullopt;
  return v;
}

std::string ReadTextFile(const fs::path& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in)
    return {};
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path DesktopDirectory(const fs::path& Home, const fs::path& ConfigHome) {
  if (const std::string d = Env("XDG_DESKTOP_DIR"); !d.empty() && fs::path(d).is_absolute())
    return d;
  // user-dirs.dirs holds shell assignments: XDG_DESKTOP_DIR="$HOME/Desktop".
  const TGlibKeyFile f =
      TGlibKeyFile::Parse("[dirs]\n" + ReadTextFile(ConfigHome / "user-dirs.dirs"));
  if (const std::optional<std::string> v = f.Value("dirs", "XDG_DESKTOP_DIR")) {
    std::string_view p = *v;
    if (p.size() >= 2 && p.front() == '"' && p.back() == '"')
      p = p.substr(1, p.size() - 2);
    // "$HOME/Desktop" leaves "/Desktop"; relative_path makes it "Desktop" so it joins Home instead
    // of replacing it.
    if (p.starts_with("$HOME"))
      return Home / fs::path(std::string(p.substr(5))).relative_path();
    if (!p.empty() && p.front() == '/')
      return fs::path(std::string(p));
  }
  // Relative paths and other variables end up here.
  return Home / "Desktop";
}

TDesktopPlace DesktopPlaceFromEnvironment(const TScreenRect& WorkArea,
                                          std::vector<TScreenRect> Monitors) {
  TDesktopPlace p;
  p.Home = Env("HOME");
  const std::string config = Env("XDG_CONFIG_HOME");
  p.ConfigHome =
      !config.empty() && fs::path(config).is_absolute() ? fs::path(config) : p.Home / ".config";
  p.DesktopDir = DesktopDirectory(p.Home, p.ConfigHome);
  p.CurrentDesktop = Env("XDG_CURRENT_DESKTOP");
  p.WorkArea = WorkArea;
  p.Monitors = std::move(Monitors);
  return p;
}

std::vector<std::string> DesktopEntries(const fs::path& DesktopDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened or read gives the entries found so far; names starting with '.'
  // are hidden.
  for (fs::directory_iterator it(DesktopDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (!n.empty() && n.front() != '.')
      names.push_back(std::move(n));
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = Lower(a), lb = Lower(b);
    // Ties in lower case fall back to bytes, so "b", "a", "B" sort as "a", "B", "b".
    return la != lb ? la < lb : a < b;
  });
  return names;
}

bool DesktopNamed(std::string_view CurrentDesktop, std::initializer_list<std::string_view> Names) {
  const std::string all = Lower(CurrentDesktop);
  std::string_view rest = all;
  // Each ':'-separated part is compared whole: "ubuntu:GNOME" matches GNOME or ubuntu but not
  // GNOME-Flashback. An empty text matches nothing.
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view one = rest.substr(0, colon);
    for (std::string_view n : Names)
      if (one == Lower(n))
        return true;
    if (colon == std::string_view::npos)
      break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

TIconPositionSources DefaultIconPositionSources() {
  TIconPositionSources s;
  s.push_back(std::make_unique<TPcmanfmIconSource>());
  s.push_back(std::make_unique<TXfdesktopIconSource>());
  s.push_back(std::make_unique<TGioMetadataIconSource>());
  s.push_back(std::make_unique<TGridIconSource>());
  return s;
}

TDesktopIcons ReadDesktopIcons(const TDesktopPlace& Place, const TIconPositionSources& Sources) {
  // Two passes keep list order within the serving and the non-serving sources. In the default list
  // the grid never serves, so it comes last and, always answering, ends the search.
  std::vector<IIconPositionSource*> order;
  for (const auto& s : Sources)
    if (s->Serves(Place.CurrentDesktop))
      order.push_back(s.get());
  for (const auto& s : Sources)
    if (!s->Serves(Place.CurrentDesktop))
      order.push_back(s.get());
  for (IIconPositionSource* s : order) {
    try {
      if (std::optional<TDesktopIcons> icons = s->Read(Place))
        return std::move(*icons);
    } catch (...) {
      // A store that cannot be read is as good as none: ask the next one.
    }
  }
  // Reached only when no source answered, e.g. with a list lacking the grid.
  return {};
}

} // namespace quelma
