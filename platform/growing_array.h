#pragma once
// An array of plain values that grows fourfold. A small array lives in
// malloc's heap; a large one in memory the system maps (see resizeBlock), so
// a table that grows to megabytes is moved to its new place, not copied, and
// takes its memory in large pages.

#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "platform/platform.h"

namespace platform {

template <typename T>
class GrowingArray {
  static_assert(std::is_trivially_copyable_v<T>, "the values are moved as bytes");
  static_assert(std::has_single_bit(sizeof(T)) && sizeof(T) <= 16, "a block holds whole values");

 public:
  GrowingArray() = default;
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;
  GrowingArray(GrowingArray&& other) noexcept { take(other); }
  GrowingArray& operator=(GrowingArray&& other) noexcept {
    if (this != &other) {
      releaseBlock(data_, capacity_ * sizeof(T));
      take(other);
    }
    return *this;
  }
  ~GrowingArray() { releaseBlock(data_, capacity_ * sizeof(T)); }

  [[nodiscard]] T* data() { return data_; }
  [[nodiscard]] const T* data() const { return data_; }
  [[nodiscard]] size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  [[nodiscard]] const T* begin() const { return data_; }
  [[nodiscard]] const T* end() const { return data_ + size_; }

  // Empties the array; its room is kept.
  void clear() { size_ = 0; }

  void push_back(const T& value) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = value;
  }

  // Makes room for count values in all without growing again.
  void reserve(size_t count) {
    if (count > capacity_) grow(count);
  }

  // Adds count values, left for the caller to write, and returns the first.
  T* extend(size_t count) {
    if (count > capacity_ - size_) grow(size_ + count);
    T* added = data_ + size_;
    size_ += count;
    return added;
  }

  void append(const T* values, size_t count) {
    if (count == 0) return;
    if (count > capacity_ - size_) grow(size_ + count);
    std::memcpy(data_ + size_, values, count * sizeof(T));
    size_ += count;
  }

 private:
  void grow(size_t needed) {
    size_t capacity = capacity_ != 0 ? capacity_ : 16;
    while (capacity < needed) {
      if (capacity > std::numeric_limits<size_t>::max() / 4 / sizeof(T)) throw std::bad_alloc();
      capacity *= 4;
    }
    size_t bytes = capacity * sizeof(T);
    void* moved = resizeBlock(data_, capacity_ * sizeof(T), bytes);
    if (!moved) throw std::bad_alloc();
    data_ = static_cast<T*>(moved);
    capacity_ = bytes / sizeof(T);
  }
  void take(GrowingArray& other) {
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }

  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace platform
