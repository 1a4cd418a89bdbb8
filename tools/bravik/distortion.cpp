/*
 * Selects the neighbours that bond to each atom, treats them as the corners of a coordination
 * polyhedron and reports how far that shape departs from an ideal one. Polyhedra_Distortion
 * filters the neighbour table, prints one row per accepted neighbour and collects their Cartesian
 * positions. Shape_Of_Polyhedron turns those positions and the central atom into volume,
 * eccentricity, asphericity and sphericity values. A geometric failure travels through the global
 * Math3D_Error into centroid_error, which makes the report skip the shape values for that atom.
 */
#include "tools/bravik/distortion.h"

#include <array>
#include <cmath>

#include "orbelin/geometry/primitives.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/small_systems.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace tools::bravik {

using orbelin::math::Matrix_Vector_R;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

// Gives the ideal volume for a unit centroid-to-vertex distance, so callers multiply by the
// distance cubed. For n = 6 the index is 2 and the factor 4/3, that of a regular octahedron; a
// distance of 2 then gives about 10.667. Zero means no ideal is tabulated for n.
float Ideal_Volume_Factor(int n) {
  static constexpr std::array<float, 9> factor = {0.5132002f, 0.8660254f, 1.3333334f,
                                                  1.58509f,   1.81571f,   2.0437f,
                                                  2.24f,      2.4f,       2.5362f};
  return n >= 4 && n <= 12 ? factor[static_cast<std::size_t>(n - 4)] : 0.0f;
}

// Vertices and centre must be in the same Cartesian frame, because distances are taken directly
// between them.
Polyhedron_Shape Shape_Of_Polyhedron(std::span<const Vec3F> vertices, const Vec3F& centre) {
  using orbelin::geometry::Vector_Value_SMode;
  Polyhedron_Shape s;
  const int n = static_cast<int>(vertices.size());
  s.vertices = n;
  s.volume = orbelin::math::Polyhedron_Volume(n, vertices, centre);
  orbelin::math::Centre_And_Centroid(n, vertices, s.centroid, s.barycentre);
  // On failure only the vertex count and volume have been computed; the distance-based values must
  // not be used. Callers detect this by a non-empty centroid_error.
  if (orbelin::math::Math3D_Error.flag) {
    s.centroid_error = std::string(Trim_Right(orbelin::math::Math3D_Error.message));
    return s;
  }
  // Distances run from the centroid, not from the central atom, so displacement of the atom shows
  // up only in centre_offset.
  float sum = 0.0f;
  for (const Vec3F& v : vertices) sum += Vector_Value_SMode(s.centroid, v);
  s.mean_distance = sum / static_cast<float>(n);
  float sq = 0.0f;
  for (const Vec3F& v : vertices) {
    const float dev = Vector_Value_SMode(s.centroid, v) - s.mean_distance;
    sq += dev * dev;
  }
  // Sample standard deviation, hence n - 1.
  s.sigma = std::sqrt(sq / static_cast<float>(n - 1));
  s.centre_offset = Vector_Value_SMode(s.centroid, centre);
  const float D = s.mean_distance;
  const float e = (D - s.centre_offset) / D;
  const float f = Ideal_Volume_Factor(n);
  // Without a tabulated factor the actual volume stands in for the ideal one, which makes the
  // discrepancy 0 unless that volume is itself zero.
  s.ideal_volume = f > 0.0f ? f * D * D * D : s.volume;
  // Positive when the polyhedron is smaller than ideal: 10.0 against 10.667 gives about 6.25
  // percent. A zero ideal volume leaves the value unset, which the report prints as n/a.
  if (s.ideal_volume != 0.0f) s.discrepancy = 100.0f * (s.ideal_volume - s.volume) / s.ideal_volume;
  s.linear_eccentricity = s.centre_offset / D;
  s.linear_asphericity = s.sigma / D;
  s.linear_sphericity = 1.0f - s.sigma / D;
  // With D = 2 and an offset of 0.1, e is 0.95, so this is 1 - 0.857 = 0.143, against a linear
  // eccentricity of 0.05.
  s.volume_eccentricity = 1.0f - e * e * e;
  // Volume grows with the cube of distance, so a small relative spread counts three times.
  s.volume_asphericity = 3.0f * s.sigma / D;
  s.volume_sphericity = 1.0f - 3.0f * s.sigma / D;
  return s;
}

namespace {

// Writes text into line from the 1-based column on, growing the line.
void Put(std::string& line, std::size_t column, std::string_view text) {
  const std::size_t at = column - 1;
  // Only grows the line, padding with blanks; text already in the target columns is overwritten,
  // so the order of calls matters.
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

std::string F3(const Vec3F& v, int w, int d) {
  return Write_F(v[0], w, d) + Write_F(v[1], w, d) + Write_F(v[2], w, d);
}

// Zero charge counts as positive.
float Sign_Of(float charge) { return charge < 0.0f ? -1.0f : 1.0f; }

}  // namespace

void Polyhedra_Distortion(const orbelin::bondvalence::BV_Atoms_List& list,
                          const orbelin::symmetry::Spg_Record& spg,
                          const orbelin::crystal::Cell_Type& cell,
                          const orbelin::geometry::Neighbour_Table& table, std::ostream& out,
                          std::ostream* screen) {
  using orbelin::bondvalence::Species_Slot;
  // With no atoms nothing is written, not even the banner.
  if (list.natoms <= 0) return;
  const std::string rule = "  -----------------------------------------------";
  out << '\n' << rule << "\n  ---- Distortion for Coordination Polyhedra ----\n" << rule << "\n \n";

  const int natoms = std::min(list.natoms, static_cast<int>(list.atom.size()));
  auto radius_of = [&](const orbelin::crystal::Atom_Record& a) {
    // Species numbers are 1-based; one outside the radius table contributes a radius of 0.
    const int s = a.Int_Vars[Species_Slot];
    return s >= 1 && s <= static_cast<int>(list.radius.size())
               ? list.radius[static_cast<std::size_t>(s - 1)]
               : 0.0f;
  };
  // The tolerance is a percentage: 20 gives a factor of 1.2.
  const float widen = 1.0f + list.tol / 100.0f;
  std::vector<Vec3F> vertices;
  for (int i = 0; i < natoms && i < static_cast<int>(table.Rows.size()); ++i) {
    const auto& row = table.Rows[static_cast<std::size_t>(i)];
    const int n = static_cast<int>(row.size());
    // This tests the unfiltered row length; the coordination number printed later counts only
    // neighbours that pass the charge and distance filters.
    if (n < 3) continue;
    const auto& centre_atom = list.atom[static_cast<std::size_t>(i)];
    const float s = Sign_Of(centre_atom.Charge);
    const Vec3F xc = Matrix_Vector_R(cell.Cr_Orth_cel, centre_atom.X);
    out << " Central Atom (Fract. & Cartesian Coord.): " << Trim_Right(centre_atom.Label) << "     "
        << F3(centre_atom.X, 10, 4) << "     " << F3(xc, 10, 4) << '\n';
    out << " Atoms around for which distances are calculated: " << Write_I(n, 3) << '\n';
    out << " Label         Fract. Coord.          Symm. Operator             Traslation      "
           "               Ext. Coord.               Cartesian Coord.           Distance\n";
    vertices.clear();
    for (const auto& nb : row) {
      if (nb.Atom < 0 || nb.Atom >= natoms) continue;
      const auto& other = list.atom[static_cast<std::size_t>(nb.Atom)];
      if (Sign_Of(other.Charge) == s) continue;
      // Radii of 1.0 and 1.4 with a 20 percent tolerance accept distances up to 2.88.
      if (nb.Dist > (radius_of(centre_atom) + radius_of(other)) * widen) continue;
      // Operator numbers are 1-based; -1 marks one outside the list, in which case the coordinates
      // are used untransformed.
      const int o = nb.Op >= 1 && nb.Op <= static_cast<int>(spg.Sym_Op.size()) ? nb.Op - 1 : -1;
      Vec3F xe = o >= 0 ? orbelin::symmetry::Apply_Sym_Op(spg.Sym_Op[static_cast<std::size_t>(o)],
                                                          other.X)
                        : other.X;
      // The translation is in fractional units, so it is added after the symmetry operator and
      // before the Cartesian conversion.
      for (int k = 0; k < 3; ++k) xe[k] += nb.Trans[k];
      const Vec3F vertex = Matrix_Vector_R(cell.Cr_Orth_cel, xe);
      vertices.push_back(vertex);
      std::string line;
      std::string label = other.Label;
      label.resize(20, ' ');
      Put(line, 4, label);
      // Starts inside the 20-character label field, so only the first six label characters stay
      // visible.
      Put(line, 10, F3(other.X, 8, 4));
      if (o >= 0 && static_cast<std::size_t>(o) < spg.Sym_Op_Text.size())
        Put(line, 38, Trim_Right(spg.Sym_Op_Text[static_cast<std::size_t>(o)]));
      Put(line, 57, F3(nb.Trans, 9, 4));
      Put(line, 90, F3(xe, 8, 4));
      Put(line, 119, F3(vertex, 8, 4));
      Put(line, 148, Write_F(nb.Dist, 10, 4));
      out << line << '\n';
    }
    const int count = static_cast<int>(vertices.size());
    out << " Coordination number: " << Write_I(count, 3) << '\n';
    const Polyhedron_Shape p = Shape_Of_Polyhedron(vertices, xc);
    out << " Polyhedron volume: " << Write_F(p.volume, 8, 3) << '\n';
    if (!p.centroid_error.empty()) {
      const std::string message = "         =>" + p.centroid_error;
      if (screen) *screen << message << '\n';
      out << message << '\n';
      continue;
    }
    // The shape is computed in Cartesian space; Orth_Cr_cel takes the point back to fractional
    // coordinates for printing.
    out << " Centroid   coordinates: " << F3(Matrix_Vector_R(cell.Orth_Cr_cel, p.centroid), 10, 4)
        << '\n';
    out << " Baricenter coordinates: " << F3(Matrix_Vector_R(cell.Orth_Cr_cel, p.barycentre), 10, 4)
        << '\n';
    // The spread of the distances is passed as the uncertainty of their mean.
    out << " Average distance from Centroid: "
        << Trim_Right(orbelin::text::Value_Sigma_Text(p.mean_distance, p.sigma, 40)) << '\n';
    auto value = [&](std::string_view text, float v) { out << text << Write_F(v, 10, 3) << '\n'; };
    value(" Distance of the central atom to Centroid: ", p.centre_offset);
    value(" Linear eccentricity: ", p.linear_eccentricity);
    value(" Linear  asphericity: ", p.linear_asphericity);
    value(" Linear   sphericity: ", p.linear_sphericity);
    value(" Volume of  coordination Polyhedron: ", p.volume);
    value(" Volume of the idealized Polyhedron: ", p.ideal_volume);
    if (p.discrepancy)
      value(" Volume   discrepancy factor (v%)  : ", *p.discrepancy);
    else
      out << " Volume   discrepancy factor (v%)  : " << "       n/a" << '\n';
    value(" Volume eccentricity: ", p.volume_eccentricity);
    value(" Volume  asphericity: ", p.volume_asphericity);
    value(" Volume   sphericity: ", p.volume_sphericity);
    out << " \n";
  }
}

}  // namespace tools::bravik
