// The set-up's reports of magnetic phases: the column headings and the
// atom table of phases described by moments or a cone, the multiple-cell
// matrix, and the report of the propagation vectors and of the soft
// constraints on distances, angles and moments.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/model/flag_codes.h"
#include "engine/run/index.h"
#include "engine/setup/setup.h"
#include "engine/setup/setup_internal.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/symmetry/reference_rotations_data.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::setup::detail {

using orbelin::text::Write_Formatted;
using model::Atom_Record;
using model::Phase_Record;

namespace {

// Cuts or fills the text to exactly n characters, so labels of different lengths keep the columns
// in place: with n 4, "Pb" gains two blanks and "Sample" becomes "Samp".
std::string padded(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, n);
  t.resize(n, ' ');
  return t;
}

using run::U;

// The headings of the atom table of a magnetic phase: the banner and the
// two column lines.
struct Magnetic_Heading {
  const char* banner;
  const char* line1;
  const char* line2;
};

// The order of the tests matters: a magnetic phase with basis functions must be caught before the
// general magnetic case, and Hel is looked at after both. What reaches the last return gets the
// spherical headings. The second column line names slots 9, 10, 11, 13, 14, 15 and 12 in that
// order, so a change here must go with the order of printing in Magnetic_Atom_Listing.
Magnetic_Heading heading_of(const Phase_Record& ph) {
  if (std::abs(ph.Jbt) == model::jbt::Cone)
    return {" => Initial parameters ==>",
            " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
            "                            THETA       PHI       P11       P13       P14       P15       P12"};
  if (ph.Jbt == model::jbt::Magnetic && ph.Isy == model::isy::Basis_Functions)
    return {" => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
            " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ",
            "                              C4        C5        C6        C7        C8       C9     MagPhase"};
  if (ph.Jbt == model::jbt::Magnetic)
    return {" => Initial parameters ==>",
            " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr",
            "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase"};
  if (ph.Hel == 2)
    return {" => Initial parameters ==>",
            " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi",
            "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase"};
  return {" => Initial parameters ==>",
          " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr",
          "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase"};
}

// The operator text of a soft constraint's ITnum: the cubic list for
// |ITnum| <= 24 (a negative one the same rotation with the inversion), the
// hexagonal list beyond; the list index and the text right-aligned in 14.
std::string operator_line(int itnum, const orbelin::Vec3F& t) {
  // The text starts as 14 blanks, so a number outside both lists still gives a line of the usual
  // width, with the index but no operator.
  int idx = 0;
  std::string text(14, ' ');
  if (std::abs(itnum) > 24) {
    // Positive numbers count from 25, so 30 is entry 6; negative ones land 12 entries further, so
    // -30 is entry 18.
    idx = itnum > 0 ? std::abs(itnum) - 24 : std::abs(itnum) - 12;
    if (idx >= 1 && idx <= 24)
      text = Write_Formatted("(A14)", {orbelin::symmetry::Hexagonal_Operation_Notations[U(idx - 1)].Operator});
  } else {
    // The entries with the inversion follow the 24 rotations, so -5 is entry 29.
    idx = itnum > 0 ? itnum : std::abs(itnum) + 24;
    if (idx >= 1 && idx <= 48)
      text = Write_Formatted("(A14)", {orbelin::symmetry::Cubic_Operation_Notations[U(idx - 1)].Operator});
  }
  return Write_Formatted("(A,I2,A,A,A,3F8.4,A)", {"     (", idx, ") ", text, " + {", t[0], t[1], t[2], "}"});
}

constexpr const char* operator_heading = "    ITnum  Rotation part       Associated Translation";
constexpr const char* see_listing = "    (See output file *.OUT for symmetry details)";

}  // namespace

// Decides which phases belong to the moment and cone table; the sign of Jbt matters for none but
// the cone, where both signs count. A phase described by a Shubnikov group is left out whatever
// its Jbt.
bool Magnetic_Phase_Listed(const Phase_Record& ph) {
  return (ph.Jbt == model::jbt::Magnetic || ph.Jbt == model::jbt::Magnetic_Spherical || std::abs(ph.Jbt) == model::jbt::Cone) && ph.Isy != model::isy::Shubnikov;
}

// Lists the atoms of phase k in four rows each: slots 1 to 8, their codes, slots 9 to 15 and their
// codes. It also stores the site multiplicities and marks the propagation vectors that carry a
// moment, so it cannot be dropped as mere output.
void Magnetic_Atom_Listing(Run_Context& rc, int k) {
  model::PCR_Model& m = rc.Model;
  const Phase_Record& ph = m.phase(k);
  Setup_State& st = Setup_Data(rc);
  Phase_Setup& ps = st.phase(k);
  const Magnetic_Heading h = heading_of(ph);
  putf(rc, listing, "(/,A,/,A,/,A)", {h.banner, h.line1, h.line2});
  // The tags are seven characters wide, like "Codes: ", so the values and the codes below them
  // start in the same column.
  const char* tag = std::abs(ph.Jbt) == model::jbt::Cone ? "P9-15->" : (ph.Isy == model::isy::Basis_Functions || ph.Hel == 2) ? "       " : " Imm-> ";
  const int first = m.atoms_before(k) + 1;
  // The count is cut to the atoms that exist: with first at 6 and 8 atoms in the model, at most 3
  // are listed.
  const int nat = std::min(ph.Nat, static_cast<int>(m.Atoms.size()) - first + 1);
  for (int j = 0; j < nat; ++j) {
    Atom_Record& at = m.atom(first + j);
    // The site multiplicity, which the results writers read for every atom.
    const int mult = orbelin::symmetry::Written_Site_Multiplicity(
        {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)}, ph.Spg);
    // Atom_Mult is indexed over the atoms of the whole model from zero, hence first + j - 1, while
    // atom() counts from one.
    st.Atom_Mult[U(first + j - 1)] = mult;
    at.Site_Mult = mult;
    const std::string label = padded(at.Label, 6), typ = padded(at.Typ, 4);
    std::vector<orbelin::text::Edit_Value> v{label, typ, at.Mag, at.Vek};
    std::vector<orbelin::text::Edit_Value> c{"Codes: "};
    for (int p = 1; p <= 8; ++p) {
      v.emplace_back(at.P_at(p));
      c.emplace_back(at.C_at(p));
    }
    put(rc, listing, Write_Formatted("(1X,A,1X,A,3X,I4,2X,I2,1X,8F10.5,I5)", v));
    put(rc, listing, Write_Formatted("(17X,A,8F10.2)", c));
    std::vector<orbelin::text::Edit_Value> v2{tag}, c2{"Codes: "};
    // Slot 12 is the magnetic phase and goes last, under the last heading of the second column
    // line.
    for (const int p : {9, 10, 11, 13, 14, 15, 12}) {
      v2.emplace_back(at.P_at(p));
      c2.emplace_back(at.C_at(p));
    }
    put(rc, listing, Write_Formatted("(17X,A,7F10.5)", v2));
    put(rc, listing, Write_Formatted("(17X,A,7F10.5)", c2));
    // Vek is a 1-based vector number. An atom with Mag 0 or a number outside the list marks
    // nothing, and marks already set are left as they are.
    if (at.Mag != 0 && at.Vek >= 1 && at.Vek <= static_cast<int>(ps.Kvec_Magnetic.size()))
      ps.Kvec_Magnetic[U(at.Vek - 1)] = 1;
  }
}

// Lists an atom table with site and occupancy data, followed by optional groups chosen by N_t.
// Modulated phases give N_t a partly different meaning and add displacement rows, so the two kinds
// part ways inside the loop. Like the magnetic table it also stores multiplicities.
void Combined_Atom_Listing(Run_Context& rc, int k) {
  model::PCR_Model& m = rc.Model;
  const Phase_Record& ph = m.phase(k);
  Setup_State& st = Setup_Data(rc);
  const bool modulated = std::abs(ph.Jbt) == model::jbt::Modulated;
  putf(rc, listing, "(/,A,/,A)",
       {" => Initial parameters ==>",
        modulated ? " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult "
                  : " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult"});
  const int first = m.atoms_before(k) + 1;
  // The lower bound of zero is needed because nat sizes the vector below, where a negative count
  // would turn into a huge unsigned one.
  const int nat = std::max(0, std::min(ph.Nat, static_cast<int>(m.Atoms.size()) - first + 1));
  // The ratios are indexed by the atom's place within this phase, unlike Atom_Mult, and each call
  // replaces those of the phase listed before.
  st.Occupancy_Ratio.assign(U(nat), 0.0f);
  // At least 1, so that a group without a multiplicity does not make each ratio zero.
  const int general = std::max(ph.Spg.Multiplicity, 1);
  // Values of slots first .. first + n - 1 after a label, then their codes.
  auto group = [&](const Atom_Record& at, const char* label, int first_slot, int n, bool codes_fixed2 = true) {
    std::vector<orbelin::text::Edit_Value> v{label}, c{"Codes: "};
    for (int p = first_slot; p < first_slot + n; ++p) {
      v.emplace_back(at.P_at(p));
      c.emplace_back(at.C_at(p));
    }
    const std::string f = std::to_string(n);
    // "Mag Par " has eight characters against seven for "Codes: ", so it starts one column
    // earlier: 16 + 8 and 17 + 7 both put the first number after column 24.
    const bool wide_label = std::string(label) == "Mag Par ";
    put(rc, listing, Write_Formatted(wide_label ? "(16X,A," + f + "F10.5)" : "(17X,A," + f + "F10.5)", v));
    put(rc, listing, Write_Formatted("(17X,A," + f + (codes_fixed2 ? "F10.2)" : "F10.5)"), c));
  };
  for (int j = 0; j < nat; ++j) {
    Atom_Record& at = m.atom(first + j);
    const int mult = orbelin::symmetry::Written_Site_Multiplicity(
        {at.P(model::Atom_Column::X), at.P(model::Atom_Column::Y), at.P(model::Atom_Column::Z)}, ph.Spg);
    st.Atom_Mult[U(first + j - 1)] = mult;
    at.Site_Mult = mult;
    // The occupation is scaled by general over site multiplicity: Occ 0.5 on a site of
    // multiplicity 4 in a group of 8 gives 1.0. A multiplicity of zero gives 0 instead of a
    // division by zero.
    st.Occupancy_Ratio[U(j)] =
        mult > 0 ? at.P(model::Atom_Column::Occ) * static_cast<float>(general) / static_cast<float>(mult) : 0.0f;
    // The site information is written before the atom's own rows and needs the multiplicity found
    // just above.
    if (!modulated && m.Sym == 1) Write_Site_Information(rc, ph.Spg, at, mult);
    const std::string label = padded(at.Label, 6), typ4 = padded(at.Typ, 4);
    std::vector<orbelin::text::Edit_Value> v{label, typ4, at.Mag, at.Vek};
    for (int p = 1; p <= 5; ++p) v.emplace_back(at.P_at(p));
    // The integers at the end differ: a modulated phase shows the number of waves Nki where the
    // other kind shows Spc, and the field widths follow the two headings.
    if (modulated) {
      v.insert(v.end(), {at.N_t, at.Nki, mult});
      put(rc, listing, Write_Formatted("(1X,A,1X,A,3X,I4,2X,I2,1X,5F10.5,2I4,I5)", v));
    } else {
      v.insert(v.end(), {at.N_t, at.Spc, mult});
      put(rc, listing, Write_Formatted("(1X,A,1X,A,3X,I4,2X,I2,1X,5F10.5,I8,2I5)", v));
    }
    std::vector<orbelin::text::Edit_Value> c{"Codes: "};
    for (int p = 1; p <= 5; ++p) c.emplace_back(at.C_at(p));
    put(rc, listing, Write_Formatted("(17X,A,5F10.2)", c));
    const std::string typ = orbelin::text::Upper_Case(typ4);
    if (modulated) {
      // For a modulated phase, 4 selects two groups of form-factor slots, 19 to 25 and 26 to 32, 2
      // the betas, 3 moments and betas; any other value except 0 gives the moments.
      switch (at.N_t) {
        case 0:
          break;
        case 4:
          group(at, "Formf: ", 19, 7, false);
          group(at, "Formf: ", 26, 7, false);
          break;
        case 2:
          group(at, "Betas: ", 13, 6);
          break;
        case 3:
          group(at, "Mag Par ", 6, 7);
          group(at, "Betas: ", 13, 6);
          break;
        default:
          group(at, "Mag Par ", 6, 7);
      }
      // Nki is held between 0 and 6. Each wave takes seven slots, so wave 1 uses 19 to 25 and wave
      // 6 uses 54 to 60; Dep and Dvek have one entry per wave.
      for (int w = 1; w <= std::clamp(at.Nki, 0, 6); ++w) {
        const int s0 = 7 * w + 12;
        std::vector<orbelin::text::Edit_Value> d{"depla: "}, dc{"Codes: "};
        for (int p = s0; p < s0 + 7; ++p) {
          d.emplace_back(at.P_at(p));
          dc.emplace_back(at.C_at(p));
        }
        d.insert(d.end(), {at.Dep[U(w - 1)], at.Dvek[U(w - 1)]});
        put(rc, listing, Write_Formatted("(17X,A,7F10.5,2I4)", d));
        put(rc, listing, Write_Formatted("(17X,A,7F10.2)", dc));
      }
      // The tests below read N_t by the rules of phases without modulation and must not see this
      // atom.
      continue;
    }
    if (at.N_t == 0) continue;
    // The groups combine here: 3 prints moments and betas, 5 prints betas and form-factor slots,
    // and 1, 2 and 4 print one kind each.
    if (at.N_t == 1 || at.N_t == 3) group(at, "Mag Par ", 6, 7);
    if (at.N_t == 2 || at.N_t == 3 || at.N_t == 5) group(at, "Betas: ", 13, 6);
    if (at.N_t == 4 || at.N_t == 5) {
      // A "MULT" atom has five groups, slots 19 to 53; other types have two, 19 to 32. The type
      // was made upper case, so "mult" counts as well.
      for (int pair = 0; pair < (typ == "MULT" ? 5 : 2); ++pair) group(at, "Formf: ", 19 + 7 * pair, 7, false);
      Harmonic_Shell_Lines(rc, at);
      Density_Description(rc, at);
    }
  }
}

// Writes the heading of phase k to the domain file: each domain matrix with its populations, then
// the column titles for the reflection rows. It does nothing when the phase names no valid domain
// set or when no domain file is available.
void Magnetic_Domain_Header(Run_Context& rc, int k) {
  const model::PCR_Model& m = rc.Model;
  const Phase_Record& ph = m.phase(k);
  // Domain_Set is a 1-based number, so the range test protects the index used below.
  if (ph.Domain_Set < 1 || ph.Domain_Set > static_cast<int>(m.Domain_Sets.size())) return;
  std::ostream* out = structure_factors::Magnetic_Domain_File(rc);
  if (out == nullptr) return;
  const model::Domain_Set& ds = m.Domain_Sets[U(ph.Domain_Set - 1)];
  *out << Write_Formatted("(A,I2)", {structure_factors::Domain_File_Heading[0], k}) << '\n'
       << structure_factors::Domain_File_Heading[1] << '\n';
  std::string columns;
  if (ds.Chirality) {
    *out << "  => Chirality domains are included for this phase\n";
    columns = "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =";
  } else {
    columns = "  = h      k      l      F2mag                  F2-for each domain                    =";
  }
  // Domains are numbered from 1 in the matrix lines, the same numbers the label line uses later.
  int d = 0;
  for (const model::Domain_Entry& e : ds.Domains) {
    ++d;
    // With chirality each domain has two populations and two codes, one for each chirality;
    // without it the first of each pair is enough.
    if (ds.Chirality)
      *out << Write_Formatted("(A,I2,2(A,2F12.4))", {"      Matrix of Magnetic Domain #:", d, " -> Populations: ",
                                                     e.Population[0], e.Population[1], "  Codes:", e.Code[0], e.Code[1]});
    else
      *out << Write_Formatted("(A,I2,2(A,F12.4))", {"      Matrix of Magnetic Domain #:", d, " -> Population: ",
                                                    e.Population[0], "  Code:", e.Code[0]});
    *out << '\n';
    for (std::size_t r = 0; r < 3; ++r) {
      *out << std::string(20, ' ') << Write_Formatted("(3I4)", {e.Rot[r][0], e.Rot[r][1], e.Rot[r][2]});
      // The translation component stands at the end of its matrix row and is written when the set
      // carries translations.
      if (ds.MagdomT) *out << Write_Formatted("(F8.4)", {e.Tr[r]});
      *out << '\n';
    }
  }
  const std::string rule = "  " + std::string(85, '=');
  *out << "   \n" << rule << '\n' << columns << '\n' << rule << '\n';
  // The label line, sized for every domain (24 with chirality give 511 characters).
  std::string labels(31, ' ');
  const int n = static_cast<int>(ds.Domains.size());
  // Each label is ten characters wide, eight of text and two of number. The chirality labels
  // follow after all the domain labels, not in pairs, so three domains give D: 1 to D: 3 and then
  // Ch: 1 to Ch: 3.
  for (int i = 1; i <= n; ++i) labels += "      D:" + Write_Formatted("(I2)", {i});
  if (ds.Chirality)
    for (int i = 1; i <= n; ++i) labels += "     Ch:" + Write_Formatted("(I2)", {i});
  *out << orbelin::text::Trim_Right(labels) << '\n';
  // The heading leaves the stream buffer here, so it is handed on before reflections are written.
  out->flush();
}

// Jdi of 2 or -2 asks for the multiple cell; other values write nothing. The sign changes the
// convention named in the heading, while the numbers are printed as stored, each row with its
// component of the origin shift.
void Multiple_Cell_Matrix(Run_Context& rc, int k) {
  const Phase_Record& ph = rc.Model.phase(k);
  if (std::abs(ph.Jdi) != 2) return;
  put(rc, listing, " => Transformation Matrix for Multiple Cell coordinate calculations: ");
  put(rc, listing, ph.Jdi == 2
                       ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                       : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& M = ph.Cell_Transform[i];
    putf(rc, listing, "(3F6.1,F8.5)", {M[0], M[1], M[2], ph.Origin_Shift[i]});
  }
}

// Fills the two vector lists of the phase set-up and reports the vectors, then the soft
// constraints. The listing gets the full text with the operators; the summary gets a shorter form
// of the constraints and none of the vectors.
void Vector_And_Constraint_Report(Run_Context& rc, int k) {
  const Phase_Record& ph = rc.Model.phase(k);
  Phase_Setup& ps = Setup_Data(rc).phase(k);
  // Propagation vectors: the list as the control-file reader left it, the
  // given vectors followed by their opposites when the file asked for them
  // (Minus_K 'Y'); an opposite equivalent to its own opposite adds nothing
  // and is not used.
  ps.K_Equiv_MinusK.clear();
  // Both lists are emptied even for a phase without vectors, so a second call leaves no entries
  // from the first.
  ps.K_Used.clear();
  if (ph.Nvk != 0) {
    const bool with_opposites = ph.Minus_K == 'Y';
    // The loop stops at the stored vectors, although the headings print Nvk itself.
    const int n = std::min(ph.Nvk, static_cast<int>(ph.Vectors.size()));
    for (int i = 1; i <= n; ++i) {
      // The two lists grow together, so entry i - 1 of each describes vector i; the test of use
      // reads the value just added.
      ps.K_Equiv_MinusK.push_back(structure_factors::K_Equiv_MinusK(ph, i) ? 1 : 0);
      // With opposites the second half of the list holds them: for Nvk 4, vectors 3 and 4 are the
      // opposites of 1 and 2. If vector 3 is equivalent to its opposite it repeats vector 1 and is
      // not used. Without opposites each vector is used.
      ps.K_Used.push_back(!(with_opposites && i > ph.Nvk / 2 && ps.K_Equiv_MinusK.back() == 1));
    }
    if (!with_opposites) {
      put(rc, listing, "");
      putf(rc, listing, "(A,I3)", {" => Number of propagation vectors [K] = ", ph.Nvk});
    } else {
      put(rc, listing, "");
      put(rc, listing, " => The list of [K] vectors has been augmented with [-K]");
      put(rc, listing, "");
      put(rc, listing, "");
      putf(rc, listing, "(A,I3,A)",
           {" => Number of propagation vectors [K]+[-K] = ", ph.Nvk,
            " -> The effective number may be lower if some Ks are equivalent to -K"});
    }
    for (int i = 0; i < n; ++i) {
      const model::Propagation_Vector& v = ph.Vectors[U(i)];
      std::string line = Write_Formatted("(A,I3,3F8.4)", {" => Vector [K]: ", i + 1, v.K[0], v.K[1], v.K[2]});
      // An unused vector stays in the list with its number, so the numbering still agrees with the
      // Vek of the atoms.
      if (!ps.K_Used[U(i)]) line += " -> Not used (eq. to a previous k-vector)";
      put(rc, listing, line);
      putf(rc, listing, "(A,I3,3F8.2)", {"          Code: ", i + 1, v.Code[0], v.Code[1], v.Code[2]});
    }
  }

  if (!ph.Distances.empty()) {
    put(rc, listing, "");
    putf(rc, listing, "(A,I3)", {" => Constraints on distances for phase", k});
    put(rc, listing, "");
    putf(rc, summary, "(A,I3)", {" => Constraints on distances for phase", k});
    for (const model::Soft_Distance& d : ph.Distances) {
      // The line is built once because the listing and the summary both take it; the labels are
      // held to four characters to keep the columns.
      const std::string line =
          Write_Formatted("(A,A,A,A,A,F9.5,A,F9.5)", {"    Distance between ", padded(d.Label1, 4), " and ",
                                                      padded(d.Label2, 4), " is ", d.Distance,
                                                      " with standard error: ", d.Sigma});
      put(rc, listing, line);
      put(rc, listing, " -> The following operation will be applied to the second atom:");
      put(rc, listing, operator_heading);
      // The first atom stays as given, so a distance has one operation.
      put(rc, listing, operator_line(d.Symop, d.Translation));
      put(rc, summary, line);
    }
    // The summary omits the operators and points to the listing for them.
    put(rc, summary, see_listing);
  }

  if (!ph.Angles.empty()) {
    put(rc, listing, "");
    putf(rc, listing, "(A,I3)", {" => Constraints on angles for phase", k});
    put(rc, listing, "");
    putf(rc, summary, "(A,I3)", {" => Constraints on angles for phase", k});
    for (const model::Soft_Angle& a : ph.Angles) {
      const std::string line = Write_Formatted(
          "(A,A,A,A,A,A,A,F9.5,A,F9.5)", {"    Angle between atoms ", padded(a.Label1, 4), ", ", padded(a.Label2, 4),
                                          " and ", padded(a.Label3, 4), " is ", a.Angle,
                                          " with standard error: ", a.Sigma});
      put(rc, listing, line);
      put(rc, listing, " -> The following operation will be applied to the second and third atoms:");
      put(rc, listing, operator_heading);
      // An angle has two operations, printed in order: the first for the second atom, the next for
      // the third.
      put(rc, listing, operator_line(a.Symop1, a.Translation1));
      put(rc, listing, operator_line(a.Symop2, a.Translation2));
      put(rc, summary, line);
    }
    put(rc, summary, see_listing);
  }

  if (!ph.Moments.empty()) {
    put(rc, listing, "");
    putf(rc, listing, "(A,I3)", {" => Constraints on magnetic moments for phase", k});
    put(rc, listing, "");
    putf(rc, summary, "(A,I3)", {" => Constraints on magnetic moments for phase", k});
    for (const model::Soft_Moment& mo : ph.Moments) {
      // The label is cut to two characters here, where distances and angles keep four.
      const std::string line = Write_Formatted(
          "(A,A2,A,F8.3,A,F8.5)", {"    Moment of ", padded(mo.Label, 2), " is ", mo.Moment,
                                   " with standard error: ", mo.Sigma});
      // A moment has no symmetry operation, so both channels receive the same text and the summary
      // needs no pointer to the listing.
      for (const int channel : {listing, summary}) {
        put(rc, channel, line);
        put(rc, channel, "");
      }
    }
  }
}

}  // namespace engine::setup::detail
