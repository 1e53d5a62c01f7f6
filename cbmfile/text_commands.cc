// The subcommands for text around programs: list, tokenize and vice.

#include <memory>
#include <ostream>

#include "basiclist/program_decoder.h"
#include "cbmfile/addresses.h"
#include "cbmfile/commands.h"
#include "cbmfile/prg.h"
#include "cbmfile/tokenizer.h"
#include "cbmfile/vice_labels.h"
#include "common/ascii_case.h"
#include "common/format.h"

namespace cbmfile {

namespace {

// Reads up to two bytes; true when both were there and hold address.
bool startsWithAddress(platform::InputFile& file, uint16_t address) {
  unsigned char bytes[2];
  size_t got = 0;
  while (got < 2) {
    size_t n = file.read(bytes + got, 2 - got);
    if (n == 0) break;
    got += n;
  }
  return got == 2 && (bytes[0] | (bytes[1] << 8)) == address;
}

// The load address option of list and tokenize; nothing after a message.
std::optional<uint16_t> loadOption(Run& run, std::string_view subcommand, const ParsedArgs& parsed,
                                   std::string_view option) {
  const std::string* text = parsed.value(option);
  if (!text) return C64_BASIC_START;
  std::optional<uint16_t> address = parseAddress(*text);
  if (!address) {
    (void)usageError(run, subcommand,
                     common::format("%.*s %s is no address from $0000 to $FFFF", int(option.size()), option.data(),
                                    text->c_str()));
  }
  return address;
}

}  // namespace

int listCommand(Run& run, const Args& args) {
  constexpr OptionSpec OPTIONS[] = {{"--load", OptionValue::REQUIRED}};
  std::optional<ParsedArgs> parsed = parseArgs(run, "list", args, OPTIONS);
  if (!parsed) return 1;
  if (parsed->positional.empty()) return usageError(run, "list", "no file named");
  std::optional<uint16_t> load = loadOption(run, "list", *parsed, "--load");
  if (!load) return 1;
  int status = 0;
  for (const std::string& name : parsed->positional) {
    std::unique_ptr<platform::InputFile> file = run.files.openRead(name);
    if (!file) {
      complain(run, "cannot read %s", name.c_str());
      status = 1;
      continue;
    }
    // The heading pembrix writes, with the path in capitals.
    std::string heading = name;
    common::toUpperAscii(heading);
    common::print(run.out, "\nFILE: %s\n", heading.c_str());
    if (!startsWithAddress(*file, *load) && !file->seek(0)) {
      complain(run, "cannot read %s", name.c_str());
      status = 1;
      continue;
    }
    if (!pembrix::listProgram(*file, run.out)) status = 1;
  }
  return status;
}

int tokenizeCommand(Run& run, const Args& args) {
  constexpr OptionSpec OPTIONS[] = {{"--prg", OptionValue::OPTIONAL_ADDRESS}};
  std::optional<ParsedArgs> parsed = parseArgs(run, "tokenize", args, OPTIONS);
  if (!parsed) return 1;
  const std::vector<std::string>& positional = parsed->positional;
  if (positional.empty() || positional.size() > 2) {
    return usageError(run, "tokenize", "tokenize takes IN and possibly OUT");
  }
  const bool prg = parsed->has("--prg");
  std::optional<uint16_t> load = loadOption(run, "tokenize", *parsed, "--prg");
  if (!load) return 1;
  const std::string& input = positional[0];
  std::optional<std::string> output =
      outputName(run, input, positional.size() == 2 ? &positional[1] : nullptr, prg ? "prg" : "C64");
  if (!output) return 1;
  std::optional<std::vector<std::string>> lines = readTextLines(run, input);
  if (!lines) return 1;
  std::variant<TokenizedProgram, ListingError> result = tokenizeListing(*lines, *load);
  if (const ListingError* error = std::get_if<ListingError>(&result)) {
    complain(run, "%s:%zu:%zu: %s", input.c_str(), error->line, error->column, error->message.c_str());
    return 1;
  }
  const TokenizedProgram& program = std::get<TokenizedProgram>(result);
  if (!writeOutput(run, *output, prg ? makePrg(*load, program.bytes) : program.bytes)) return 1;
  common::print(run.out, "%s: %zu line%s, %zu bytes of program linked for %s%s\n", output->c_str(), program.lines,
                program.lines == 1 ? "" : "s", program.bytes.size(), describeAddress(*load).c_str(),
                prg ? ", behind that load address" : ", without a load address");
  return 0;
}

int viceCommand(Run& run, const Args& args) {
  constexpr OptionSpec OPTIONS[] = {{"--predefined", OptionValue::NONE}, {"--underscores", OptionValue::NONE}};
  std::optional<ParsedArgs> parsed = parseArgs(run, "vice", args, OPTIONS);
  if (!parsed) return 1;
  const std::vector<std::string>& positional = parsed->positional;
  if (positional.empty() || positional.size() > 2) return usageError(run, "vice", "vice takes SYMFILE and possibly OUT");
  const std::string& input = positional[0];
  std::optional<std::string> output = outputName(run, input, positional.size() == 2 ? &positional[1] : nullptr, "lbl");
  if (!output) return 1;
  std::optional<std::vector<std::string>> lines = readTextLines(run, input);
  if (!lines) return 1;
  std::variant<std::vector<SymbolLine>, SymbolFileError> symbols = readSymbolLines(*lines);
  if (const SymbolFileError* error = std::get_if<SymbolFileError>(&symbols)) {
    complain(run, "%s:%zu: %s", input.c_str(), error->line, error->message.c_str());
    return 1;
  }
  ViceOptions options;
  options.keepPredefined = parsed->has("--predefined");
  options.underscores = parsed->has("--underscores");
  ViceLabels labels = makeViceLabels(std::get<std::vector<SymbolLine>>(symbols), options);
  for (const std::string& line : labels.omitted) run.out << "left out " << line << '\n';
  if (!writeOutput(run, *output, labels.text)) return 1;
  common::print(run.out, "%s: %zu label%s for the VICE monitor\n", output->c_str(), labels.written,
                labels.written == 1 ? "" : "s");
  return 0;
}

}  // namespace cbmfile
