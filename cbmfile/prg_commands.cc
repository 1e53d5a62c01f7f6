// The subcommands for PRG files: info, strip and prg.

#include <ostream>

#include "cbmfile/addresses.h"
#include "cbmfile/commands.h"
#include "cbmfile/delovan_line.h"
#include "cbmfile/prg.h"
#include "common/format.h"

namespace cbmfile {

namespace {

void describeFile(Run& run, const std::string& name, const Prg& prg) {
  std::ostream& out = run.out;
  const uint32_t size = uint32_t(prg.body.size());
  common::print(out, "%s\n", name.c_str());
  common::print(out, "  load address  %s\n", describeAddress(prg.loadAddress).c_str());
  if (size == 0) {
    out << "  size          0 bytes: nothing is loaded\n";
    return;
  }
  const uint32_t last = prg.loadAddress + size - 1;
  common::print(out, "  last byte     %s%s\n", describeAddress(last).c_str(),
                last >= ADDRESS_SPACE ? ", past $FFFF: the file cannot be loaded whole" : "");
  common::print(out, "  size          %u bytes after the load address\n", unsigned(size));
  std::optional<BasicProgram> program = findBasicProgram(prg.body, prg.loadAddress);
  if (!program) {
    out << "  BASIC         no: the bytes are no chain of BASIC lines from the load address\n";
    return;
  }
  const size_t lines = program->lines.size();
  std::string numbers;
  if (lines == 1) numbers = common::format(" (%u)", unsigned(program->lines.front().number));
  if (lines > 1) {
    numbers = common::format(" (%u to %u)", unsigned(program->lines.front().number),
                             unsigned(program->lines.back().number));
  }
  common::print(out, "  BASIC         yes: %zu line%s%s, ending at %s\n", lines, lines == 1 ? "" : "s",
                numbers.c_str(), describeAddress(prg.loadAddress + uint32_t(program->end) - 1).c_str());
  if (program->end < size) {
    common::print(out, "  after BASIC   %u bytes from %s\n", unsigned(size - program->end),
                  describeAddress(prg.loadAddress + uint32_t(program->end)).c_str());
  }
  std::optional<SysCall> sys = findSysCall(*program);
  if (!sys) return;
  if (!sys->address) {
    common::print(out, "  starts at     SYS in line %u, whose argument is not a plain number\n",
                  unsigned(sys->lineNumber));
    return;
  }
  const uint32_t start = *sys->address;
  const bool inside = start >= prg.loadAddress && start <= last;
  common::print(out, "  starts at     %s: SYS %u in line %u, %s the file\n", describeAddress(start).c_str(),
                unsigned(start), unsigned(sys->lineNumber), inside ? "inside" : "outside");
}

// The bytes of a PRG file, which splitPrg takes apart; nothing after a
// message when the file cannot be read or is too short.
std::optional<std::string> readPrg(Run& run, const std::string& name) {
  std::optional<std::string> bytes = readInput(run, name);
  if (bytes && !splitPrg(*bytes)) {
    complain(run, "%s is too short to start with a load address", name.c_str());
    return std::nullopt;
  }
  return bytes;
}

// An address argument; nothing after a message.
std::optional<uint16_t> addressArgument(Run& run, std::string_view subcommand, const std::string& text,
                                        const char* what) {
  std::optional<uint16_t> address = parseAddress(text);
  if (!address) {
    (void)usageError(run, subcommand, common::format("%s %s is no address from $0000 to $FFFF", what, text.c_str()));
  }
  return address;
}

int corePrg(Run& run, const std::vector<std::string>& positional) {
  if (positional.size() < 2 || positional.size() > 4) {
    return usageError(run, "prg", "--core takes IN, START and possibly END and OUT");
  }
  const std::string& input = positional[0];
  std::optional<uint16_t> start = addressArgument(run, "prg", positional[1], "START");
  if (!start) return 1;
  std::optional<std::string> image = readInput(run, input);
  if (!image) return 1;
  if (image->empty()) {
    complain(run, "%s is empty", input.c_str());
    return 1;
  }
  const uint32_t imageEnd = CORE_IMAGE_START + uint32_t(image->size()) - 1;
  uint32_t end = imageEnd;
  if (positional.size() >= 3) {
    std::optional<uint16_t> given = addressArgument(run, "prg", positional[2], "END");
    if (!given) return 1;
    end = *given;
  }
  if (*start < CORE_IMAGE_START || *start > imageEnd || end < *start || end > imageEnd) {
    complain(run, "%s holds $0200 to %s: %s to %s does not lie in it", input.c_str(),
             common::format("$%04X", unsigned(imageEnd)).c_str(), common::format("$%04X", unsigned(*start)).c_str(),
             common::format("$%04X", unsigned(end)).c_str());
    return 1;
  }
  std::optional<std::string> output = outputName(run, input, positional.size() == 4 ? &positional[3] : nullptr, "prg");
  if (!output) return 1;
  std::string_view body = std::string_view(*image).substr(*start - CORE_IMAGE_START, end - *start + 1);
  if (!writeOutput(run, *output, makePrg(*start, body))) return 1;
  common::print(run.out, "%s: load address %s, %zu bytes after it, from %s\n", output->c_str(),
                describeAddress(*start).c_str(), body.size(), input.c_str());
  return 0;
}

}  // namespace

int infoCommand(Run& run, const Args& args) {
  std::optional<ParsedArgs> parsed = parseArgs(run, "info", args, {});
  if (!parsed) return 1;
  const std::vector<std::string>& files = parsed->positional;
  if (files.empty()) return usageError(run, "info", "no file named");
  int status = 0;
  bool first = true;
  for (const std::string& name : files) {
    std::optional<std::string> bytes = readPrg(run, name);
    if (!bytes) {
      status = 1;
      continue;
    }
    if (!first) run.out << '\n';
    first = false;
    describeFile(run, name, *splitPrg(*bytes));
  }
  return status;
}

int stripCommand(Run& run, const Args& args) {
  std::optional<ParsedArgs> parsed = parseArgs(run, "strip", args, {});
  if (!parsed) return 1;
  const std::vector<std::string>& positional = parsed->positional;
  if (positional.empty() || positional.size() > 2) return usageError(run, "strip", "strip takes IN and possibly OUT");
  const std::string& input = positional[0];
  std::optional<std::string> output = outputName(run, input, positional.size() == 2 ? &positional[1] : nullptr, "C64");
  if (!output) return 1;
  if (std::optional<std::string> problem = nameProblem(*output)) {
    complain(run, "%s: %s", output->c_str(), problem->c_str());
    return 1;
  }
  std::optional<std::string> bytes = readPrg(run, input);
  if (!bytes) return 1;
  const Prg prg = *splitPrg(*bytes);
  if (!writeOutput(run, *output, prg.body)) return 1;
  common::print(run.out, "%s: load address %s, %zu bytes written to %s\n", input.c_str(),
                describeAddress(prg.loadAddress).c_str(), prg.body.size(), output->c_str());
  run.out << delovanCommand(*output, prg.loadAddress) << '\n';
  return 0;
}

int prgCommand(Run& run, const Args& args) {
  constexpr OptionSpec OPTIONS[] = {{"--core", OptionValue::NONE}};
  std::optional<ParsedArgs> parsed = parseArgs(run, "prg", args, OPTIONS);
  if (!parsed) return 1;
  const std::vector<std::string>& positional = parsed->positional;
  if (parsed->has("--core")) return corePrg(run, positional);
  if (positional.size() < 2 || positional.size() > 3) {
    return usageError(run, "prg", "prg takes ADDRESS, IN and possibly OUT");
  }
  std::optional<uint16_t> address = addressArgument(run, "prg", positional[0], "ADDRESS");
  if (!address) return 1;
  const std::string& input = positional[1];
  std::optional<std::string> output = outputName(run, input, positional.size() == 3 ? &positional[2] : nullptr, "prg");
  if (!output) return 1;
  std::optional<std::string> body = readInput(run, input);
  if (!body) return 1;
  if (*address + body->size() > ADDRESS_SPACE) {
    complain(run, "%s (%zu bytes) loaded at %s runs past $FFFF", input.c_str(), body->size(),
             common::format("$%04X", unsigned(*address)).c_str());
    return 1;
  }
  if (!writeOutput(run, *output, makePrg(*address, *body))) return 1;
  common::print(run.out, "%s: load address %s, %zu bytes after it\n", output->c_str(), describeAddress(*address).c_str(),
                body->size());
  return 0;
}

}  // namespace cbmfile
