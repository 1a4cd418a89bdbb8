/*
 * Normalises radiation texts to three-letter codes, derives the operator range and lattice
 * multiplicity from a space-group record, and sizes the module's work arrays. Rejected radiation
 * texts and failed allocations go into the shared StrFactor_Error, and the caller learns of them
 * from an empty optional or false.
 */
#include "orbelin/structurefactors/module_state.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "orbelin/text/string_utilities.h"

namespace orbelin::structurefactors {

void Init_Err_StrFactors() { StrFactor_Error.clear(); }

std::string Radiation_Code(std::optional<std::string_view> radiation) {
  if (!radiation) return "XRA";
  std::string_view text = *radiation;
  std::size_t lead = text.find_first_not_of(' ');
  // A blank text needs its own case: substr at npos would throw. It ends up as three spaces, which
  // Known_Radiation rejects.
  text = lead == std::string_view::npos ? std::string_view{} : text.substr(lead);
  std::string code(text.substr(0, 3));
  code.resize(3, ' ');
  return text::Upper_Case(code);
}

bool Known_Radiation(std::string_view code) {
  return code == "XRA" || code == "ELE" || code == "NUC";
}

std::optional<std::string> Checked_Radiation_Code(std::optional<std::string_view> radiation) {
  std::string code = Radiation_Code(radiation);
  if (Known_Radiation(code)) return code;
  // Dereferencing is valid here because an absent radiation becomes XRA and has already returned.
  StrFactor_Error.set("Unknown radiation \"" + std::string(*radiation) +
                      "\": the codes are XRA (X-rays), ELE (electrons) and NUC (neutrons)");
  return std::nullopt;
}

std::span<const Sym_Operator> Summed_Operators(const Spg_Record& spg) {
  int n = std::max(spg.Num_Ops, 0);
  if (spg.Centre_Code == 0) n *= 2;
  // The cap keeps the span inside the stored list: 4 operators with Centre_Code 0 ask for 8, but a
  // list of 6 yields 6.
  n = std::min(n, static_cast<int>(spg.Sym_Op.size()));
  return std::span<const Sym_Operator>(spg.Sym_Op.data(), static_cast<std::size_t>(n));
}

int Centric_Factor(const Spg_Record& spg) { return spg.Centre_Code == 2 ? 2 : 1; }

int Lattice_Points(const Spg_Record& spg) { return spg.Num_Lattice >= 2 ? spg.Num_Lattice : 1; }

float Lattice_Sum_Of(const Vec3I& h, const Spg_Record& spg) {
  int n = std::min(spg.Num_Lattice, static_cast<int>(spg.Centring_Vectors.size()));
  if (n < 2) return 1.0f;
  double sum = 0.0;
  for (int l = 0; l < n; ++l) {
    const Vec3F& t = spg.Centring_Vectors[l];
    double ht = h[0] * static_cast<double>(t[0]) + h[1] * static_cast<double>(t[1]) +
                h[2] * static_cast<double>(t[2]);
    // Dropping whole turns leaves the cosine unchanged and its argument within half a turn. For
    // vectors (0,0,0) and (1/2,1/2,1/2), h = (1,0,0) adds 1 and -1, giving 0, while h = (1,1,0)
    // adds 1 and 1, giving 2.
    sum += std::cos(6.283185307179586 * (ht - std::nearbyint(ht)));
  }
  // Translations such as 1/3 are inexact in float, so a forbidden reflection would otherwise keep
  // a tiny nonzero sum.
  return static_cast<float>(std::nearbyint(sum));
}

namespace detail {

namespace {

// On failure the table is left empty, so its earlier contents are lost as well.
template <class Table>
bool Resize(Table& table, int rows, int cols, std::string_view name, std::string_view message) {
  try {
    // Thrown inside the try so that a simulated failure takes the same path as real exhaustion.
    if (Failing_Allocation == name) throw std::bad_alloc();
    table = Table(static_cast<std::size_t>(std::max(rows, 0)),
                  static_cast<std::size_t>(std::max(cols, 0)));
  } catch (const std::bad_alloc&) {
    table = Table();
    StrFactor_Error.set(message);
    return false;
  } catch (const std::length_error&) {
    table = Table();
    StrFactor_Error.set(message);
    return false;
  }
  return true;
}

}  // namespace

bool Allocate_Table(Matrix<float>& table, int rows, int cols, std::string_view name,
                    std::string_view message) {
  return Resize(table, rows, cols, name, message);
}

bool Allocate_Table(Matrix<Vec3I>& table, int rows, int cols, std::string_view name,
                    std::string_view message) {
  return Resize(table, rows, cols, name, message);
}

bool Allocate_Vector(std::vector<float>& v, int n, std::string_view name,
                     std::string_view message) {
  try {
    if (Failing_Allocation == name) throw std::bad_alloc();
    // Every element is reset to zero, even when the size stays the same; a negative n gives an
    // empty vector.
    v.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  } catch (const std::bad_alloc&) {
    v.clear();
    StrFactor_Error.set(message);
    return false;
  }
  return true;
}

}  // namespace detail

}  // namespace orbelin::structurefactors
