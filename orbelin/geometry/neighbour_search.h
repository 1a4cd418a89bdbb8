#pragma once
// The search for the images of atoms around a central position under a set
// of operators, whole-cell translations and centring vectors: every image p
// of an atom with |p - x0| <= dmax.
//
// The images of all atoms are put once into cells of a grid over the unit
// cell, so one search looks only at the images near its position, whatever
// the translations they need: an image is found whether the atom lies inside
// or outside [0, 1) and however far its operator image lands from the centre.
// The images found and their order are those of the plain loops over atom,
// operator, whole-cell translation (first axis outermost) and centring vector
// (innermost), with the translations running as far as they must:
//   - an image p = Op(x) + t + c passes the box filter when, on every axis,
//     |p_m - x0_m| (1 / a*_m) <= dmax (the distance across the lattice planes);
//   - it is kept when 0.001 <= |p - x0| <= dmax and no image of the same
//     atom kept before (the central position counting as the first) lies
//     within 0.001 of it (summed over the three fractional axes).
#include <array>
#include <span>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::geometry {

// One image kept by the search.
struct Found_Image {
  int Atom = 0;      // 0-based position of the atom in the positions searched
  int Op = 0;        // operator number, 1-based in the operators given
  int Centring = 0;  // 0-based position of the centring vector added
  Vec3F Shift{};     // the whole-cell translation (whole numbers)
  Vec3F Trans{};     // Shift plus the centring vector
  Vec3F Pos{};       // the image: Op(x) + Trans
  float Dist = 0.0f;
};

class Image_Search {
 public:
  // ops are numbered from 1 in the order given; centring holds the vectors
  // added innermost (empty: the null vector alone).
  Image_Search(float dmax, const crystal::Cell_Type& cell,
               std::span<const symmetry::Sym_Operator> ops, std::span<const Vec3F> centring,
               std::span<const Vec3F> positions);

  // The images kept around x0, in search order, into `found` (cleared first).
  void Find(const Vec3F& x0, std::vector<Found_Image>& found) const;

  float Dmax() const { return dmax_; }

 private:
  struct Image {
    Vec3F y;        // Op(x), not reduced
    Vec3F c;        // the centring vector added
    Vec3F base;     // the whole numbers that bring y + c into [0, 1)
    Vec3F reduced;  // y + c - base
    int atom, op, centring;
  };

  float dmax_;
  Mat3F orth_;
  Vec3F spacing_{};                // 1 / a*, 1 / b*, 1 / c*: the spacings of the lattice planes
  std::array<double, 3> reach_{};  // dmax a*_m: the box half-width in fractions
  std::vector<Vec3F> centring_;
  std::array<int, 3> bins_{1, 1, 1};
  std::vector<int> start_;  // bin b holds images_[start_[b] .. start_[b + 1])
  std::vector<Image> images_;
  // The reduced positions of images_, axis by axis, for the first look.
  std::vector<float> rx_, ry_, rz_;
  Vec3F loose_{};
  float loose_dmax2_ = 0.0f;
};

// The distance between two fractional positions as every search computes it.
float Image_Distance(const Mat3F& orth, const Vec3F& x0, const Vec3F& p);

// The images around x0 of the atoms of the list under the first
// operator_count operators of the group and its centring vectors.
std::vector<Found_Image> Neighbour_Search(const Vec3F& x0, float dmax,
                                          const crystal::Cell_Type& cell,
                                          const symmetry::Spg_Record& group,
                                          std::span<const Vec3F> positions, int operator_count);

}  // namespace orbelin::geometry
