#pragma once
// The state of one assembly run.
//
// AssemblerState holds every field the assembler's parts share, under the
// names the design gives them. One Assembler object owns the state of a run
// together with the streams and platform objects the run is given, so that
// many assemblies can run in one process (the tests do).

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembler/core/diagnostic.h"
#include "assembler/core/observer.h"
#include "platform/dos_text_reader.h"
#include "platform/platform.h"

namespace karvelo {

// Markers returned by evaluateExpression when an expression used a label that
// is not defined yet. Every caller treats a result of GLOBAL_FORWARD or more
// as a forward reference.
inline constexpr int32_t GLOBAL_FORWARD = 99999998;
inline constexpr int32_t LOCAL_FORWARD = 99999999;

// True for a result that stands for a forward reference.
[[nodiscard]] constexpr bool isForward(int32_t value) { return value >= GLOBAL_FORWARD; }

// The output image covers the addresses $0200 to $FFFF.
inline constexpr int32_t IMAGE_BASE = 0x0200;
inline constexpr int32_t IMAGE_SIZE = 0xFE00;  // 65024 bytes

class SymbolTable;
class MacroTable;
struct LoopFrame;
struct IncludeFrame;

// An owning pointer to an object of one of the subsystems above this layer:
// the subsystem that makes the object gives the way to destroy it, so that
// the state is destroyed without knowing the object's type.
template <typename T>
struct LayerDelete {
  void (*destroy)(T*) = nullptr;
  void operator()(T* p) const { destroy(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, LayerDelete<T>>;

// A new T for an Owned pointer (called where T is complete).
template <typename T, typename... Args>
[[nodiscard]] Owned<T> makeOwned(Args&&... args) {
  return Owned<T>(new T(std::forward<Args>(args)...), LayerDelete<T>{[](T* p) { delete p; }});
}

// A new frame of a stack linked through its member next: the stack is taken
// apart one frame at a time, so that destroying a long one never recurses.
template <typename T>
[[nodiscard]] Owned<T> makeFrame() {
  return Owned<T>(new T(), LayerDelete<T>{[](T* p) {
                    while (p) {
                      T* below = p->next.release();
                      delete p;
                      p = below;
                    }
                  }});
}

// An allocator for the output image: its memory comes zeroed from the
// system, so the bytes are made zero without being written, and the parts of
// the image a program never fills take no memory.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = n <= SIZE_MAX / sizeof(T) ? platform::allocateZeroed(n * sizeof(T)) : nullptr;
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { platform::releaseZeroed(p, n * sizeof(T)); }
  // A new element is left as the system made it: zero.
  template <typename U>
  void construct(U*) {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};
using ImageBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

struct AssemblerState {
  AssemblerState();
  ~AssemblerState();
  AssemblerState(const AssemblerState&) = delete;
  AssemblerState& operator=(const AssemblerState&) = delete;

  int16_t coreDump = 0;            // -c: core-dump output; ORG moves the fill index
  int16_t verbose = 0;             // -v: progress messages
  int16_t swapAngleOperators = 0;  // -bug: < and > exchange their meanings
  Owned<SymbolTable> globalSymbols;
  Owned<SymbolTable> localSymbols;  // the current local scope
  Owned<MacroTable> macroTable;
  int32_t locationCounter = 512;
  int32_t rsCounter = 0;
  int32_t rsLimit = 99999999;
  int32_t execAddress = 512;
  uint16_t lineNumber = 0;  // last line read from the current source file
  // The counts are kept in 32 bits so that a source with more than 32767
  // errors still ends with a failing exit status.
  int32_t errorCount = 0;
  int32_t warningCount = 0;
  int16_t definingMacro = 0;  // MACRO lines whose ENDM is still to come
  int16_t macroDepth = 0;     // macro expansions in progress
  int16_t skipDepth = 0;      // > 0 while a false branch is skipped
  int16_t ifDepth = 0;        // open IF blocks
  int32_t repeatCount = 1;    // set by REPEAT for the next statement
  int16_t running = 1;
  int16_t forceLong = 0;  // LONG: the next instruction takes its absolute form
  int16_t noForwardGlobal = 0;
  int16_t noForwardLocal = 0;
  int16_t radix = 10;
  int32_t freeTotal = 99999998;  // 99999998: no FREE seen
  std::unique_ptr<platform::DosTextReader> sourceFile;  // null while closed
  // The current line after comment removal or substitution: lineBuffer, or
  // while lineInSource is set, sourceLine, which views the source reader's
  // window (most lines of a file are taken from there as they stand) or the
  // copy a macro keeps of its line as built last, until the next line; closing
  // the file moves it into lineBuffer first. See currentLine and ownLine below.
  std::string lineBuffer;
  std::string_view sourceLine;
  bool lineInSource = false;
  std::string sourceName;  // current source file (an include file while one is read)
  std::string objectName;
  std::string symbolName;
  Owned<LoopFrame> loopStack;  // innermost open DO loop
  // Expression scanner: the text being read, the index of its next unread
  // character, the current character (0 at the end) and the current token.
  std::string exprText;
  size_t exprCursor = 0;
  int16_t lookahead = 0;
  std::string tokenText;
  bool usedGlobalForward = false;
  bool usedLocalForward = false;
  std::array<int16_t, 27> opcodeIndex{};  // first opcode row per letter A..Z, then 150
  std::string macroArgText;
  ImageBytes outputBuffer;  // IMAGE_SIZE bytes once created
  // The fill index is kept wider than 16 bits so that output running past the
  // end of the image is dropped instead of wrapping over earlier bytes.
  int32_t highWater = 0;
  int32_t fillIndex = 0;
  Owned<IncludeFrame> includeStack;  // innermost suspended file
};

// The current line (for messages, and for the line limit).
[[nodiscard]] inline std::string_view currentLine(const AssemblerState& s) {
  return s.lineInSource ? s.sourceLine : std::string_view(s.lineBuffer);
}

// lineBuffer, made the current line: what is written to it is the line.
[[nodiscard]] inline std::string& ownLine(AssemblerState& s) {
  s.lineInSource = false;
  return s.lineBuffer;
}

// What a run is given from outside.
struct Io {
  common::TextOutput& out;
  platform::Platform platform;
  // Bytes the run's tables, frames and stored lines may take before the run
  // stops with "Out of memory". Keeps a source that never ends its own
  // recursion from exhausting the machine.
  int64_t memoryLimit = int64_t(2) << 30;
  // When not 0, the run stops reading after this many lines (file lines and
  // replayed macro lines together), as if the source had ended there. Lets a
  // harness bound a source that loops for ever. So that the limit bounds the
  // work of a run, a line counts once for every LINE_LIMIT_UNIT characters it
  // has, and each further pass of a REPEAT counts as a line.
  int64_t lineLimit = 0;
};

// Thrown to end a run at once (out of memory, a source that cannot be
// reopened); runAssembly catches it.
struct FatalStop {};

struct Assembler {
  Assembler(common::TextOutput& out, platform::Platform platform) : io{out, platform}, printer(out) {}

  AssemblerState state;
  Io io;
  PrintingSink printer;
  // Where every counted message goes (see core/diagnostics.h): the printer
  // unless whatever drives the run sets a sink of its own before it starts.
  DiagnosticSink* diagnostics = &printer;
  // Told what the run does (see core/observer.h); none unless set before it starts.
  AssemblyObserver* observer = nullptr;
  bool fixingUp = false;    // forward references are being fixed up
  bool finalFixup = false;  // ... at the end of the assembly
  int64_t memoryUsed = 0;           // bytes charged against io.memoryLimit
  bool outsideImageReported = false;  // output beyond the image was reported
  bool stopped = false;             // the run ended through FatalStop
  int64_t linesHandled = 0;         // lines taken by the line loop so far
};

// The characters of a line that count as one line against io.lineLimit.
inline constexpr int64_t LINE_LIMIT_UNIT = 256;

// Counts the current line against io.lineLimit; true once the limit is
// passed (never when there is no limit).
[[nodiscard]] bool countAgainstLineLimit(Assembler& a);
[[nodiscard]] inline bool passLineLimit(Assembler& a) { return a.io.lineLimit != 0 && countAgainstLineLimit(a); }

// Charges bytes against the run's memory limit; over the limit the run stops
// through outOfMemory(what).
void chargeMemory(Assembler& a, int64_t bytes, const char* what);
// Gives back bytes charged before.
void releaseMemory(Assembler& a, int64_t bytes);

}  // namespace karvelo
