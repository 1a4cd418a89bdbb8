#pragma once
// The molecules of a QRL phase block: each molecule block (opened by a line
// whose first word begins with MOLE: MOLE or MOLEX, read by the molecules
// module's block reader), optionally followed by an XYZ_FRAME line that
// places and orients the molecule through three points:
//   XYZ_FRAME  x1 y1 z1  x2 y2 z2  x3 y3 z3      (blanks or commas between)
// P1, P2 and P3 in fractional coordinates: the molecule's centre is P3, its
// frame has the first axis from P3 towards P1 and P2 in the plane of the
// three points; the frame's polar angles (PHI, THE, CHI) are stored in the
// molecule's own angle code (Euler angles PHI - 90, THE, CHI + 90 for "E").
#include <optional>
#include <span>
#include <string>

#include "orbelin/molecules/molecular_crystal.h"

namespace orbelin::formats {

// Reads the molecules of phase `phase` (1-based, 1 when absent) into the
// crystal, whose cell places the XYZ_FRAME points.  A block without
// molecule statements leaves the crystal's molecules as they are.  A
// molecule the block reader cannot read ends the reading: the crystal keeps
// the molecules before it and Format_Error takes the reader's message, unless
// it already holds a failure (the first one stays).  An XYZ_FRAME line with
// fewer than nine numbers is passed over; three points that define no frame
// are reported and leave the molecule unplaced.
void Read_QRL_Molecules(std::span<const std::string> lines, molecules::Molecular_Crystal& crystal,
                        std::optional<int> phase = std::nullopt);

}  // namespace orbelin::formats
