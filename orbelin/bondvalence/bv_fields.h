#pragma once
// Field writers of the bond-valence reports: the library's edit descriptors,
// with a value that is not finite written as asterisks (Fortran's form for a
// value that does not fit) rather than as NaN or Infinity.
#include <cmath>
#include <string>
#include <string_view>

#include "orbelin/text/edit_descriptors.h"

namespace orbelin::bondvalence::detail {

// Fw.d
inline std::string F(float value, int width, int decimals) {
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
  return text::Write_F(value, width, decimals);
}

// Gw.d
inline std::string G(float value, int width, int digits) {
  if (!std::isfinite(value)) return std::string(static_cast<std::size_t>(width), '*');
  return text::Write_G(value, width, digits);
}

// Iw of an integer.
inline std::string I(long long value, int width) { return text::Write_I(value, width); }

// Iw of a non-negative real rounded to the nearest integer, halves upwards.
inline std::string Nint(float value, int width) {
  if (!std::isfinite(value) || std::fabs(value) > 1.0e15f)
    return std::string(static_cast<std::size_t>(width), '*');
  return text::Write_I(static_cast<long long>(std::floor(value + 0.5f)), width);
}

// Aw of a text held without its trailing blanks: its first w characters,
// blank-padded on the right.
inline std::string A(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

}  // namespace orbelin::bondvalence::detail
