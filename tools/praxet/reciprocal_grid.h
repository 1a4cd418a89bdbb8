#pragma once
// The reciprocal-space grid of single-crystal numors: every pixel of every
// frame mapped to h k l through the current UB matrix and the detector
// geometry, a box and its divisions asked at the console, the mean count of
// each cell of the box, isolated empty inner cells filled from their six
// neighbours, and the grid file "Z_hkl_<first>_<last>.bin".
#include <array>
#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "orbelin/instrument/numor_records.h"
#include "orbelin/math/arrays.h"

namespace tools::praxet {

// The grid of a box: nd(1) x nd(2) x nd(3) cells, the first index fastest.
// Cell (i1, i2, i3), from 0, holds the pixels whose h(j) lies in
// [lo(j) + i_j s(j), lo(j) + (i_j + 1) s(j)).
struct Hkl_Grid {
  std::array<float, 3> lo{}, hi{}, step{};
  std::array<int, 3> divisions{};
  std::vector<float> values;
};

// The h k l of pixel (vertical pv, horizontal ph, both from 0) of frame f
// (from 1) of a numor.
using Pixel_Hkl = std::function<orbelin::Vec3F(int pv, int ph, int frame,
                                               const orbelin::instrument::SXtal_Numor_Type&)>;

// The h k l of a pixel from the current UB matrix and detector geometry.
orbelin::Vec3F Scan_Pixel_Hkl(int pv, int ph, int frame,
                              const orbelin::instrument::SXtal_Numor_Type& numor);

// Adds every pixel of the numors (nh x nv pixels a frame, the vertical one
// fastest in the counts) into the grid, its count truncated to an integer,
// then forms the means and fills the empty inner cells.
void Bin_Numors(std::span<const orbelin::instrument::SXtal_Numor_Type> numors, int nh, int nv,
                const Pixel_Hkl& pixel_hkl, Hkl_Grid& grid);

// The grid file: 80 characters "Z_HKL Binary File", 100 a*, 100 b*, 100 c*,
// alpha*, beta* (32-bit reals), the three divisions (32-bit integers), the
// cells (32-bit reals); little-endian.  It replaces an earlier file only
// once whole; false, with the system's reason in `reason`, when it cannot
// be written.
bool Write_Hkl_Grid(const std::string& file, const std::array<float, 6>& reciprocal,
                    const Hkl_Grid& grid, std::string* reason = nullptr);

// The whole grid of the numors with its console dialogue.  `status` gets the
// read status of the last range answer (0 read, 1 not).  False, with a
// message, when the input ends during the dialogue or the divisions cannot
// be read; nothing is written then.
bool Reciprocal_Grid_Of_Numors(std::span<const orbelin::instrument::SXtal_Numor_Type> numors,
                               int n, int& status, std::istream& in, std::ostream& out,
                               const std::string& folder);

}  // namespace tools::praxet
