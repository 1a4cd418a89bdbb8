/*
 * Builds the amplitude tables of a whole reflection list and remembers, in
 * detail::List_Tables_Key, what they were built for. Allocate_SF_Work_Arrays sizes the shared
 * global tables, fills the fixed ones through Fixed_Tables and records the key last.
 * Init_StrFactors and Update_StrFactors compare their arguments with that key, rebuild on a
 * mismatch, and then hand over to the fill and sum routines. The Build_ functions write into
 * tables that already have their size and clear the key, so the next Init_StrFactors starts from a
 * fresh set-up. Failures are reported through the global StrFactor_Error, which the public entry
 * points reset directly or through the function they call.
 */
#include "orbelin/structurefactors/list_tables.h"

#include <algorithm>

#include "orbelin/structurefactors/list_sums.h"
#include "orbelin/structurefactors/reports.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::structurefactors {

namespace {

// NRef and the vector length may disagree, so the smaller one counts; a negative NRef gives 0 and
// the loops over reflections do not run.
int Reflection_Count(const Refl_Set& reflections) {
  return std::max(0, std::min(reflections.NRef, static_cast<int>(reflections.Ref.size())));
}

// The line break keeps the two symbols apart in the joined key: "A" with "BC" and "AB" with "C"
// would otherwise both read "ABC".
std::string Atom_Symbols(const Atom_Record& atom) {
  return atom.Sfac_Symbol + '\n' + atom.Chem_Symbol;
}

void Scale(Matrix<float>& table, float factor) {
  std::for_each(table.data(), table.data() + table.rows() * table.cols(),
                [factor](float& v) { v *= factor; });
}

void Scale(std::vector<float>& v, float factor) {
  for (float& x : v) x *= factor;
}

// The amplitude builders; false when a species is not in the table.
bool Xray_Amplitudes(const Refl_Set& reflections, const Atom_List& atoms,
                     std::optional<float> wavelength, std::ostream* unit) {
  StrFactor_Error.clear();
  detail::Xray_Table_Use table;
  detail::Species_Set species = detail::Identify_Species(atoms);
  if (unit) detail::Write_Xray_Report_Title(*unit);
  // This has to come before the AF0 loop, which adds AFP[j] to each form factor. Without a
  // wavelength AFP is used as it stands, which is zero just after an allocation.
  if (wavelength)
    detail::Set_Anomalous_Terms(atoms, *wavelength);
  else if (unit)
    detail::Write_Missing_Wavelength_Notes(*unit);
  const bool complete = species.Missing.empty();
  // One unknown species leaves AF0 unfilled for the known atoms too.
  if (!complete) {
    detail::Report_Missing_Species(species);
  } else {
    // The table sizes also limit the loops, because Build_AF0_Xrays gets here without allocating
    // and the tables may be smaller than the lists.
    const int nref = std::min(Reflection_Count(reflections), static_cast<int>(AF0.rows()));
    const int natoms = std::min(
        {detail::Atom_Count(atoms), static_cast<int>(AF0.cols()), static_cast<int>(AFP.size())});
    // Atom_Row counts table rows from 1, hence the - 1 in the lookup.
    for (int i = 0; i < nref; ++i) {
      const float s = reflections.Ref[i].S;
      for (int j = 0; j < natoms; ++j)
        AF0(i, j) =
            tables::Xray_Form_Factor(tables::Xray_FF_Table[species.Atom_Row[j] - 1], s) + AFP[j];
    }
  }
  // Fixed_Tables applies c and L only after this returns, so the report shows AFPP without these
  // factors.
  if (unit) detail::Write_Xray_Coefficients(*unit, species, atoms, AFP, AFPP);
  return complete;
}

bool Electron_Amplitudes(const Refl_Set& reflections, const Atom_List& atoms, std::ostream* unit) {
  StrFactor_Error.clear();
  detail::Xray_Table_Use table;
  detail::Species_Set species = detail::Identify_Species(atoms);
  if (unit) detail::Write_Electron_Report_Title(*unit);
  // Only a missing species makes the result incomplete. A reflection at s = 0 sets StrFactor_Error
  // as well but still returns true, so the tables remain usable for the other reflections.
  const bool complete = species.Missing.empty();
  if (!complete) {
    detail::Report_Missing_Species(species);
  } else {
    const int nref = std::min(Reflection_Count(reflections), static_cast<int>(AF0.rows()));
    const int natoms = std::min(detail::Atom_Count(atoms), static_cast<int>(AF0.cols()));
    // The error test inside the loop keeps the first message; later atoms or reflections that fail
    // do not overwrite it.
    for (int i = 0; i < nref; ++i) {
      const float s = reflections.Ref[i].S;
      for (int j = 0; j < natoms; ++j) {
        float fe = 0.0f;
        // Not defined at s = 0: the amplitude stays 0 and the table's
        // message is passed on.
        if (!tables::Electron_Form_Factor(tables::Xray_FF_Table[species.Atom_Row[j] - 1], s, fe) &&
            !StrFactor_Error)
          StrFactor_Error.set(tables::Chemical_Tables_Error.message);
        AF0(i, j) = fe;
      }
    }
  }
  if (unit) detail::Write_Electron_Coefficients(*unit, species, atoms);
  return complete;
}

// HR, HTR, Lattice_Sum and the amplitudes; false when the amplitudes are
// incomplete (a species or a Fermi length not found).
bool Fixed_Tables(const Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                  const std::string& code, std::optional<float> wavelength, std::ostream* unit) {
  Fill_Hkl_Rotations(reflections, spg);
  const float c = static_cast<float>(Centric_Factor(spg));
  const float L = static_cast<float>(Lattice_Points(spg));
  bool complete = true;
  if (code == "XRA") {
    complete = Xray_Amplitudes(reflections, atoms, wavelength, unit);
    // AFP is left unscaled here because f' is already inside AF0 and is multiplied with it. In I
    // 4/m, c = 2 and L = 2, so f'' = 1.820 becomes 7.28 in AFPP while AFP keeps the plain f'.
    if (c != 1.0f) {
      Scale(AF0, c);
      Scale(AFPP, c);
    }
    if (L > 1.0f) {
      Scale(AF0, L);
      Scale(AFPP, L);
    }
  } else if (code == "ELE") {
    complete = Electron_Amplitudes(reflections, atoms, unit);
    if (c != 1.0f) Scale(AF0, c);
    if (L > 1.0f) Scale(AF0, L);
    // Build_Fixed_Tables does not allocate, so f'' from an earlier X-ray set-up could still be
    // here and would enter the sum.
    std::fill(AFPP.begin(), AFPP.end(), 0.0f);
  } else if (code == "NUC") {
    Set_Fermi_Lengths_Table(atoms, unit);
    // The error flag is the only sign of a Fermi length not found, so callers must clear
    // StrFactor_Error before Fixed_Tables runs.
    complete = !StrFactor_Error;
    if (c != 1.0f) Scale(AFP, c);
    if (L > 1.0f) Scale(AFP, L);
  }
  return complete;
}

}  // namespace

namespace detail {

// Positions, occupancies and thermal parameters are not compared: they enter only TH, Aj and Bj,
// which are refilled without a new set-up.
bool List_Tables_Match(const Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                       std::string_view code, std::optional<float> wavelength) {
  const List_Key& key = List_Tables_Key;
  if (!key.Valid || key.Radiation != code) return false;
  // A call without a wavelength accepts tables of any wavelength. With one given, tables built
  // without a wavelength do not match, since an empty optional differs from every value.
  if (code == "XRA" && wavelength && key.Wavelength != wavelength) return false;
  const int nref = Reflection_Count(reflections);
  if (static_cast<int>(key.Hkl.size()) != nref) return false;
  for (int i = 0; i < nref; ++i)
    if (key.Hkl[i] != reflections.Ref[i].H || key.S[i] != reflections.Ref[i].S) return false;
  const int natoms = Atom_Count(atoms);
  if (static_cast<int>(key.Symbols.size()) != natoms) return false;
  for (int j = 0; j < natoms; ++j)
    if (key.Symbols[j] != Atom_Symbols(atoms.Atoms[j])) return false;
  std::span<const Sym_Operator> ops = Summed_Operators(spg);
  if (key.Ops.size() != ops.size() || key.Centre_Code != spg.Centre_Code) return false;
  for (std::size_t k = 0; k < ops.size(); ++k)
    if (!symmetry::Sym_Op_Equal(key.Ops[k], ops[k])) return false;
  const int nlat = std::min(spg.Num_Lattice, static_cast<int>(spg.Centring_Vectors.size()));
  if (static_cast<int>(key.Centring.size()) != std::max(nlat, 0)) return false;
  // The tables themselves still of these sizes (they are public and a
  // caller may have replaced them).
  const auto rows = static_cast<std::size_t>(nref), cols = static_cast<std::size_t>(natoms);
  // Only sizes are compared, not contents. Code that overwrites a fixed table with one of the same
  // size must clear List_Tables_Key.Valid, as the Build_ functions do.
  for (const Matrix<float>* t : {&AF0, &TH, &Aj, &Bj})
    if (t->rows() != rows || t->cols() != cols) return false;
  if (HR.rows() != rows || HTR.rows() != rows || HR.cols() != ops.size() ||
      HTR.cols() != ops.size() || AFP.size() != cols || AFPP.size() != cols ||
      Lattice_Sum.size() != rows)
    return false;
  // The tolerance absorbs rounded fractions: 0.6667 matches 0.66667, but 0.667 does not. The
  // number of vectors was compared above, so the index l stays within key.Centring.
  for (int l = 0; l < nlat; ++l)
    for (int c = 0; c < 3; ++c)
      if (std::abs(key.Centring[l][c] - spg.Centring_Vectors[l][c]) > 2.0e-4f) return false;
  return true;
}

}  // namespace detail

void Allocate_SF_Work_Arrays(const Refl_Set& reflections, const Atom_List& atoms,
                             const Spg_Record& spg, std::optional<std::string_view> radiation,
                             std::optional<float> wavelength, std::ostream* unit) {
  StrFactor_Error.clear();
  // The code is checked before anything is touched, so an unknown radiation leaves tables and keys
  // as they were.
  const std::optional<std::string> checked = Checked_Radiation_Code(radiation);
  if (!checked) return;
  const std::string& code = *checked;
  // AFP and AFPP are replaced: neither route's earlier tables stay valid.
  detail::List_Tables_Key.Valid = false;
  detail::Species_Setup_Key.Valid = false;
  const int nref = Reflection_Count(reflections);
  const int natoms = detail::Atom_Count(atoms);
  const int nops = static_cast<int>(Summed_Operators(spg).size());
  using detail::Allocate_Table;
  using detail::Allocate_Vector;
  // The chain stops at the first failed allocation. The key is already invalid by then, so a later
  // Init_StrFactors tries the whole set-up again.
  if (!Allocate_Table(AF0, nref, natoms, "AF0", "Error on memory for AF0") ||
      !Allocate_Vector(AFP, natoms, "AFP", "Error on memory for AFP") ||
      !Allocate_Vector(AFPP, natoms, "AFPP", "Error on memory for AFPP") ||
      !Allocate_Table(HR, nref, nops, "HR", "Error on memory for HR") ||
      !Allocate_Table(HTR, nref, nops, "HTR", "Error on memory for HTR") ||
      !Allocate_Table(TH, nref, natoms, "TH", "Error on memory for TH") ||
      !Allocate_Table(Aj, nref, natoms, "Aj", "Error in Memory for Aj(h)") ||
      !Allocate_Table(Bj, nref, natoms, "Bj", "Error in Memory for Bj(h)") ||
      !Allocate_Vector(Lattice_Sum, nref, "Lattice_Sum", "Error on memory for Lattice_Sum"))
    return;
  detail::Bj_May_Hold_Sums = false;
  const bool complete = Fixed_Tables(reflections, atoms, spg, code, wavelength, unit);
  // This flag needs a run without any error, whereas the key below needs only complete amplitudes.
  // Electrons with a reflection at s = 0 therefore get a valid key although the flag is not set
  // here.
  if (!StrFactor_Error) SF_Tables_Ready = true;
  if (!complete) return;
  detail::List_Key& key = detail::List_Tables_Key;
  key.Valid = true;
  key.Radiation = code;
  // Update_StrFactors reads this back when it has to rebuild; the other radiations store none.
  key.Wavelength = code == "XRA" ? wavelength : std::nullopt;
  key.Hkl.resize(nref);
  key.S.resize(nref);
  for (int i = 0; i < nref; ++i) {
    key.Hkl[i] = reflections.Ref[i].H;
    key.S[i] = reflections.Ref[i].S;
  }
  key.Symbols.resize(natoms);
  for (int j = 0; j < natoms; ++j) key.Symbols[j] = Atom_Symbols(atoms.Atoms[j]);
  std::span<const Sym_Operator> ops = Summed_Operators(spg);
  key.Ops.assign(ops.begin(), ops.end());
  key.Centre_Code = spg.Centre_Code;
  const int nlat =
      std::max(0, std::min(spg.Num_Lattice, static_cast<int>(spg.Centring_Vectors.size())));
  key.Centring.assign(spg.Centring_Vectors.begin(), spg.Centring_Vectors.begin() + nlat);
}

void Init_StrFactors(const Atom_List& atoms, const Spg_Record& spg, Refl_Set& reflections,
                     std::optional<std::string_view> radiation, std::optional<float> wavelength) {
  StrFactor_Error.clear();
  const std::optional<std::string> checked = Checked_Radiation_Code(radiation);
  if (!checked) return;
  const std::string& code = *checked;
  if (!detail::List_Tables_Match(reflections, atoms, spg, code, wavelength)) {
    Allocate_SF_Work_Arrays(reflections, atoms, spg, code, wavelength);
    // The key is tested rather than StrFactor_Error, because the message for electrons at s = 0
    // must not stop the sum over the other reflections.
    if (!detail::List_Tables_Key.Valid) return;
  }
  // X-rays and electrons share the sum that works on AF0; only neutrons take the other one.
  detail::Fill_And_Sum(reflections, atoms, spg, code == "NUC");
}

void Update_StrFactors(Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                       std::span<const int> atom_numbers, int count,
                       std::optional<std::string_view> mode,
                       std::optional<std::string_view> radiation) {
  StrFactor_Error.clear();
  // The mode is cut or padded to two characters: "th" gives "TH", "cold" gives "CO" and "c" gives
  // "C ", which is neither known mode.
  std::string m(mode ? mode->substr(0, 2) : std::string_view("CO"));
  m.resize(2, ' ');
  m = text::Upper_Case(m);
  const std::optional<std::string> checked = Checked_Radiation_Code(radiation);
  if (!checked) return;
  const std::string& code = *checked;
  const int natoms = detail::Atom_Count(atoms);
  if (count < 0 || static_cast<std::size_t>(count) > atom_numbers.size()) {
    StrFactor_Error.set("Update_StrFactors: the count " + std::to_string(count) +
                        " is not within the " + std::to_string(atom_numbers.size()) +
                        " atom numbers given");
    return;
  }
  // Every number is checked before any table changes. With five atoms, the numbers {1, 6} are
  // refused as a whole and atom 1 is not updated either.
  for (int c = 0; c < count; ++c)
    if (atom_numbers[c] < 1 || atom_numbers[c] > natoms) {
      StrFactor_Error.set("Update_StrFactors: atom number " + std::to_string(atom_numbers[c]) +
                          " (entry " + std::to_string(c + 1) + ") is not within 1.." +
                          std::to_string(natoms));
      return;
    }
  if (!detail::List_Tables_Match(reflections, atoms, spg, code, std::nullopt)) {
    // Tables of other lists: a full calculation, with the wavelength they had.
    std::optional<float> wavelength;
    // Clearing Valid leaves Radiation and Wavelength in the key, so the wavelength can be
    // recovered even after another set-up made the tables invalid.
    if (detail::List_Tables_Key.Radiation == code) wavelength = detail::List_Tables_Key.Wavelength;
    // The full calculation covers every atom with its present parameters, so the mode and the atom
    // numbers are no longer needed.
    Init_StrFactors(atoms, spg, reflections, code, wavelength);
    return;
  }
  std::vector<int> changed(count);
  // Callers count atoms from 1 and the tables from 0: {2, 1} becomes {1, 0}. Order and repeated
  // numbers are passed on unchanged.
  for (int c = 0; c < count; ++c) changed[c] = atom_numbers[c] - 1;
  detail::Update_Changed_Atoms(reflections, atoms, spg, changed, m, code);
}

void Allocate_SF_Arrays_And_TH(const Refl_Set& reflections, const Atom_List& atoms,
                               const Spg_Record& spg, std::optional<std::string_view> radiation,
                               std::optional<float> wavelength, std::ostream* unit) {
  Allocate_SF_Work_Arrays(reflections, atoms, spg, radiation, wavelength, unit);
  Fill_Thermal_Table(reflections, atoms);
}

void Build_Fixed_Tables(const Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                        std::optional<std::string_view> radiation, std::optional<float> wavelength,
                        std::ostream* unit) {
  StrFactor_Error.clear();
  const std::optional<std::string> checked = Checked_Radiation_Code(radiation);
  if (!checked) return;
  const std::string& code = *checked;
  detail::List_Tables_Key.Valid = false;
  Fixed_Tables(reflections, atoms, spg, code, wavelength, unit);
}

void Build_AF0_Xrays(const Refl_Set& reflections, const Atom_List& atoms,
                     std::optional<float> wavelength, std::ostream* unit) {
  // The amplitudes written here lack the factors c and L, so the list sums must not take them for
  // a finished set-up.
  detail::List_Tables_Key.Valid = false;
  Xray_Amplitudes(reflections, atoms, wavelength, unit);
}

void Build_AF0_Electrons(const Refl_Set& reflections, const Atom_List& atoms, std::ostream* unit) {
  // As for X-rays, AF0 is left without c and L; AFPP is not touched, since only Fixed_Tables
  // zeroes it for electrons.
  detail::List_Tables_Key.Valid = false;
  Electron_Amplitudes(reflections, atoms, unit);
}

}  // namespace orbelin::structurefactors
