#pragma once
// A command line described by a table: each option's name, the name of its
// value, its help text and how its value is read, checked and stored. The
// one table drives both the parsing and the option list of --help.
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelma {

struct TRenderOptions;

// Reads Value into O; returns "" or what is wrong with it. Used is the name
// the option was given by ("-o" or "--out"). A flag's Value is "".
using TOptionReader = std::function<std::string(TRenderOptions& O, const std::string& Used,
                                                const std::string& Value)>;

struct TOption {
  const char* Name;            // "--frames"
  const char* ValueName;       // "N"; nullptr: a flag, which takes no value
  const char* Help;            // its lines in --help, '\n' between; nullptr: not shown
  TOptionReader Read;          // parses, checks and stores the value
  const char* Short = nullptr; // "-o": the same option, shown before the name
  const char* Alias = nullptr; // another long name, named in the help text only
  bool ImportOnly = false;     // means something only with --import
};

// Reads argv[1..] by Table: options in any order, "--name=value" or "--name
// value", state files (and anything after "--") into O.Files. Given receives
// each option read, in order. On a usage error returns false and sets Error.
bool ParseOptions(std::span<const TOption> Table, int argc, char** argv, TRenderOptions& O,
                  std::vector<const TOption*>& Given, std::string& Error);

// The option list of --help: one entry an option, its help text in a column.
std::string OptionHelp(std::span<const TOption> Table);

// The options of Table with the given names, in Table's order.
std::vector<TOption> PickOptions(std::span<const TOption> Table,
                                 std::initializer_list<std::string_view> Names);

} // namespace quelma
