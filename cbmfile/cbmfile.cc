#include "cbmfile/cbmfile.h"

#include <array>

#include "cbmfile/addresses.h"
#include "cbmfile/commands.h"
#include "common/format.h"

namespace cbmfile {

namespace {

void printUsage(std::ostream& out) {
  out << "Usage: cbmfile SUBCOMMAND [ARGUMENTS]\n"
         "The Commodore file formats around karvelo, delovan and pembrix.\n\n";
  for (const Subcommand& command : subcommands()) {
    common::print(out, "  %-9.*s %.*s\n", int(command.name.size()), command.name.data(), int(command.summary.size()),
                  command.summary.data());
  }
  out << "\n'cbmfile SUBCOMMAND --help' describes one of them; man cbmfile describes all.\n";
}

// clang-format off
constexpr std::array<Subcommand, 6> SUBCOMMANDS{{
      {"info", "show the load address, the size and the start of PRG files",
       "Usage: cbmfile info FILE...\n"
       "Shows for each PRG file its load address, the address of its last byte and\n"
       "its size, whether it holds a BASIC program (a chain of lines linked as the\n"
       "C64 links them, from the load address) and, for a BASIC program with a SYS\n"
       "statement, the address that statement starts.\n",
       infoCommand},
      {"strip", "take the load address off a PRG file, for delovan",
       "Usage: cbmfile strip IN.prg [OUT]\n"
       "Writes the bytes of IN without their load address to OUT (IN with the\n"
       "extension .C64 when OUT is not given), and prints the load address and the\n"
       "delovan command line that disassembles OUT at that address. OUT needs an\n"
       "extension: delovan gives a name without one the extension .C64.\n",
       stripCommand},
      {"prg", "put a load address in front of an object file or a core-dump image",
       "Usage: cbmfile prg ADDRESS IN [OUT]\n"
       "       cbmfile prg --core IN.200 START [END [OUT]]\n"
       "The first form writes ADDRESS and then the bytes of IN to OUT (IN with the\n"
       "extension .prg when OUT is not given). The second takes from a core-dump\n"
       "image, which holds the memory from $0200 on, the bytes from START to END\n"
       "(both included; END is the image's last address when it is not given) and\n"
       "writes them behind the load address START.\n"
       "Addresses are written $0801, 0x0801 or 2049.\n",
       prgCommand},
      {"list", "list BASIC program files, with or without a load address",
       "Usage: cbmfile list [--load ADDRESS] FILE...\n"
       "Lists each BASIC program file under a heading FILE: and its name, exactly\n"
       "as pembrix lists it. A file that starts with the load address $0801 (or\n"
       "the ADDRESS of --load) has it taken off first; any other file is listed\n"
       "from its first byte.\n",
       listCommand},
      {"tokenize", "make a BASIC program file from a listing",
       "Usage: cbmfile tokenize IN.txt [OUT] [--prg [ADDRESS]]\n"
       "Reads a listing in pembrix's form (with or without its FILE: heading; the\n"
       "pound and pi signs in code page 437 or in UTF-8; LF or CR LF line ends) and\n"
       "writes the program file it lists, tokenised as the C64's own line editor\n"
       "tokenises a typed line and linked for the address $0801 (or ADDRESS).\n"
       "With --prg the file starts with that load address. OUT is IN with the\n"
       "extension .C64 (.prg with --prg) when it is not given.\n",
       tokenizeCommand},
      {"vice", "turn karvelo's symbol file into a label file for VICE",
       "Usage: cbmfile vice [--predefined] [--underscores] SYMFILE [OUT]\n"
       "Writes the labels of karvelo's symbol file as commands of the VICE\n"
       "monitor, \"al C:0801 .START\", in address order, to OUT (SYMFILE with the\n"
       "extension .lbl when OUT is not given); load it with the monitor's\n"
       "load_labels command or the emulator's -moncommands option. Labels whose\n"
       "values lie outside $0000-$FFFF are left out, and so are karvelo's\n"
       "predefined labels unless --predefined is given. A name with characters\n"
       "other than letters, digits and underscores (or a digit first) is left out\n"
       "and reported; --underscores writes those characters as underscores.\n",
       viceCommand},
}};
// clang-format on

}  // namespace

std::span<const Subcommand> subcommands() { return SUBCOMMANDS; }

bool ParsedArgs::has(std::string_view name) const {
  for (const auto& option : options) {
    if (option.first == name) return true;
  }
  return false;
}

const std::string* ParsedArgs::value(std::string_view name) const {
  const std::string* found = nullptr;
  for (const auto& option : options) {
    if (option.first == name && option.second) found = &*option.second;
  }
  return found;
}

std::optional<ParsedArgs> parseArgs(Run& run, std::string_view subcommand, const Args& args,
                                    std::span<const OptionSpec> options) {
  ParsedArgs parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    size_t equals = arg.find('=');
    std::string name = arg.substr(0, equals);
    const OptionSpec* known = nullptr;
    for (const OptionSpec& o : options) {
      if (o.name == name) known = &o;
    }
    if (!known || (equals != std::string::npos && known->value == OptionValue::NONE)) {
      (void)usageError(run, subcommand, "unknown option " + arg);
      return std::nullopt;
    }
    std::optional<std::string> value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (known->value == OptionValue::REQUIRED) {
      if (i + 1 == args.size()) {
        (void)usageError(run, subcommand, name + " needs a value");
        return std::nullopt;
      }
      value = args[++i];
    } else if (known->value == OptionValue::OPTIONAL_ADDRESS && i + 1 < args.size() && parseAddress(args[i + 1])) {
      value = args[++i];
    }
    parsed.options.emplace_back(name, value);
  }
  return parsed;
}

bool isHelpOption(std::string_view arg) { return arg == "-h" || arg == "--help"; }

int usageError(Run& run, std::string_view subcommand, const std::string& problem) {
  complain(run, "%s (see cbmfile %.*s --help)", problem.c_str(), int(subcommand.size()), subcommand.data());
  return 1;
}

std::optional<std::string> outputName(Run& run, const std::string& input, const std::string* given,
                                      std::string_view ext) {
  std::string name = given ? *given : derivedName(input, ext);
  if (sameName(name, input)) {
    complain(run, "the output file would be %s itself: name another one", input.c_str());
    return std::nullopt;
  }
  return name;
}

int cbmfileMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                platform::FileSystem& files) {
  Run run{out, err, files};
  if (args.empty()) {
    printUsage(err);
    return 1;
  }
  if (isHelpOption(args[0]) || args[0] == "help") {
    if (args.size() > 1) {
      for (const Subcommand& command : subcommands()) {
        if (command.name == args[1]) {
          out << command.help;
          return 0;
        }
      }
    }
    printUsage(out);
    return 0;
  }
  for (const Subcommand& command : subcommands()) {
    if (command.name != args[0]) continue;
    Args rest(args.begin() + 1, args.end());
    for (const std::string& arg : rest) {
      if (arg == "--") break;
      if (isHelpOption(arg)) {
        out << command.help;
        return 0;
      }
    }
    return command.run(run, rest);
  }
  complain(run, "unknown subcommand %s (cbmfile --help lists them)", args[0].c_str());
  return 1;
}

}  // namespace cbmfile
