#pragma once
// Cell constraints by Laue class: the relations that a phase's Laue class
// puts on its cell (angles of 90 or 120 degrees, equal lengths) and on the
// codewords of the six refined cell quantities A..F (phase slots 6 to 11),
// the components of the reciprocal metric: A = G*11, B = G*22, C = G*33,
// D = 2 G*23, E = 2 G*13, F = 2 G*12.
#include <array>

#include "engine/run/run_context.h"

namespace engine::refine {

// The current cell handed to the cell constraints: a, b, c, alpha, beta,
// gamma on entry and the constrained cell on return; Metric receives the
// reciprocal-metric coefficients A, B, C, D, E, F.
struct Current_Cell {
  std::array<float, 6> Cell{};
  std::array<float, 6> Metric{};
};

// The control-file reader's call: applies the relations of the phase's Laue
// class to cell.Cell and to the cell codewords of the phase in the pattern,
// builds the crystal cell ("A" frame) and returns its A..F in cell.Metric;
// the phase's first call keeps the cell in the model (Cell, Cell_Stored).
void Cell_Constraints_By_System(run::Run_Context& rc, int phase, int pattern,
                                Current_Cell& cell);

// The form with a counter (the running highest parameter number): first
// gives the A codeword (and for rhombohedral axes the D codeword) a new
// number when it has none and its magnitude is at least 0.01, then applies
// the relations; no cell is built.
void Cell_Constraints_By_System(run::Run_Context& rc, int phase, int pattern,
                                Current_Cell& cell, int& counter);

// The Laue-class index that the relations use: m3 (15) and m3m (16) act as
// m-3 (13) and m-3m (14).
int Cell_Laue_Index(int laue);

}  // namespace engine::refine
