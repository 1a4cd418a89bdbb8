/*
 * Formats structure-factor results as fixed-width text: a listing of reflections, and tables of
 * the scattering data used for X-rays, electrons and neutrons. The listing checks its radiation
 * code before writing anything, while the report writers check nothing and append to the stream
 * they get. X-ray and electron reports come as a separate title and coefficient part, so a caller
 * can put the wavelength notes between them. Their species rows pair a 1-based row number of the
 * form factor table with the 0-based position of an atom of that species. Header texts are
 * literals, so a changed field width needs a matching change there.
 */
#include "orbelin/structurefactors/reports.h"

#include <algorithm>
#include <ostream>

#include "orbelin/structurefactors/module_state.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::structurefactors {

using text::Write_F;
using text::Write_I;

void Write_StrFactors_List(std::ostream& unit, const Refl_Set& reflections,
                           std::optional<std::string_view> radiation) {
  // An unknown code leaves here before the first character is written. The reference taken below
  // points into this optional, which therefore has to live until the title is chosen.
  const std::optional<std::string> checked = Checked_Radiation_Code(radiation);
  if (!checked) return;
  const std::string& code = *checked;
  // Tests the argument and not the code: an absent radiation also ends at the X-ray title, and
  // only the argument tells the two cases apart.
  if (radiation) unit << "\n\n";
  if (code == "NUC")
    unit << "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)\n"
            "    ===================================================\n";
  else if (code == "ELE")
    unit << "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)\n"
            "    ====================================================\n";
  else
    unit << "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)\n"
            "    =================================================\n";
  unit << "\n   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase"
          "          F-Real        F-Imag       |Fc|^2      Num\n\n";
  // The smaller of the two counts wins: an NRef beyond the vector cannot read past its end, and
  // records beyond NRef are not listed. Zero gives the header alone.
  const int n = std::min(reflections.NRef, static_cast<int>(reflections.Ref.size()));
  for (int i = 0; i < n; ++i) {
    const Refl_Record& r = reflections.Ref[i];
    // The fields of a line add up to 123 characters. Nothing separates them but their own padding,
    // so an index of -100 fills its four columns completely. With s = 0.25 the distance that
    // follows is 0.5 / 0.25 = 2.00000.
    std::string line = Write_I(r.H[0], 4) + Write_I(r.H[1], 4) + Write_I(r.H[2], 4) +
                       Write_I(r.Mult, 5) + Write_F(r.S, 14, 5);
    // d = 0.5 / s has no value at the origin of reciprocal space.
    line += r.S != 0.0f ? Write_F(0.5f / r.S, 14, 5) : std::string(14, '*');
    // |Fc|^2 is the square of the stored Fc, not A^2 + B^2, so Fc = 12.5 prints 156.250 whatever A
    // and B hold. The last field is the position in the set, counted from 1.
    line += Write_F(r.Fc, 14, 5) + Write_F(r.Phase, 14, 5) + Write_F(r.A, 14, 5) +
            Write_F(r.B, 14, 5) + Write_F(r.Fc * r.Fc, 14, 3) + Write_I(i + 1, 8);
    unit << line << '\n';
  }
}

namespace detail {

namespace {

// Gives seven characters, the width of the "   Atom" heading, padding "O" to "O ". The label comes
// from the chemical symbol, so ions of one element look alike. The index is 0-based and must lie
// within the atom list.
std::string Species_Label(const Atom_List& atoms, int first_atom) {
  std::string symbol = atoms.Atoms[first_atom].Chem_Symbol.substr(0, 2);
  symbol.resize(2, ' ');
  return "     " + symbol;
}

// Nine fields of nine columns, 81 characters, with a and b alternating as in the headings of both
// coefficient tables.
std::string Coefficient_Fields(const tables::Xray_FF_Row& row) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += Write_F(row.a[i], 9, 5) + Write_F(row.b[i], 9, 5);
  return s + Write_F(row.c, 9, 5);
}

}  // namespace

// Three columns hold counts up to 999; a larger one prints as asterisks.
void Write_Species_Count(std::ostream& unit, int count) {
  unit << "   Number of chemically different species: " << Write_I(count, 3) << '\n';
}

void Write_Xray_Report_Title(std::ostream& unit) {
  unit << "\n  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS\n"
          "  ===================================================\n\n";
}

// Only writes the notes; it neither picks a wavelength nor changes a correction.
void Write_Missing_Wavelength_Notes(std::ostream& unit) {
  unit << "  Missed lambda, anomalous dipersion corrections not applied   \n"
          "  The default wavelength is that of Cu-Kalpha1 spectral line  \n";
}

void Write_Xray_Coefficients(std::ostream& unit, const Species_Set& species, const Atom_List& atoms,
                             std::span<const float> fp, std::span<const float> fpp) {
  unit << "\n   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp \n\n";
  Write_Species_Count(unit, static_cast<int>(species.Rows.size()));
  unit << "\n   Atom     a1       b1       a2       b2       a3       b3       a4       b4"
          "        c      Dfp     Dfpp\n";
  for (std::size_t s = 0; s < species.Rows.size(); ++s) {
    const int j = species.First_Atom[s];
    // fp and fpp are indexed by atom, not by species: a species first met at atom 2 takes fp[2].
    // Spans that are empty or too short give 0.00000, so the table can be written without
    // dispersion corrections.
    const float dfp = static_cast<std::size_t>(j) < fp.size() ? fp[j] : 0.0f;
    const float dfpp = static_cast<std::size_t>(j) < fpp.size() ? fpp[j] : 0.0f;
    // Row numbers count from 1, so row 1 is element 0 of the table; a row number of 0 would have
    // no entry.
    unit << Species_Label(atoms, j)
         << Coefficient_Fields(tables::Xray_FF_Table[species.Rows[s] - 1]) << Write_F(dfp, 9, 5)
         << Write_F(dfpp, 9, 5) << '\n';
  }
  // The last row has already ended its line, so these are three empty lines after the table.
  unit << "\n\n\n";
}

void Write_Electron_Report_Title(std::ostream& unit) {
  unit << "\n  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)\n"
          "  ==============================================================================\n\n";
}

void Write_Electron_Coefficients(std::ostream& unit, const Species_Set& species,
                                 const Atom_List& atoms) {
  unit << "\n   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number \n\n";
  Write_Species_Count(unit, static_cast<int>(species.Rows.size()));
  unit << "\n   Atom     a1       b1       a2       b2       a3       b3       a4       b4"
          "        c       Z\n";
  for (std::size_t s = 0; s < species.Rows.size(); ++s) {
    // The X-ray coefficients are printed unconverted, with the atomic number beside them: the
    // Mott-Bethe relation needs both to give an electron amplitude.
    const tables::Xray_FF_Row& row = tables::Xray_FF_Table[species.Rows[s] - 1];
    unit << Species_Label(atoms, species.First_Atom[s]) << Coefficient_Fields(row)
         << Write_I(row.Z, 7) << '\n';
  }
  unit << "\n\n\n";
}

void Write_Neutron_Report(std::ostream& unit, std::span<const std::string> symbols,
                          std::span<const float> lengths) {
  unit << "\n  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS\n"
          "  ===================================================\n\n"
          "  FERMI LENGTHS \n";
  Write_Species_Count(unit, static_cast<int>(symbols.size()));
  unit << "\n   Atom     Fermi Length [10^(-12) cm]\n";
  // The two spans run in parallel, entry s of one belonging to entry s of the other. The loop ends
  // at the shorter, whereas the count above is that of the symbols, so callers should pass equal
  // lengths.
  for (std::size_t s = 0; s < symbols.size() && s < lengths.size(); ++s) {
    // Cut or padded to four characters to keep the lengths in one column; the case is left as the
    // caller gave it.
    std::string symbol = symbols[s].substr(0, 4);
    symbol.resize(4, ' ');
    unit << "     " << symbol << Write_F(lengths[s], 15, 6) << '\n';
  }
  unit << "\n\n\n";
}

}  // namespace detail

}  // namespace orbelin::structurefactors
