#include "assembler/fixup/forward_refs.h"

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "assembler/expr/evaluator.h"
#include "assembler/output/output_buffer.h"

namespace karvelo {

namespace {

int64_t refCharge(const ForwardRef& ref) { return int64_t(sizeof(ForwardRef) + ref.text.size()); }

}  // namespace

void recordForwardRef(Assembler& a, SymbolTable& table, std::string_view text, int32_t fillIndex,
                      int32_t location, uint16_t line, PatchKind kind) {
  ForwardRef ref;
  ref.text.assign(text);
  ref.fillIndex = fillIndex;
  ref.location = uint16_t(uint32_t(location) & 0xFFFF);
  ref.line = line;
  ref.kind = kind;
  if (a.observer) ref.origin = a.observer->forwardReference(a.state.sourceName, line, a.state.macroDepth != 0);
  int64_t charge = refCharge(ref);
  chargeMemory(a, charge, "Forward references");
  table.charged += charge;
  table.pendingRefs.push_back(std::move(ref));
}

void resolveForwardRefs(Assembler& a, SymbolTable& table) {
  const bool wasFixingUp = a.fixingUp;
  a.fixingUp = true;
  while (!table.pendingRefs.empty()) {
    // Taken off the list before it is evaluated: the most recent first.
    ForwardRef ref = std::move(table.pendingRefs.back());
    table.pendingRefs.pop_back();
    int64_t charge = refCharge(ref);
    table.charged -= charge;
    releaseMemory(a, charge);

    if (a.observer) a.observer->resolvingReference(ref.origin);
    int32_t value = evaluateExpression(a, ref.text);
    if (isForward(value)) {
      reportUnresolved(a, ref.text, ref.line, ref.location);
      continue;
    }
    switch (ref.kind) {
      case PatchLow:
        patchByte(a, ref.fillIndex, value & 0xFF);
        break;
      case PatchWord:
        patchByte(a, ref.fillIndex, value & 0xFF);
        patchByte(a, ref.fillIndex + 1, (value >> 8) & 0xFF);
        break;
      case PatchBranch: {
        int32_t target = int32_t((uint32_t(ref.location) + 2) & 0xFFFF);
        int32_t offset = int32_t(uint32_t(value) - uint32_t(target));
        if (offset < -128 || offset > 127) {
          reportError(a, BRANCH_TOO_LONG, "(%ld)", long(offset));
        } else {
          patchByte(a, ref.fillIndex, offset & 0xFF);
        }
        break;
      }
      case PatchHigh:
        patchByte(a, ref.fillIndex, (value >> 8) & 0xFF);
        break;
      default:
        break;
    }
  }
  a.fixingUp = wasFixingUp;
}

}  // namespace karvelo
