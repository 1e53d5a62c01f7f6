#pragma once
// Program files (PRG): a 16-bit load address, low byte first, then the bytes
// that are loaded there. A BASIC program among them is a chain of lines, each
// with a link word holding the address of the next line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cbmfile {

// Where the BASIC of the C64 keeps its programs.
inline constexpr uint16_t C64_BASIC_START = 0x0801;

// The address of the first byte of a core-dump image.
inline constexpr uint16_t CORE_IMAGE_START = 0x0200;

// A PRG file taken apart: its load address and the bytes loaded there (a
// view into the file's bytes).
struct Prg {
  uint16_t loadAddress = 0;
  std::string_view body;
};

// Splits a file into its load address and body; nothing when it is shorter
// than the two address bytes.
[[nodiscard]] std::optional<Prg> splitPrg(std::string_view file);

// A load address in front of body: the bytes of a PRG file.
[[nodiscard]] std::string makePrg(uint16_t loadAddress, std::string_view body);

// One line of a BASIC program in memory.
struct BasicLine {
  uint32_t address = 0;   // where its link word lies
  uint16_t number = 0;
  std::string_view text;  // the bytes between the line number and the end byte
};

// A BASIC program found at the start of a body: its lines and where the
// zero link that ends it stops (the first offset after the program).
struct BasicProgram {
  std::vector<BasicLine> lines;
  size_t end = 0;
};

// The BASIC program that body holds when it is loaded at loadAddress: every
// link word holds the address just after its line's end byte, as the C64
// computes them, and a zero link ends the chain inside body (bytes may
// follow it). Nothing when body is not such a chain.
[[nodiscard]] std::optional<BasicProgram> findBasicProgram(std::string_view body, uint16_t loadAddress);

// The address a line starts the machine code at when it holds a SYS
// statement whose argument is a number (SYS 2061, SYS(2061)); the first
// such statement of the program counts.
struct SysCall {
  uint16_t lineNumber = 0;
  std::optional<uint32_t> address;  // nothing when the argument is not a plain number
};

// The first SYS statement of the program (outside quotes, before any REM of
// its line), if there is one.
[[nodiscard]] std::optional<SysCall> findSysCall(const BasicProgram& program);

}  // namespace cbmfile
