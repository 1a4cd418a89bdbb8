/*
 * Prepares the per-atom and per-species scattering data that the structure-factor sums read from
 * shared module state: AFP, AFPP, Atom_Species and the Species_ vectors. Set_Form_Factors is the
 * full route: it checks the radiation code, invalidates the set-up keys, allocates AFP and AFPP
 * and then runs either the species step or the neutron step. Species and table rows are numbered
 * from 1, and 0 stands for no match. Failures are recorded in StrFactor_Error, and the set-up key
 * becomes valid again only if that is still clear at the end.
 */
#include "orbelin/structurefactors/scattering_setup.h"

#include <algorithm>
#include <cmath>

#include "orbelin/structurefactors/reports.h"
#include "orbelin/tables/anomalous_table.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::structurefactors {

namespace detail {

// Count and the vector can disagree, so loops bounded by this value index only records that exist:
// Count 5 with 3 records gives 3, Count -1 gives 0.
int Atom_Count(const Atom_List& atoms) {
  return std::max(0, std::min(atoms.Count, static_cast<int>(atoms.Atoms.size())));
}

// Uses may nest: an inner one finds the table filled and leaves built_ false, so only the outer
// one releases it.
Xray_Table_Use::Xray_Table_Use() {
  if (tables::Xray_FF_Table.empty()) {
    tables::Build_Xray_FF_Table();
    built_ = true;
  }
}

Xray_Table_Use::~Xray_Table_Use() {
  if (built_) tables::Release_Xray_FF_Table();
}

namespace {

// The first n characters of a text, blank-padded.
std::string Padded(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, n));
  s.resize(n, ' ');
  return s;
}

}  // namespace

// Rows collects the distinct table rows in order of first appearance and First_Atom the index of
// the atom that introduced each. Atoms O, Fe+3, O give Of_Atom {1, 2, 1} and First_Atom {0, 1}.
Species_Set Identify_Species(const Atom_List& atoms) {
  const int n = Atom_Count(atoms);
  Species_Set set;
  set.Atom_Row.assign(n, 0);
  set.Of_Atom.assign(n, 0);
  for (int j = 0; j < n; ++j) {
    const std::string& symbol = atoms.Atoms[j].Sfac_Symbol;
    int row = tables::Xray_FF_Row_Of(symbol);
    set.Atom_Row[j] = row;
    if (row == 0) {
      // A later unknown symbol overwrites an earlier one, so the last is reported. The padding
      // keeps Missing non-empty even for an empty symbol, and Set_Species_Tables relies on that
      // test.
      set.Missing = text::Lower_Case(Padded(symbol, 4));
      continue;
    }
    auto it = std::find(set.Rows.begin(), set.Rows.end(), row);
    if (it == set.Rows.end()) {
      set.Rows.push_back(row);
      set.First_Atom.push_back(j);
      set.Of_Atom[j] = static_cast<int>(set.Rows.size());
    } else {
      set.Of_Atom[j] = static_cast<int>(it - set.Rows.begin()) + 1;
    }
  }
  return set;
}

void Report_Missing_Species(const Species_Set& species) {
  StrFactor_Error.set("The Species " + species.Missing + " was not found");
}

void Set_Anomalous_Terms(const Atom_List& atoms, float wavelength) {
  const int column = tables::Anomalous_Column_Nearest(wavelength);
  // The shorter of the two arrays also bounds the loop, so no write passes the end of either.
  const int n = std::min(Atom_Count(atoms), static_cast<int>(std::min(AFP.size(), AFPP.size())));
  const bool built_here = tables::Anomalous_Table.empty();
  for (int j = 0; j < n; ++j) {
    float fp = 0.0f, fpp = 0.0f;
    std::string symbol = text::Lower_Case(Padded(atoms.Atoms[j].Chem_Symbol, 2));
    if (tables::Anomalous_Terms_Of_Symbol(symbol, column, fp, fpp)) {
      AFP[j] = fp;
      AFPP[j] = fpp;
    }
  }
  if (built_here) tables::Release_Anomalous_Table();
}

}  // namespace detail

void Set_Species_Tables(const Atom_List& atoms, std::optional<float> wavelength, bool electrons,
                        std::ostream* unit) {
  StrFactor_Error.clear();
  detail::Xray_Table_Use table;
  detail::Species_Set species = detail::Identify_Species(atoms);
  // Cleared before the test for missing species, so a failed call leaves no species of an earlier
  // atom list behind.
  Num_Species = 0;
  Atom_Species.clear();
  Species_A.clear();
  Species_B.clear();
  Species_C.clear();
  Species_Z.clear();
  if (!species.Missing.empty()) {
    detail::Report_Missing_Species(species);
    return;
  }
  Atom_Species = species.Of_Atom;
  Num_Species = static_cast<int>(species.Rows.size());
  for (int row : species.Rows) {
    // Rows are numbered from 1, hence the shift.
    const tables::Xray_FF_Row& r = tables::Xray_FF_Table[row - 1];
    Species_A.push_back(r.a);
    Species_B.push_back(r.b);
    Species_C.push_back(r.c);
    Species_Z.push_back(static_cast<float>(r.Z));
  }
  if (electrons) {
    if (unit) {
      detail::Write_Electron_Report_Title(*unit);
      detail::Write_Electron_Coefficients(*unit, species, atoms);
    }
    // Returns before the anomalous step, so a wavelength has no effect on electrons.
    return;
  }
  if (unit) detail::Write_Xray_Report_Title(*unit);
  if (wavelength)
    detail::Set_Anomalous_Terms(atoms, *wavelength);
  else if (unit)
    detail::Write_Missing_Wavelength_Notes(*unit);
  // Comes last because it prints AFP and AFPP, which the anomalous step may just have filled.
  if (unit) detail::Write_Xray_Coefficients(*unit, species, atoms, AFP, AFPP);
}

void Set_Fermi_Lengths_Table(const Atom_List& atoms, std::ostream* unit) {
  StrFactor_Error.clear();
  const bool built_here = tables::Element_Table.empty();
  if (built_here) tables::Build_Element_Table();
  std::vector<std::string> symbols;
  std::vector<float> lengths;
  const int n = std::min(detail::Atom_Count(atoms), static_cast<int>(AFP.size()));
  bool failed = false;
  for (int j = 0; j < n; ++j) {
    // The look-up key is two characters, padded to four and in upper case: "Fe" becomes "FE  ".
    std::string symbol = atoms.Atoms[j].Chem_Symbol.substr(0, 2);
    symbol.resize(4, ' ');
    symbol = text::Upper_Case(symbol);
    float b = 0.0f;
    tables::Neutron_Length_Of(symbol, b);
    // Negative lengths pass, since the magnitude is tested. The negated comparison also rejects a
    // NaN.
    if (!(std::fabs(b) >= 1.0e-4f)) {
      StrFactor_Error.set("The Fermi Length of Species " + symbol + " was not found");
      failed = true;
      break;
    }
    AFP[j] = b;
    if (std::find(symbols.begin(), symbols.end(), symbol) == symbols.end()) {
      symbols.push_back(symbol);
      lengths.push_back(b);
    }
  }
  if (!failed && unit) detail::Write_Neutron_Report(*unit, symbols, lengths);
  // Reached after a failure too, because the loop breaks instead of returning.
  if (built_here) tables::Release_Element_Table();
}

void Set_Form_Factors(const Atom_List& atoms, std::optional<std::string_view> radiation,
                      std::optional<float> wavelength, std::ostream* unit) {
  StrFactor_Error.clear();
  const std::optional<std::string> checked = Checked_Radiation_Code(radiation);
  // An unknown code leaves before the keys and arrays are touched, so an earlier set-up stays
  // usable.
  if (!checked) return;
  const std::string& code = *checked;
  // AFP and AFPP are replaced: neither route's earlier tables stay valid.
  detail::List_Tables_Key.Valid = false;
  detail::Species_Setup_Key.Valid = false;
  const int n = detail::Atom_Count(atoms);
  if (!detail::Allocate_Vector(AFP, n, "AFP", "Error on memory for AFP")) return;
  if (!detail::Allocate_Vector(AFPP, n, "AFPP", "Error on memory for AFPP")) return;
  if (code == "XRA")
    Set_Species_Tables(atoms, wavelength, false, unit);
  else if (code == "ELE")
    Set_Species_Tables(atoms, std::nullopt, true, unit);
  else
    Set_Fermi_Lengths_Table(atoms, unit);
  if (!StrFactor_Error) {
    SF_Tables_Ready = true;
    // Calc_StrFactors compares this code and atom count with its own call before it reads the
    // arrays.
    detail::Species_Setup_Key = {true, code, n};
  }
}

}  // namespace orbelin::structurefactors
