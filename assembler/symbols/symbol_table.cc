#include "assembler/symbols/symbol_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "assembler/core/diagnostics.h"
#include "assembler/core/messages.h"
#include "common/ascii_case.h"

namespace karvelo {

namespace {

using detail::load32;
using detail::load64;
using detail::sameName;

// The index hash. A name of up to sixteen bytes hashes its bytes with bit 5
// set in each (which makes the capitals and small letters alike, and a few
// other pairs, which only costs the odd extra comparison) and zeros after
// its end; a longer one goes over eight bytes at a time, folded alike.
constexpr uint64_t CASE_BITS = 0x2020202020202020ull;
uint64_t foldLetters(uint64_t x) { return x | CASE_BITS; }

// The bytes of n (below 8) that x's low n bytes hold.
uint64_t firstBytes(size_t n) { return n == 0 ? 0 : ~uint64_t(0) >> (64 - 8 * n); }

constexpr uint64_t MULTIPLIER = 0xFF51AFD7ED558CCDull;

// The hash of h, every bit of it depending on every bit of h: the low bits of
// a product depend only on the low bits of its factors, and a small index
// looks at the low bits alone.
[[gnu::always_inline]] inline uint32_t finish(uint64_t h) { return uint32_t(((h ^ (h >> 32)) * MULTIPLIER) >> 32); }

[[gnu::always_inline]] inline uint32_t indexHash(std::string_view name) {
  const char* p = name.data();
  const size_t n = name.size();
  if (n <= 16) {
    uint64_t low = 0, high = 0;
    if (n >= 8) {
      low = foldLetters(load64(p));
      // The bytes after the first eight, from a load that ends at the end
      // (folded before the shift, which leaves zeros above them).
      if (n > 8) high = foldLetters(load64(p + n - 8)) >> (8 * (16 - n));
    } else if (n >= 4) {
      low = (load32(p) | uint32_t(CASE_BITS)) | (((load32(p + n - 4) | uint32_t(CASE_BITS)) >> (8 * (8 - n))) << 32);
    } else {
      for (size_t i = 0; i < n; ++i) low |= uint64_t(uint8_t(p[i])) << (8 * i);
      low = foldLetters(low) & firstBytes(n);
    }
    uint64_t h = (0x9E3779B97F4A7C15ull ^ n ^ low) * MULTIPLIER;
    h = (h ^ high) * MULTIPLIER;
    return finish(h);
  }
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  size_t i = 0;
  for (; i + 8 < n; i += 8) h = (h ^ foldLetters(load64(p + i))) * MULTIPLIER;
  // The last eight bytes, overlapping the chunk before when the length is
  // not a multiple of eight.
  h = (h ^ foldLetters(load64(p + n - 8))) * MULTIPLIER;
  return finish(h);
}

// The index of a table has INDEX_START slots (8 KB) once it holds more than
// a few names: a table of a few dozen names then rarely has two that want the
// same slot, whose lookups would take branches that are hard to guess. One of
// a few names, as an include file's or a macro call's often is, has the
// INDEX_FIRST slots that are cheaper to set up.
constexpr size_t INDEX_FIRST = 64, INDEX_START = 1024;

// What one table and one label cost against the run's memory limit: the
// bucket array of a table, and a label's record with its name.
constexpr int64_t TABLE_CHARGE = int64_t(SYMBOL_BUCKETS) * int64_t(sizeof(void*)) + int64_t(sizeof(SymbolTable));
void chargeSymbol(Assembler& a, SymbolTable& table, std::string_view name) {
  int64_t charge = int64_t(24 + name.size());
  table.charged += charge;
  chargeMemory(a, charge, "Symbol table");
}

// The sum of the eight bytes of x with a to z counted as A to Z.
uint32_t foldedByteSum(uint64_t x) {
  constexpr uint64_t ONES = 0x0101010101010101ull;
  constexpr uint64_t HIGH = 0x8080808080808080ull;
  constexpr uint64_t EVEN_BYTES = 0x00FF00FF00FF00FFull;
  uint64_t seven = x & ~HIGH;
  uint64_t atLeastA = seven + (0x80 - 'a') * ONES;    // high bit: low seven bits >= 'a'
  uint64_t aboveZ = seven + (0x80 - 'z' - 1) * ONES;  // high bit: low seven bits > 'z'
  uint64_t lower = atLeastA & ~aboveZ & ~x & HIGH;    // a to z, and below 0x80
  uint64_t pairs = (x & EVEN_BYTES) + ((x >> 8) & EVEN_BYTES);
  uint32_t sum = uint32_t((pairs * 0x0001000100010001ull) >> 48);
  // (The count of small letters by a multiplication: the processors this is
  // built for need not have a population count instruction.)
  uint32_t letters = uint32_t(((lower >> 7) * ONES) >> 56);
  return sum - 32u * letters;
}

}  // namespace

int symbolHash(std::string_view name) {
  const char* p = name.data();
  const size_t n = name.size();
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) sum += foldedByteSum(load64(p + i));
  if (n - i >= 4) {
    // The last four to seven bytes: four, and the rest from a load that ends
    // at the end of the name, shifted so that no byte counts twice.
    size_t rest = n - i - 4;
    uint64_t high = rest == 0 ? 0 : load32(p + n - 4) >> (8 * (4 - rest));
    sum += foldedByteSum(load32(p + i) | (high << 32));
  } else if (i < n) {
    // One to three bytes.
    uint64_t tail = uint8_t(p[i]);
    if (i + 1 < n) tail |= uint64_t(uint8_t(p[i + 1])) << 8;
    if (i + 2 < n) tail |= uint64_t(uint8_t(p[i + 2])) << 16;
    sum += foldedByteSum(tail);
  }
  return int(sum % SYMBOL_BUCKETS);
}

[[gnu::always_inline]] inline size_t SymbolTable::slotFor(std::string_view name, uint32_t hash) const {
  const size_t mask = indexMask_;
  size_t slot = hash & mask;
  for (;;) {
    const uint64_t entry = index_[slot];
    if (entry == 0) return slot;
    if (hashOf(entry) == hash) {
      const uint32_t* record = records_.data() + recordOf(entry);
      if (record[LENGTH] == name.size() &&
          sameName(reinterpret_cast<const char*>(record + NAME), name.data(), name.size())) {
        return slot;
      }
    }
    slot = (slot + 1) & mask;
  }
}

int32_t* SymbolTable::find(std::string_view name) {
  if (count_ == 0) return nullptr;
  const uint32_t hash = indexHash(name);
  // Most names are found in their own slot, written as they were defined:
  // that is looked at first, without anything that would need a call.
  const uint64_t entry = index_[hash & indexMask_];
  if (entry == 0) return nullptr;
  if (hashOf(entry) == hash) {
    const size_t at = recordOf(entry);
    const uint32_t* record = records_.data() + at;
    if (record[LENGTH] == name.size() &&
        detail::sameBytes(reinterpret_cast<const char*>(record + NAME), name.data(), name.size())) {
      if (firstFound_ == 0) firstFound_ = uint32_t(at + 1);
      return valueAt(at);
    }
  }
  return findFurther(name, hash);
}

int32_t* SymbolTable::findFurther(std::string_view name, uint32_t hash) {
  const uint64_t entry = index_[slotFor(name, hash)];
  if (entry == 0) return nullptr;
  if (firstFound_ == 0) firstFound_ = uint32_t(recordOf(entry) + 1);
  return valueAt(recordOf(entry));
}

void SymbolTable::grow() {
  // The entries move within the index (they carry their hashes: the records
  // need not be looked at). Taken from the first free slot on, an entry
  // never passes over one that has yet to move; those before it, which may
  // have wrapped round from the end, are set aside and placed last.
  const size_t before = index_.size();
  const size_t size = before == 0 ? INDEX_FIRST : std::max(INDEX_START, before * 2);
  size_t start = 0;
  while (start < before && index_[start] != 0) ++start;
  const std::vector<uint64_t> wrapped(index_.data(), index_.data() + start);
  std::memset(index_.extend(size - before), 0, (size - before) * sizeof(uint64_t));
  indexMask_ = size - 1;
  growAt_ = uint32_t(size < INDEX_START ? INDEX_FIRST / 8 : size / 4 * 3);
  uint64_t* const slots = index_.data();
  const auto place = [slots, mask = size - 1](uint64_t entry) {
    size_t slot = hashOf(entry) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = entry;
  };
  std::fill(slots, slots + start, 0);
  for (size_t slot = start + 1; slot < before; ++slot) {
    const uint64_t entry = slots[slot];
    if (entry != 0) place(std::exchange(slots[slot], 0));
  }
  for (const uint64_t entry : wrapped) place(entry);
}

int32_t* SymbolTable::findOrInsert(std::string_view name, int32_t value, bool& inserted) {
  if (count_ >= growAt_) grow();
  uint32_t hash = indexHash(name);
  size_t slot = slotFor(name, hash);
  inserted = index_[slot] == 0;
  if (inserted) {
    const size_t record = records_.size();
    const size_t units = recordUnits(name.size());
    uint32_t* added = records_.extend(units);
    added[VALUE] = uint32_t(value);
    added[LENGTH] = uint32_t(name.size());
    // The name, its last unit padded with zeros (one of eight to sixteen
    // bytes without a call).
    if (units > NAME) added[units - 1] = 0;
    char* const to = reinterpret_cast<char*>(added + NAME);
    if (name.size() >= 8 && name.size() <= 16) {
      std::memcpy(to, name.data(), 8);
      std::memcpy(to + name.size() - 8, name.data() + name.size() - 8, 8);
    } else if (!name.empty()) {
      std::memcpy(to, name.data(), name.size());
    }
    ++count_;
    index_[slot] = entryFor(hash, record);
  }
  return valueAt(recordOf(index_[slot]));
}

void SymbolTable::clear() {
  if (count_ != 0) {
    if (index_.size() > 4 * INDEX_START && index_.size() > count_ * 8) {
      // A table that once held many labels shrinks again.
      index_.clear();
      std::memset(index_.extend(INDEX_START), 0, INDEX_START * sizeof(uint64_t));
      indexMask_ = INDEX_START - 1;
      growAt_ = INDEX_START / 4 * 3;
    } else {
      size_t mask = index_.size() - 1;
      for (size_t record = 0; record < records_.size(); record += recordUnits(records_[record + LENGTH])) {
        size_t slot = indexHash(nameOf(record)) & mask;
        while (index_[slot] != 0) {
          index_[slot] = 0;
          slot = (slot + 1) & mask;
        }
      }
    }
    records_.clear();
    count_ = 0;
    firstFound_ = 0;
  }
  pendingRefs.clear();
}

std::vector<Symbol> SymbolTable::chainOrder() const {
  std::vector<std::pair<int, size_t>> order;
  order.reserve(count_);
  for (size_t record = 0; record < records_.size(); record += recordUnits(records_[record + LENGTH])) {
    order.emplace_back(symbolHash(nameOf(record)), record);
  }
  // Chain by chain; within a chain the newest definition comes first.
  std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
    return x.first != y.first ? x.first < y.first : x.second > y.second;
  });
  std::vector<Symbol> symbols;
  symbols.reserve(order.size());
  for (const auto& [bucket, record] : order) {
    symbols.push_back(Symbol{nameOf(record), int32_t(records_[record + VALUE])});
  }
  return symbols;
}

Owned<SymbolTable> createSymbols(Assembler& a, const char* what) {
  chargeMemory(a, TABLE_CHARGE, what);
  Owned<SymbolTable> table = makeOwned<SymbolTable>();
  table->charged = TABLE_CHARGE;
  if (a.observer) a.observer->scopeBegins(table.get());
  return table;
}

void chargeSymbols(Assembler& a, SymbolTable& table, const char* what) {
  chargeMemory(a, TABLE_CHARGE, what);
  table.charged = TABLE_CHARGE;
  if (a.observer) a.observer->scopeBegins(&table);
}

int32_t findSymbol(SymbolTable& table, std::string_view name) {
  int32_t* value = table.find(name);
  return value ? *value : GLOBAL_FORWARD;
}

// (The insertion is taken into this call, so that a new label, which most
// definitions are, costs no call of its own.)
[[gnu::noinline, gnu::flatten]] void addSymbol(Assembler& a, SymbolTable& table, std::string_view name, int32_t value) {
  bool inserted;
  table.findOrInsert(name, value, inserted);
  if (!inserted) return reportError(a, REDEFINED_LABEL);
  chargeSymbol(a, table, name);
}

void assignFurther(Assembler& a, SymbolTable& table, std::string_view name, int32_t value) {
  bool inserted;
  int32_t* stored = table.findOrInsert(name, value, inserted);
  if (!inserted) {
    *stored = value;
    return;
  }
  chargeSymbol(a, table, name);
}

void clearSymbols(Assembler& a, SymbolTable& table) {
  if (a.observer) a.observer->scopeBegins(&table);
  if (table.empty() && table.pendingRefs.empty()) return;
  table.clear();
  releaseMemory(a, table.charged - TABLE_CHARGE);
  table.charged = TABLE_CHARGE;
}

void destroySymbols(Assembler& a, Owned<SymbolTable>& table) {
  if (!table) return;
  releaseMemory(a, table->charged);
  table.reset();
}

}  // namespace karvelo
