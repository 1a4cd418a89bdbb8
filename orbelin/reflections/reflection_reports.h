#pragma once
// Reports of the reflections module: a reflection list as a fixed-column
// table with its index ranges, and the description of the reciprocal
// asymmetric unit of a group.
#include <iosfwd>
#include <optional>
#include <string_view>

#include "orbelin/reflections/reflection_records.h"

namespace orbelin::reflections {

// The table of indices, multiplicities, sin(theta)/lambda, Fobs, sigma,
// Fcalc and Fobs - Fcalc, then the count and the index ranges.  A mode that
// begins with "NUC" or "nuc" titles the list for neutrons, any other for
// X-rays; without a mode the title has no blank lines before it.
void Report_Refl_Set(const Refl_Set& refl, std::ostream& out,
                     std::optional<std::string_view> mode = std::nullopt);
void Report_Refl_Set(const Refl_Set& refl, std::optional<std::string_view> mode = std::nullopt);

// Two lines describing the reciprocal asymmetric unit by inequalities on
// h, k and l, chosen by the group number or else by the Laue class.  An
// unknown Laue class sets Reflections_Error (" SpaceGroup Laue Wrong") and
// writes nothing.
void Write_Reciprocal_Asym_Unit(const Spg_Record& spg, std::ostream& out);
void Write_Reciprocal_Asym_Unit(const Spg_Record& spg);

}  // namespace orbelin::reflections
