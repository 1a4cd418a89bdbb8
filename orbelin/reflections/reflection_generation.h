#pragma once
// Generation of reflection lists between two limits of sin(theta)/lambda (or
// of d-spacing), systematic absences left out, and the estimate of their
// length.
//
// Unique lists hold one reflection of each set of equivalents, the one in
// the reciprocal asymmetric unit; full lists every reflection within the
// limits.  Caller-sized destinations (spans) are filled up to their size:
// a longer list is cut there and n reports the size.
//
// A cell whose parameters are not finite or whose lengths or volume are not
// positive, limits that are not finite numbers, or a box of indices beyond
// 1e8 along an axis (or, for Generate_Refl_Set, beyond the 2^31 - 1 points a
// set can count) give an empty list and set Reflections_Error.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "orbelin/reflections/reflection_records.h"

namespace orbelin::reflections {

// Reciprocal-lattice points in the shell 2 smin <= 1/d <= 2 smax (with 5 %
// added to the outer sphere); with mult, 2 N / max(mult, 1) of them.
int Estimate_Reflection_Count(float smax, float v, std::optional<float> smin = std::nullopt,
                              std::optional<int> mult = std::nullopt);

// Unique list in search order, s1 and s2 sin(theta)/lambda in either order.
void Generate_Hkl_List(const Cell_Type& cell, const Spg_Record& spg, bool friedel, float s1,
                       float s2, int& n, std::span<Hkl_Record> list);

// Unique lists sorted by S (search order with no_sort).  code starting with
// "r" or "R": the limits are d-spacings in Angstrom (both positive);
// otherwise sin(theta)/lambda.
void Generate_Hkl_Sorted(const Cell_Type& cell, const Spg_Record& spg, bool friedel, float limit1,
                         float limit2, std::string_view code, int& n, std::span<Hkl_Record> list,
                         bool no_sort = false);
// Writes H, Mult and S of list[0..n-1]; the other fields are left as they were.
void Generate_Refl_Array_Sorted(const Cell_Type& cell, const Spg_Record& spg, bool friedel,
                                float limit1, float limit2, std::string_view code, int& n,
                                std::span<Refl_Record> list, bool no_sort = false);
// n: the capacity on entry (0 when below 1), the count on return.
void Generate_Refl_Set_Sorted(const Cell_Type& cell, const Spg_Record& spg, bool friedel,
                              float limit1, float limit2, std::string_view code, int& n,
                              Refl_Set& set, bool no_sort = false);

// Full lists: every non-absent reflection with smin <= S <= smax.  order
// names the loops (order[0] the innermost: 1 h, 2 k, 3 l; default 3 2 1);
// limits are the lowest h k l and the highest h k l of the box.
void Generate_Hkl_All(const Cell_Type& cell, const Spg_Record& spg, float smin, float smax, int& n,
                      std::span<Hkl_Record> list, std::optional<Vec3I> order = std::nullopt,
                      std::optional<std::array<int, 6>> limits = std::nullopt);
void Generate_Refl_Set(const Cell_Type& cell, const Spg_Record& spg, float smin, float smax, int& n,
                       Refl_Set& set, std::optional<Vec3I> order = std::nullopt,
                       std::optional<std::array<int, 6>> limits = std::nullopt);

}  // namespace orbelin::reflections
