/*
 * Writes and reads fixed-size binary items on streams by passing 32-bit values through one pair of
 * helpers. Those helpers take the bytes apart and join them with shifts, so the byte order in the
 * stream does not depend on the machine. Integers, reals and logicals are all built on them; texts
 * go straight to the stream.
 */
#include "orbelin/text/binary_records.h"

#include <cstdint>
#include <cstring>

namespace orbelin::text::binary {

namespace {

// Lowest byte first: 0x01020304 goes out as 04 03 02 01.
void Put_U32(std::ostream& out, std::uint32_t v) {
  const char b[4] = {static_cast<char>(v & 0xffu), static_cast<char>((v >> 8) & 0xffu),
                     static_cast<char>((v >> 16) & 0xffu), static_cast<char>((v >> 24) & 0xffu)};
  out.write(b, 4);
}

bool Get_U32(std::istream& in, std::uint32_t& v) {
  // Unsigned, so that a byte such as 0xff is not sign-extended when widened.
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

}  // namespace

void Put_Int32(std::ostream& out, int v) { Put_U32(out, static_cast<std::uint32_t>(v)); }

void Put_Real32(std::ostream& out, float v) {
  std::uint32_t u;
  // Copies the bit pattern; a cast would convert the number.
  std::memcpy(&u, &v, 4);
  Put_U32(out, u);
}

void Put_Logical(std::ostream& out, bool v) { Put_Int32(out, v ? -1 : 0); }

void Put_Text(std::ostream& out, std::string_view s, std::size_t n) {
  std::string t(s.substr(0, n));
  t.resize(n, ' ');
  out.write(t.data(), static_cast<std::streamsize>(n));
}

void Put_Int32s(std::ostream& out, std::span<const int> v) {
  for (int x : v) Put_Int32(out, x);
}

void Put_Real32s(std::ostream& out, std::span<const float> v) {
  for (float x : v) Put_Real32(out, x);
}

bool Get_Int32(std::istream& in, int& v) {
  std::uint32_t u;
  if (!Get_U32(in, u)) return false;
  v = static_cast<int>(u);
  return true;
}

bool Get_Real32(std::istream& in, float& v) {
  std::uint32_t u;
  if (!Get_U32(in, u)) return false;
  std::memcpy(&v, &u, 4);
  return true;
}

bool Get_Logical(std::istream& in, bool& v) {
  int i;
  if (!Get_Int32(in, i)) return false;
  v = (i & 1) != 0;
  return true;
}

bool Get_Text(std::istream& in, std::string& s, std::size_t n) {
  // Read into a copy, so that s keeps its text when the stream runs short.
  std::string t(n, ' ');
  if (!in.read(t.data(), static_cast<std::streamsize>(n))) return false;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
  s = std::move(t);
  return true;
}

bool Get_Int32s(std::istream& in, std::span<int> v) {
  for (int& x : v)
    if (!Get_Int32(in, x)) return false;
  return true;
}

bool Get_Real32s(std::istream& in, std::span<float> v) {
  // Items read before a failure keep their new values.
  for (float& x : v)
    if (!Get_Real32(in, x)) return false;
  return true;
}

}  // namespace orbelin::text::binary
