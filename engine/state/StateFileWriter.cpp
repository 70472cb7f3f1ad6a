// Writing the document of a state file (WriteStateText in StateFile.h).
#include <bit>
#include <pugixml.hpp>

#include "engine/FlameEngine.h"
#include "engine/state/StateFile.h"
#include "engine/state/StyleMapping.h"

namespace quelma {

namespace {

const char* BoolText(bool b) {
  return b ? "True" : "False";
}

struct StringWriter : pugi::xml_writer {
  std::string Text;
  void write(const void* data, size_t size) override {
    Text.append(static_cast<const char*>(data), size);
  }
};

} // namespace

// Builds a QUELMA_state root carrying the Version attribute, a Style element with one child per
// stored group, and Art/Emitters with one New element per emitter, then saves it with two-space
// indentation and no XML declaration.
std::string WriteStateText(const TPartForm& Form, const TStyleSettings& Style,
                           const TStateFileOptions& Options) {
  const std::string& sep = Options.DecimalSeparator;
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("QUELMA_state");
  root.append_attribute("Version") = Options.Version.c_str();

  pugi::xml_node style = root.append_child("Style");
  // Only the first StoredStyleValueCount entries are scanned, so Additive and Debug are never
  // written; groups follow StoredStyleGroups and attributes follow table order.
  for (TStyleGroup g : StoredStyleGroups) {
    pugi::xml_node group = style.append_child(StyleGroupElement(g));
    for (std::size_t i = 0; i < StoredStyleValueCount; ++i) {
      const TStyleValue& v = StyleValues[i];
      if (v.Group != g)
        continue;
      if (v.Slider)
        group.append_attribute(v.Attribute) = std::to_string(Style.*v.Slider).c_str();
      else
        group.append_attribute(v.Attribute) = BoolText(Style.*v.Check);
    }
  }

  pugi::xml_node art = root.append_child("Art").append_child("Emitters");
  auto putFloat = [&](pugi::xml_node n, const char* name, float f) {
    n.append_attribute(name) = FloatToStateText(f, sep).c_str();
  };
  for (int i = 0; i < Form.FEmitters.Count; ++i) {
    const TEmitter* e = Form.Emitter(i);
    pugi::xml_node n = art.append_child("New");
    putFloat(n, "X", e->X);
    putFloat(n, "Y", e->Y);
    putFloat(n, "FS", e->Fall);
    // Compared by bit pattern: LT is omitted only when Life is exactly ImmortalLife.
    if (std::bit_cast<uint32_t>(e->Life) != std::bit_cast<uint32_t>(ImmortalLife))
      putFloat(n, "LT", e->Life);
    n.append_attribute("AM") = std::to_string(e->BaseAlpha).c_str();
    // The style attributes are written only for an emitter whose Style points at its own OwnStyle.
    if (e->Style == &e->OwnStyle) {
      const TEmitterStyle& s = e->OwnStyle;
      putFloat(n, "MS", s.Thickness);
      putFloat(n, "XS", s.XWildness);
      putFloat(n, "YS", s.YWildness);
      // Written as a signed 32-bit number, so a colour with the top bit set (the 0xFF000000 alpha
      // byte) comes out negative.
      n.append_attribute("C") = std::to_string(int32_t(s.Color)).c_str();
      n.append_attribute("A") = std::to_string(s.MaxAlpha).c_str();
      n.append_attribute("F") = BoolText(s.Fat);
    }
  }

  StringWriter w;
  doc.save(w, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  // One element per line with CR LF breaks.
  std::string out;
  // The extra sixteenth leaves room for the inserted CRs without regrowing.
  out.reserve(w.Text.size() + w.Text.size() / 16);
  for (char c : w.Text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

} // namespace quelma
