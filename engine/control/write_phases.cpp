// The phase blocks of the control-file writer: the heading, the COMMANDS
// block with the magnetic-domain populations of the day, the header lines,
// contributions and per-pattern lines, bond valence, the space-group line and
// the symmetry block, the symmetry modes, the propagation vectors and chiral
// fractions, and the soft constraints.
#include <algorithm>
#include <cmath>

#include "engine/control/reader_internal.h"
#include "engine/control/write_pcr.h"
#include "engine/control/writer_internal.h"
#include "engine/model/flag_codes.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

using orbelin::text::Trim_Right;

namespace {

std::string of_phase(int k) { return " of phase " + std::to_string(k); }

// The set here is narrower than in magnetic() below: types 1 and 5 of either sign take the header
// line variant with moments, while 10 and 15 count as magnetic but keep the plain header.
bool moments_header(const Phase_Record& ph) {
  const int a = std::abs(ph.Jbt);
  return a == 1 || a == 5;
}

// The MAGDOM command lines with the populations and codes of their domains.
std::vector<std::string> command_lines(const Writer& w, const Phase_Record& ph) {
  std::vector<std::string> lines;
  const Domain_Set* set = nullptr;
  // Domain_Set is a 1-based index into the model's three sets. With another value the pointer
  // stays null and the commands pass through as text, cut only of trailing blanks.
  if (ph.Domain_Set >= 1 && ph.Domain_Set <= 3)
    set = &w.m.Domain_Sets[static_cast<std::size_t>(ph.Domain_Set - 1)];
  // Counts the MAGDOM lines met so far. Domains are matched to lines by this order and not by
  // name, so the order of set->Domains has to follow the order of the lines in ph.Commands.
  int k = 0;
  for (const std::string& c : ph.Commands) {
    std::string line(Trim_Right(c));
    const std::size_t colon = line.find(':');
    // The colon is required because what follows it is replaced. A MAGDOM line without one, or one
    // beyond the last domain of the set, keeps its own text and uses up no domain.
    if (set != nullptr && colon != std::string::npos &&
        orbelin::text::Upper_Case(line).find("MAGDOM") != std::string::npos &&
        k < static_cast<int>(set->Domains.size())) {
      const Domain_Entry& d = set->Domains[static_cast<std::size_t>(k)];
      // Taken before k moves on, since the code lambda below needs to know whether this domain
      // closes the set.
      const bool last = k + 1 == static_cast<int>(set->Domains.size());
      ++k;
      auto code = [&](int i) {
        // The last domain's code (the second of a pair) is written as 0.
        if (last && i == (set->Pairs ? 1 : 0)) return orbelin::text::Edit_Value(0.0);
        // Code and parameter number go through the writer's encoder together. The number is held
        // as a floating value, so it is rounded to the nearest integer rather than cut: 6.9999
        // gives 7.
        const float c = d.Code[static_cast<std::size_t>(i)];
        const int n = static_cast<int>(std::lround(d.Number[static_cast<std::size_t>(i)]));
        return w.code(c, n).value;
      };
      // The blank tag fills the same four characters as TWIN, and Trim_Right takes it off again
      // when the line is put together.
      const std::string_view tag = set->Twin ? "TWIN" : "    ";
      std::vector<orbelin::text::Edit_Value> v;
      std::string layout;
      // A pair writes both populations before both codes; a single domain writes one of each. The
      // order of the values has to match the layout chosen beside them.
      if (set->Pairs) {
        layout = "(2F10.5,2F8.2,4X,A)";
        v = {d.Population[0], d.Population[1], code(0), code(1), tag};
      } else {
        layout = "(F10.5,F8.2,4X,A)";
        v = {d.Population[0], code(0), tag};
      }
      orbelin::text::Write_Options options;
      options.blank_separated = true;
      options.signed_zero = true;
      // Text up to and including the colon is kept as the user wrote it; populations and codes
      // held in the command text are dropped in favour of those in the model.
      line = std::string(Trim_Right(line.substr(0, colon + 1) +
                                    orbelin::text::Write_Formatted(layout, v, options)));
    }
    lines.push_back(line);
  }
  return lines;
}

// Codes 1 to 36 pick entry code - 1 of the reference table, and a negative code gives the same
// matrix with its elements negated: -5 is entry 4 times -1. Code 0 and codes beyond 36 in size
// give the zero matrix instead of reading outside the table.
Mat3I rotation_of(int code) {
  Mat3I r{};
  if (code == 0 || std::abs(code) > 36) return r;
  r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
  if (code < 0)
    for (auto& row : r)
      for (int& x : row) x = -x;
  return r;
}

// Writes the nine elements row by row and then the phase, for shift and magnetic matrices alike;
// only the layout taken from the given line differs.
void matrix_line(Writer& w, const Control_Line& line, int code, const float& phase, const std::string& what) {
  const Mat3I r = rotation_of(code);
  w.put(Line_Format(line), what, "",
        {r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2], phase});
}

// Decides whether magnetic matrices enter the line count per operator and whether they are written
// after each operator in Write_Space_Group.
bool magnetic(int jbt) {
  const int a = std::abs(jbt);
  return a == 1 || a == 5 || a == 10 || a == 15;
}

}  // namespace

namespace {

// The rule around a phase's R_Bragg lines, and the texts of those lines.
const std::string Phase_Rule = "!" + std::string(79, '-');
// This text and the next are used both by the R_Bragg line and by the pattern in
// Phase_Blocks_Test, so a change of wording reaches both.
constexpr const char* Phase_Number_Text = "!  Data for PHASE number: ";
constexpr const char* R_Bragg_Text = "  ==> Current R_Bragg for Pattern#";

}  // namespace

// Has two endings. The compact layout puts phase and pattern fields on one header line and returns
// early; the other layout writes a header for the phase and then lines for each contributing
// pattern.
void Write_Phase_Header(Writer& w, int k) {
  const PCR_Model& m = w.m;
  const Phase_Record& ph = m.phase(k);
  const std::string& separator = Phase_Rule;
  const std::string what = of_phase(k);
  w.line(separator);
  for (int n = 1; n <= m.NPATT; ++n) {
    const Phase_Pattern_Record& pp = m.phase_pattern(k, n);
    // A pattern with Flag 0 gets no R_Bragg line, yet the pattern loop further down tests only the
    // contribution, so such a pattern still has its pattern and orientation lines. If no pattern
    // passes, the two rules stand directly one after the other.
    if (m.pattern(n).Flag == 0 || pp.Contribution == 0) continue;
    w.put("(A,I3,A,I3,A,F8.2)", "the R_Bragg line" + what, "",
          {Phase_Number_Text, k, R_Bragg_Text, n, ": ",
           w.for_edit ? Out_Value(pp.Current_RBragg) : calc(pp.Current_RBragg)});
  }
  w.line(separator);
  w.line(Trim_Right(ph.Name));
  w.line("!");
  // Without commands neither the opening nor the closing keyword is written.
  if (!ph.Commands.empty()) {
    w.line("COMMANDS");
    for (const std::string& l : command_lines(w, ph)) w.line(l);
    w.line("END COMMANDS");
  }
  namespace lines = control_lines;
  const bool moments = moments_header(ph);
  if (Compact_Layout(w)) {
    // The compact layout takes its pattern fields from pattern 1 alone.
    const Phase_Pattern_Record& pp = m.phase_pattern(k, 1);
    const Line_Const_Records records{&m, &m.pattern(1), &ph, &pp};
    const Control_Line& header = moments ? lines::Phase_Header_Single_Moments : lines::Phase_Header_Single;
    std::vector<Out_Value> v = Line_Values(header, records);
    // The header's vector count comes from Written_Nvk, which also decides in
    // Write_Vectors_And_Chirality whether vector lines follow. Taking the stored field here could
    // announce lines that are not written.
    Set_Value(v, header, "Nvk", Written_Nvk(ph));
    w.line(Line_Header(header));
    w.put_line(header, "the header line" + what, std::move(v));
    w.line("!");
    if (ph.More != 0) {
      w.line(Line_Header(lines::Phase_More_Single));
      w.put_line(lines::Phase_More_Single, "the second header line" + what,
                 Line_Values(lines::Phase_More_Single, records));
      w.line("!");
    }
    return;
  }
  // No pattern is given to the records here, so the two header lines of this layout can hold only
  // model and phase fields.
  const Line_Const_Records records{&m, nullptr, &ph};
  const Control_Line& header = moments ? lines::Phase_Header_Moments : lines::Phase_Header;
  std::vector<Out_Value> v = Line_Values(header, records);
  Set_Value(v, header, "Nvk", Written_Nvk(ph));
  w.line(Line_Header(header));
  w.put_line(header, "the header line" + what, std::move(v));
  if (ph.More != 0) {
    w.line(Line_Header(lines::Phase_More));
    w.put_line(lines::Phase_More, "the second header line" + what, Line_Values(lines::Phase_More, records));
  }
  w.put("(A,I3,A)", "", "", {"!Contributions (0/1) of this phase to the", m.NPATT, " patterns"});
  std::vector<Out_Value> flags;
  // One flag is written per pattern, zeros included, so that the position of a flag tells its
  // pattern. The loop after it then skips the patterns with flag 0.
  for (int n = 1; n <= m.NPATT; ++n) flags.emplace_back(m.phase_pattern(k, n).Contribution);
  w.put("(90I2)", "the contributions" + what, "", flags);
  for (int n = 1; n <= m.NPATT; ++n) {
    const Phase_Pattern_Record& pp = m.phase_pattern(k, n);
    if (pp.Contribution == 0) continue;
    const std::string in = what + " in pattern " + std::to_string(n);
    const Line_Const_Records in_pattern{&m, &m.pattern(n), &ph, &pp};
    std::vector<Out_Value> pv = Line_Values(lines::Phase_Pattern_Line, in_pattern);
    // Irf is replaced by the value Written_Irf works out for this phase and pattern, so the line
    // may differ from the field held in the record.
    Set_Value(pv, lines::Phase_Pattern_Line, "Irf", Written_Irf(w, k, n));
    w.put("(A,I3)", "", "", {Line_Header(lines::Phase_Pattern_Line), n});
    w.put_line(lines::Phase_Pattern_Line, "the pattern line" + in, std::move(pv));
    w.put("(A,I3)", "", "", {Line_Header(lines::Phase_Orientation_Line), n});
    w.put_line(lines::Phase_Orientation_Line, "the orientation line" + in,
               Line_Values(lines::Phase_Orientation_Line, in_pattern));
  }
  w.line("!");
}

// The block depends on the second header line: with More at 0 nothing is written, whatever Jdi
// says. Otherwise Jdi has to be 3 or 4.
void Write_Bond_Valence(Writer& w, int k) {
  const Phase_Record& ph = w.m.phase(k);
  if (ph.More == 0 || (ph.Jdi != 3 && ph.Jdi != 4)) return;
  const std::string what = "the bond-valence line" + of_phase(k);
  const Line_Const_Records records{&w.m, nullptr, &ph};
  for (const Control_Line* line : atom_block_lines::Phase_Listing()) {
    // This return leaves the whole function and not just the loop. Without the BVS keyword the
    // species line, both name lists and the closing "!" are all left out.
    if (line == &atom_block_lines::Bond_Valence_Species && ph.BV_Keyword != "BVS") return;
    w.line(Line_Header(*line));
    w.put_line(*line, what, Line_Values(*line, records));
  }
  // Cations come before anions, and the two lists carry no heading to tell them apart, so their
  // order is what identifies them. Names are padded to 4 characters to keep the columns even.
  for (const std::vector<std::string>* names : {&ph.Cations, &ph.Anions}) {
    std::vector<std::string> texts;
    for (const std::string& s : *names) texts.push_back(Pad(s, 4));
    // The reader takes a names line for each list, also an empty one.
    if (texts.empty()) texts.push_back("-");
    std::vector<Out_Value> v(texts.begin(), texts.end());
    w.put("(16(A,1X))", what, "", v);
  }
  w.line("!");
}

// The symbol line is chosen first, by the first case that holds, so magnetic symmetry below the
// symbol outranks a Hall mark. The symmetry block after it depends on Isy separately, and for Isy
// Space_Group it is at most the time reversals.
void Write_Space_Group(Writer& w, int k) {
  const PCR_Model& m = w.m;
  const Phase_Record& ph = m.phase(k);
  const int ajbt = std::abs(ph.Jbt);
  const std::string what = of_phase(k);
  const std::string symbol = Pad(ph.Symbol, 20);
  if (ph.Mag_Symmetry_Below) {
    w.line(symbol + " Magnetic symmetry below");
  } else if (ph.Hall_Mark == 1) {
    // The symbol keeps the word HALL that introduced it.
    w.line(Starts_With(orbelin::text::Upper_Case(ph.Symbol), "HALL") ? symbol : "HALL " + symbol);
  } else if (ph.Isy == model::isy::Shubnikov && ph.Centring.size() > 1) {
    w.line(symbol + "     <--Lattice symbol and number of lattice (anti)centring translations ");
    w.line("! List of lattice centring translations or anti-translations");
    // Starts at 1 because entry 0 of the list is not written: a list of three entries gives two
    // lines. The test on size() > 1 above keeps the heading from standing without lines.
    for (std::size_t i = 1; i < ph.Centring.size(); ++i) {
      const Centring_Translation& c = ph.Centring[i];
      w.put("(3F10.5,I4)", "a centring translation" + what, "t1 t2 t3 sign",
            {c.T[0], c.T[1], c.T[2], static_cast<int>(std::lround(c.Sign))});
    }
    w.line("!");
  } else if (ajbt == 1 || ajbt == 5) {
    w.line(symbol + "     <--Space group symbol for hkl generation");
  } else {
    w.line(symbol + "     <--Space group symbol");
  }
  const bool mag = magnetic(ph.Jbt);
  if (ph.Isy != model::isy::Space_Group) {
    // The count line gives the number of operators that follow: for operator
    // lines kept as text, the records read, centred copies included.
    int nsym = static_cast<int>(ph.Operators.size());
    // Symmetry kept as text has no operator count of its own, so the count is worked out from the
    // number of lines and the lines each operator takes.
    if (ph.Isy != model::isy::Operators) {
      // One line for the operator itself plus its matrix or basis lines. With Isy for basis
      // functions, a magnetic type and Ireps -2, an operator takes 1 + 2 * 2 = 5 lines; Ireps 2
      // gives 3. For type 15 outside the Shubnikov case, DepMat 1 and MagMat 2 give 1 + 1 + 2 = 4.
      int per = 1;
      if (ph.Isy == model::isy::Shubnikov)
        per = 1;
      else if (ph.Isy == model::isy::Basis_Functions && mag && ph.Ireps != 0)
        per = 1 + std::abs(ph.Ireps) * (ph.Ireps < 0 ? 2 : 1);
      else
        per = 1 + (ajbt == 15 ? ph.DepMat : 0) + (mag ? ph.MagMat : 0);
      // Integer division: 40 lines at 5 per operator give 8, and a remainder would be dropped.
      // Symmetry_Lines therefore has to hold complete operators.
      nsym = static_cast<int>(ph.Symmetry_Lines.size()) / per;
    }
    // Type 15 is tested before the basis functions. The indicator line below repeats that order in
    // its condition, so it follows only the basis form of the count line.
    const Control_Line& count = ajbt == 15                                  ? model::phase_lines::Symmetry_Count_Modulated
                                : ph.Isy == model::isy::Basis_Functions ? model::phase_lines::Symmetry_Count_Basis
                                                                        : model::phase_lines::Symmetry_Count;
    w.line(Line_Header(count));
    std::vector<Out_Value> counts = Line_Values(count, {&w.m, nullptr, &ph});
    // Replaces the stored Nsym so that the count agrees with the lines written below it.
    Set_Value(counts, count, "Nsym", nsym);
    w.put_line(count, std::string(count.name) + what, std::move(counts));
    if (ajbt != 15 && ph.Isy == model::isy::Basis_Functions) {
      w.line("! Real(0)-Imaginary(1) indicator for Ci");
      std::vector<Out_Value> v;
      for (const int& f : ph.Basis_Imag_Flags) v.emplace_back(f);
      // The reader always takes the indicator line.
      if (v.empty()) v.emplace_back(0);
      w.put("(12I3)", "the real-imaginary indicators" + what, "", v);
    }
    if (ph.Isy == model::isy::Operators) {
      namespace l = model::phase_lines;
      if (nsym != 0) w.line(Line_Header(l::Symmetry_Operator));
      if (ph.MagMat != 0) w.line(Line_Header(l::Magnetic_Matrix));
      if (ph.DepMat != 0) w.line(Line_Header(l::Shift_Matrix));
      for (std::size_t i = 0; i < ph.Operators.size(); ++i) {
        const Phase_Operator& op = ph.Operators[i];
        const std::string o = "operator " + std::to_string(i + 1) + what;
        const Mat3I r = rotation_of(op.Rot_Code);
        // Each row of the rotation is followed by its translation component, giving twelve values
        // in the order of the line's layout.
        w.put(Line_Format(l::Symmetry_Operator), o, "",
              {r[0][0], r[0][1], r[0][2], op.Tr[0], r[1][0], r[1][1], r[1][2], op.Tr[1], r[2][0],
               r[2][1], r[2][2], op.Tr[2]});
        // The number of matrices written comes from the code lists, and the phases are read at the
        // same index, so Dep_Phases and Mag_Phases must be at least as long as Dep_Codes and
        // Mag_Codes.
        if (ajbt == 15)
          for (std::size_t d = 0; d < op.Dep_Codes.size(); ++d)
            matrix_line(w, l::Shift_Matrix, op.Dep_Codes[d], op.Dep_Phases[d], "a shift matrix of " + o);
        if (mag)
          for (std::size_t d = 0; d < op.Mag_Codes.size(); ++d)
            matrix_line(w, l::Magnetic_Matrix, op.Mag_Codes[d], op.Mag_Phases[d], "a magnetic matrix of " + o);
      }
    } else {
      w.line("!");
      for (const std::string& l : ph.Symmetry_Lines) w.line(Trim_Right(l));
      w.line("!");
    }
  } else if ((ajbt == 10 || ajbt == 15) && ph.Mag_Symmetry_Below) {
    // Reached only for Isy Space_Group with type 10 or 15, and tied to the same flag that put
    // "Magnetic symmetry below" on the symbol line.
    w.line("! Time Reversal Operations on Crystal Space Group");
    std::vector<Out_Value> v;
    for (const int& t : ph.Time_Reversal) v.emplace_back(t);
    w.put("(25I3)", "the time reversals" + what, "", v);
  }
}

void Write_Symmetry_Modes(Writer& w, int k) {
  const Phase_Record& ph = w.m.phase(k);
  const std::string what = of_phase(k);
  const Control_Line& count = atom_block_lines::Mode_Vector_Count;
  w.line(Line_Header(count));
  std::vector<Out_Value> values = Line_Values(count, {&w.m, nullptr, &ph});
  // The keyword goes into the line's own V_MODES field, so the count line is still written with
  // the shared layout.
  Set_Value(values, count, "V_MODES", "V_MODES ");
  w.put_line(count, "the V_MODES line" + what, std::move(values));
  const Control_Line& vector = atom_block_lines::Mode_Vector;
  w.line(Line_Header(vector));
  for (std::size_t b = 0; b < ph.Mode_Vectors.size(); ++b) {
    // The last member of the records is the row, which selects the vector whose fields fill this
    // line.
    std::vector<Out_Value> values = Line_Values(vector, {&w.m, nullptr, &ph, nullptr, b});
    Set_Value(values, vector, "Irrep", Pad(ph.Mode_Vectors[b].Irrep, 12));
    w.put_line(vector, "a polarisation vector" + what, std::move(values));
  }
  w.line("! Amplitudes of Symmetry Modes  ");
  // The flags line: the form of the layout rules when it reads back to the
  // same flags, else the flags one by one, else the index form the reader
  // takes (the count of entries, then j for a flag 1 and -j for a flag 0).
  const int na = ph.NA;
  const std::vector<int>& L = ph.Amplitude_Flags;
  // A working copy of exactly NA flags: a shorter list is filled with 0 and a longer one is cut.
  std::vector<int> c;
  for (int j = 0; j < na; ++j)
    c.push_back(j < static_cast<int>(L.size()) ? L[static_cast<std::size_t>(j)] : 0);
  // One candidate for the A_MODES line. The values are those after the keyword and NA, while the
  // layout covers the entire line.
  struct Form {
    const char* layout;
    std::vector<int> values;
  };
  // Candidates stand in order of preference. The chain below adds exactly one in each case, so the
  // list is not empty when front() is taken later.
  std::vector<Form> forms;
  const int ones = static_cast<int>(std::count(c.begin(), c.end(), 1));
  const int zeros = static_cast<int>(std::count(c.begin(), c.end(), 0));
  if (!c.empty() && std::abs(c[0]) == 2) {
    forms.push_back({"(A,I4,4X,I2)", {c[0]}});
  } else if (ones == na) {
    // One number stands for the whole list: with NA 4, four flags of 1 are written as 4 and four
    // flags of 0 as -4. NA 0 also comes here, since no flags means ones == na, and writes 0.
    forms.push_back({"(A,I4,4X,I5)", {na}});
  } else if (zeros == na) {
    forms.push_back({"(A,I4,4X,I5)", {-na}});
  } else if (ones + zeros == na) {
    forms.push_back({"(A,I4,4X,400I2)", c});
  } else if (ones + zeros == 0) {
    forms.push_back({"(A,I4,4X,I2)", {-3}});
  } else {
    // Reached when 0 or 1 flags are mixed with other values. The list is headed by the number of
    // ones; negative flags get no entry and flags above 1 get a 0.
    Form f{"(A,I4,4X,100I5)", {ones}};
    for (int j = 1; j <= na; ++j) {
      const int x = c[static_cast<std::size_t>(j - 1)];
      if (x >= 0) f.values.push_back(x == 1 ? j : x == 0 ? -j : 0);
    }
    forms.push_back(f);
  }
  // The layout has 100 fields, hence the limit. Fields of three characters keep a blank before a
  // flag such as -1, which would fill a field of two.
  if (na <= 100) forms.push_back({"(A,I4,4X,100I3)", c});
  {
    // A flag of -1 is left out of the index form, and a value other than 1, 0 or -1 rules the form
    // out. Flags 1, 0, -1 give entries 1 and -2, padded with 0 to three entries and headed by
    // their count: 3 1 -2 0.
    Form f{"(A,I4,4X,100I5)", {}};
    bool fits = true;
    for (int j = 1; j <= na; ++j) {
      const int x = c[static_cast<std::size_t>(j - 1)];
      if (x == 1)
        f.values.push_back(j);
      else if (x == 0)
        f.values.push_back(-j);
      else if (x != -1)
        fits = false;
    }
    while (f.values.size() < 3) f.values.push_back(0);
    f.values.insert(f.values.begin(), static_cast<int>(f.values.size()));
    if (fits) forms.push_back(f);
  }
  // Runs the candidate's values through the reader's own function and compares the flags that come
  // back. The held list is first brought to the same length, so flags missing at its end compare
  // as 0. Only values are tested here, not the field widths of the layout.
  auto reads_back = [&](const Form& f) {
    const Amplitude_Flags_Read r = Read_Amplitude_Flags(na, f.values);
    if (r.missing != 0 || r.bad_entry != 0) return false;
    std::vector<int> want = L;
    want.resize(r.flags.size(), 0);
    return r.flags == want;
  };
  // If no candidate reads back, the first one stays chosen.
  const Form* chosen = &forms.front();
  for (const Form& f : forms)
    if (reads_back(f)) {
      chosen = &f;
      break;
    }
  // The line is still written in this case; the user only gets a warning that the flags will
  // change on reading.
  if (!reads_back(*chosen))
    w.warnings.push_back(" Warning!!, the amplitude flags" + what +
                         " cannot be written so that they read back as they are");
  // Keyword and NA come first in each layout above, as A,I4,4X, so the chosen form's values can
  // simply be appended.
  std::vector<Out_Value> v{"A_MODES ", na};
  for (int x : chosen->values) v.emplace_back(x);
  w.put(chosen->layout, "the A_MODES line" + what, "", v);
  if (ph.Max_Amplitude_Given)
    w.put("(A,F9.4)", "the maximum amplitude" + what, "- Max_Amplitude",
          {"Max_Amplitude ", ph.Max_Amplitude});
  // The amplitudes live in the further slots of the phase's home pattern.
  const int home = w.m.further_home(k);
  // Only the name comes from the amplitude list. Value and code come from slot Further + j, so the
  // order of Amplitudes has to stay in step with those slots.
  for (std::size_t j = 0; j < ph.Amplitudes.size(); ++j) {
    const Mode_Amplitude& a = ph.Amplitudes[j];
    const Param_Slot& s = w.m.phase_pattern(k, home).slot(Phase_Slot::Further + static_cast<int>(j));
    w.put("(A,2F14.6)", "amplitude " + a.Name + what, "name value code",
          {"      " + Pad(a.Name, 14), s.value, w.code(s)});
  }
}

void Write_Vectors_And_Chirality(Writer& w, int k) {
  const PCR_Model& m = w.m;
  const Phase_Record& ph = m.phase(k);
  const std::string what = of_phase(k);
  if (Written_Nvk(ph) != 0) {
    const Control_Line& line = model::phase_lines::Propagation_Vector_Line;
    const Control_Line& codes = model::phase_lines::Propagation_Codes;
    w.line(Line_Header(line));
    // Rows are taken from ph.Vectors without a bounds test, so Written_Vector_Count must not
    // exceed its size. Each vector gives a line of components, with its number as trailing text,
    // and then a line of codes.
    for (int h = 1; h <= Written_Vector_Count(ph); ++h) {
      const std::size_t row = static_cast<std::size_t>(h - 1);
      const Propagation_Vector& v = ph.Vectors[row];
      const std::string vec = "propagation vector " + std::to_string(h) + what;
      w.put_line(line, vec, Line_Values(line, {&m, nullptr, &ph, nullptr, row}), "10X,A,I2",
                 {"Propagation Vector ", h});
      // The codes are encoded with the components' parameter numbers, and
      // the codes line names no fields in the writer's messages.
      std::vector<Out_Value> code_values;
      for (std::size_t c = 0; c < 3; ++c) code_values.push_back(w.code(v.Code[c], v.Number[c]));
      w.put(Line_Format(codes), "the codes of " + vec, "", code_values);
    }
  }
  if (ph.Chiral_Flag != 0) {
    const Control_Line& line = model::phase_lines::Chiral_Fraction;
    // Each pattern gets a heading and a line, including those to which the phase does not
    // contribute, unlike the pattern lines of the phase header.
    for (int n = 1; n <= m.NPATT; ++n) {
      w.line(Line_Header(line));
      w.put_line(line, std::string(line.name) + what,
                 Line_Values(line, {&m, &m.pattern(n), &ph, &m.phase_pattern(k, n)}));
    }
  }
}

void Write_Soft_Constraints(Writer& w, int k) {
  const Phase_Record& ph = w.m.phase(k);
  const std::string what = of_phase(k);
  // Each constraint from its row of the phase's list, under its heading.
  const auto rows = [&](const Control_Line& line, std::size_t count, std::string_view name) {
    w.line(Line_Header(line));
    for (std::size_t i = 0; i < count; ++i)
      w.put_line(line, std::string(name) + what, Line_Values(line, {&w.m, nullptr, &ph, nullptr, i}));
  };
  // Dis, Ang and Moment_Count only switch their lists on; the number of lines comes from the lists
  // themselves. A nonzero switch with an empty list writes the heading alone.
  if (ph.Dis != 0) rows(tail_lines::Soft_Distance_Line, ph.Distances.size(), "a soft distance");
  if (ph.Ang != 0) rows(tail_lines::Soft_Angle_Line, ph.Angles.size(), "a soft angle");
  if (ph.Moment_Count != 0) rows(tail_lines::Soft_Moment_Line, ph.Moments.size(), "a soft moment");
}

}  // namespace engine::control::detail

namespace engine::control {

// The places {#3} and {*} stand where the format in Write_Phase_Header has I3 and F8.2. The fixed
// texts are shared constants, but the ": " and the field widths are repeated here and have to be
// changed together with that format.
orbelin::text::Own_Output_Test Phase_Blocks_Test() {
  using orbelin::text::Layout_Literal;
  const std::string r_bragg =
      Layout_Literal(detail::Phase_Number_Text) + "{#3}" + Layout_Literal(detail::R_Bragg_Text) + "{#3}: {*}";
  return orbelin::text::Line_By_Line_Test({{detail::Phase_Rule}, {r_bragg, detail::Phase_Rule}});
}

}  // namespace engine::control
