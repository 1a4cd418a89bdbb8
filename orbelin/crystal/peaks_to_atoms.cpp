/*
 * Compares each atom with all symmetry images of each peak, then builds the merged list in three
 * passes: matched atoms, unmatched atoms, and peaks that no atom ended up with. The match table
 * filled first drives all three passes. The output is emptied at the start, so it must not be the
 * same list as the input atoms.
 */
#include "orbelin/crystal/peaks_to_atoms.h"

#include <cmath>
#include <string>
#include <vector>

#include "orbelin/symmetry/positions.h"

namespace orbelin::crystal {

namespace {

// Brings a coordinate into [0, 1): -0.3 becomes 9.7 and then 0.7. Adding 10 first also makes a
// tiny negative such as -1e-8 round to 0 instead of 1.
float reduced(float c) { return (c + 10.0f) - std::floor(c + 10.0f); }
Vec3F reduced(const Vec3F& x) { return {reduced(x[0]), reduced(x[1]), reduced(x[2])}; }

// Length in Angstrom of the shortest lattice image of the fractional
// difference d.
float shortest_distance(const Cell_Type& cell, Vec3F d) {
  // Each component now lies within half a cell, so 0.99 becomes -0.01. In an oblique cell that
  // image need not be the nearest, hence the search over the 27 neighbours.
  for (float& x : d) x -= std::nearbyint(x);
  float best = -1.0f;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k) {
        const Vec3F f{d[0] + i, d[1] + j, d[2] + k};
        float s = 0.0f;
        for (int r = 0; r < 3; ++r) {
          const float c = cell.Cr_Orth_cel[r][0] * f[0] + cell.Cr_Orth_cel[r][1] * f[1] +
                          cell.Cr_Orth_cel[r][2] * f[2];
          s += c * c;
        }
        const float len = std::sqrt(s);
        if (best < 0.0f || len < best) best = len;
      }
  return best;
}

}  // namespace

void Peaks_To_Atoms(const Cell_Type& cell, const Atom_List& atoms, int n_peaks,
                    std::span<const std::array<float, 4>> peaks,
                    const symmetry::Spg_Record& group, Atom_List& merged) {
  Release_Atom_List(merged);
  // Checked before any peak is read, so the loops cannot run past the span.
  if (n_peaks > static_cast<int>(peaks.size())) {
    Atoms_Error.set(" " + std::to_string(n_peaks) + " peaks asked for, " +
                    std::to_string(peaks.size()) + " given");
    return;
  }
  const int np = std::max(n_peaks, 0);
  const int na = std::max(atoms.Count, 0);
  std::vector<int> match(static_cast<std::size_t>(na), 0);
  const int nop = std::min(group.Multiplicity, static_cast<int>(group.Sym_Op.size()));
  for (int i = 0; i < na && np > 0; ++i) {
    const Vec3F x = reduced(atoms.Atoms[i].X);
    for (int p = 0; p < np; ++p) {
      const Vec3F peak{peaks[p][0], peaks[p][1], peaks[p][2]};
      for (int k = 0; k < nop; ++k) {
        const Vec3F y = reduced(symmetry::Apply_Sym_Op(group.Sym_Op[k], peak));
        if (shortest_distance(cell, {y[0] - x[0], y[1] - x[1], y[2] - x[2]}) <= 0.25f) {
          // The break leaves only the operator loop. Later peaks are still tried and overwrite the
          // entry, so the highest-numbered match wins, not the closest.
          match[i] = p + 1;
          break;
        }
      }
    }
  }
  // Filled from the final matches, so a peak that was overwritten on its only atom becomes free
  // again. One peak may also mark several atoms.
  std::vector<bool> taken(static_cast<std::size_t>(np), false);
  for (int m : match)
    if (m > 0) taken[m - 1] = true;

  std::vector<Atom_Record> out;
  for (int i = 0; i < na; ++i)
    if (match[i] > 0) {
      out.push_back(atoms.Atoms[i]);
      const std::string num = std::to_string(match[i]);
      // The number is right-aligned in two characters: 7 gives " 7" and 12 gives "12". Anything
      // over 99 does not fit.
      out.back().Chem_Symbol = match[i] > 99 ? "**" : std::string(2 - num.size(), ' ') + num;
    }
  for (int i = 0; i < na; ++i)
    if (match[i] == 0) out.push_back(atoms.Atoms[i]);
  for (int p = 0; p < np; ++p) {
    if (taken[p]) continue;
    // The label number is the place in the merged list, not the peak number: after four atoms the
    // first free peak is "Pk_5".
    const int r = na > 0 ? static_cast<int>(out.size()) + 1 : p + 1;
    Atom_Record a;
    a.Label = "Pk_" + std::to_string(r);
    a.Chem_Symbol = "**";
    a.X = {peaks[p][0], peaks[p][1], peaks[p][2]};
    a.Occ = peaks[p][3];
    a.Active = true;
    a.Mult = symmetry::Site_Multiplicity(a.X, group);
    out.push_back(std::move(a));
  }
  merged.Count = static_cast<int>(out.size());
  merged.Atoms = std::move(out);
}

}  // namespace orbelin::crystal
