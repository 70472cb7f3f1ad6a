/*
 * Parses a command line and writes its help list from one table of TOption entries. ParseOptions
 * looks each argument up with FindOption and passes its value to the entry's Read, which stores
 * it; OptionHelp lays out the same entries, and PickOptions copies a subset by name.
 */
#include "tools/OptionTable.h"

#include <algorithm>

#include "tools/RenderOptions.h"

namespace quelma {

namespace {

// The column where the help texts start.
constexpr std::size_t HelpColumn = 24;

// Matches the long name, the short name or the alias; the first match in table order wins.
const TOption* FindOption(std::span<const TOption> Table, std::string_view Name) {
  for (const TOption& o : Table)
    if (Name == o.Name || (o.Short && Name == o.Short) || (o.Alias && Name == o.Alias))
      return &o;
  return nullptr;
}

} // namespace

bool ParseOptions(std::span<const TOption> Table, int argc, char** argv, TRenderOptions& O,
                  std::vector<const TOption*>& Given, std::string& Error) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-", an empty argument and anything after "--" are files, not options.
    if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
      O.Files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    std::string value;
    bool hasInlineValue = false;
    // Only a long option splits at '=': "--out=a.png" gives the name "--out" and the value
    // "a.png", while "-o=a.png" is looked up whole and is unknown.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    const TOption* option = FindOption(Table, arg);
    if (!option) {
      Error = "unknown option '" + arg + "'";
      return false;
    }
    if (option->ValueName && !hasInlineValue) {
      if (i + 1 >= argc) {
        Error = arg + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    // A flag's own refusal (such as --seed's) comes before "takes no value".
    Error = option->Read(O, arg, value);
    if (Error.empty() && !option->ValueName && hasInlineValue)
      Error = arg + " takes no value";
    if (!Error.empty())
      return false;
    Given.push_back(option);
  }
  return true;
}

std::string OptionHelp(std::span<const TOption> Table) {
  std::string out;
  for (const TOption& o : Table) {
    if (!o.Help)
      continue;
    std::string entry = "  ";
    if (o.Short)
      entry += std::string(o.Short) + ", ";
    entry += o.Name;
    if (o.ValueName)
      entry += std::string(" ") + o.ValueName;
    // Pads to the help column with at least one space: "  -o, --out FILE" (16 characters) becomes
    // 24.
    entry.resize(std::max(entry.size() + 1, HelpColumn), ' ');
    std::string_view help = o.Help;
    // Runs once even for an empty help; each '\n' starts a line indented to the column, and a
    // final '\n' adds no empty line.
    for (bool first = true; first || !help.empty(); first = false) {
      const std::size_t end = std::min(help.find('\n'), help.size());
      out += first ? entry : std::string(HelpColumn, ' ');
      out += help.substr(0, end);
      out += '\n';
      help.remove_prefix(std::min(end + 1, help.size()));
    }
  }
  return out;
}

std::vector<TOption> PickOptions(std::span<const TOption> Table,
                                 std::initializer_list<std::string_view> Names) {
  std::vector<TOption> picked;
  for (const TOption& o : Table)
    if (std::find(Names.begin(), Names.end(), std::string_view(o.Name)) != Names.end())
      picked.push_back(o);
  return picked;
}

} // namespace quelma
