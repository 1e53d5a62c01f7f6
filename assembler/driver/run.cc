#include "assembler/driver/run.h"

#include <new>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/directives/equates.h"
#include "assembler/directives/repetition.h"
#include "assembler/driver/statement.h"
#include "assembler/encode/opcode_table.h"
#include "assembler/expr/evaluator.h"
#include "assembler/fixup/forward_refs.h"
#include "assembler/fixup/labels.h"
#include "assembler/macros/expansion.h"
#include "assembler/macros/macro_table.h"
#include "assembler/output/output_buffer.h"
#include "assembler/source/source_reader.h"
#include "assembler/symbols/symbol_file.h"
#include "assembler/symbols/symbol_table.h"
#include "common/file_names.h"

namespace karvelo {

namespace {

constexpr const char* PROGRAM_VERSION = "KARVELO V1.0";
constexpr const char* AUTHOR = "the KARVELO developers";
constexpr const char* RELEASE_DATE = "29 Apr 1992";

// Everything from opening the tables to the symbol file; runAssembly wraps it
// so that a fatal stop ends the run cleanly.
void assemble(Assembler& a) {
  AssemblerState& s = a.state;
  s.errorCount = 0;
  s.warningCount = 0;
  s.radix = 10;
  s.freeTotal = 99999998;

  if (!openSource(a, s.sourceName)) {
    reportFailure(a, CANNOT_READ_SOURCE, s.sourceName);
    return;
  }
  s.loopStack.reset();
  buildOpcodeIndex(s.opcodeIndex);
  s.includeStack.reset();
  createOutputBuffer(a);
  s.globalSymbols = createSymbols(a, "Symbol table");
  s.localSymbols = createSymbols(a, "Local symbol table");
  chargeMemory(a, int64_t(sizeof(MacroTable)) + MACRO_SLOTS * int64_t(sizeof(MacroSlot)), "Macro definition table");
  s.macroTable = makeOwned<MacroTable>();

  s.lineNumber = 0;
  s.locationCounter = 512;
  setOrigin(a, 512);
  s.execAddress = s.locationCounter;
  s.rsCounter = 0;
  s.rsLimit = 99999999;
  s.forceLong = s.noForwardGlobal = s.noForwardLocal = 0;
  s.repeatCount = 1;
  s.definingMacro = s.macroDepth = s.skipDepth = s.ifDepth = 0;
  s.running = 1;

  defineLabel(a, "__6502__", 1);
  defineLabel(a, "__MSDOS__", 1);
  defineLabel(a, "__KARVELO__", 1);

  assembleLines(a);

  if (s.definingMacro != 0) reportError(a, MACRO_NOT_TERMINATED);
  if (s.macroDepth != 0) reportError(a, MACRO_NOT_COMPLETED);
  if (s.ifDepth != 0) reportError(a, NOT_ENOUGH_ENDIF);
  if (s.loopStack) reportError(a, LOOP_NOT_COMPLETED);

  if (s.verbose) say(a, "Fixing forward references ... ");
  a.finalFixup = true;
  resolveForwardRefs(a, *s.localSymbols);
  resolveForwardRefs(a, *s.globalSymbols);
  a.finalFixup = false;
  if (s.verbose) say(a, "Done\n");

  if (s.warningCount == 1) {
    say(a, "1 WARNING WAS ISSUED\n");
  } else if (s.warningCount > 1) {
    say(a, "%d WARNINGS WERE ISSUED\n", int(s.warningCount));
  }
  if (s.errorCount == 1) {
    say(a, "1 ERROR WAS REPORTED\n");
  } else if (s.errorCount > 1) {
    say(a, "%d ERRORS WERE REPORTED\n", int(s.errorCount));
  }

  writeObjectFile(a, s.objectName);
  writeSymbolFile(a, *s.globalSymbols, s.symbolName);
}

}  // namespace

void printUsage(Assembler& a) {
  say(a, "%s written by %s %s\n", PROGRAM_VERSION, AUTHOR, RELEASE_DATE);
  say(a, "-----------------------------------------------\n");
  say(a, "\nUsage\n-----\n");
  say(a, "KARVELO  -h   Prints this message.\n");
  say(a, "KARVELO [options] infile[.ASM] [outfile[.OBJ/.200] [symfile[.SYM]]]\n");
  say(a, "    = Assemble a 6502 program.\n");
  say(a, "Options: -c -v -bug\n\n");
  say(a, "Output can be supressed by using an output file of NUL.\n");
  say(a, "By default no symbol file is output.\n");
  say(a, "The default assembly address is $0200, and the output file is\n");
  say(a, "a simple binary dump of the opcodes assembled [.OBJ file].\n");
  say(a, "The -c option allows a coredump of memory from $0200 upwards,\n");
  say(a, "[.200 file] allowing the ORG operand to work correctly.\n");
  say(a, "The -bug option switchs the < and > operators for PDS compatability.\n");
  say(a, "The -v option cause verbose output.\n");
}

void runAssembly(Assembler& a) {
  try {
    assemble(a);
  } catch (const FatalStop&) {
    a.stopped = true;
  } catch (const std::bad_alloc&) {
    a.stopped = true;
    say(a, "*** Out of memory - %s ***\n", "Symbol table");
    say(a, "*** Program aborted ***\n");
  }
  closeSource(a);
  a.io.out.flush();
}

int runCommandLine(Assembler& a, const std::vector<std::string>& args) {
  AssemblerState& s = a.state;
  if (args.empty()) {
    printUsage(a);
    return 0;
  }
  s.sourceName.clear();
  s.objectName.clear();
  s.symbolName.clear();
  s.coreDump = s.verbose = s.swapAngleOperators = 0;
  int status = 0;
  int positional = 0;
  for (const std::string& arg : args) {
    if (arg == "?" || arg == "-?" || common::equalsIgnoreCase(arg, "-h")) {
      printUsage(a);
    } else if (common::equalsIgnoreCase(arg, "-c")) {
      s.coreDump = 1;
    } else if (common::equalsIgnoreCase(arg, "-v")) {
      s.verbose = 1;
    } else if (common::equalsIgnoreCase(arg, "-bug")) {
      s.swapAngleOperators = 1;
    } else if (!arg.empty() && arg[0] == '-') {
      say(a, "*** Unknown option (%s) ***\n", arg.c_str());
      status = 1;
    } else if (positional == 0) {
      s.sourceName = arg;
      ++positional;
    } else if (positional == 1) {
      s.objectName = arg;
      ++positional;
    } else if (positional == 2) {
      s.symbolName = arg;
      ++positional;
    } else {
      say(a, "*** Extraneous parameter (%s) ***\n", arg.c_str());
      status = 1;
    }
  }
  if (s.sourceName.empty()) return status;

  if (common::getExtension(s.sourceName).empty()) common::setExtension(s.sourceName, "ASM");
  if (s.objectName.empty()) {
    s.objectName = s.sourceName;
    common::setExtension(s.objectName, s.coreDump ? "200" : "OBJ");
  } else if (!common::equalsIgnoreCase(s.objectName, "NUL") && common::getExtension(s.objectName).empty()) {
    common::setExtension(s.objectName, "OBJ");
  }
  if (!s.symbolName.empty()) {
    if (common::getExtension(s.symbolName).empty()) common::setExtension(s.symbolName, "SYM");
  } else {
    s.symbolName = "NUL";
  }

  runAssembly(a);
  if (a.stopped || s.errorCount > 0) status = 1;
  return status;
}

int karveloMain(const std::vector<std::string>& args, common::TextOutput& out, platform::Platform platform) {
  Assembler a(out, platform);
  int status = runCommandLine(a, args);
  out.flush();
  return status;
}

void endDirective(Assembler& a, std::string_view /*label*/, std::string_view operand) {
  AssemblerState& s = a.state;
  if (!operand.empty()) {
    int32_t value = evaluateExpression(a, operand);
    if (isForward(value)) {
      reportError(a, FORWARD_IN_EXEC);
    } else {
      s.execAddress = value;
    }
  }
  closeAllSources(a);
  s.skipDepth = 0;
  s.ifDepth = 0;
  s.running = 0;
}

}  // namespace karvelo
