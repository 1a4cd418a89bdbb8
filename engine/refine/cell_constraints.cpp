/*
 * Forces a phase's cell and its six cell codewords into the shape its Laue class allows. Both
 * public overloads pass through one switch that edits the cell and the codeword slots in place,
 * taking a, alpha and the A and D codewords as the masters that the others copy. The counter
 * overload numbers codewords first; the other then builds the crystal cell from the constrained
 * values and derives the metric.
 */
#include "engine/refine/cell_constraints.h"

#include <cctype>
#include <cmath>

#include "orbelin/crystal/cell.h"

namespace engine::refine {

using run::Run_Context;

namespace {

// The codeword slots A..F: phase slots 6..11.
float& code(Run_Context& rc, int phase, int pattern, int k) {
  return rc.Model.phase_pattern(phase, pattern).slot(model::Phase_Slot::Cell_A + k).code;
}

// A new number for a codeword without one and of magnitude at least 0.01.
void number_codeword(float& c, int& counter) {
  // A zero integer part of |c|/10 means no number is held. With counter 7, 0.5 becomes 81: number
  // 8, multiplier 1, the old size and sign dropped.
  if (static_cast<int>(std::abs(c) / 10.0f) == 0 && std::abs(c) >= 0.01f) {
    ++counter;
    c = 10.0f * static_cast<float>(counter) + 1.0f;
  }
}

// The monoclinic unique axis from the setting code: its first character, or
// its second when the first is "-".
char unique_axis(const orbelin::symmetry::Spg_Record& spg) {
  const std::string& s = spg.Setting_Choice;
  char c = s.empty() ? ' ' : s[0];
  // "-c1" gives 'c'; an empty code gives a blank, which matches no axis and leaves the cell and
  // codewords untouched.
  if (c == '-' && s.size() > 1) c = s[1];
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void relations(Run_Context& rc, int phase, int pattern, Current_Cell& cell, int* counter) {
  auto& ph = rc.Model.phase(phase);
  auto& c = cell.Cell;  // a b c alpha beta gamma
  float* k[6];
  for (int i = 0; i < 6; ++i) k[i] = &code(rc, phase, pattern, i);
  enum { A, B, C, D, E, F };
  const int laue = Cell_Laue_Index(ph.Laue);
  switch (laue) {
    case 2:
      switch (unique_axis(ph.Spg)) {
        case 'b':
          c[3] = c[5] = 90.0f;
          *k[D] = *k[F] = 0.0f;
          break;
        case 'c':
          c[3] = c[4] = 90.0f;
          *k[D] = *k[E] = 0.0f;
          break;
        case 'a':
          c[4] = c[5] = 90.0f;
          *k[E] = *k[F] = 0.0f;
          break;
        default:
          break;
      }
      break;
    case 3:
      c[3] = c[4] = c[5] = 90.0f;
      *k[D] = *k[E] = *k[F] = 0.0f;
      break;
    case 4:
    case 5:
      c[1] = c[0];
      c[3] = c[4] = c[5] = 90.0f;
      *k[B] = *k[A];
      *k[D] = *k[E] = *k[F] = 0.0f;
      break;
    case 6:
    case 7:
      // D must be numbered before it is copied below, so that E and F share its parameter.
      if (counter != nullptr) number_codeword(*k[D], *counter);
      c[1] = c[2] = c[0];
      c[4] = c[5] = c[3];
      *k[B] = *k[C] = *k[A];
      *k[E] = *k[F] = *k[D];
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      c[1] = c[0];
      c[3] = c[4] = 90.0f;
      // With gamma 120 the reciprocal angle is 60, so F = 2 a*b* cos 60 = A, which is why F takes
      // A's whole codeword.
      c[5] = 120.0f;
      *k[B] = *k[A];
      *k[D] = *k[E] = 0.0f;
      *k[F] = *k[A];
      break;
    case 13:
    case 14:
      c[1] = c[2] = c[0];
      c[3] = c[4] = c[5] = 90.0f;
      *k[B] = *k[C] = *k[A];
      *k[D] = *k[E] = *k[F] = 0.0f;
      break;
    default:
      break;
  }
}

}  // namespace

int Cell_Laue_Index(int laue) {
  if (laue == 15) return 13;
  if (laue == 16) return 14;
  return laue;
}

void Cell_Constraints_By_System(Run_Context& rc, int phase, int pattern, Current_Cell& cell,
                                int& counter) {
  // Numbered before the relations run, so that the copies of A carry the new number.
  number_codeword(code(rc, phase, pattern, 0), counter);
  relations(rc, phase, pattern, cell, &counter);
}

void Cell_Constraints_By_System(Run_Context& rc, int phase, int pattern, Current_Cell& cell) {
  relations(rc, phase, pattern, cell, nullptr);
  auto& ph = rc.Model.phase(phase);
  orbelin::crystal::Cell_Type built;
  orbelin::crystal::Build_Crystal_Cell({cell.Cell[0], cell.Cell[1], cell.Cell[2]},
                                       {cell.Cell[3], cell.Cell[4], cell.Cell[5]}, built, 'A');
  const auto& g = built.GR;
  // The off-diagonal terms are doubled because each occurs twice in the quadratic form of hkl.
  cell.Metric = {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
  if (!ph.Cell_Stored) {
    ph.Cell = built;
    ph.Cell_Stored = true;
  }
}

}  // namespace engine::refine
