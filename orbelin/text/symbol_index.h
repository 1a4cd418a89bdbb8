#pragma once
// An index of the rows of a constant table by a text of each row (a symbol):
// open addressing over a fixed array of slots, built without an allocation,
// so that the first look-up a program makes does not wait for a hash table
// of the whole table.  Rows are added in table order and a symbol seen
// before keeps its first row.  With `upper`, symbols are compared in capitals
// (the key looked up must be in capitals then).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbelin::text {

template <std::size_t Slots>
class Symbol_Index {
  static_assert((Slots & (Slots - 1)) == 0, "a power of two");

 public:
  explicit Symbol_Index(bool upper = false) : upper_(upper) { row_.fill(-1); }

  // key_of(row) is the symbol of a row (0-based); rows beyond the slots are
  // not added.
  template <class Key_Of>
  void Add(int row, Key_Of key_of) {
    const std::string_view key = key_of(row);
    for (std::size_t s = Hash(key) & (Slots - 1);; s = (s + 1) & (Slots - 1)) {
      if (row_[s] < 0) {
        if (++count_ < Slots) row_[s] = static_cast<std::int32_t>(row);
        return;
      }
      if (Same(key_of(row_[s]), key)) return;
    }
  }
  // The first row of the key, or -1.
  template <class Key_Of>
  int Find(std::string_view key, Key_Of key_of) const {
    for (std::size_t s = Hash(key) & (Slots - 1); row_[s] >= 0; s = (s + 1) & (Slots - 1))
      if (Same(key_of(row_[s]), key)) return row_[s];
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

  std::array<std::int32_t, Slots> row_;
  std::size_t count_ = 0;
  bool upper_;
};

}  // namespace orbelin::text
