/*
 * Turns a list of charged atoms into the species table that bond-valence sums work from. The list
 * is sized first, its atoms are filled in by the caller, and Species_on_List then derives
 * occupancies, sorted species codes, radii and the species number of each atom, in that order,
 * since each step reads what an earlier one left. Failures are reported through the shared
 * BVS_Error, which is cleared only on request.
 */
#include "orbelin/bondvalence/bv_species.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "orbelin/math/sorting.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::bondvalence {

void Init_Err_BVS() { BVS_Error.clear(); }

// The comparison is exact, so the code must be in the spelling of the table; -1 means no match.
int BV_Anion_Index(std::string_view code) {
  for (int k = 0; k < BV_Anion_Count; ++k)
    if (BV_Anions[static_cast<std::size_t>(k)].code == code) return k;
  return -1;
}

// A negative n counts as 0. Earlier atoms are discarded and the tolerance returns to 20.
void Allocate_BV_Atoms_List(int n, BV_Atoms_List& list) {
  list.natoms = n > 0 ? n : 0;
  list.nspecies = list.nanions = list.ncations = 0;
  list.tol = 20.0f;
  list.totatoms = 0.0f;
  list.atom.assign(static_cast<std::size_t>(list.natoms), crystal::Atom_Record{});
  for (auto& a : list.atom) crystal::Clear_Atom_Record(a);
}

void Deallocate_BV_Atoms_List(BV_Atoms_List& list) {
  list.atom.clear();
  list.atom.shrink_to_fit();
  list.natoms = list.nspecies = list.nanions = list.ncations = 0;
}

// Only one digit is written for the charge, so 0 and anything beyond 9 either way give an empty
// code. "Fe" with 3 gives "FE+3".
std::string Species_Code(std::string_view symbol, int charge) {
  if (charge == 0 || charge > 9 || charge < -9) return {};
  std::string code = text::Remove_Blanks(text::Upper_Case(symbol));
  code += charge > 0 ? '+' : '-';
  code += static_cast<char>('0' + std::abs(charge));
  return code;
}

// On false, symbol and charge keep their old values. "O-2" has its sign at 1, giving "O" and -2.
bool Split_Species_Code(std::string_view code, std::string& symbol, int& charge) {
  std::size_t at = code.find('+');
  if (at == std::string_view::npos) at = code.find('-');
  if (at == std::string_view::npos || at + 1 >= code.size() || code[at + 1] < '0' ||
      code[at + 1] > '9')
    return false;
  symbol = std::string(code.substr(0, at));
  charge = code[at + 1] - '0';
  if (code[at] == '-') charge = -charge;
  return true;
}

namespace {

// The label as the charge message shows it: its 20 characters, blank-padded.
std::string Label20(const std::string& label) {
  std::string s = label;
  if (s.size() < 20)
    s.resize(20, ' ');
  else
    s += ' ';
  return s;
}

}  // namespace

// An error returns at once and keeps what earlier steps wrote; species and radius are replaced
// only after every charge has passed.
void Species_on_List(BV_Atoms_List& list, std::optional<int> mulg, std::optional<float> tolerance) {
  if (list.natoms <= 0) return;
  const std::size_t n = std::min(static_cast<std::size_t>(list.natoms), list.atom.size());
  if (tolerance) list.tol = *tolerance;

  // Working occupancies.  With mulg every site is scaled by its own
  // mulg / multiplicity, so the result is the chemical occupancy whatever
  // atom comes first.
  if (mulg && *mulg < 1) {
    BVS_Error.set(" The general multiplicity given to Species_on_List is below 1: " +
                  std::to_string(*mulg));
    return;
  }
  float sum = 0.0f;
  for (std::size_t m = 0; m < n; ++m) {
    crystal::Atom_Record& a = list.atom[m];
    if (mulg) {
      if (a.Mult < 1) {
        BVS_Error.set(" The Atom " + Label20(a.Label) +
                      "has a site multiplicity below 1: " + std::to_string(a.Mult));
        list.totatoms = sum;
        return;
      }
      // With mulg 48, Mult 3 and Occ 0.0625, g is 16, the occupancy 1 and the site adds 3 to the
      // total.
      const float g = static_cast<float>(*mulg) / static_cast<float>(a.Mult);
      a.Free_Vars[Occupancy_Slot] = a.Occ * g;
      a.Free_Vars[Occupancy_Sigma_Slot] = g * a.Occ_Sigma;
    } else {
      a.Free_Vars[Occupancy_Slot] = a.Occ;
      a.Free_Vars[Occupancy_Sigma_Slot] = a.Occ_Sigma;
    }
    sum += a.Free_Vars[Occupancy_Slot] * static_cast<float>(a.Mult);
  }
  list.totatoms = sum;

  // Species codes, every charged atom's (no limit on their number).
  std::vector<std::string> cations, anions, codes(n);
  for (std::size_t m = 0; m < n; ++m) {
    const crystal::Atom_Record& a = list.atom[m];
    // A charge that is not finite counts as 0 and is refused below, as is one that rounds to 0,
    // such as 0.4.
    const long q = std::isfinite(a.Charge) ? std::lround(a.Charge) : 0;
    if (q == 0) {
      BVS_Error.set(" The Atom " + Label20(a.Label) + "has not charge");
      return;
    }
    if (q > 9 || q < -9) {
      BVS_Error.set(" The Atom " + Label20(a.Label) +
                    "has a charge beyond the species codes (-9 to +9): " + std::to_string(q));
      return;
    }
    codes[m] = Species_Code(a.Chem_Symbol, static_cast<int>(q));
    auto& group = q > 0 ? cations : anions;
    if (std::find(group.begin(), group.end(), codes[m]) == group.end()) group.push_back(codes[m]);
  }
  // Each group is sorted by itself and cations go first, so an index from ncations on is an anion.
  math::Sort_Text_Array(cations);
  math::Sort_Text_Array(anions);
  list.ncations = static_cast<int>(cations.size());
  list.nanions = static_cast<int>(anions.size());
  list.nspecies = list.ncations + list.nanions;
  list.species = cations;
  list.species.insert(list.species.end(), anions.begin(), anions.end());

  // Effective radii.
  list.radius.assign(list.species.size(), 0.0f);
  for (std::size_t s = 0; s < list.species.size(); ++s) {
    const std::string& code = list.species[s];
    if (const int k = BV_Anion_Index(code); k >= 0 && static_cast<int>(s) >= list.ncations) {
      list.radius[s] = BV_Anions[static_cast<std::size_t>(k)].radius;
      continue;
    }
    std::string symbol;
    int charge = 0;
    Split_Species_Code(code, symbol, charge);
    // Starting from 0 makes a lookup that sets nothing end in the fallback radius 0.8.
    float r = 0.0f;
    tables::Ionic_Radius_Of(symbol, charge, r);
    list.radius[s] = r < 0.01f ? 0.8f : r;
  }

  // Species numbers.
  for (std::size_t m = 0; m < n; ++m) {
    // The search always succeeds, as every code was put in a group above. Numbers start at 1,
    // leaving 0 for an atom without a species.
    const auto it = std::find(list.species.begin(), list.species.end(), codes[m]);
    list.atom[m].Int_Vars[Species_Slot] = static_cast<int>(it - list.species.begin()) + 1;
  }
}

}  // namespace orbelin::bondvalence
