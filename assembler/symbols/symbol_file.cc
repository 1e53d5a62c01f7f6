#include "assembler/symbols/symbol_file.h"

#include "assembler/core/diagnostics.h"
#include "common/file_names.h"
#include "common/format.h"
#include "platform/text_writer.h"

namespace karvelo {

namespace {

// A symbol file that is lost counts as an error, as a lost object file does.
void cannotWriteSymbols(Assembler& a, const std::string& name) { reportFailure(a, CANNOT_WRITE_SYMBOLS, name); }

}  // namespace

void writeSymbolFile(Assembler& a, const SymbolTable& table, const std::string& name) {
  // The null device takes everything: there is nothing to format for it.
  if (common::isNullDevice(name)) return;
  std::unique_ptr<platform::OutputFile> file = a.io.platform.files.create(name);
  if (!file) {
    cannotWriteSymbols(a, name);
    return;
  }
  platform::DosTextWriter writer(std::move(file));
  for (const Symbol& symbol : table.chainOrder()) {
    writer.write(common::format("%.*s\tequ\t%5ld\n", int(symbol.name.size()), symbol.name.data(), long(symbol.value)));
  }
  if (!writer.close()) cannotWriteSymbols(a, name);
}

}  // namespace karvelo
