#pragma once
// Label tables.
//
// A SymbolTable maps label names (compared without regard to the case of the
// ASCII letters) to signed 32-bit values, and carries the forward references
// recorded against it. The tables behave as hash tables of 997 chains with
// new entries at the head of their chain: that order is what the symbol file
// shows. Lookups themselves go through a larger open-addressed index, so a
// table with hundreds of thousands of labels stays fast, and emptying a table
// costs work in proportion to what it holds, not to its 997 chains.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/core/assembler_state.h"
#include "common/ascii_case.h"
#include "platform/growing_array.h"

namespace karvelo {

inline constexpr int SYMBOL_BUCKETS = 997;

namespace detail {

[[gnu::always_inline]] inline uint64_t load64(const char* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

[[gnu::always_inline]] inline uint64_t load32(const char* p) {
  uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}

// Equality of the n bytes at x and y, a few at a time.
[[gnu::always_inline]] inline bool sameBytes(const char* x, const char* y, size_t n) {
  if (n >= 8) {
    bool alike = load64(x) == load64(y);
    for (size_t i = 8; i + 8 < n; i += 8) alike &= load64(x + i) == load64(y + i);
    return alike && load64(x + n - 8) == load64(y + n - 8);
  }
  if (n >= 4) return load32(x) == load32(y) && load32(x + n - 4) == load32(y + n - 4);
  bool alike = true;
  for (size_t i = 0; i < n; ++i) alike &= x[i] == y[i];
  return alike;
}

// Equality of two names of n bytes ignoring the case of the ASCII letters;
// names that are written alike, the usual case, are compared a few bytes at
// a time.
[[gnu::always_inline]] inline bool sameName(const char* x, const char* y, size_t n) {
  if (__builtin_expect(sameBytes(x, y, n), true)) return true;
  return common::equalsIgnoreCase(std::string_view(x, n), std::string_view(y, n));
}

}  // namespace detail

enum PatchKind : int16_t {
  PatchLow = 1,     // one byte: bits 0 to 7 of the value
  PatchWord = 2,    // bits 0 to 7, then bits 8 to 15 at the next index
  PatchBranch = 3,  // one byte: value - (location + 2)
  PatchHigh = 4,    // one byte: bits 8 to 15 of the value
};

// One operand whose value was not known when it was assembled.
struct ForwardRef {
  std::string text;       // the operand or item text to evaluate again
  int32_t fillIndex = 0;  // output index of the first placeholder byte
  uint16_t location = 0;  // low 16 bits of the location counter at recording
  uint16_t line = 0;      // line number at recording
  int16_t kind = 0;       // a PatchKind
  uint32_t origin = 0;    // what an observer numbered it (see core/observer.h)
};

// One label as the symbol file lists it.
struct Symbol {
  std::string_view name;  // as written in the definition, without a leading "!"
  int32_t value = 0;
};

// The chain a name hashes to: the sum of its bytes, with a-z folded to A-Z,
// modulo 997.
[[nodiscard]] int symbolHash(std::string_view name);

class SymbolTable {
 public:
  // The value stored under name, or null.
  [[nodiscard]] int32_t* find(std::string_view name);
  // The value stored under name; a name not in the table yet is entered with
  // value first, and inserted tells which happened.
  int32_t* findOrInsert(std::string_view name, int32_t value, bool& inserted);
  // The value of the label find found first since the last call when that
  // label is name, written alike, the usual case of "X = X+1" and of
  // "X = (X+Y)&1"; null otherwise.
  [[nodiscard]] int32_t* takeFirstFound(std::string_view name) {
    const uint32_t first = firstFound_;
    firstFound_ = 0;
    if (first == 0) return nullptr;
    const size_t record = first - 1;
    if (records_[record + LENGTH] != name.size() || !detail::sameBytes(nameAt(record), name.data(), name.size())) {
      return nullptr;
    }
    return valueAt(record);
  }
  // Removes every label and every pending reference.
  void clear();
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] size_t size() const { return count_; }
  // The labels in chain order: chain 0 to 996, newest first within a chain.
  // The names stay valid until the table changes.
  [[nodiscard]] std::vector<Symbol> chainOrder() const;
  // Bytes this table has charged against the run's memory limit.
  int64_t charged = 0;

  // Pending forward references; the back is the most recent (the head of
  // the list).
  std::vector<ForwardRef> pendingRefs;

 private:
  // A label is a record in records_: its value, the length of its name and
  // the name itself, padded to whole units (its index hash is in its index
  // entry). Labels are kept this small because a program may define
  // hundreds of thousands, and a lookup finds the name next to the value.
  static constexpr size_t VALUE = 0, LENGTH = 1, NAME = 2;
  [[nodiscard]] static size_t recordUnits(size_t nameLength) { return NAME + (nameLength + 3) / 4; }
  [[nodiscard]] const char* nameAt(size_t record) const {
    return reinterpret_cast<const char*>(records_.data() + record + NAME);
  }
  [[nodiscard]] std::string_view nameOf(size_t record) const {
    return std::string_view(nameAt(record), records_[record + LENGTH]);
  }
  [[nodiscard]] int32_t* valueAt(size_t record) { return reinterpret_cast<int32_t*>(&records_[record + VALUE]); }

  [[gnu::noinline]] void grow();
  size_t slotFor(std::string_view name, uint32_t hash) const;
  // The rest of find, past the slot the hash points to.
  [[gnu::noinline]] int32_t* findFurther(std::string_view name, uint32_t hash);

  platform::GrowingArray<uint32_t> records_;  // in order of definition
  size_t count_ = 0;                          // records in records_
  // 0 = free, otherwise a record's index hash (high half) and its offset + 1
  // (low half): a probe passes over the names of other hashes without
  // looking at their records, which a large table has to fetch from memory.
  platform::GrowingArray<uint64_t> index_;
  size_t indexMask_ = 0;  // the size of index_ less one
  [[nodiscard]] static uint64_t entryFor(uint32_t hash, size_t record) {
    return uint64_t(hash) << 32 | uint64_t(record + 1);
  }
  [[nodiscard]] static uint32_t hashOf(uint64_t entry) { return uint32_t(entry >> 32); }
  [[nodiscard]] static size_t recordOf(uint64_t entry) { return size_t(uint32_t(entry)) - 1; }
  // The record find found first since takeFirstFound (offset + 1, 0 for
  // none): "X = X+1" looks the same name up twice in a row.
  uint32_t firstFound_ = 0;
  // The number of labels at which the index grows.
  uint32_t growAt_ = 0;
};

// A new, empty table; what names the table for the out-of-memory message.
[[nodiscard]] Owned<SymbolTable> createSymbols(Assembler& a, const char* what);
// Charges an empty table that is used again as createSymbols charges a new one.
void chargeSymbols(Assembler& a, SymbolTable& table, const char* what);
// The value of name, or GLOBAL_FORWARD when the table has no such label.
[[nodiscard]] int32_t findSymbol(SymbolTable& table, std::string_view name);
// Enters a new label; an existing one is reported as "Redefined label" and
// keeps its value.
void addSymbol(Assembler& a, SymbolTable& table, std::string_view name, int32_t value);
// The rest of assignSymbol, for a name other than the one found first.
void assignFurther(Assembler& a, SymbolTable& table, std::string_view name, int32_t value);
// Like addSymbol, but an existing label simply takes the new value.
inline void assignSymbol(Assembler& a, SymbolTable& table, std::string_view name, int32_t value) {
  if (int32_t* first = table.takeFirstFound(name)) {
    *first = value;  // "X = X+1" finds X first
  } else {
    assignFurther(a, table, name, value);
  }
}
// Frees every label and pending reference (without resolving anything).
void clearSymbols(Assembler& a, SymbolTable& table);
// clearSymbols, then frees the table itself.
void destroySymbols(Assembler& a, Owned<SymbolTable>& table);

}  // namespace karvelo
