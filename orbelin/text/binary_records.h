#pragma once
// Records of the binary map files, opened for unformatted stream access
// without record markers: 4-byte little-endian integers, reals and logicals
// and fixed-width texts, written and read independently of the host's byte
// order.  A read returns false, and leaves its target unchanged, when the
// stream ends before the item does.
#include <cstddef>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace orbelin::text::binary {

void Put_Int32(std::ostream& out, int v);
void Put_Real32(std::ostream& out, float v);
// A logical: -1 for true, 0 for false.
void Put_Logical(std::ostream& out, bool v);
// A text of exactly n characters: cut, or padded with blanks.
void Put_Text(std::ostream& out, std::string_view s, std::size_t n);
void Put_Int32s(std::ostream& out, std::span<const int> v);
void Put_Real32s(std::ostream& out, std::span<const float> v);

bool Get_Int32(std::istream& in, int& v);
bool Get_Real32(std::istream& in, float& v);
// An odd value reads as true.
bool Get_Logical(std::istream& in, bool& v);
// A text of n characters without its trailing blanks and zero bytes (writers
// in other languages pad with either).
bool Get_Text(std::istream& in, std::string& s, std::size_t n);
bool Get_Int32s(std::istream& in, std::span<int> v);
bool Get_Real32s(std::istream& in, std::span<float> v);

}  // namespace orbelin::text::binary
