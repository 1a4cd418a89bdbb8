// The structures of a symmetry-mode phase at the end of a run: the
// displacements of every single mode (or irreducible representation) and
// the final structure in the listing and summary, the final structure as a
// QRL file with the bond-valence instructions, the viewer files per mode
// or representation (with arrows), and the final positions stored into the
// phase's atoms.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/run/run_files.h"
#include "engine/search/viewer_file.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

namespace {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;

// Gives exactly n characters, cutting longer text and filling shorter text with blanks. Labels are
// compared through it, so trailing blanks do not count and only the first n characters do.
std::string pad(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  t.resize(n, ' ');
  return t;
}
// The text placed from column c: the line cut (or padded) after column c - 1.
void place(std::string& line, std::size_t c, std::string_view text) {
  // c counts from 1 and must not be 0, since c - 1 is unsigned. Fields are placed from left to
  // right: a value that runs past the next field's start loses its tail when that field is placed.
  line.resize(c - 1, ' ');
  line += text;
}
std::string V(float v, float s = 0.0f) { return orbelin::text::Trim_Right_String(orbelin::text::Value_Sigma_Text(v, s)); }

void put(Run_Context& rc, int channel, const std::string& line) {
  // A channel without a stream drops the line silently, so callers need not test whether the
  // listing or the summary is open.
  if (std::fstream* s = run::Channel_Stream(rc, channel)) *s << line << '\n';
}

// The operator text of the magnetic viewer: +, / and the digits 1..9 out,
// x y z as u v w, blanks out, a "-" before a "," out.
std::string msym_text(std::string_view op) {
  // Only the first 40 characters are read. "x+1/2,-y,z" becomes "u,-v,w"; "x-1/2,y,z" first leaves
  // "u-,v,w", and the loop below drops the "-" that lost its fraction.
  std::string t;
  for (char ch : op.substr(0, std::min<std::size_t>(op.size(), 40))) {
    if (ch == '+' || ch == '/' || (ch >= '1' && ch <= '9') || ch == ' ') continue;
    t += ch == 'x' ? 'u' : ch == 'y' ? 'v' : ch == 'z' ? 'w' : ch;
  }
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (!(t[i] == '-' && i + 1 < t.size() && t[i + 1] == ',')) out += t[i];
  return out;
}

// Holds what the single structures of one phase share: references into the run's model and the
// prepared viewer lines. The caller fills spaceg, cellv, symm and msym before the first
// viewer_head or arrows. Members are initialised in the order declared, so m has to stay ahead of
// ph and first, which are computed from it.
struct Mode_Report {
  Run_Context& rc;
  const int p;
  model::PCR_Model& m;
  model::Phase_Record& ph;
  const int first;  // global number of the phase's first atom
  std::string stem;
  std::string spaceg, cellv;
  std::vector<std::string> symm, msym;

  Mode_Report(Run_Context& rc_, int p_)
      : rc(rc_), p(p_), m(rc_.Model), ph(m.phase(p_)), first(m.atoms_before(p_) + 1) {
    stem = orbelin::text::Trim_Right_String(rc.Code) + "_" + std::to_string(p);
  }
  // Amplitudes sit in consecutive phase slots starting at Further, in the pattern that
  // further_home returns. nm counts from 1, so mode 1 is the slot Further itself.
  float amplitude(int nm) const {
    return m.phase_pattern(p, m.further_home(p)).slot(model::Phase_Slot::Further + (nm - 1)).value;
  }
  // The number kept with the same slot; svalx and valx take it as their index, and 0 or less means
  // there is no entry.
  int amplitude_number(int nm) const {
    return m.phase_pattern(p, m.further_home(p)).slot(model::Phase_Slot::Further + (nm - 1)).number;
  }
  float svalx(int n) const { return n > 0 ? rc.Arrays.SVALX(static_cast<std::size_t>(n)) : 0.0f; }
  float valx(int n) const { return n > 0 ? rc.Arrays.VALX(static_cast<std::size_t>(n)) : 0.0f; }
  // Length of a displacement given in cell fractions, by the quadratic form d.GD.d, so oblique
  // axes are handled too. With GD[0][0] = 100 (a 10 A axis), d = (0.01, 0, 0) gives sqrt(0.01) =
  // 0.1.
  double length(const orbelin::Vec3& d) const {
    double s = 0.0;
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) s += ph.Cell.GD[i][j] * d[i] * d[j];
    // Rounding can leave a tiny negative sum, which would turn the root into NaN.
    return std::sqrt(std::max(s, 0.0));
  }
  // The displacement of atom a by the vectors that pass the filter.
  template <class F>
  orbelin::Vec3 displacement(const model::Atom_Record& a, F&& take) const {
    orbelin::Vec3 d{};
    for (const model::Mode_Vector_Record& v : ph.Mode_Vectors) {
      // Atoms are matched by the first six characters of their label, not by index, so atoms
      // sharing these get the same shift. The range test on Nm comes before take and before
      // amplitude, which reads a slot by that number. An atom without a matching vector keeps a
      // zero shift.
      if (pad(v.Atm, 6) != pad(a.Label, 6) || v.Nm < 1 || v.Nm > static_cast<int>(ph.Amplitudes.size()) || !take(v))
        continue;
      for (std::size_t j = 0; j < 3; ++j)
        d[j] += static_cast<double>(amplitude(v.Nm)) * v.Coeff * v.V[j];
    }
    return d;
  }
  void viewer_head(std::ostream& out) const {
    out << spaceg << '\n' << cellv << '\n' << "box -0.29 1.29  -0.31 1.31 -0.25 1.25\n";
  }
  void bond_lines(std::ostream& out) const {
    for (int i = first; i < first + ph.Nat; ++i) {
      const std::string T = pad(m.atom(i).Comment, 80);
      if (orbelin::text::Trim_Right_String(T).empty()) continue;
      // Keys are searched in an upper-case copy but the text is written from the original, which
      // keeps the user's case. Each key is tried separately: a comment holding two of them gives
      // two lines, each running from its key to the end.
      const std::string U = orbelin::text::Upper_Case(T);
      for (const char* key : {"BOND", "CONN", "POLY"})
        if (const std::size_t b = U.find(key); b != std::string::npos) out << T.substr(b) << '\n';
    }
  }
  void arrows(std::ostream& out, const std::vector<orbelin::Vec3>& arrow, int n) const {
    double h = 0.0;
    // Only the first n atoms set the scale, while the rows below cover all Nat atoms. The largest
    // component among them is drawn as 1.2: h = 0.3 gives a scale of 4. With no displacement at
    // all the scale is 0 instead of a division by zero.
    for (int k = 0; k < std::min<int>(n, static_cast<int>(arrow.size())); ++k)
      for (double v : arrow[static_cast<std::size_t>(k)]) h = std::max(h, std::abs(v));
    const double scale = h > 0.0 ? 1.2 / h : 0.0;
    out << "arrow_disp\n{\nLATTICE " << ph.Spg.Lattice_Letter << "\nK   0.0   0.0   0.0\n";
    // symm and msym are filled in pairs, so one index serves both and each operator is followed by
    // its magnetic form.
    for (std::size_t i = 0; i < symm.size(); ++i) out << symm[i] << '\n' << msym[i] << '\n';
    for (int k = 0; k < ph.Nat; ++k) {
      const model::Atom_Record& a = m.atom(first + k);
      const orbelin::Vec3& v = arrow[static_cast<std::size_t>(k)];
      if (std::abs(v[0]) + std::abs(v[1]) + std::abs(v[2]) < 1.0e-5) continue;
      std::string line = "MATOM " + pad(a.Label, 6) + " " + pad(a.Typ, 4);
      for (int j = 1; j <= 3; ++j) line += Write_F(a.P_at(j), 10, 5);
      out << orbelin::text::Trim_Right_String(line) << "   Scale " << Write_F(scale, 8, 4) << '\n';
      out << "SKP    1   1  " << Write_F(v[0], 10, 5) << Write_F(v[1], 10, 5) << Write_F(v[2], 10, 5)
          << "  0.00000  0.00000  0.00000    0.00000\n";
    }
    out << "}\n";
  }
  // One single-mode or single-representation structure: the listing rows,
  // the viewer rows (when out is given) and the arrows.
  template <class F>
  void pass(std::ostream* out, bool own_coordinates, F&& take, std::vector<orbelin::Vec3>& arrow) {
    put(rc, run::Listing_Channel, "                         X           Y           Z           dx         dy        dz       Dist(A)");
    const auto& L = ph.Cell.Lengths;
    for (int k = 0; k < ph.Nat; ++k) {
      const model::Atom_Record& a = m.atom(first + k);
      const orbelin::Vec3 d = displacement(a, take);
      std::string line = "Atom " + pad(a.Label, 6) + " " + pad(a.Typ, 4);
      const std::size_t cols[3] = {17, 29, 41};
      for (std::size_t j = 0; j < 3; ++j) {
        const double c = a.P_at(static_cast<int>(j) + 1) + (own_coordinates ? 0.0 : d[j]);
        place(line, cols[j], V(static_cast<float>(c)));
      }
      if (out != nullptr) *out << orbelin::text::Trim_Right_String(line) << "  " << orbelin::text::Trim_Right_String(search::Viewer_Display_Text(a.Comment)) << '\n';
      // The viewer row is already written at this point, so the displacement columns reach the
      // listing alone.
      std::string listing = line;
      place(listing, 52, Write_F(d[0], 10, 5) + Write_F(d[1], 10, 5) + Write_F(d[2], 10, 5) + Write_F(length(d), 12, 5));
      put(rc, run::Listing_Channel, "     " + listing);
      // Fractions times the axis length, then times 10: a shift of 0.01 along a 5.5 A axis is
      // stored as 0.55. The factor cancels in the drawn size when arrows scales by the largest
      // component.
      arrow[static_cast<std::size_t>(k)] = {10.0 * L[0] * d[0], 10.0 * L[1] * d[1], 10.0 * L[2] * d[2]};
    }
  }
};

}  // namespace

// Makes a representation label usable in a file name: letters, digits, "+", "-" and "_" stay,
// anything else becomes "_". "GM4+" is unchanged, while "R5 (a)" gives "R5__a_".
std::string Mode_File_Name(std::string_view irrep) {
  std::string t;
  for (char c : Trim_Right(irrep)) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                      c == '_' || c == '-';
    t += keep ? c : '_';
  }
  return t;
}

// The single structures are written first and the complete one last, because the last loop
// replaces the atoms' stored positions that the passes start from. Calling this again with the
// same amplitudes would add the displacements a second time.
void Write_Mode_Structures(Run_Context& rc, int p, int n) {
  Mode_Report r(rc, p);
  model::PCR_Model& m = r.m;
  model::Phase_Record& ph = r.ph;
  const std::string eq = "   " + std::string(71, '=');
  const std::string head = "   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE: " + orbelin::text::Write_I(p, 3);
  for (const std::string& l : {std::string(), eq, head, std::string("   ===    Preceded by the structures corresponding to single modes     ==="), eq, std::string()})
    put(rc, run::Listing_Channel, l);
  // The summary heading leaves out the "Preceded by" line, since the atom rows of the single
  // structures go to the listing only.
  for (const std::string& l : {std::string(), eq, head, eq, std::string()}) put(rc, run::Summary_Channel, l);

  const orbelin::crystal::Cell_Type& cell = ph.Cell;
  run::Output_File qrl_file(rc, r.stem + ".qrl", run::Output_Form{}.told_by(QRL_Phase_File_Test(rc, p)));
  std::ostream& qrl = qrl_file.stream();
  qrl << "!\n" << "Title " << orbelin::text::Trim_Right_String(" QRL-file generated from Quorvane for phase: " + pad(ph.Name, 164)) << '\n';
  std::string cl = "CELL";
  for (int i = 0; i < 3; ++i) cl += " " + V(cell.Lengths[static_cast<std::size_t>(i)], cell.Lengths_Sigma[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 3; ++i) cl += " " + V(cell.Angles[static_cast<std::size_t>(i)], cell.Angles_Sigma[static_cast<std::size_t>(i)]);
  qrl << cl << "\n!\n" << "SpGR  " << orbelin::text::Trim_Right_String(ph.Spg.HM_Symbol) << "\n!\n";
  r.spaceg = pad("SPACEG " + pad(ph.Spg.HM_Symbol, 20), 80);
  std::string cv = "CELL ";
  for (int i = 0; i < 3; ++i) cv += Write_F(cell.Lengths[static_cast<std::size_t>(i)], 11, 5);
  for (int i = 0; i < 3; ++i) cv += Write_F(cell.Angles[static_cast<std::size_t>(i)], 11, 4);
  r.cellv = pad(cv, 80);
  int ns = ph.Spg.Centre_Code * ph.Spg.Num_Ops;
  // A product of 0 is taken as twice Num_Ops: 4 operators with a code of 0 give 8, as does a code
  // of 2, while a code of 1 gives 4. The limit below keeps the index inside the operator texts
  // that exist.
  if (ns == 0) ns = 2 * ph.Spg.Num_Ops;
  ns = std::min<int>(ns, static_cast<int>(ph.Spg.Sym_Op_Text.size()));
  for (int i = 0; i < ns; ++i) {
    const std::string& op = ph.Spg.Sym_Op_Text[static_cast<std::size_t>(i)];
    r.symm.push_back(pad("SYMM " + pad(op, 50), 80));
    r.msym.push_back(pad("MSYM " + msym_text(op) + ", 0.0", 80));
  }

  const std::vector<int>& flags = ph.Amplitude_Flags;
  // Mode numbers count from 1; a mode beyond the end of the flags counts as 0.
  auto flag = [&](int mm) { return mm - 1 < static_cast<int>(flags.size()) ? flags[static_cast<std::size_t>(mm - 1)] : 0; };
  // The first flag decides for the whole phase: -1, 0 or 1 gives one structure per mode, 2 or -2
  // one per representation, and any other value only the complete structure.
  const int f1 = flag(1);
  std::vector<orbelin::Vec3> arrow(static_cast<std::size_t>(std::max(ph.Nat, 0)));
  const int na = static_cast<int>(ph.Amplitudes.size());
  if (ph.Nat > 0 && std::abs(f1) < 2) {
    for (int mm = 1; mm <= na; ++mm) {
      const int f = flag(mm);
      const std::string label = orbelin::text::Trim_Right_String(ph.Amplitudes[static_cast<std::size_t>(mm - 1)].Name);
      const std::string title = " with amplitude " + label + " :" + Write_F(r.amplitude(mm), 10, 5);
      // A negative flag leaves this without a file, and the mode then appears in the listing only.
      // Flag 1 gives undisplaced atoms with arrows, flag 0 displaced atoms without them. Every
      // write to the stream below is therefore guarded by f >= 0.
      run::Output_File jqz;
      if (f >= 0)
        jqz = run::Output_File(rc, r.stem + "_mode_" + std::to_string(mm) + ".jqz",
                               run::Output_Form{}.told_by(search::Viewer_File_Test()));
      std::ostream& file = jqz.stream();
      if (f >= 0) {
        file << search::Mode_Structure_Title << orbelin::text::Write_I(mm, 3) << title << '\n';
        r.viewer_head(file);
      }
      put(rc, run::Listing_Channel, "");
      put(rc, run::Listing_Channel, " => Structure corresponding to the single mode #" + orbelin::text::Write_I(mm, 3) + title);
      r.pass(f >= 0 ? &file : nullptr, f == 1, [&](const model::Mode_Vector_Record& v) { return v.Nm == mm; }, arrow);
      if (f >= 0) {
        r.bond_lines(file);
        if (f == 1) r.arrows(file, arrow, n);
      }
      put(rc, run::Listing_Channel, "");
    }
  } else if (ph.Nat > 0 && std::abs(f1) == 2) {
    // The distinct representations in order of first appearance, compared on 12 characters.
    std::vector<std::string> labels;
    for (const model::Mode_Vector_Record& v : ph.Mode_Vectors)
      if (std::find(labels.begin(), labels.end(), pad(v.Irrep, 12)) == labels.end()) labels.push_back(pad(v.Irrep, 12));
    // A mode has a vector for each atom it moves, so its amplitude turns up repeatedly; the mark
    // lets it enter the sums once. One extra element allows indexing by Nm, which starts at 1.
    std::vector<char> used(static_cast<std::size_t>(na + 1), 0);
    std::vector<float> G(labels.size()), sG(labels.size());
    for (std::size_t l = 0; l < labels.size(); ++l) {
      double s = 0.0, ss = 0.0;
      for (const model::Mode_Vector_Record& v : ph.Mode_Vectors) {
        if (pad(v.Irrep, 12) != labels[l] || v.Nm < 1 || v.Nm > na || used[static_cast<std::size_t>(v.Nm)]) continue;
        used[static_cast<std::size_t>(v.Nm)] = 1;
        const int q = r.amplitude_number(v.Nm);
        const double val = q > 0 ? r.valx(q) : r.amplitude(v.Nm), sig = r.svalx(q);
        s += val * val;
        ss += val * sig * val * sig;
      }
      // Root of the summed squares, with its sigma propagated from the single ones. Amplitudes 0.3
      // and 0.4, each with sigma 0.01, give G = 0.5 and sqrt(0.000009 + 0.000016) / 0.5 = 0.01. A
      // vanishing G takes the other branch, as it cannot be a divisor.
      G[l] = static_cast<float>(std::sqrt(s));
      sG[l] = static_cast<float>(G[l] > 1.0e-6f ? std::sqrt(ss) / G[l] : ss);
    }
    for (std::size_t l = 0; l < labels.size(); ++l) {
      const std::string L = orbelin::text::Trim_Right_String(labels[l]);
      run::Output_File jqz(rc, r.stem + "_Irrep_" + Mode_File_Name(L) + ".jqz",
                           run::Output_Form{}.told_by(search::Viewer_File_Test()));
      std::ostream& file = jqz.stream();
      file << search::Irrep_Structure_Title << L << '\n';
      r.viewer_head(file);
      put(rc, run::Listing_Channel, "");
      put(rc, run::Listing_Channel, " => Structure corresponding to the single Irreducible representation:" + L);
      // Here the sign of the first flag chooses the form: 2 keeps the atoms in place and adds
      // arrows, -2 shifts them. Both write a viewer file.
      r.pass(&file, f1 == 2, [&](const model::Mode_Vector_Record& v) { return pad(v.Irrep, 12) == labels[l]; }, arrow);
      const std::string global = "   => Global Amplitude of Representation " + labels[l] + " : " + V(G[l], sG[l]);
      put(rc, run::Listing_Channel, "");
      put(rc, run::Listing_Channel, global);
      put(rc, run::Summary_Channel, global);
      r.bond_lines(file);
      if (f1 == 2) r.arrows(file, arrow, n);
      put(rc, run::Listing_Channel, "");
    }
    put(rc, run::Summary_Channel, " ");
  }

  // The final structure with every mode.
  put(rc, run::Listing_Channel, "");
  put(rc, run::Listing_Channel, " => Final Complete Structure with contribution of all modes ");
  put(rc, run::Listing_Channel, "                           X             Y             Z           Biso           Occ             dx        dy        dz       Dist(A)");
  put(rc, run::Summary_Channel, "");
  put(rc, run::Summary_Channel, "                           X             Y             Z           Biso           Occ     ");
  qrl << "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]\n";
  for (int k = 0; k < ph.Nat; ++k) {
    model::Atom_Record& a = m.atom(r.first + k);
    // P starts at the stored position and gathers the shifts; s gathers variances, whose root is
    // printed as sigma.
    orbelin::Vec3 P{}, s{};
    for (std::size_t j = 0; j < 3; ++j) P[j] = a.P_at(static_cast<int>(j) + 1);
    for (const model::Mode_Vector_Record& v : ph.Mode_Vectors) {
      if (pad(v.Atm, 6) != pad(a.Label, 6) || v.Nm < 1 || v.Nm > na) continue;
      const int q = r.amplitude_number(v.Nm);
      for (std::size_t j = 0; j < 3; ++j) {
        P[j] += static_cast<double>(r.amplitude(v.Nm)) * v.Coeff * v.V[j];
        // Contributions add in quadrature, without correlations between amplitudes and without a
        // sigma of the starting position. Coeff 0.1, V 0.5 and an amplitude sigma of 0.02 add
        // 0.001 squared.
        if (q != 0) s[j] += std::pow(static_cast<double>(v.Coeff) * v.V[j] * r.svalx(q), 2);
      }
    }
    std::string line = "Atom " + pad(a.Label, 6) + " " + pad(a.Typ, 4);
    const std::size_t cols[5] = {19, 33, 47, 61, 75};
    for (std::size_t j = 0; j < 3; ++j) place(line, cols[j], V(static_cast<float>(P[j]), static_cast<float>(std::sqrt(s[j]))));
    place(line, 61, V(a.P(model::Atom_Column::Biso), r.svalx(a.slot(model::Atom_Column::Biso).number)));
    place(line, 75, V(a.P(model::Atom_Column::Occ), r.svalx(a.slot(model::Atom_Column::Occ).number)));
    line = orbelin::text::Trim_Right_String(line);
    qrl << line << '\n';
    put(rc, run::Summary_Channel, "     " + line);
    // Taken before the positions are stored below; afterwards the difference would vanish.
    const orbelin::Vec3 d{P[0] - a.P_at(1), P[1] - a.P_at(2), P[2] - a.P_at(3)};
    std::string listing = line;
    place(listing, 88, Write_F(d[0], 10, 5) + Write_F(d[1], 10, 5) + Write_F(d[2], 10, 5) + Write_F(r.length(d), 12, 5));
    put(rc, run::Listing_Channel, "     " + listing);
    // From here on the atom holds the final position, for whatever reads the model next.
    for (std::size_t j = 0; j < 3; ++j) a.P_at(static_cast<int>(j) + 1) = static_cast<float>(P[j]);
  }
  qrl << "!\n";
  put(rc, run::Summary_Channel, "");
  put(rc, run::Listing_Channel, "");
  qrl << "!   Bravik instructions \n";
  if (ph.Jdi != 4) qrl << "DISTANCE \n" << "RESTRAINTS \n";
  qrl << "DMAX " << Write_F(ph.BV_Max_Dist, 8, 4) << Write_F(ph.BV_Max_Angle, 8, 4) << '\n';
  qrl << "TOL  " << Write_F(ph.BV_Tolerance, 8, 4) << '\n';
}

}  // namespace engine::outputs
