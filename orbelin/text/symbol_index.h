#pragma once
// An index of the rows of a constant table by a text of each row (a symbol):
// open addressing over a fixed array of slots, built without an allocation,
// so that the first look-up a program makes does not wait for a hash table
// of the whole table.  Rows are added in table order and a symbol seen
// before keeps its first row.  With `upper`, symbols are compared in capitals
// (the key looked up must be in capitals then).
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>

namespace orbelin::text {

template <std::size_t Slots>
class Symbol_Index {
  static_assert((Slots & (Slots - 1)) == 0, "a power of two");

 public:
  // Empty slots hold 0 and a row r is kept as r + 1, so that an index in
  // static storage is zero and touches no memory before it is built.
  constexpr explicit Symbol_Index(bool upper = false) : upper_(upper) {}

  // key_of(row) is the symbol of a row (0-based); rows beyond the slots are
  // not added.
  template <class Key_Of>
  void Add(int row, Key_Of key_of) {
    const std::string_view key = key_of(row);
    for (std::size_t s = Hash(key) & (Slots - 1);; s = (s + 1) & (Slots - 1)) {
      if (row_[s] == 0) {
        if (++count_ < Slots) row_[s] = static_cast<std::int32_t>(row) + 1;
        return;
      }
      if (Same(key_of(row_[s] - 1), key)) return;
    }
  }
  // The first row of the key, or -1.
  template <class Key_Of>
  int Find(std::string_view key, Key_Of key_of) const {
    for (std::size_t s = Hash(key) & (Slots - 1); row_[s] != 0; s = (s + 1) & (Slots - 1))
      if (Same(key_of(row_[s] - 1), key)) return row_[s] - 1;
    return -1;
  }
  // The first of rows 0 .. n-1 whose symbol is the key, or -1: the same row
  // as Find, by a scan.
  template <class Key_Of>
  int Scan(std::string_view key, int n, Key_Of key_of) const {
    for (int k = 0; k < n; ++k)
      if (Same(key_of(k), key)) return k;
    return -1;
  }

 private:
  static char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
  std::uint32_t Hash(std::string_view key) const {
    std::uint32_t h = 2166136261u;
    for (char c : key) h = (h ^ static_cast<unsigned char>(upper_ ? Upper(c) : c)) * 16777619u;
    return h;
  }
  bool Same(std::string_view stored, std::string_view key) const {
    if (stored.size() != key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
      if ((upper_ ? Upper(stored[i]) : stored[i]) != (upper_ ? Upper(key[i]) : key[i]))
        return false;
    return true;
  }

  std::array<std::int32_t, Slots> row_{};
  std::size_t count_ = 0;
  bool upper_;
};

// The same index over the n rows of a table, built at its ninth look-up:
// the first look-ups scan the table, so that a program that looks up a
// symbol or two (the first group of a run) does not build the index of the
// whole table first.  Safe to share between threads.
template <std::size_t Slots>
class Lazy_Symbol_Index {
 public:
  constexpr explicit Lazy_Symbol_Index(bool upper = false) : index_(upper) {}

  template <class Key_Of>
  int Find(std::string_view key, int n, Key_Of key_of) {
    if (scans_.load(std::memory_order_relaxed) < kScans) {
      scans_.fetch_add(1, std::memory_order_relaxed);
      return index_.Scan(key, n, key_of);
    }
    std::call_once(built_, [&] {
      for (int k = 0; k < n; ++k) index_.Add(k, key_of);
    });
    return index_.Find(key, key_of);
  }

 private:
  static constexpr int kScans = 8;
  Symbol_Index<Slots> index_;
  std::atomic<int> scans_{0};
  std::once_flag built_;
};

}  // namespace orbelin::text
