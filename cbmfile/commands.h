#pragma once
// The subcommands of cbmfile. Each is given its arguments (after the
// subcommand's name) and returns the exit status: 0, or 1 after a problem
// that it has reported.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cbmfile/file_io.h"

namespace cbmfile {

using Args = std::vector<std::string>;

[[nodiscard]] int infoCommand(Run& run, const Args& args);
[[nodiscard]] int stripCommand(Run& run, const Args& args);
[[nodiscard]] int prgCommand(Run& run, const Args& args);
[[nodiscard]] int listCommand(Run& run, const Args& args);
[[nodiscard]] int tokenizeCommand(Run& run, const Args& args);
[[nodiscard]] int viceCommand(Run& run, const Args& args);

// One subcommand: its name, what it does in a line, and its help text.
struct Subcommand {
  std::string_view name;
  std::string_view summary;
  std::string_view help;
  int (*run)(Run&, const Args&);
};

// The subcommands, in the order the usage text lists them.
[[nodiscard]] std::span<const Subcommand> subcommands();

// How an option of a subcommand takes a value: not at all, always (the next
// argument, or after "=" in the same one), or when the next argument reads as
// an address.
enum class OptionValue { NONE, REQUIRED, OPTIONAL_ADDRESS };

struct OptionSpec {
  std::string_view name;
  OptionValue value;
};

// A subcommand's arguments: its options with their values, in order, and
// the other arguments. "--" ends the options.
struct ParsedArgs {
  std::vector<std::pair<std::string, std::optional<std::string>>> options;
  std::vector<std::string> positional;

  [[nodiscard]] bool has(std::string_view name) const;
  // The value of the last such option that has one.
  [[nodiscard]] const std::string* value(std::string_view name) const;
};

// Parses args by the options of a subcommand; nothing after reporting an
// unknown option or a missing value.
[[nodiscard]] std::optional<ParsedArgs> parseArgs(Run& run, std::string_view subcommand, const Args& args,
                                                  std::span<const OptionSpec> options);

// True for "-h" and "--help".
[[nodiscard]] bool isHelpOption(std::string_view arg);

// Reports an argument the subcommand does not take, with a pointer to its
// help; returns the exit status 1.
[[nodiscard]] int usageError(Run& run, std::string_view subcommand, const std::string& problem);

// The output name: the one given, or input with the extension ext. Reports
// and gives nothing when that would be the input itself.
[[nodiscard]] std::optional<std::string> outputName(Run& run, const std::string& input, const std::string* given,
                                                    std::string_view ext);

}  // namespace cbmfile
