#include "engine/state/StateFileReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <pugixml.hpp>
#include <vector>

#include "engine/FlameEngine.h"
#include "engine/state/StyleMapping.h"

namespace quelma {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void LoadFailure(std::string Reason) {
  throw EStateFileError(StateLoadErrorText, std::move(Reason));
}

// A value from the file as a reason quotes it: short, on one line.
std::string Quoted(std::string_view Value) {
  std::string q;
  for (char c : Value.substr(0, 40))
    q += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  return "\"" + q + (Value.size() > 40 ? "...\"" : "\"");
}

// Line and column (from 1) of a byte offset in Text.
std::string Place(std::string_view Text, std::ptrdiff_t Offset) {
  if (Offset < 0 || std::size_t(Offset) > Text.size())
    return {};
  const std::string_view before = Text.substr(0, std::size_t(Offset));
  const std::size_t line = std::size_t(std::count(before.begin(), before.end(), '\n')) + 1;
  const std::size_t lineStart = before.find_last_of('\n');
  const std::size_t column =
      std::size_t(Offset) - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Keeps the newest Keep emitters of the list, in their order, in one pass.
void KeepNewest(TEmitterList& List, int32_t Keep) {
  if (List.Count <= Keep)
    return;
  std::vector<std::unique_ptr<TEmitter>> newest;
  newest.reserve(std::size_t(Keep));
  for (int32_t i = 0; i < Keep; ++i)
    newest.push_back(List.Pop());
  List.Reset(); // the older ones go
  for (auto it = newest.rbegin(); it != newest.rend(); ++it)
    List.Add(std::move(*it));
}

class Reader {
public:
  Reader(TPartForm& AForm, TStyleSettings& AStyle, const TStateFileOptions& AOptions)
      : Form(AForm), Style(AStyle), Options(AOptions) {}

  bool Read(std::string_view Text) {
    pugi::xml_document doc;
    FText = Text;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(Text.data(), Text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
      LoadFailure(std::string("The file is not well-formed XML: ") + parsed.description() + " (" +
                  Place(Text, parsed.offset) + ").");
    pugi::xml_node root = doc.child("QUELMA_state");
    if (!root)
      return false;

    const pugi::xml_attribute version = root.attribute("Version");
    if (!version)
      LoadFailure("The element \"QUELMA_state\" has no \"Version\" attribute.");
    if (Form.FDebug && Options.ShowDebugMessage)
      Options.ShowDebugMessage(version.value());

    if (pugi::xml_node style = root.child("Style"); Options.LoadStyle && style)
      ReadStyle(style);

    if (Options.LoadArt) {
      if (pugi::xml_node emitters = root.child("Art").child("Emitters"))
        ReadArt(emitters);
    }

    if (Options.ClearFading)
      Options.ClearFading();
    else
      Form.ClearFading();
    if (Options.ApplyStyle)
      Options.ApplyStyle();
    else
      ApplyStyle(Form, Style);
    Form.FAttractor = {0, 0, 0, 0};
    return true;
  }

private:
  TPartForm& Form;
  TStyleSettings& Style;
  const TStateFileOptions& Options;
  std::string_view FText; // the document as read, for the places in reasons

  // 'Element "New" at line 7, column 4': where a reason points the user.
  std::string ElementAt(pugi::xml_node n) const {
    const std::string place = Place(FText, n.offset_debug() - 1); // the "<" before the name
    return std::string("element \"") + n.name() + "\"" + (place.empty() ? "" : " at " + place);
  }
  const char* Required(pugi::xml_node n, const char* name) const {
    const pugi::xml_attribute a = n.attribute(name);
    if (!a)
      LoadFailure("The " + ElementAt(n) + " has no \"" + name + "\" attribute.");
    return a.value();
  }
  int32_t Int(pugi::xml_node n, const char* name) const {
    const char* text = Required(n, name);
    const auto v = StateTextToInt(text);
    if (!v)
      LoadFailure(std::string("The \"") + name + "\" attribute of the " + ElementAt(n) +
                  " is not a whole number: " + Quoted(text) + ".");
    return *v;
  }
  bool Bool(pugi::xml_node n, const char* name) const {
    const char* text = Required(n, name);
    const auto v = StateTextToBool(text, Options.DecimalSeparator);
    if (!v)
      LoadFailure(std::string("The \"") + name + "\" attribute of the " + ElementAt(n) +
                  " is neither True nor False: " + Quoted(text) + ".");
    return *v;
  }
  // Text that is no number reads as 0, as do values beyond Limit.
  float Float(const char* text, float Limit) const {
    const float f = StateTextToFloat(text, Options.DecimalSeparator).value_or(0.0f);
    return std::clamp(f, -Limit, Limit);
  }
  float Float(pugi::xml_node n, const char* name, float Limit) const {
    return Float(Required(n, name), Limit);
  }

  void ReadStyle(pugi::xml_node style) {
    for (TStyleGroup g : StoredStyleGroups) {
      const pugi::xml_node group = style.child(StyleGroupElement(g));
      if (!group)
        continue;
      for (std::size_t i = 0; i < StoredStyleValueCount; ++i) {
        const TStyleValue& v = StyleValues[i];
        if (v.Group != g)
          continue;
        if (v.Slider) {
          Style.*v.Slider = ApplyRange(Int(group, v.Attribute), v);
        } else {
          const bool checked = Bool(group, v.Attribute);
          // A check box runs its click handler only when its state changes.
          if (Style.*v.Check != checked) {
            Style.*v.Check = checked;
            IndPartBoxClick(Form, Style);
          }
        }
      }
    }
  }

  void ReadArt(pugi::xml_node emitters) {
    Form.FEmitters.Clear();
    // AddEmitter drops the oldest emitter of a full list, a move of the whole
    // list each time: a file of millions of elements would take minutes. The
    // list may grow to twice the limit here and is cut back in one pass; the
    // same emitters remain in the same order, also when reading fails.
    const int32_t limit = Form.FMaxCount;
    if (limit <= 0 || limit > INT32_MAX / 2)
      return ReadArtElements(emitters, 0);
    Form.FMaxCount = limit * 2;
    try {
      ReadArtElements(emitters, limit);
    } catch (...) {
      Form.FMaxCount = limit;
      KeepNewest(Form.FEmitters, limit);
      throw;
    }
    Form.FMaxCount = limit;
    KeepNewest(Form.FEmitters, limit);
  }

  // Limit > 0: the list is cut back to the newest Limit emitters whenever it
  // reaches FMaxCount.
  void ReadArtElements(pugi::xml_node emitters, int32_t Limit) {
    for (pugi::xml_node n = emitters.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element)
        continue;
      const float x = Float(n, "X", StateFileMaxCoordinate);
      const float y = Float(n, "Y", StateFileMaxCoordinate);
      std::optional<TEmitterStyle> own;
      if (const pugi::xml_attribute ms = n.attribute("MS")) {
        TEmitterStyle s{};
        s.Thickness = std::max(Float(ms.value(), StateFileMaxThickness), 0.0f);
        s.XWildness = std::max(Float(n, "XS", StateFileMaxWildness), 0.0f);
        s.YWildness = std::max(Float(n, "YS", StateFileMaxWildness), 0.0f);
        s.Color = uint32_t(Int(n, "C"));
        s.MaxAlpha = std::clamp(Int(n, "A"), 0, 256);
        s.Fat = Bool(n, "F");
        own = s;
      }
      TEmitter* e = Form.AddEmitter(own ? &*own : nullptr, 256, x, y);
      e->Fall = Float(n, "FS", StateFileMaxFall);
      if (const pugi::xml_attribute lt = n.attribute("LT")) {
        const float life = StateTextToFloat(lt.value(), Options.DecimalSeparator).value_or(0.0f);
        // Anything at or beyond the immortal value means never ageing.
        e->Life = std::clamp(life, -ImmortalLife, ImmortalLife);
      } else {
        e->Life = ImmortalLife;
      }
      const int am = std::clamp(Int(n, "AM"), 0, 256);
      e->BaseAlpha = am;
      e->Alpha = (e->Alpha * am) >> 8;
      if (Limit > 0 && Form.FEmitters.Count >= Form.FMaxCount)
        KeepNewest(Form.FEmitters, Limit);
    }
  }
};

} // namespace

bool ReadStateText(std::string_view Text, TPartForm& Form, TStyleSettings& Style,
                   const TStateFileOptions& Options) {
  return Reader(Form, Style, Options).Read(Text);
}

bool ReadStateFile(const std::string& FileName, TPartForm& Form, TStyleSettings& Style,
                   const TStateFileOptions& Options) {
  std::error_code ec;
  if (!fs::exists(FileName, ec))
    return false;
  std::string text;
  try {
    if (!fs::is_regular_file(FileName, ec))
      LoadFailure("It is not a regular file.");
    const std::uintmax_t size = fs::file_size(FileName, ec);
    if (ec)
      LoadFailure(ec.message() + ".");
    if (size > StateFileMaxBytes)
      LoadFailure("The file is larger than " + std::to_string(StateFileMaxBytes >> 20) + " MB.");
    errno = 0;
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
      LoadFailure(errno ? SystemErrorText(errno) : "The file could not be opened.");
    text.resize(std::size_t(size));
    in.read(text.data(), std::streamsize(size));
    if (in.gcount() != std::streamsize(size))
      LoadFailure("The file could not be read to its end.");
  } catch (const EStateFileError&) {
    throw;
  } catch (const std::exception& E) {
    LoadFailure(E.what());
  }
  try {
    return ReadStateText(text, Form, Style, Options);
  } catch (const EStateFileError&) {
    throw;
  } catch (const std::bad_alloc&) {
    LoadFailure("Not enough memory.");
  } catch (const std::exception& E) {
    LoadFailure(E.what());
  }
}

} // namespace quelma
