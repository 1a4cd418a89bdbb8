#pragma once
// The crystal cell: the six cell parameters with their standard uncertainties
// and everything derived from them when the cell is built (reciprocal
// parameters, volumes, metric tensors, the crystal-to-Cartesian and
// Busing-Levy matrices), its binary record, its report, the metric,
// reciprocal-cell and volume calculators and the error state of the cell
// module.
//
// Reals are single precision, as in the binary map files that carry the cell.
// Matrices are m[row][col], 0-based.
#include <iosfwd>
#include <optional>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::crystal {

struct Cell_Type {
  Vec3F Lengths{};        // a, b, c (Angstrom)
  Vec3F Angles{};         // alpha, beta, gamma (degrees)
  Vec3F Lengths_Sigma{};  // standard uncertainties of the lengths
  Vec3F Angles_Sigma{};   // standard uncertainties of the angles (degrees)
  Vec3F Rec_Lengths{};    // a*, b*, c* (1/Angstrom)
  Vec3F Rec_Angles{};     // alpha*, beta*, gamma* (degrees)
  Mat3F GD{};             // direct metric tensor
  Mat3F GR{};             // reciprocal metric tensor
  Mat3F Cr_Orth_cel{};    // column j: Cartesian components of the j-th basis vector
  Mat3F Orth_Cr_cel{};    // inverse of Cr_Orth_cel
  Mat3F BL_M{};           // Busing-Levy B: Hc = BL_M (h, k, l)
  Mat3F BL_Minv{};        // inverse of BL_M
  float Volume = 0.0f;
  float Rec_Volume = 0.0f;
  // "A": x along a, y in the ab-plane; "C" (any other): z along c, y in the
  // bc-plane.  Stored as the caller gave it.
  char Cartesian_Frame = 'C';

  friend bool operator==(const Cell_Type&, const Cell_Type&) = default;
};

// The state of the cell module: one instance for the program, reached through
// the names below; orbelin::Owned_State (math/module_state.h) gives a run or a
// test its own.
struct Cell_Module_State {
  // Error state of the cell module (cells, metrics, lattice types, reductions).
  Error_State Crystal_Metrics_Error;
};
inline Cell_Module_State Cell_Module;
inline Error_State& Crystal_Metrics_Error = Cell_Module.Crystal_Metrics_Error;
void Init_Err_Crystal_Metrics();

// Builds every field from the lengths and angles; an angle below 1e-5 is
// stored as 90.  The uncertainties are taken only when both triples are given.
// Clears Crystal_Metrics_Error; a singular crystal-to-Cartesian or
// Busing-Levy matrix sets " Bad cell parameters ".  A length or angle that is
// not finite sets " Bad cell parameters (not finite)" and leaves the cell as
// it was.
void Build_Crystal_Cell(const Vec3F& lengths, const Vec3F& angles, Cell_Type& cell,
                        std::optional<char> frame = std::nullopt,
                        const Vec3F* lengths_sigma = nullptr,
                        const Vec3F* angles_sigma = nullptr);

// The crystal-to-Cartesian matrix of the frame: x along a when the frame is
// 'A' or 'a', z along c otherwise.
Mat3F Crystal_To_Orthonormal_Matrix(const Vec3F& lengths, const Vec3F& angles,
                                    std::optional<char> frame = std::nullopt);

// Direct metric tensor of the lengths and angles (degrees).
Mat3F Metric_From_Parameters(const Vec3F& lengths, const Vec3F& angles);

// Reciprocal lengths and angles, volume and reciprocal volume of the
// parameters exactly as given.
void Reciprocal_Cell_Parameters(const Vec3F& lengths, const Vec3F& angles, Vec3F& rec_lengths,
                                Vec3F& rec_angles, float& volume, float& rec_volume);

// The volume and its standard uncertainty.
void Volume_Sigma_From_Parameters(const Vec3F& lengths, const Vec3F& angles,
                                  const Vec3F& lengths_sigma, const Vec3F& angles_sigma,
                                  float& volume, float& volume_sigma);

// The 297-byte binary record of a cell (little-endian, matrices column by
// column).  The reader stops at the first item it cannot read and sets ok
// false; the items read before stay in the cell.
inline constexpr int Cell_Record_Bytes = 297;
void Write_Cell_Record_Bin(const Cell_Type& cell, std::ostream& out);
void Read_Cell_Record_Bin(Cell_Type& cell, std::istream& in, bool& ok);

// The "Metric information:" report.
void Report_Cell_Metric(const Cell_Type& cell, std::ostream& out);
void Report_Cell_Metric(const Cell_Type& cell);

}  // namespace orbelin::crystal
