#include "tools/somneth/layout.h"

#include <cmath>

#include "orbelin/math/tolerance.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace tools::somneth {

std::string Pad(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, n));
  s.resize(n, ' ');
  return s;
}

std::string A(std::string_view text, int w) {
  if (w <= 0) return {};
  const std::size_t n = static_cast<std::size_t>(w);
  if (text.size() >= n) return std::string(text.substr(0, n));
  return std::string(n - text.size(), ' ') + std::string(text);
}

std::string I(long long value, int w) { return orbelin::text::Write_I(value, w); }

bool Shows_Zero(std::string_view text) {
  return text.find_first_of("123456789*") == std::string_view::npos;
}

std::string F(double value, int w, int d) {
  // A value that shows as zero is written without a sign: the sign of a
  // cancelling sum's last bit (-0.00000 beside 0.00000) says nothing, and
  // every table of the listing writes its zeros alike.
  std::string text = orbelin::text::Write_F(value, w, d);
  const std::size_t minus = text.find('-');
  if (minus != std::string::npos && Shows_Zero(text)) text[minus] = ' ';
  return text;
}

float Into_Cell(float& x) {
  if (!std::isfinite(x)) return 0.0f;
  float shift = -std::floor(x);
  x += shift;
  if (x >= 1.0f) {
    x -= 1.0f;
    shift -= 1.0f;
  }
  if (x < 0.0f) {
    x += 1.0f;
    shift += 1.0f;
  }
  return shift;
}

std::string Rule(char c, int n) { return std::string(static_cast<std::size_t>(n < 0 ? 0 : n), c); }

Tolerance_Scope::Tolerance_Scope(float tolerance) : saved_(orbelin::math::Global_Tolerance) {
  orbelin::math::Set_Tolerance(tolerance);
}

Tolerance_Scope::~Tolerance_Scope() { orbelin::math::Set_Tolerance(saved_); }

void Stop_Run(int status) { throw Program_Stop{status}; }

}  // namespace tools::somneth
