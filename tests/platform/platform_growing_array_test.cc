#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "platform/growing_array.h"

namespace {

uint64_t valueAt(size_t i) { return uint64_t(i) * 0x9E3779B97F4A7C15ull; }

// An array grows from the heap into mapped memory (copied over at 2 MB) and
// then from one mapping to the next (moved), and keeps every value on the way;
// moving the array hands the block over whole.
TEST(GrowingArray, KeepsItsValuesFromTheHeapIntoMappedMemory) {
  platform::GrowingArray<uint64_t> values;
  constexpr size_t COUNT = 1'300'000;  // past 2 MB and past 8 MB of values
  for (size_t i = 0; i < COUNT; ++i) values.push_back(valueAt(i));
  platform::GrowingArray<uint64_t> moved(std::move(values));
  EXPECT_TRUE(values.empty());
  ASSERT_EQ(moved.size(), COUNT);
  size_t wrong = 0;
  for (size_t i = 0; i < COUNT; ++i) wrong += moved[i] != valueAt(i);
  EXPECT_EQ(wrong, 0u);

  // Room taken in one step, large from the start, then grown further; a
  // move over a large array gives its block back.
  platform::GrowingArray<uint32_t> words;
  words.reserve(3 << 20);
  uint32_t* first = words.extend(3 << 20);
  for (uint32_t i = 0; i < (3 << 20); ++i) first[i] = i;
  const uint32_t tail[] = {7, 8, 9};
  for (int i = 0; i < 400'000; ++i) words.append(tail, 3);
  ASSERT_EQ(words.size(), (3u << 20) + 1'200'000);
  wrong = 0;
  for (uint32_t i = 0; i < (3 << 20); ++i) wrong += words[i] != i;
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(words[words.size() - 1], 9u);
  platform::GrowingArray<uint32_t> other;
  other.push_back(1);
  words = std::move(other);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0], 1u);
  other = std::move(words);
  EXPECT_EQ(other[0], 1u);
}

}  // namespace
