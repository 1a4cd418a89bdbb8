/*
 * Maps, on a regular grid over one unit cell, the bond-valence sum a test ion would have at each
 * point, and picks the points whose sum comes close to the ion's valence. Compute_BVS_Map resolves
 * the test species, expands the atoms to the full cell, adds each atom's periodic images into the
 * grid and then calls Favourable_Positions on the finished values. Calc_BVS_Map runs that
 * computation, turns the result into text with BVS_Map_Text and replaces the .map file. The bond
 * parameters come from the shared Table_d0, which has to be built for the same species list
 * beforehand; failures are reported through the shared BVS_Error.
 */
#include "orbelin/bondvalence/bv_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "orbelin/bondvalence/bv_fields.h"
#include "orbelin/bondvalence/bv_table.h"
#include "orbelin/crystal/cell_atoms.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::bondvalence {

namespace {

using detail::A;
using detail::F;
using detail::G;
using detail::I;

// Makes the name comparisons below ignore case and trailing blanks; leading blanks still count.
std::string Upper_Trimmed(std::string_view s) {
  return std::string(text::Trim_Right(text::Upper_Case(s)));
}

// The species number (1-based) of the test ion, 0 when none fits.
int Test_Species(const BV_Atoms_List& list, std::string_view test_name) {
  const int n = std::min(list.nspecies, static_cast<int>(list.species.size()));
  const std::string name = Upper_Trimmed(test_name);
  // A blank name selects the first species of the list rather than failing.
  if (text::Trim_Right(name).empty()) return n >= 1 ? 1 : 0;
  // The first pass wants the whole species code, so the charge counts; only the first four
  // characters of the name take part.
  const std::string label = Upper_Trimmed(name.substr(0, std::min<std::size_t>(4, name.size())));
  for (int s = 0; s < n; ++s)
    if (list.species[static_cast<std::size_t>(s)] == label) return s + 1;
  // The second pass compares the element alone and ignores the charge: when an element is listed
  // with two charges, the one earlier in the list wins.
  const std::string symbol = Upper_Trimmed(tables::Chem_Symbol_From_Label(label));
  for (int s = 0; s < n; ++s) {
    std::string part;
    int charge = 0;
    if (Split_Species_Code(list.species[static_cast<std::size_t>(s)], part, charge) &&
        part == symbol)
      return s + 1;
  }
  return 0;
}

// The distance as Distance_Primitive forms it, from the fractional
// difference q - p.
inline float Frac_Distance(const Mat3F& m, float dx, float dy, float dz) {
  const float c0 = m[0][0] * dx + m[0][1] * dy + m[0][2] * dz;
  const float c1 = m[1][0] * dx + m[1][1] * dy + m[1][2] * dz;
  const float c2 = m[2][0] * dx + m[2][1] * dy + m[2][2] * dz;
  return std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
}

// Lowest and highest grid index (clipped to [0, n - 1]) of the points whose
// coordinate lies in [lo, hi], with one point to spare on either side.
inline bool Index_Range(double lo, double hi, int n, int& first, int& last) {
  // Example: lo 0.21, hi 0.39, n 10 gives first 3 - 1 = 2 and last 3 + 1 = 4. The spare points
  // absorb rounding, since the caller checks the distance of each point anyway. An interval
  // outside the cell, such as 1.25 to 1.5, gives first 12 and last 9 and so returns false.
  first = std::max(0, static_cast<int>(std::ceil(lo * n)) - 1);
  last = std::min(n - 1, static_cast<int>(std::floor(hi * n)) + 1);
  return first <= last;
}

}  // namespace

// A greedy single pass: a candidate close to an entry already kept competes with it and the
// smaller deviation stays, otherwise it becomes a new entry. The result depends on the visiting
// order, so changing the loops can change the list.
void Favourable_Positions(const crystal::Cell_Type& cell, BVS_Map& map) {
  map.positions.clear();
  const int ndimx = map.ndim[0], ndimy = map.ndim[1], ndimz = map.ndim[2];
  // The reads through map(i, j, k) below rely on this size check; a map that does not match its
  // dimensions ends with an empty list.
  if (ndimx < 1 || ndimy < 1 || ndimz < 1 ||
      map.values.size() != std::size_t(ndimx) * std::size_t(ndimy) * std::size_t(ndimz))
    return;
  const float inv[3] = {1.0f / static_cast<float>(ndimx), 1.0f / static_cast<float>(ndimy),
                        1.0f / static_cast<float>(ndimz)};
  // The grid visited with k outermost, then i, then j.
  const auto ncap = static_cast<std::size_t>(ndimx);
  // The list holds at most ndimx entries. The full test comes before the merge, so a full list no
  // longer lets a better neighbour replace an entry.
  auto& list_pos = map.positions;
  for (int k = 0; k < ndimz; ++k)
    for (int i = 0; i < ndimx; ++i)
      for (int j = 0; j < ndimy; ++j) {
        const float sum = map(i, j, k);
        const float dev = std::fabs(sum - map.valence);
        // Once the list is full every later candidate is ignored.
        if (!(dev < Favourable_Deviation) || list_pos.size() >= ncap) continue;
        const Vec3F p{static_cast<float>(i) * inv[0], static_cast<float>(j) * inv[1],
                      static_cast<float>(k) * inv[2]};
        // The first entry nearer than the merge distance by the plain
        // difference of the coordinates (no lattice translation).
        auto near = std::find_if(list_pos.begin(), list_pos.end(), [&](const auto& e) {
          return Frac_Distance(cell.Cr_Orth_cel, p[0] - e.x[0], p[1] - e.x[1], p[2] - e.x[2]) <
                 Favourable_Merge_Distance;
        });
        if (near == list_pos.end())
          list_pos.push_back({p, sum, dev});
        else if (near->deviation > dev)
          *near = {p, sum, dev};
      }
  // Best match first; being stable, the sort leaves equal deviations in grid order.
  std::stable_sort(list_pos.begin(), list_pos.end(),
                   [](const auto& a, const auto& b) { return a.deviation < b.deviation; });
}

bool Compute_BVS_Map(const BV_Atoms_List& list, const symmetry::Spg_Record& spg,
                     const crystal::Cell_Type& cell, int ndimx, int ndimy, int ndimz,
                     std::string_view test_name, float distance_limit, BVS_Map& map) {
  // The caller's map is cleared before any check, so a failed call never leaves older values in
  // it.
  map = BVS_Map{};
  if (list.natoms < 1 || ndimx < 1 || ndimy < 1 || ndimz < 1) return false;
  const int natoms = std::min(list.natoms, static_cast<int>(list.atom.size()));

  const int test = Test_Species(list, test_name);
  if (test == 0) {
    BVS_Error.set("The point atom " + std::string(test_name) + " is not in the Species Table");
    return false;
  }
  // The lookups below index the table by species number, so its order has to agree with the list
  // first.
  if (Table_d0.order != list.nspecies) {
    BVS_Error.set(" Table_d0 has not been built for the species of this list");
    return false;
  }
  const std::string& code = list.species[static_cast<std::size_t>(test - 1)];
  std::string symbol;
  int charge = 0;
  Split_Species_Code(code, symbol, charge);

  // The atoms of the cell without the test ion's own sites.
  crystal::Atom_List asym, cell_atoms;
  crystal::Allocate_Atom_List(natoms, asym);
  const std::string name = Upper_Trimmed(test_name);
  for (int n = 0; n < natoms; ++n) {
    auto& a = asym.Atoms[static_cast<std::size_t>(n)];
    a = list.atom[static_cast<std::size_t>(n)];
    // Sites are matched by the full label, not by species: other atoms of the same element stay in
    // and contribute. A blank test name takes none out.
    if (!name.empty() && Upper_Trimmed(a.Label) == name) a.Active = false;
  }
  crystal::Atoms_In_Cell(spg, asym, cell_atoms, true);
  crystal::Release_Atom_List(asym);

  const auto nx = static_cast<std::size_t>(ndimx), ny = static_cast<std::size_t>(ndimy),
             nz = static_cast<std::size_t>(ndimz);

  map.ndim[0] = ndimx;
  map.ndim[1] = ndimy;
  map.ndim[2] = ndimz;
  map.values.assign(nx * ny * nz, 0.0f);
  map.species = code;
  // The target is the size of the charge, so an ion of charge -2 looks for sums near 2.
  map.valence = static_cast<float>(std::abs(charge));

  const float inv[3] = {1.0f / static_cast<float>(ndimx), 1.0f / static_cast<float>(ndimy),
                        1.0f / static_cast<float>(ndimz)};
  const Mat3F& m = cell.Cr_Orth_cel;
  const float limit = distance_limit;
  // The ranges are found in double with a slightly larger limit; the float
  // distance of every point inside them decides.
  const double lim = static_cast<double>(limit) * (1.0 + 1.0e-4) + 1.0e-6;
  const double lim2 = lim * lim;
  // The metric tensor, the transpose of m times m: the squared distance of a fractional difference
  // is the quadratic form of g.
  double g[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += static_cast<double>(m[k][r]) * m[k][c];
      g[r][c] = s;
    }
  // Largest fractional step along each axis that can stay within lim, whatever the other two
  // coordinates do. With an orthogonal 10 Å axis (reciprocal length 0.1) and a limit of 4 Å it is
  // about 0.4.
  double reach[3];
  for (int a = 0; a < 3; ++a) reach[a] = lim * static_cast<double>(cell.Rec_Lengths[a]);
  // Minimising the quadratic form over dx, then over dy.
  const double ay = g[1][1] - g[0][1] * g[0][1] / g[0][0];
  // What remains is ay dy² + 2 byz dy dz + czz dz², the smallest squared distance possible for a
  // given dy and dz once dx is chosen freely.
  const double byz = g[1][2] - g[0][1] * g[0][2] / g[0][0];
  const double czz = g[2][2] - g[0][2] * g[0][2] / g[0][0];
  // A negative (or NaN) limit, or a degenerate cell, reaches no neighbour.
  const bool reaches = limit >= 0.0f && ay > 0.0 && g[0][0] > 0.0;

  float* values = map.values.data();
  for (const auto& atom : cell_atoms.Atoms) {
    // Leaving here also keeps the divisions by ay and g[0][0] from a zero divisor. The map then
    // stays at zero and the call still succeeds.
    if (!reaches) break;
    const int s = atom.Int_Vars[Species_Slot];
    const bool known = s >= 1 && s <= list.nspecies;
    const std::size_t t = static_cast<std::size_t>(test - 1);
    // The values for an unknown species are never used: such an atom ends the calculation as soon
    // as a grid point lies within its reach, and does no harm if none does.
    const float d0 = known ? Table_d0.d0(t, static_cast<std::size_t>(s - 1)) : 0.0f;
    const float b0 = known ? Table_d0.b0(t, static_cast<std::size_t>(s - 1)) : 1.0f;
    const float w = atom.Free_Vars[Occupancy_Slot];
    int tlo[3], thi[3];
    for (int a = 0; a < 3; ++a) {
      const double x = atom.X[a];
      // Images that can touch the cell lie between -reach and 1 + reach, with one translation to
      // spare. For x = 0.3 and reach 0.4 this runs from -2 to 3; Index_Range discards the surplus
      // ones.
      tlo[a] = static_cast<int>(std::floor(-reach[a] - x)) - 1;
      thi[a] = static_cast<int>(std::ceil(1.0 + reach[a] - x)) + 1;
    }
    for (int tz = tlo[2]; tz <= thi[2]; ++tz)
      for (int ty = tlo[1]; ty <= thi[1]; ++ty)
        for (int tx = tlo[0]; tx <= thi[0]; ++tx) {
          const float q[3] = {atom.X[0] + static_cast<float>(tx),
                              atom.X[1] + static_cast<float>(ty),
                              atom.X[2] + static_cast<float>(tz)};
          int k0, k1;
          if (!Index_Range(q[2] - reach[2], q[2] + reach[2], ndimz, k0, k1)) continue;
          for (int k = k0; k <= k1; ++k) {
            const float dz = q[2] - static_cast<float>(k) * inv[2];
            const double dzd = dz;
            // dy range of the section.
            const double b = byz * dzd, c = czz * dzd * dzd - lim2;
            const double disc = b * b - ay * c;
            if (disc < 0.0) continue;
            const double root = std::sqrt(disc);
            int j0, j1;
            // dy is image minus grid point, so the larger root gives the lower end of the y range.
            if (!Index_Range(q[1] - (-b + root) / ay, q[1] - (-b - root) / ay, ndimy, j0, j1))
              continue;
            for (int j = j0; j <= j1; ++j) {
              const float dy = q[1] - static_cast<float>(j) * inv[1];
              const double dyd = dy;
              // The same step along x with dy and dz fixed: g[0][0] dx² + 2 beta dx + gamma <= 0
              // bounds the run of points in this row.
              const double beta = g[0][1] * dyd + g[0][2] * dzd;
              const double gamma =
                  g[1][1] * dyd * dyd + 2.0 * g[1][2] * dyd * dzd + g[2][2] * dzd * dzd - lim2;
              const double disc2 = beta * beta - g[0][0] * gamma;
              if (disc2 < 0.0) continue;
              const double root2 = std::sqrt(disc2);
              int i0, i1;
              if (!Index_Range(q[0] - (-beta + root2) / g[0][0], q[0] - (-beta - root2) / g[0][0],
                               ndimx, i0, i1))
                continue;
              // The y and z terms of the Cartesian difference, as the
              // distance forms them (x term first, then y, then z).
              const float cy0 = m[0][1] * dy, cy1 = m[1][1] * dy, cy2 = m[2][1] * dy;
              const float cz0 = m[0][2] * dz, cz1 = m[1][2] * dz, cz2 = m[2][2] * dz;
              // x runs fastest, then y, then z: in a 4 x 3 x 2 grid the point (1, 2, 1) is at (2 +
              // 3 * 1) * 4 + 1 = 21.
              float* row =
                  values + (static_cast<std::size_t>(j) + ny * static_cast<std::size_t>(k)) * nx;
              for (int i = i0; i <= i1; ++i) {
                const float dx = q[0] - static_cast<float>(i) * inv[0];
                // The y and z terms stay separate addends: summing them beforehand would round
                // differently in float and could move a point across the limit.
                const float c0 = m[0][0] * dx + cy0 + cz0;
                const float c1 = m[1][0] * dx + cy1 + cz1;
                const float c2 = m[2][0] * dx + cy2 + cz2;
                const float d = std::sqrt(c0 * c0 + c1 * c1 + c2 * c2);
                // A point exactly at the limit still counts.
                if (d > limit) continue;
                if (!known) {
                  BVS_Error.set("The atom is not in the Species Table");
                  // Sums already added are dropped, so the caller gets an empty map and not a
                  // partial one.
                  map = BVS_Map{};
                  return false;
                }
                // An atom at distance d0 adds its full weight w; with d0 1.80, b0 0.37 and d 2.17
                // the factor is exp(-1), about 0.368.
                row[i] += w * std::exp((d0 - d) / b0);
              }
            }
          }
        }
  }

  Favourable_Positions(cell, map);
  return true;
}

std::string BVS_Map_Text(const BV_Atoms_List& list, const symmetry::Spg_Record& spg,
                         const crystal::Cell_Type& cell, const BVS_Map& map) {
  std::string out;
  out += "BVS Map Calculations using Bravik Program\n";
  out += "BVS Map for species " + map.species + "\n";
  out += "CELL ";
  for (int a = 0; a < 3; ++a) out += F(cell.Lengths[a], 12, 4);
  out += "   ";
  for (int a = 0; a < 3; ++a) out += F(cell.Angles[a], 8, 3);
  out += "\nSPGR  " + std::string(text::Trim_Right(spg.HM_Symbol)) + "\n";
  out += "! List ot atoms  \n";
  const int natoms = std::min(list.natoms, static_cast<int>(list.atom.size()));
  for (int n = 0; n < natoms; ++n) {
    const auto& a = list.atom[static_cast<std::size_t>(n)];
    // A label of three characters gives 5 + 3 + 2 + 4 = 14 characters, padded to 19 below.
    std::string head =
        "Atom " + std::string(text::Trim_Right(a.Label)) + "  " + A(a.Sfac_Symbol, 4);
    // The numbers begin in column 20, or one blank after a longer text.
    if (head.size() <= 19)
      head.resize(19, ' ');
    else
      head += ' ';
    out += head;
    for (int c = 0; c < 3; ++c) out += F(a.X[c], 12, 5);
    out += F(a.Biso, 12, 5) + F(a.Occ, 12, 5) + "\n";
  }
  out += "! List ot favourable positions for inserting the species " + map.species + "\n";
  for (std::size_t k = 0; k < map.positions.size(); ++k) {
    const auto& p = map.positions[k];
    out += "#" + I(static_cast<long long>(k + 1), 4) + "  Position: (" + F(p.x[0], 10, 5) +
           F(p.x[1], 10, 5) + F(p.x[2], 10, 5) + ")  Valence: " + F(p.sum, 8, 3) + "\n";
  }
  out += "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  \n";
  out += "GRID ";
  // Sizes first, then the first and last index of each axis: a 32-point cube gives 32 32 32 0 31 0
  // 31 0 31.
  for (const int v : {map.ndim[0], map.ndim[1], map.ndim[2], 0, map.ndim[0] - 1, 0, map.ndim[1] - 1,
                      0, map.ndim[2] - 1})
    out += I(v, 6);
  out += "\nDENSITY_MAP\n";
  // Values go out in storage order, eight to a line, without a break at the end of a grid row. Ten
  // values make lines of eight and two.
  for (std::size_t k = 0; k < map.values.size(); ++k) {
    out += G(map.values[k], 12, 5);
    if (k % 8 == 7 || k + 1 == map.values.size()) out += "\n";
  }
  return out;
}

void Calc_BVS_Map(const BV_Atoms_List& list, const symmetry::Spg_Record& spg,
                  const crystal::Cell_Type& cell, std::string_view code, int ndimx, int ndimy,
                  int ndimz, std::string_view test_name, float distance_limit) {
  BVS_Map map;
  // Nothing is written when the computation fails, and an existing map file is left alone. An
  // empty atom list or a dimension below 1 ends here without a message in BVS_Error.
  if (!Compute_BVS_Map(list, spg, cell, ndimx, ndimy, ndimz, test_name, distance_limit, map))
    return;
  const std::string path = std::string(text::Trim_Right(code)) + ".map";
  // Written as a whole once complete: an earlier map stays until then.
  std::string reason;
  const text::Replace_Outcome outcome =
      text::Replace_File(path, BVS_Map_Text(list, spg, cell, map), reason);
  if (outcome == text::Replace_Outcome::Open_Failed)
    BVS_Error.set(" The map file " + path + " cannot be created: " + reason);
  else if (outcome != text::Replace_Outcome::Done)
    BVS_Error.set(" The map file " + path + " could not be written: " + reason);
}

}  // namespace orbelin::bondvalence
