/*
 * Gives the atoms of a phase the numbers of their scattering species in the pattern's species
 * table, adding from the internal tables what the table does not yet hold. Load_Listed_Species
 * fills the first slots from the control file and Check_Scattering_Coefficients completes a slot
 * by name; Set_Scattering_Coefficients then matches atoms against those slots, so it must come
 * last. It runs a neutron or an X-ray branch, and magnetic atoms get a second number from
 * magnetic_branch. The branches share one Species_List, whose count becomes the pattern's
 * Species_Count. A name that no table or object code explains stops the run.
 */
#include "engine/structure_factors/species.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/tables/anomalous_table.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::structure_factors {

using orbelin::text::Lower_Case;
using orbelin::text::Trim_Right;
using orbelin::text::Upper_Case;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using model::Pattern_Record;
using run::Run_Context;
using model::Species_Record;

namespace {

// A text as a field of four characters (cut or blank-padded).
std::string pad4(const std::string& s) {
  // Names are compared as fields of four, so "O" and "O   " are one species and a fifth character
  // plays no part.
  std::string t = s.substr(0, std::min<std::size_t>(4, s.size()));
  t.resize(4, ' ');
  return t;
}

std::string pad(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, std::min(n, s.size()));
  t.resize(n, ' ');
  return t;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The line is dropped silently when the listing channel has no stream, so callers need not test
// for one.
void listing(Run_Context& rc, const std::string& line) {
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) *s << line << '\n';
}

// The line goes to the listing and the messages before the box is raised, so the reason is on
// record when the program stops. Callers rely on it not returning: they use a row or number
// straight after the test that calls it.
[[noreturn]] void fail(Run_Context& rc, const std::string& line, const std::string& box,
                       bool to_listing) {
  if (to_listing) listing(rc, line);
  run::Write_Msg(rc, line);
  run::Stop_Warning_Box(rc, box, 1);
  run::Stop_Program(rc, 1);
}

[[noreturn]] void not_found(Run_Context& rc, const std::string& name) {
  fail(rc, " => Scattering coefficients NOT FOUND for *" + pad4(name) + "*",
       " Some scattering coefficients NOT FOUND", true);
}

[[noreturn]] void too_many(Run_Context& rc) {
  fail(rc, " => Maximum number of chemical species: " + Write_I(model::N_SPE, 2),
       " Too many chemical species", false);
}

// The first row of the X-ray table whose four-character key equals the
// name exactly, 0 when none.
int xray_row(const std::string& name) {
  // The case of the letters counts here, unlike in element_row, which is why the X-ray callers
  // lower-case the name first. The row returned counts from 1, leaving 0 free for "none".
  const std::string key = pad4(name);
  const auto& t = orbelin::tables::Xray_FF_Table;
  for (std::size_t r = 0; r < t.size(); ++r)
    if (pad4(t[r].Key) == key) return static_cast<int>(r) + 1;
  return 0;
}

// The first element whose two-character symbol equals the first two
// characters of the upper-cased name, 0 when none.
int element_row(const std::string& name) {
  // Only the element part decides: "Fe3+" is looked up as "FE". A digit in second place is not
  // removed, so "O1" does not find "O " unless the caller has blanked the digit.
  const std::string key = pad(Upper_Case(name), 2);
  const auto& t = orbelin::tables::Element_Table;
  for (std::size_t r = 0; r < t.size(); ++r)
    if (pad(t[r].Symbol, 2) == key) return static_cast<int>(r) + 1;
  return 0;
}

// Entries 1..11 of an X-ray species from row r of the table.
void set_xray_entries(Species_Record& s, int r) {
  const auto& row = orbelin::tables::Xray_FF_Table[static_cast<std::size_t>(r - 1)];
  for (int i = 0; i < 4; ++i) {
    // The a and b values alternate, a1 b1 a2 b2 and so on, in Coef[0] to Coef[7]; c follows in
    // Coef[8]. This is the order of the listing's heading and of the nine coefficients loaded from
    // the control file.
    s.Coef[static_cast<std::size_t>(2 * i)] = row.a[static_cast<std::size_t>(i)];
    s.Coef[static_cast<std::size_t>(2 * i + 1)] = row.b[static_cast<std::size_t>(i)];
  }
  s.Coef[8] = row.c;
  // The form factor at s = 0, where each exponential is 1 and the sum reduces to the four a values
  // plus c.
  s.Coef[9] = row.a[1] + row.a[0] + row.a[2] + row.a[3] + row.c;
  s.Coef[10] = static_cast<float>(row.Z);
}

// The element comes from the atomic number of X-ray row r, so an ion takes the terms of its
// element. The column, 1 to 5, stands for the Cr, Fe, Cu, Mo or Ag line; any other column, or an
// atomic number beyond the table, leaves both terms at 0.
void set_anomalous(Species_Record& s, int r, int column) {
  const int z = orbelin::tables::Xray_FF_Table[static_cast<std::size_t>(r - 1)].Z;
  const auto& t = orbelin::tables::Anomalous_Table;
  s.Dfp = s.Dfpp = 0.0f;
  if (z >= 1 && z <= static_cast<int>(t.size()) && column >= 1 && column <= 5) {
    s.Dfp = t[static_cast<std::size_t>(z - 1)].Dfp[static_cast<std::size_t>(column - 1)];
    s.Dfpp = t[static_cast<std::size_t>(z - 1)].Dfpp[static_cast<std::size_t>(column - 1)];
  }
}

// Writes seven entries from first_entry, which counts from 1. The integrals lie one after another:
// <j0> in 1 to 7, <j2> in 8 to 14, <j4> in 15 to 21 and <j6> in 22 to 28.
void set_magnetic(Species_Record& s, int first_entry, const orbelin::tables::Magnetic_FF_Row& r) {
  const float v[7] = {r.A, r.a, r.B, r.b, r.C, r.c, r.D};
  for (int i = 0; i < 7; ++i) s.Coef[static_cast<std::size_t>(first_entry - 1 + i)] = v[i];
}

// The entry number first counts from 1, as in set_magnetic; w and d are the width and decimals of
// each field.
std::string fields(const Species_Record& s, int first, int count, int w, int d) {
  std::string t;
  for (int i = 0; i < count; ++i) t += Write_F(s.Coef[static_cast<std::size_t>(first - 1 + i)], w, d);
  return t;
}

std::string xray_line(const Species_Record& s, const std::string& name) {
  return " " + pad4(Upper_Case(name)) + " " + fields(s, 1, 11, 9, 4) + Write_F(s.Dfp, 9, 4) +
         Write_F(s.Dfpp, 9, 4);
}

std::string magnetic_line(const Species_Record& s) {
  return " " + pad4(s.Name) + " " + fields(s, 1, 7, 9, 4);
}

// The name of the scattering species of an atom of a combined crystal and
// magnetic phase, from its magnetic key (MFE3 gives FE, MV3 gives V).
std::string combined_name(const std::string& typ) {
  std::string t = pad4(typ);
  std::string n = t.substr(1, 2) + "  ";
  if (is_digit(n[1])) n[1] = ' ';
  return n;
}

// The chemical name of a finite object: neutrons from the label's first two
// characters, a digit blanked, upper-cased; X-rays lower-cased, digit kept.
std::string object_name_neutron(const std::string& label) {
  // "Fe1" gives "FE" and "O1" gives "O", the form in which element_row finds the symbol.
  std::string n = pad(label, 2) + "  ";
  if (is_digit(n[1])) n[1] = ' ';
  return Upper_Case(n);
}
std::string object_name_xray(const std::string& label) { return Lower_Case(pad(label, 2)) + "  "; }

// The key of a magnetic object: "M" and the label's element and charge.
std::string magnetic_object_key(const std::string& label) {
  const std::string t = pad(label, 2) + "  ";
  // For a one-letter element the digit is already the charge, so what follows it is dropped: "V3b"
  // gives "MV3 ". Otherwise the third character is the charge: "Fe3" gives "MFE3".
  std::string k = is_digit(t[1]) ? "M" + t.substr(0, 3) : "M" + pad(label, 3);
  return Upper_Case(k);
}

// The species table of a pattern with a working count cnt. Slots 1 to cnt are in use and are the
// only ones match looks at; p.Species_Count does not follow until a branch or its caller copies
// cnt back.
struct Species_List {
  Pattern_Record& p;
  int cnt;
  // Returns a number from 1, or 0 when the name is new. The comparison respects case, so "Fe" and
  // "FE" are different species here; the first of two equal names wins.
  int match(const std::string& name) const {
    const std::string key = pad4(name);
    for (int m = 1; m <= cnt; ++m)
      if (pad4(p.Species[static_cast<std::size_t>(m - 1)].Name) == key) return m;
    return 0;
  }
  // A new species, its number cnt + 1; more than 16 stops the run.
  Species_Record& add(Run_Context& rc, int& number) {
    // The limit is tested before the count grows, so the last slot can still be filled. The slot
    // is then reset, because it may hold a species of an earlier set-up, and entries the caller
    // does not set must not keep old values.
    if (cnt + 1 > model::N_SPE) too_many(rc);
    number = ++cnt;
    Species_Record& s = p.Species[static_cast<std::size_t>(number - 1)];
    s = Species_Record{};
    return s;
  }
};

// The pair of an atom, counted from 1 over all phases: [0] is its nuclear or X-ray species, [1]
// its magnetic one. A positive number is an ordinary species, a negative one the species behind a
// user-supplied object, and 0 means none assigned. Growing the list can move it, so a reference is
// good only until the next call with a higher atom number.
std::array<int, 2>& species_of(Pattern_Record& p, int atom) {
  if (static_cast<int>(p.Atom_Species.size()) < atom)
    p.Atom_Species.resize(static_cast<std::size_t>(atom), std::array<int, 2>{0, 0});
  return p.Atom_Species[static_cast<std::size_t>(atom - 1)];
}

// Such atoms carry a magnetic key such as MFE3 as their type, from which combined_name must take
// the chemical name before the nuclear or X-ray tables can be searched.
bool combined_atom(const model::Phase_Record& ph, const model::Atom_Record& a) {
  const int j = std::abs(ph.Jbt);
  return (j == 10 || j == 15) && (a.N_t == 1 || a.N_t == 3);
}

// Fills the second number of each atom's pair. The type is tried first as a species already
// present, then as a key of the <j0> table; failing both, it must be an object code, and the ion
// is then taken from the atom's label.
void magnetic_branch(Run_Context& rc, Species_List& sl, int nsc, int offset, int natm) {
  model::PCR_Model& m = rc.Model;
  namespace tb = orbelin::tables;
  listing(rc, "");
  listing(rc, " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  listing(rc, "");
  for (int j = 1; j <= natm; ++j) {
    const int i = offset + j;
    const model::Atom_Record& a = m.atom(i);
    // Keeps the first nsc slots for the species of the control file: with nsc 3 and an empty
    // count, the first species added becomes number 4. Without it, add would overwrite the listed
    // ones.
    sl.cnt = std::max(sl.cnt, nsc);
    auto& idx = species_of(sl.p, i);
    // In a combined phase this also catches the atoms without a moment: an atom of type "O" finds
    // the species "O" that the nuclear pass has just added, and so does not reach not_found below.
    if (const int s = sl.match(a.Typ)) {
      idx[1] = s;
      continue;
    }
    if (const int r = tb::Magnetic_FF_Row_Of(pad4(a.Typ))) {
      int number = 0;
      Species_Record& s = sl.add(rc, number);
      idx[1] = number;
      set_magnetic(s, 1, tb::J0_Form_Table[static_cast<std::size_t>(r - 1)]);
      s.Name = std::string(Trim_Right(tb::J0_Form_Table[static_cast<std::size_t>(r - 1)].Key));
      listing(rc, magnetic_line(s));
      continue;
    }
    const std::string key = magnetic_object_key(a.Label);
    const int code = Object_Code_Number(a.Typ);
    // Density models have their own set-up; an orbital whose radial model
    // (0..l) takes the tabulated integrals of its ion gets the ion's
    // coefficients as a magnetic object does.
    const bool tabulated_orbital =
        code >= 10 && code <= 12 && a.Spc >= 1 && a.Spc <= static_cast<int>(m.Local_Frames.size()) &&
        m.Local_Frames[static_cast<std::size_t>(a.Spc - 1)].Exponents[1] >= 0 &&
        m.Local_Frames[static_cast<std::size_t>(a.Spc - 1)].Exponents[1] <= code - 9;
    // These atoms keep the magnetic number they had, and the run goes on. Any other code except 9
    // stops it on the next line.
    if (code >= 10 && code <= 15 && !tabulated_orbital) continue;
    if (code != 9 && !tabulated_orbital) not_found(rc, a.Typ);
    if (const int s = sl.match(key)) {
      // The minus sign marks an object; the species itself is number s, shared with the other
      // atoms of the same ion.
      idx[1] = -s;
      listing(rc, " => Spin component of the magnetic moment <j0> :");
      listing(rc, magnetic_line(sl.p.Species[static_cast<std::size_t>(s - 1)]));
      continue;
    }
    const int r = tb::Magnetic_FF_Row_Of(key);
    if (r == 0) not_found(rc, a.Typ);
    int number = 0;
    Species_Record& s = sl.add(rc, number);
    idx[1] = -number;
    set_magnetic(s, 1, tb::J0_Form_Table[static_cast<std::size_t>(r - 1)]);
    // The <j2> and <j4> tables have their own row numbers, so r must be translated first. An ion
    // without a row there keeps the reset entries and is described by <j0> alone.
    if (const int r2 = tb::J2_J4_Row_Of(r)) {
      set_magnetic(s, 8, tb::J2_Form_Table[static_cast<std::size_t>(r2 - 1)]);
      set_magnetic(s, 15, tb::J4_Form_Table[static_cast<std::size_t>(r2 - 1)]);
    }
    if (const int r6 = tb::J6_Row_Of(r)) set_magnetic(s, 22, tb::J6_Form_Table[static_cast<std::size_t>(r6 - 1)]);
    s.Name = std::string(Trim_Right(tb::J0_Form_Table[static_cast<std::size_t>(r - 1)].Key));
    listing(rc, " " + pad4(a.Typ) + " " + "  Magnetic Form-factor of an user-supplied object");
    for (int t = 0; t < 3; ++t) {
      static const char* tags[3] = {"<j0>: ", "<j2>: ", "<j4>: "};
      listing(rc, " " + pad4(s.Name) + " " + tags[t] + fields(s, 1 + 7 * t, 7, 9, 4));
    }
  }
}

// Fills the first number of each atom's pair with a species whose Dfp holds the Fermi length. A
// purely magnetic phase has no nuclear part and goes straight to magnetic_branch.
void neutron_branch(Run_Context& rc, Species_List& sl, int phase, int nsc,
                    int offset, int natm) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  const int ajbt = std::abs(ph.Jbt);
  if (ajbt == model::jbt::Magnetic || ajbt == model::jbt::Cone) {
    magnetic_branch(rc, sl, nsc, offset, natm);
    return;
  }
  listing(rc, " => Scattering lengths:");
  listing(rc, "");
  const auto& elements = orbelin::tables::Element_Table;
  for (int j = 1; j <= natm; ++j) {
    const int i = offset + j;
    const model::Atom_Record& a = m.atom(i);
    sl.cnt = std::max(sl.cnt, nsc);
    auto& idx = species_of(sl.p, i);
    // A magnetic atom of a combined phase is searched by its element: type "MFE3" gives "FE", so
    // it shares its scattering length with the plain "FE" atoms.
    const std::string candidate = combined_atom(ph, a) ? combined_name(a.Typ) : pad4(a.Typ);
    if (const int s = sl.match(candidate)) {
      idx[0] = s;
      continue;
    }
    // The species keeps the name of the atom's type, not the element's symbol: "FE3+" and "FE"
    // become two species with the same length.
    if (const int r = element_row(candidate)) {
      int number = 0;
      Species_Record& s = sl.add(rc, number);
      idx[0] = number;
      s.Dfp = elements[static_cast<std::size_t>(r - 1)].Fermi_Length;
      s.Name = std::string(Trim_Right(candidate));
      listing(rc, " " + pad4(s.Name) + " " + Write_F(s.Dfp, 8, 4));
      continue;
    }
    // The type is no element, so it must be an object code. The length then belongs to the
    // chemical species named by the label, and the atom's number becomes negative.
    const int code = Object_Code_Number(a.Typ);
    if (code == 0)
      fail(rc, " => scattering length NOT FOUND for *" + pad4(a.Typ) + "*",
           " Some scattering length NOT FOUND", true);
    const std::string object_line =
        " " + pad(a.Label, 6) + "   " + pad4(a.Typ) + " " +
        (code <= 8 ? "  Form-factor of an user-supplied object" : "  User-supplied Refinable Magnetic Form-factor");
    const std::string head = code <= 8 ? " => Fermi length of the Chemical Species of the object:"
                                       : " => Associated Fermi length:";
    const std::string name = object_name_neutron(a.Label);
    if (const int s = sl.match(name)) {
      idx[0] = -s;
      listing(rc, object_line);
      listing(rc, head + pad4(name) + " " + Write_F(sl.p.Species[static_cast<std::size_t>(s - 1)].Dfp, 9, 4));
      continue;
    }
    int number = 0;
    Species_Record& s = sl.add(rc, number);
    idx[0] = -number;
    listing(rc, object_line);
    if (const int r = element_row(name)) {
      s.Dfp = elements[static_cast<std::size_t>(r - 1)].Fermi_Length;
      s.Name = std::string(Trim_Right(pad(elements[static_cast<std::size_t>(r - 1)].Symbol, 2)));
      listing(rc, head + pad4(name) + " " + Write_F(s.Dfp, 9, 4));
    }
  }
  sl.p.Species_Count = sl.cnt;
  // The magnetic pass must follow the nuclear one: it adds its species behind the nuclear ones and
  // finds non-magnetic atoms by the names stored above. An atom "MFE3" ends with two numbers, one
  // for "FE" and one for "MFE3".
  if (ajbt == model::jbt::Nuclear_Magnetic || ajbt == model::jbt::Modulated) magnetic_branch(rc, sl, nsc, offset, natm);
}

// Where the form factors and anomalous terms of an X-ray phase's species
// come from, after their table.
void xray_sources(Run_Context& rc, const std::vector<std::string>& from_lines,
                  const std::vector<std::string>& table_factors, const std::vector<std::string>& from_table,
                  int column, float lambda) {
  auto names = [](const std::vector<std::string>& v) {
    std::string t;
    for (const std::string& n : v) t += (t.empty() ? "" : ", ") + Upper_Case(std::string(Trim_Right(n)));
    return t;
  };
  auto number = [](float v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.5f", static_cast<double>(v));
    return std::string(t);
  };
  if (!from_lines.empty())
    listing(rc, " => Form factors and anomalous terms (Dfp, Dfpp) of " + names(from_lines) +
                    ": the scattering-factor lines of the control file");
  if (!table_factors.empty())
    listing(rc, " => Form factors of " + names(table_factors) +
                    ": the internal table (type 2); their anomalous terms (Dfp, Dfpp): the scattering-factor"
                    " lines of the control file");
  // The rest concerns only species whose anomalous terms were taken from the internal table; when
  // all were listed in the control file, the wavelength does not matter here.
  if (from_table.empty()) return;
  if (column < 1 || column > 5) {
    listing(rc, " => Anomalous terms (Dfp, Dfpp) of " + names(from_table) + ": none (no tabulated line)");
    return;
  }
  static const char* const anodes[5] = {"Cr", "Fe", "Cu", "Mo", "Ag"};
  const float line = orbelin::tables::Xray_Wavelength_Table[static_cast<std::size_t>(column - 1)].Kalpha1;
  std::string t = " => Anomalous terms (Dfp, Dfpp) of " + names(from_table) + ": the internal table at the " +
                  anodes[column - 1] + " K-alpha line (" + number(line) + " A)";
  bool other_line = false;
  if (lambda > 0.0f) {
    t += ", the tabulated line taken for the wavelength " + number(lambda) + " A";
    // A difference of up to 0.02 A counts as the same line. For a tabulated line at 1.54 A, a
    // wavelength of 1.55 A passes, while 1.50 A adds the advice and also sends the text to the
    // messages. A lambda of 0 or less skips the comparison.
    other_line = std::fabs(lambda - line) > 0.02f;
    if (other_line) t += "; the terms at this wavelength differ: give them on scattering-factor lines";
  }
  listing(rc, t);
  // A wavelength that is no anode line: the screen says whose terms are
  // taken, and that the user may give their own.
  if (other_line) run::Write_Msg(rc, t);
}

// Fills the first number of each atom's pair with a species holding eleven form-factor entries and
// the anomalous terms, and collects the names by source for xray_sources. Radiation 4 is electron
// diffraction, which uses the same X-ray coefficients through the Mott-Bethe formula.
void xray_branch(Run_Context& rc, Species_List& sl, int phase, int nsc, int offset, int natm,
                 int column, int radiation, float lambda) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  listing(rc, "");
  listing(rc, " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  listing(rc, "");
  if (radiation == 4) {
    listing(rc, "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 }");
    listing(rc, "    for calculating Electron Diffraction Scattering Factors.");
    listing(rc, "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c");
    listing(rc, "");
  }
  std::vector<std::string> from_lines, table_factors, from_table;
  // Records a name once, in order of first use, and tells whether it was new, so that a listed
  // species shared by many atoms is printed only once.
  auto note = [](std::vector<std::string>& v, const std::string& name) {
    if (std::find(v.begin(), v.end(), name) != v.end()) return false;
    v.push_back(name);
    return true;
  };
  for (int j = 1; j <= natm; ++j) {
    const int i = offset + j;
    const model::Atom_Record& a = m.atom(i);
    sl.cnt = std::max(sl.cnt, nsc);
    auto& idx = species_of(sl.p, i);
    // Lower case is the form in which Check_Scattering_Coefficients stores its names, and match
    // respects case. In a combined phase "MFE3" becomes "fe".
    const std::string candidate =
        combined_atom(ph, a) ? combined_name(Lower_Case(a.Typ)) : Lower_Case(pad4(a.Typ));
    if (const int s = sl.match(candidate)) {
      idx[0] = s;
      // Numbers up to nsc are species of the control file. They did not pass through the table
      // search below, so their line is printed here; Flag 2 means that only their anomalous terms
      // come from the control file.
      const Species_Record& sp = sl.p.Species[static_cast<std::size_t>(s - 1)];
      // A listed species is shown in the table with what the calculation
      // takes of it.
      if (s <= nsc && note(sp.Flag == 2 ? table_factors : from_lines, sp.Name)) listing(rc, xray_line(sp, sp.Name));
      // A species added for an earlier phase is matched here instead of being added again, so it
      // has to be noted for this phase's list of sources too.
      if (s > nsc) note(from_table, sp.Name);
      continue;
    }
    if (const int r = xray_row(candidate)) {
      int number = 0;
      Species_Record& s = sl.add(rc, number);
      idx[0] = number;
      set_xray_entries(s, r);
      s.Name = std::string(Trim_Right(orbelin::tables::Xray_FF_Table[static_cast<std::size_t>(r - 1)].Key));
      set_anomalous(s, r, column);
      // Electrons take no anomalous terms; this must come after set_anomalous, which would
      // otherwise fill them again.
      if (radiation == 4) s.Dfp = s.Dfpp = 0.0f;
      listing(rc, xray_line(s, s.Name));
      note(from_table, s.Name);
      continue;
    }
    const int code = Object_Code_Number(a.Typ);
    // Only codes 1 to 8 have a chemical form factor; an unknown type (0) or a magnetic code (9 to
    // 15) stops the run.
    if (code < 1 || code > 8) not_found(rc, a.Typ);
    const std::string object_line = " " + pad4(a.Typ) + " " + "  Form-factor of an user-supplied object";
    const std::string name = object_name_xray(a.Label);
    if (const int s = sl.match(name)) {
      idx[0] = -s;
      listing(rc, object_line);
      listing(rc, " => X-ray chemical Species form-factor associated to the object:");
      listing(rc, xray_line(sl.p.Species[static_cast<std::size_t>(s - 1)], name));
      continue;
    }
    int number = 0;
    Species_Record& s = sl.add(rc, number);
    idx[0] = -number;
    // This value remains only when the label finds no table row; otherwise set_anomalous replaces
    // it below.
    s.Dfp = 1.0f;
    listing(rc, object_line);
    if (const int r = xray_row(name)) {
      set_xray_entries(s, r);
      s.Name = std::string(Trim_Right(orbelin::tables::Xray_FF_Table[static_cast<std::size_t>(r - 1)].Key));
      set_anomalous(s, r, column);
      listing(rc, " => X-ray chemical Species form-factor associated to the object:");
      listing(rc, xray_line(s, name));
    }
  }
  sl.p.Species_Count = sl.cnt;
  // For electrons the anomalous terms were set to 0, so there is no source to report.
  if (radiation != 4) xray_sources(rc, from_lines, table_factors, from_table, column, lambda);
}

}  // namespace

// Compares all four characters, case included, and returns a number from 1, or 0 for no object.
// Callers depend on the order of Object_Codes: 1 to 8 are chemical objects, 9 a refinable magnetic
// form factor, 10 to 15 orbitals and density models.
int Object_Code_Number(const std::string& typ) {
  const std::string t = pad4(typ);
  for (int i = 0; i < 15; ++i)
    if (t == Object_Codes[i]) return i + 1;
  return 0;
}

// Copies the scattering-factor entries into the first slots in their order, so entry k has species
// number k. Entries beyond N_SPE are left out without a message. Species_Count is not set here;
// the branches reserve these slots through nsc.
void Load_Listed_Species(Run_Context& rc, int pattern) {
  Pattern_Record& p = rc.Model.pattern(pattern);
  const int n = std::min<int>(static_cast<int>(p.Scatt.size()), model::N_SPE);
  for (int k = 0; k < n; ++k) {
    const model::Scattering_Factor_Entry& e = p.Scatt[static_cast<std::size_t>(k)];
    Species_Record& s = p.Species[static_cast<std::size_t>(k)];
    s = Species_Record{};
    s.Name = e.Name;
    s.Flag = e.Kind;
    s.Dfp = e.Value1;
    s.Dfpp = e.Value2;
    // A negative Nsc means form factors given as a table: each pair is split into User_FF_X and
    // Coef, up to N_FORM points. Otherwise Coef takes the nine coefficients, and its f(0) and Z
    // entries stay as reset.
    if (p.Nsc < 0) {
      const int count = std::min<int>(static_cast<int>(e.Table.size()), model::N_FORM);
      for (int i = 0; i < count; ++i) {
        s.User_FF_X[static_cast<std::size_t>(i)] = e.Table[static_cast<std::size_t>(i)][0];
        s.Coef[static_cast<std::size_t>(i)] = e.Table[static_cast<std::size_t>(i)][1];
      }
      s.User_FF_Count = count;
    } else {
      for (int i = 0; i < 9; ++i) s.Coef[static_cast<std::size_t>(i)] = e.Coeff[static_cast<std::size_t>(i)];
    }
  }
}

// Replaces the form-factor entries of species sp, counted from 1, by the table's, while Dfp, Dfpp
// and Flag keep what was loaded. The name is stored in lower case, so that xray_branch can match
// it; a name missing from the table stops the run.
void Check_Scattering_Coefficients(Run_Context& rc, int sp, int pattern) {
  Species_Record& s = rc.Model.pattern(pattern).Species[static_cast<std::size_t>(sp - 1)];
  const std::string written = s.Name;
  const std::string name = Lower_Case(s.Name);
  const int r = xray_row(name);
  if (r == 0) not_found(rc, written);
  s.Name = std::string(Trim_Right(pad4(name)));
  set_xray_entries(s, r);
}

// Radiation 1 and 3 take the neutron branch, everything else the X-ray branch. Phases must be
// handled in ascending order, as each one continues the species list of those before it.
void Set_Scattering_Coefficients(Run_Context& rc, int pattern, int phase, int natm, int nsc,
                                 int column, int radiation, float lambda) {
  Pattern_Record& p = rc.Model.pattern(pattern);
  // The first phase starts the list afresh; a later one starts from the stored count and so reuses
  // the species of earlier phases instead of adding them twice.
  Species_List sl{p, phase <= 1 ? 0 : p.Species_Count};
  const int offset = rc.Model.atoms_before(phase);
  // The call is made for its resizing alone: with 5 atoms before the phase and 3 in it, the list
  // holds at least 8 pairs, and the references taken in the branches are not moved by growth. Atom
  // 0 would give an index below the first pair, hence the test.
  if (offset + natm > 0) species_of(p, offset + natm);  // sized for the phase's atoms
  listing(rc, " => Scattering coefficients from internal table");
  listing(rc, "");
  if (radiation == 1 || radiation == 3)
    neutron_branch(rc, sl, phase, nsc, offset, natm);
  else
    xray_branch(rc, sl, phase, nsc, offset, natm, column, radiation, lambda);
  p.Species_Count = sl.cnt;
}

}  // namespace engine::structure_factors
