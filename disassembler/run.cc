#include "disassembler/run.h"

#include <new>

#include "common/file_names.h"
#include "common/format.h"
#include "disassembler/passes.h"

namespace delovan {

namespace {

constexpr int32_t DEFAULT_STARTLOC = 24576;  // $6000
constexpr int32_t DEFAULT_DATALOC = 65535;   // $FFFF

constexpr const char* OUT_OF_MEMORY = "Not enough memory to run.\n";

bool isUsageRequest(const std::string& arg) { return arg == "?" || arg == "-?" || common::equalsIgnoreCase(arg, "-h"); }

int runCommandLine(Disassembler& d, const std::vector<std::string>& args) {
  d.state.exitStatus = 0;
  if (args.empty()) {
    showUsage(d.out);
    return 0;
  }
  // filename and outname are unset while empty, startloc and dataloc while
  // negative: the next positional argument fills the first unset one.
  std::string filename;
  std::string outname;
  int32_t startloc = -1;
  int32_t dataloc = -1;
  d.state.extraComments = false;
  for (const std::string& arg : args) {
    if (isUsageRequest(arg)) {
      showUsage(d.out);
    } else if (common::equalsIgnoreCase(arg, "-x")) {
      d.state.extraComments = true;
    } else if (!arg.empty() && arg[0] == '-') {
      common::print(d.out, "*** Unknown option (%s) ***\n", arg.c_str());
      d.state.exitStatus = 1;
    } else if (filename.empty()) {
      filename = arg;
    } else if (outname.empty()) {
      outname = arg;
    } else if (startloc < 0) {
      startloc = parseDecimal(arg);
    } else if (dataloc < 0) {
      dataloc = parseDecimal(arg);
    } else {
      common::print(d.out, "*** Extraneous parameter (%s) ***\n", arg.c_str());
      d.state.exitStatus = 1;
    }
  }
  if (startloc < 0) startloc = DEFAULT_STARTLOC;
  if (dataloc < 0) dataloc = DEFAULT_DATALOC;
  if (!filename.empty()) {
    if (common::getExtension(filename).empty()) common::setExtension(filename, "C64");
    if (outname.empty()) {
      outname = "NUL";
    } else if (!common::equalsIgnoreCase(outname, "NUL") && common::getExtension(outname).empty()) {
      common::setExtension(outname, "ASM");
    }
    disassemble(d, filename, outname, startloc, dataloc);
  }
  return d.state.exitStatus;
}

}  // namespace

int delovanMain(const std::vector<std::string>& args, std::ostream& out, platform::Platform platform) {
  try {
    Disassembler d{DisassemblerState{}, out, platform};
    return runCommandLine(d, args);
  } catch (const std::bad_alloc&) {
    out << OUT_OF_MEMORY;
    return 1;
  }
}

void showUsage(std::ostream& out) {
  out << BANNER << '\n'
      << "----------------------------------------\n\n"
      << "USAGE:\n------\n"
      << "  DELOVAN -h\n"
      << "    - Prints this message\n"
      << "  DELOVAN [options] filename outname startloc\n"
      << "    - Disassembles from filename into outname, assuming it starts\n"
      << "      at startloc.\n"
      << "  DELOVAN [options] filename outname startloc dataloc\n"
      << "    - Disassembles assuming that bytes after dataloc are not code.\n"
      << "Options: -x = print extra data as comments\n";
}

int64_t findFileSize(platform::FileSystem& files, const std::string& name) {
  std::vector<platform::FoundFile> found = files.findFiles(name);
  return found.empty() ? -1 : found.front().size;
}

int32_t parseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + uint32_t(text[i] - '0');
  return int32_t(negative ? 0u - value : value);
}

void disassemble(Disassembler& d, const std::string& filename, const std::string& outname, int32_t startloc,
                 int32_t dataloc) {
  DisassemblerState& state = d.state;
  common::print(d.out, "Disassembling %s into %s from %ld to %ld\n", filename.c_str(), outname.c_str(), long(startloc),
                long(dataloc));
  state.fileSize = findFileSize(d.platform.files, filename);
  state.startAddress = startloc;
  if (!createLabelTable(state.labels)) {
    d.out << OUT_OF_MEMORY;
    state.exitStatus = 1;
    return;
  }
  d.out << "PASS 1\n";
  std::unique_ptr<platform::InputFile> input = d.platform.files.openRead(filename);
  if (!input) {
    common::print(d.out, "*** Cannot read from file %s ***\n", filename.c_str());
    state.exitStatus = 1;
    return;
  }
  state.inputFile = std::make_unique<ByteReader>(std::move(input));
  scanLabels(state, startloc, dataloc);
  if (!state.inputFile->rewind()) {
    common::print(d.out, "*** Cannot read from file %s ***\n", filename.c_str());
    state.exitStatus = 1;
    state.inputFile.reset();
    return;
  }
  std::unique_ptr<platform::OutputFile> output = d.platform.files.create(outname);
  if (!output) {
    common::print(d.out, "*** Cannot write to file %s ***\n", outname.c_str());
    state.exitStatus = 1;
    state.inputFile.reset();
    return;
  }
  state.outputFile = std::make_unique<platform::DosTextWriter>(std::move(output));
  d.out << "PASS 2\n";
  state.outputFile->write(common::format("; %s\n", BANNER));
  state.outputFile->write(common::format("; REVERSE ASSEMBLY OF %s\n\n\tORG\t$%x\n\n", filename.c_str(),
                                         unsigned(uint32_t(startloc) & 0xFFFFu)));
  writeListing(state, startloc, dataloc);
  // A listing that could not be written completely (a full disk) is
  // reported rather than left to look like a success.
  if (!state.outputFile->close()) {
    common::print(d.out, "*** Cannot write to file %s ***\n", outname.c_str());
    state.exitStatus = 1;
  }
  state.outputFile.reset();
  state.inputFile.reset();
}

}  // namespace delovan
