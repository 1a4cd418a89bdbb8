#pragma once
// Little-endian 4-byte items of the binary map files, written and read
// through streams independently of the host's byte order.
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace orbelin::crystal::binary_io {

inline void put_u32(std::ostream& out, std::uint32_t v) {
  char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
               static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
  out.write(b, 4);
}
inline void put_int(std::ostream& out, int v) { put_u32(out, static_cast<std::uint32_t>(v)); }
inline void put_float(std::ostream& out, float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  put_u32(out, u);
}
// A logical: -1 for true, 0 for false.
inline void put_bool(std::ostream& out, bool v) { put_int(out, v ? -1 : 0); }
// A fixed-width text, blank-padded or cut to n characters.
inline void put_text(std::ostream& out, std::string_view s, std::size_t n) {
  std::string t(s.substr(0, n));
  t.resize(n, ' ');
  out.write(t.data(), static_cast<std::streamsize>(n));
}

inline bool get_u32(std::istream& in, std::uint32_t& v) {
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}
inline bool get_int(std::istream& in, int& v) {
  std::uint32_t u;
  if (!get_u32(in, u)) return false;
  v = static_cast<int>(u);
  return true;
}
inline bool get_float(std::istream& in, float& v) {
  std::uint32_t u;
  if (!get_u32(in, u)) return false;
  std::memcpy(&v, &u, 4);
  return true;
}
// An odd value reads as true.
inline bool get_bool(std::istream& in, bool& v) {
  int i;
  if (!get_int(in, i)) return false;
  v = (i & 1) != 0;
  return true;
}
// A fixed-width text; trailing blanks are dropped.
inline bool get_text(std::istream& in, std::string& s, std::size_t n) {
  std::string t(n, ' ');
  if (!in.read(t.data(), static_cast<std::streamsize>(n))) return false;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  s = t;
  return true;
}

}  // namespace orbelin::crystal::binary_io
