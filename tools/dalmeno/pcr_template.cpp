/*
 * Turns a magnetic structure held in memory into the text of a control file, and reads the
 * instrument settings that go into it. Settings pass from the folder's file through the line
 * parser into a Pcr_Settings, which the writer and the screen lines both take. The writer emits
 * its records in a fixed order and asks the other functions for the Laue class and the shortened
 * labels of the magnetic phase. It requests those labels without warnings, so a caller that wants
 * to show them calls the label function itself with a list. Moment threshold, excluded limit and
 * background ends are shared constants, because several functions must agree on them.
 */
#include "tools/dalmeno/pcr_template.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "orbelin/magnetic/mcif_reader.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace tools::dalmeno {

namespace {

using orbelin::text::Edit_Value;
using orbelin::text::Write_Formatted;

// A text in a field of n columns: left-adjusted, padded or cut (the
// fixed-length texts of the records).
std::string field(std::string_view s, std::size_t n) {
  // Both directions matter: a short text is padded so that the columns after it keep their place,
  // a long one loses its tail without notice.
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}

// An atom below this moment is left out of the magnetic phase. The count, the label list and the
// atom records each test against it, and they must keep the same limit or the count line and the
// records disagree.
constexpr float Magnetic_Threshold = 0.01f;

// The angles of the template's fixed lines: the excluded regions 0 to 2 and
// 130 to 180 degrees, the background points from 10 to 125 degrees.  The
// points stay off the regions' limits: the engine fixes a point in a region,
// its limits included, whatever its codeword.
constexpr float Excluded_From = 130.0f, Background_First = 10.0f, Background_Last = 125.0f;

// The metric that the engine's cell constraints of Laue class `laue` set,
// within the cell's written digits.
bool Cell_Fits_Laue_Class(const orbelin::crystal::Cell_Type& cell, int laue) {
  const auto& l = cell.Lengths;
  const auto& a = cell.Angles;
  // The tolerance is relative above 1 and absolute below it: lengths near 10 may differ by 0.001,
  // angles near 90 by 0.009.
  auto same = [](float x, float y) { return std::fabs(x - y) <= 1.0e-4f * std::max(1.0f, std::fabs(x)); };
  // Right angles get a fixed tolerance of 0.001 degrees, tighter than the relative one would be at
  // 90.
  auto right = [&](int i) { return std::fabs(a[static_cast<std::size_t>(i)] - 90.0f) <= 1.0e-3f; };
  switch (laue) {
    case 3: return right(0) && right(1) && right(2);
    case 4:
    case 5: return same(l[0], l[1]) && right(0) && right(1) && right(2);
    case 6:
    case 7: return same(l[0], l[1]) && same(l[0], l[2]) && same(a[0], a[1]) && same(a[0], a[2]);
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return same(l[0], l[1]) && right(0) && right(1) && std::fabs(a[2] - 120.0f) <= 1.0e-3f;
    case 13:
    case 14: return same(l[0], l[1]) && same(l[0], l[2]) && right(0) && right(1) && right(2);
    default: return true;  // -1 and 2/m: the engine constrains nothing here
  }
}

}  // namespace

int Template_Laue_Class(const orbelin::crystal::Cell_Type& cell,
                        const orbelin::magnetic::Magnetic_Space_Group_Type& g) {
  namespace sym = orbelin::symmetry;
  // A negative Multip is raised to 0 before the cast, since as an unsigned number it would be huge
  // and the list size alone would then set the limit.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(g.Multip, 0)), g.Symop.size());
  // The Laue class is that of the proper parts of the rotations (the Laue
  // group holds the inversion): the distinct ones are the reduced operators
  // of a centric group.  The engine looks them up among those of the cubic
  // settings (P m -3 m) unless the class is hexagonal or trigonal.
  sym::Spg_Record proper;
  proper.Centre_Code = 2;
  for (std::size_t i = 0; i < n; ++i) {
    sym::Sym_Operator op;
    op.Rot = g.Symop[i].Rot;
    // Negating an improper rotation gives its proper part: the mirror diag(1, 1, -1) has
    // determinant -1 and becomes diag(-1, -1, 1), the twofold rotation about z.
    if (orbelin::math::Det3_I(op.Rot) < 0)
      for (auto& row : op.Rot)
        for (int& x : row) x = -x;
    // One rotation that is not found among entries 1 to 24 is enough to mark the whole group as
    // hexagonal. The flag is never cleared again, so the order of the operators does not matter.
    if (sym::Search_Reference_Rotation(op.Rot, 1, 24) == 0) proper.Hexagonal_Axes = true;
    // Operators that differ only in translation, time reversal or an inversion share one proper
    // part and must count once. The eight rotations of mmm, for example, leave four entries here.
    if (std::none_of(proper.Sym_Op.begin(), proper.Sym_Op.end(), [&](const sym::Sym_Operator& o) { return o.Rot == op.Rot; }))
      proper.Sym_Op.push_back(op);
  }
  sym::Init_Err_Symm();
  proper.Num_Ops = proper.Multiplicity = static_cast<int>(proper.Sym_Op.size());
  std::string laue_symbol, point_group;
  // The empty test comes first, so the lookup is not tried without operators. If nothing is found,
  // laue stays 0 and the returns below still give a valid class.
  const bool found = !proper.Sym_Op.empty() && !sym::detail::Get_Laue_PG(proper, laue_symbol, point_group).failed();
  // The library names the trigonal classes by their rotations alone: on
  // hexagonal axes "-3m" is -3m1, on rhombohedral (cubic-setting) axes the
  // classes are -3 R and -3m R.
  int laue = 0;
  if (found && laue_symbol == "-3")
    laue = proper.Hexagonal_Axes ? 8 : 6;
  else if (found && laue_symbol == "-3m")
    laue = proper.Hexagonal_Axes ? 9 : 7;
  else if (found)
    laue = sym::Laue_Symbol_Index(laue_symbol);
  const bool hexagonal_class = laue >= 8 && laue <= 12;
  // The setting decides before the class does: hexagonal rotations get 8 even when no class was
  // found, and the cell is not consulted for them.
  if (proper.Hexagonal_Axes) return hexagonal_class ? laue : 8;
  if (hexagonal_class) return 1;
  // The metric test applies to the cubic settings only. A tetragonal group in a cell with a = 5.00
  // and b = 5.01 fails it, because the difference of 0.01 exceeds 0.0005, and gets class 1.
  return laue >= 1 && Cell_Fits_Laue_Class(cell, laue) ? laue : 1;
}

std::vector<std::string> Template_Range_Lines(const Pcr_Settings& st) {
  auto deg = [](float v) {
    std::string t(orbelin::text::Trim(orbelin::text::Write_F(v, 10, 2)));
    // Whole degrees lose their decimals, so 130.00 prints as 130 while 62.50 stays. The size test
    // keeps size() - 3 from wrapping round on a short text.
    if (t.size() > 3 && t.compare(t.size() - 3, 3, ".00") == 0) t.resize(t.size() - 3);
    return t;
  };
  std::vector<std::string> lines{
      " => The template excludes 2theta 0 to 2 and " + deg(Excluded_From) + " to 180 degrees and has its background points from " +
          deg(Background_First) + " to " + deg(Background_Last) + " degrees, for every pattern:",
      "    a pattern measured beyond " + deg(Excluded_From) +
          " degrees needs that excluded region moved and background points added up to its end"};
  // The comparison is strict, so the built-in range, which ends exactly at 130, gives no warning.
  if (st.thmax > Excluded_From)
    lines.push_back(" => Warning: the range line goes to " + deg(st.thmax) + " degrees (thrange of inst_pcr.inf), but the points from " +
                    deg(Excluded_From) + " degrees on stay excluded until that region is moved");
  return lines;
}

std::string Magnetic_Label(std::string_view label) {
  const std::string_view trimmed = orbelin::text::Trim(label);
  return std::string(trimmed.substr(0, std::min(trimmed.size(), Magnetic_Label_Length)));
}

std::vector<std::string> Magnetic_Phase_Labels(const orbelin::magnetic::Magnetic_Atom_List& atoms,
                                               std::vector<std::string>* warnings) {
  // The two lists run in parallel and hold only the atoms that pass the threshold, so an index
  // here is a position among the magnetic atoms, not in atoms.Atoms.
  std::vector<std::string> full, cut;
  for (const auto& a : atoms.Atoms) {
    if (a.Moment < Magnetic_Threshold) continue;
    full.emplace_back(orbelin::text::Trim(a.Label));
    cut.push_back(Magnetic_Label(full.back()));
  }
  const std::size_t n = full.size();
  // The label that atom i's cut is shared with (another label), n for none.
  auto shared_with = [&](std::size_t i) {
    // Atoms with the same full label do not count as a clash. Only different labels that become
    // equal by cutting do.
    for (std::size_t j = 0; j < n; ++j)
      if (cut[j] == cut[i] && full[j] != full[i]) return j;
    return n;
  };
  std::vector<std::string> written(n);
  std::vector<std::string> taken;
  // Cuts without a clash are reserved in a pass of their own, before any number is given out.
  // Otherwise a numbered label could take the text of an unshared label further down the list.
  for (std::size_t i = 0; i < n; ++i)
    if (shared_with(i) == n) taken.push_back(written[i] = cut[i]);
  // A cut that two labels share: each label gets its first characters and a
  // number, the first of 1, 2, ... that no other written label is.
  for (std::size_t i = 0; i < n; ++i) {
    // Empty means not yet written. An atom whose label is itself empty also goes on from here and
    // ends up with a bare number.
    if (!written[i].empty()) continue;
    // A repeated full label takes over the text of its earlier twin, so atoms named alike in the
    // input stay alike in the output.
    for (std::size_t j = 0; j < i && written[i].empty(); ++j)
      if (full[j] == full[i]) written[i] = written[j];
    // Mn2_1 and Mn2_2 are both cut to Mn2_. The first tries Mn2 plus 1 and gets Mn21; the second
    // finds that taken and gets Mn22. From 10 on the number needs two places, and only Mn is kept
    // before it.
    for (int k = 1; written[i].empty(); ++k) {
      const std::string number = std::to_string(k);
      const std::size_t kept = Magnetic_Label_Length - std::min(number.size(), Magnetic_Label_Length);
      const std::string label = full[i].substr(0, kept) + number;
      if (std::find(taken.begin(), taken.end(), label) == taken.end()) taken.push_back(written[i] = label);
    }
  }
  if (warnings == nullptr) return written;
  const std::string limit =
      " in the magnetic phase, whose labels the engine reads to " + std::to_string(Magnetic_Label_Length) + " characters";
  for (std::size_t i = 0; i < n; ++i) {
    // Each distinct label is reported once, at its first atom, and not at all when it was written
    // whole.
    if (written[i] == full[i] || std::find(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(i), full[i]) !=
                                     full.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    // When no other label shares the cut, the index is n and the closing parenthesis is left out,
    // which also keeps full[other] within the list.
    const std::size_t other = shared_with(i);
    warnings->push_back(" => Warning: the label " + full[i] + " of a magnetic atom is written " + written[i] + limit +
                        (other == n ? std::string() : " (cut, it would be " + cut[i] + ", as " + full[other] + " is)"));
  }
  return written;
}

Pcr_Settings Read_Inst_Settings(std::string_view text) {
  Pcr_Settings s;
  const Pcr_Settings built_in;
  std::istringstream in{std::string(text)};
  std::string line;
  while (orbelin::text::Read_Text_Line(in, line)) {
    // The cut comes before leading blanks are removed, so indentation uses up part of the 180
    // columns.
    if (line.size() > 180) line.resize(180);
    line = orbelin::text::Lower_Case(orbelin::text::Adjust_Left(line));
    // Without a blank the whole line is the keyword and the values are empty. An empty line gives
    // an empty keyword, which matches none of the branches.
    const std::size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    if (key.size() > 15) key.resize(15);
    const std::string values = blank == std::string::npos ? std::string() : line.substr(blank);
    int count = 0;
    if (key == "lambda") {
      std::array<float, 1> v{};
      s.lambda = orbelin::text::Read_List(values, v, count) ? v[0] : built_in.lambda;
    } else if (key == "thrange") {
      // The numbers go to a local array first and are copied only after a successful read, so a
      // line that fails halfway cannot leave a mixture of new and old limits.
      std::array<float, 3> v{};
      if (orbelin::text::Read_List(values, v, count)) {
        s.thmin = v[0];
        s.step = v[1];
        s.thmax = v[2];
      } else {
        s.thmin = built_in.thmin;
        s.step = built_in.step;
        s.thmax = built_in.thmax;
      }
    } else if (key == "uvwxy") {
      std::array<float, 5> v{};
      s.uvwxy = orbelin::text::Read_List(values, v, count) ? v : built_in.uvwxy;
    }
  }
  return s;
}

Pcr_Settings Inst_Settings_Of_Folder(const std::filesystem::path& folder) {
  orbelin::text::Text_Input in(folder / "inst_pcr.inf");
  if (!in) return Pcr_Settings{};
  std::stringstream text;
  text << in.rdbuf();
  return Read_Inst_Settings(text.str());
}

void Write_PCR_Template(std::string_view code, std::ostream& out, const orbelin::crystal::Cell_Type& cell,
                        const orbelin::magnetic::Magnetic_Space_Group_Type& g,
                        const orbelin::magnetic::Magnetic_Atom_List& atoms, const Pcr_Settings& st) {
  const std::string name(orbelin::text::Trim_Right(code));
  auto line = [&](std::string_view s) { out << s << '\n'; };
  auto formatted = [&](std::string_view format, std::initializer_list<Edit_Value> values) {
    out << Write_Formatted(format, values) << '\n';
  };

  // Header and pattern.
  line("COMM PCR-template automatically generated by Dalmeno for: " + name);
  line("! Current global Chi2 (Bragg contrib.) =  9999999.0");
  line("! Files => DAT-file:                ,  PCR-file: ");
  line("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut");
  // These counts must match the records written further down: 2 phases from the loop, 6 background
  // points and 2 excluded regions. Adding a point or a region means changing this line too.
  line("   3   7   2   6   2   0   1   0   0   0   0   0   0   0   0   0   0   0   1");
  line("!");
  line("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana");
  line("   3   0   1   0   1   0   0   0   0  -3   0   0   0   0   0   0   0  ");
  line("!");
  line("! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#  1");
  // The single wavelength of the settings fills both wavelength columns.
  formatted("(2f9.6,a)", {st.lambda, st.lambda,
                          std::string_view("   0.00000   30.000 15.0000 0.00000  0.0000  180.00   0.0000   0.0000")});
  line("!");
  line("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0");
  formatted("(a,3f12.4,a)", {std::string_view("  1  0.02  1.00  1.00  1.00  1.00"), st.thmin, st.step, st.thmax,
                             std::string_view("    0.000  0.000")});
  line("!");
  line("!2Theta/TOF/E(Kev)   Background  for Pattern#   1");
  for (const float x : {Background_First, 20.0f, 40.0f, 80.0f, 100.0f, Background_Last})
    formatted("(f10.2,a)", {x, std::string_view("             100.00         0.00")});
  line("! ");
  line("! Excluded regions (LowT  HighT) for Pattern#  1");
  line("         0.00         2.00");
  // The limit is literal text here. It has to stay equal to Excluded_From, which the screen lines
  // quote.
  line("       130.00       180.00");
  line("! ");
  line("!");
  // Nothing is refined at the start, in line with the zero codewords written beside or below the
  // parameters in the rest of the file.
  line("       0      !Number of refined parameters");
  line("!");
  line("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt#  1");
  line("   0.00    0.00     0.00    0.00    0.00    0.00  0.00000    0.00   0");

  // The number of magnetic atoms is needed in the phase's first record, ahead of the atoms
  // themselves, hence a separate pass.
  int magnetic = 0;
  for (const auto& a : atoms.Atoms)
    if (a.Moment >= Magnetic_Threshold) ++magnetic;
  const int laue = Template_Laue_Class(cell, g);
  // The smallest of the four numbers bounds the loop, so no list is read past its end. The count
  // line still gives g.Multip, so the lists must hold that many entries for the count and the
  // operator lines to agree.
  const int nops = std::min({g.Multip, static_cast<int>(g.Symop_Symbol.size()),
                             static_cast<int>(g.MSymop_Symbol.size()), static_cast<int>(g.MSymop.size())});

  // Both phases get the same operators, Laue class, profile values and cell. They differ in
  // titles, headings, atom count, the Jbt value and the atom records.
  for (int p = 1; p <= 2; ++p) {
    const bool nuclear = p == 1;
    const std::string title =
        field((nuclear ? "Nuclear structure of: " : "Magnetic structure of: ") + name, 80);
    const std::string rule = "!" + std::string(79, '-');
    line(rule);
    formatted("(a,i3,a,f8.2)", {std::string_view("!  Data for PHASE number: "), p,
                                std::string_view("  ==> Current R_Bragg for Pattern#  1: "), 0.0f});
    line(rule);
    line(orbelin::text::Trim_Right(title));
    line("!");
    line(nuclear ? "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More"
                 : "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More");
    // The first value must equal the number of atom records below. The nuclear phase takes
    // atoms.Count but loops over atoms.Atoms, so the two have to agree in size.
    formatted("(3i4,3f4.1,5i4,f15.3,3i4)", {nuclear ? atoms.Count : magnetic, 0, 0, 0.0f, 0.0f, 1.0f,
                                            nuclear ? 0 : 1, 0, 2, 0, 0, 0.0f, 0, 7, 0});
    line("!");
    line(field("P -1", 20) +
         (nuclear ? "     <--Space group symbol" : "     <--Space group symbol for hkl generation"));
    line("!Nsym Cen Laue MagMat");
    formatted("(4i4)", {g.Multip, 1, laue, 1});
    line("!");
    // Every operator with its action on the moments and its time reversal.
    for (int i = 0; i < nops; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      std::string tr = orbelin::text::Write_I(orbelin::math::Nint(g.MSymop[k].phase), 2);
      // In two columns a phase of 1 comes out as a blank and 1. Replacing the blank gives +1,
      // while -1 already fills the field.
      if (tr[0] == ' ') tr[0] = '+';
      line(orbelin::text::Write_I(i + 1, 3) + " " + std::string(orbelin::text::Trim_Right(g.Symop_Symbol[k])) + " " +
           std::string(orbelin::text::Trim_Right(g.MSymop_Symbol[k])) + " " + tr);
    }
    line("!");
    if (nuclear) {
      line("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes");
      for (const auto& a : atoms.Atoms) {
        const std::string label = field(a.Label, 6), type = field(a.Sfac_Symbol, 4);
        // The slash in the format starts a second line, so each atom takes two: its parameters,
        // then five zero codewords.
        formatted("(a6,1x,a4,2x,4f9.5,f10.5,3i4,i5,2x,a/13x,4f9.2,f10.2)",
                  {std::string_view(label), std::string_view(type), a.X[0], a.X[1], a.X[2], a.Biso, a.Occ, 0, 0, 0,
                   0, std::string_view("  # "), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
      }
    } else {
      line("!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz");
      line("!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh");
      const std::vector<std::string> labels = Magnetic_Phase_Labels(atoms, nullptr);
      std::size_t index = 0;
      for (const auto& a : atoms.Atoms) {
        // This test must stay the same as the one in Magnetic_Phase_Labels. The index moves on
        // only for atoms that are kept, so a different condition would give atoms their
        // neighbours' labels.
        if (a.Moment < Magnetic_Threshold) continue;
        const std::string label = field(labels[index++], 6);
        // The lookup gets the symbol padded to four columns, and the name it returns is again cut
        // or padded to the four that the a4 of the format takes.
        const std::string type = field(field(orbelin::magnetic::Magnetic_Form_Factor_Name(field(a.Sfac_Symbol, 4)), 6), 4);
        const auto& r = a.Coef_Real[0];
        const auto& im = a.Coef_Imag[0];
        // Four lines per atom, with values assigned to the format strictly by position. The real
        // coefficients end the first line, eight zeros fill the second, the imaginary coefficients
        // open the third, and the fourth is all zeros. A value added or dropped shifts everything
        // after it.
        formatted("(a6,1x,a4,i3,1x,i2,1x,4f8.5,f9.5,3f8.3,2x,a/tr18,4f8.2,f9.2,3f8.2/tr2,6f8.3,f9.5/tr2,6f8.2,f9.2)",
                  {std::string_view(label), std::string_view(type), 1, 0, a.X[0], a.X[1], a.X[2], a.Biso, a.Occ, r[0],
                   r[1], r[2], std::string_view("    #"), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, im[0], im[1],
                   im[2], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
      }
    }
    line("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model");
    // The scale starts at 1 with the other profile values at 0, and the part after the slash is
    // the line of codewords.
    formatted("(g12.5,5f10.5,i8/f12.5,5f10.3)", {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    line("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model");
    formatted("(5f11.6,a/a)", {st.uvwxy[0], st.uvwxy[1], st.uvwxy[2], st.uvwxy[3], st.uvwxy[4],
                               std::string_view("   0.000000   0.000000    0"),
                               std::string_view("      0.000      0.000      0.000      0.000      0.000      0.000      0.000")});
    line("!     a          b         c        alpha      beta       gamma      #Cell Info");
    formatted("(6f11.6,3x,a/6f11.5)", {cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1],
                                       cell.Angles[2], std::string_view("      #"), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    formatted("(8f9.5/8f9.2)", {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                0.0f});
  }
  // This closing record belongs to the pattern rather than to a phase, so it is written once,
  // after the loop.
  line("!  2Th1/TOF1    2Th2/TOF2  Pattern #   1");
  line("   5.000         120.000       1");
}

}  // namespace tools::dalmeno
