/*
 * Merges equivalent reflections and prints each merge as a report plus a shorter list of unique
 * reflections. One path parses Fourier text and groups it by symmetry; the other decodes a phase's
 * rows from the work arrays and groups them by calculated intensity. Both fill two parallel
 * vectors, the merge input and the values carried along for printing, and the merge result refers
 * to both by the same index, so an entry must be added to both together. The shared helpers then
 * print the groups, the list heading and the totals in that order.
 */
#include "engine/intensities/merge_files.h"

#include <cmath>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/intensities/agreement.h"
#include "engine/intensities/merging.h"
#include "engine/intensities/simulation.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/group_report.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"

namespace engine::intensities {

namespace {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

// The fields of a merge that the files show besides the merged row.
struct Carried {
  // The Fourier path fills Fc and phase, the magnetic path calc, ivk and code; the fields a path
  // does not use stay 0.
  float Fc = 0.0f, phase = 0.0f, calc = 0.0f;
  int ivk = 0, code = 0;
};

std::string hkl3(const Merge_Row& r) { return Write_I(r.h[0], 4) + Write_I(r.h[1], 4) + Write_I(r.h[2], 4); }

// The group-by-group part of a data-reduction file: the representative's
// and every member's line (its place in the s order), then the group's
// summary.  With ivk the rows carry their propagation vector.
void Detailed_Treatment(std::ostream& out, const std::vector<Merge_Row>& rows, const std::vector<Carried>& extra,
                        const Merge_Result& r, bool with_ivk) {
  // Walks the groups, not the rows: a row whose sigma is not above 0 has position 0, belongs to no
  // group and so gets no line here.
  out << '\n' << "    DETAILED TREATMENT OF REFLECTIONS\n" << "    =================================\n\n";
  if (with_ivk)
    out << "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda\n";
  else
    out << "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda\n";
  // Empty without propagation vectors, so the same output statements fit both headings.
  const auto ivk = [&](int i) { return with_ivk ? Write_I(extra[static_cast<std::size_t>(i)].ivk, 3) : std::string(); };
  for (const Merged_Group& g : r.groups) {
    for (int i : g.members) {
      const Merge_Row& x = rows[static_cast<std::size_t>(i)];
      // The 18 blanks cover the three 6-wide columns NEqv, Ini and Fin that only the summary line
      // fills, which puts each observation above the group's mean.
      out << Write_I(r.position[static_cast<std::size_t>(i)], 5) << hkl3(x) << ivk(i) << std::string(18, ' ')
          << Write_F(x.obs, 12, 3) << Write_F(x.sigma, 12, 3) << std::string(12, ' ') << Write_F(x.s, 10, 4) << '\n';
    }
    const Merge_Row& rep = rows[static_cast<std::size_t>(g.representative)];
    // Ini and Fin are the 1-based places of the first and last member in the s order. Rows of
    // other groups may lie between them: members at places 4 and 6 give NEqv 2, Ini 4, Fin 6.
    out << "   =>" << hkl3(rep) << ivk(g.representative) << Write_I(static_cast<long long>(g.members.size()), 6)
        << Write_I(r.position[static_cast<std::size_t>(g.representative)], 6)
        << Write_I(r.position[static_cast<std::size_t>(g.members.back())], 6) << Write_F(g.mean, 12, 3)
        << Write_F(g.sigma, 12, 3) << "\n\n";
  }
}

// The count read includes rows left out for their sigma, and the equivalent count takes only
// members of groups of two or more. Six valid rows in groups of 3, 1 and 2 give 6 read, 3
// independent and 5 equivalent.
void Totals(std::ostream& out, std::size_t read, const Merge_Result& r) {
  out << '\n'
      << " => Number of reflections read               : " << Write_I(static_cast<long long>(read), 6) << '\n'
      << " => Number of valid independent   reflections: " << Write_I(static_cast<long long>(r.groups.size()), 6)
      << '\n'
      << " => Number of equivalent          reflections: " << Write_I(r.equivalent_rows, 6) << '\n'
      << " => R-internal for equivalent reflections (%): " << Write_F(r.R_internal, 6, 2) << '\n'
      << " => R-weighted for equivalent reflections (%): " << Write_F(r.R_weighted, 6, 2) << '\n'
      << " => Average sigfob  equivalent reflections   : " << Write_F(r.mean_sigma, 6, 2) << '\n';
}

// The first line of both data-reduction files, then a blank line; a file an
// earlier run wrote opens with those two lines.
constexpr const char* Reduction_Title = " DATA REDUCTION FILE ";
run::Output_Form reduction_file(const std::string& not_opened) {
  return run::Output_Form{}.said(not_opened).told_by(orbelin::text::Line_By_Line_Test({{Reduction_Title}, {""}}));
}

void Final_List_Head(std::ostream& out) {
  out << '\n' << "  FINAL LIST OF UNIQUE REFLECTIONS\n" << "  ================================\n\n";
}

// A field of a fixed-column line; false when it holds no number.
template <class T>
bool field(const std::string& line, std::size_t at, std::size_t width, T& v) {
  // Must come before substr, which throws when the start lies past the end of the line. A field
  // cut short by the line's end is still read, and a blank one fails.
  if (at >= line.size()) return false;
  std::istringstream s(line.substr(at, width));
  s >> v;
  return !s.fail();
}

}  // namespace

bool Merge_Fourier_Text(run::Run_Context& rc, std::istream& in, std::string_view name, int phase,
                        std::ostream& mrg, std::ostream& fou) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(phase);
  // The count is tested first so that pattern 1 is not asked for when there is none. False does
  // not rule out pairing: Merge_Equivalents still adds the negated rotations for a centrosymmetric
  // group.
  const bool friedel = m.NPATT >= 1 && m.pattern(1).Job != model::job::X_Ray;
  std::vector<Merge_Row> rows;
  std::vector<Carried> extra;
  std::string line;
  // Listed in reading order, because the number of the failing field indexes this table: 0 to 2
  // are the indices, 3 to 7 the reals.
  static const char* const names[] = {"h", "k", "l", "Fc", "phase", "Fo", "sigma(F)", "sin(theta)/lambda"};
  for (int number = 1; std::getline(in, line); ++number) {
    // Blank lines are skipped but still counted, so the message gives the line's true place in the
    // file.
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    Merge_Row r;
    Carried c;
    float* reals[] = {&c.Fc, &c.phase, &r.obs, &r.sigma, &r.s};
    int bad = -1;
    // Fields are cut by column, not by blanks, so numbers that touch are still told apart. The
    // reals start at columns 12, 26, 40, 54 and 68 counted from 0; the first failure ends both
    // loops, and a bad third real gives 2 + 3 = 5, "Fo".
    for (std::size_t j = 0; j < 3 && bad < 0; ++j)
      if (!field(line, 4 * j, 4, r.h[j])) bad = static_cast<int>(j);
    for (std::size_t j = 0; j < 5 && bad < 0; ++j)
      if (!field(line, 12 + 14 * j, 14, *reals[j])) bad = static_cast<int>(j + 3);
    if (bad >= 0) {
      run::Write_Msg(rc, " => Error reading the Fourier file " + std::string(name) + ", line " +
                             std::to_string(number) + ": no " + names[bad] + "; the reflections are not merged");
      // Every line is parsed before the first output statement, which is what leaves both streams
      // untouched on failure.
      return false;
    }
    rows.push_back(r);
    extra.push_back(c);
  }
  const Merge_Result r = Merge_Equivalents(rows, ph.Spg, friedel);
  // The title and the blank line must stay as reduction_file describes them, or a later run would
  // not recognise the file as its own.
  mrg << Reduction_Title << "\n\n";
  orbelin::symmetry::Report_SpaceGroup(ph.Spg, mrg, true);
  orbelin::crystal::Report_Cell_Metric(ph.Cell, mrg);
  Detailed_Treatment(mrg, rows, extra, r, false);
  Final_List_Head(mrg);
  mrg << "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda\n";
  for (const Merged_Group& g : r.groups) {
    const Merge_Row& rep = rows[static_cast<std::size_t>(g.representative)];
    // The representative is the group's member with the smallest s, the earliest in the input on a
    // tie. Only the observation is averaged; Fc and phase are not.
    const Carried& c = extra[static_cast<std::size_t>(g.representative)];
    fou << hkl3(rep) << Write_F(g.mean, 14, 8) << Write_F(c.Fc, 14, 8) << Write_F(c.phase, 12, 4) << '\n';
    mrg << hkl3(rep) << Write_F(g.mean, 14, 8) << Write_F(g.sigma, 14, 8) << Write_F(c.Fc, 14, 8)
        << Write_F(c.phase, 14, 8) << Write_F(rep.s, 14, 8) << '\n';
  }
  Totals(mrg, rows.size(), r);
  return true;
}

void Merge_Fourier_Reflections(run::Run_Context& rc, int n, int phase) {
  std::fstream* f = run::Channel_Stream(rc, run::Fourier_Channel);
  if (f == nullptr) return;
  const std::string name = rc.Run_File_Name;
  // Pending output is flushed and the state flags cleared before going back to the start, since a
  // stream left in a failed state would refuse the seek.
  f->flush();
  f->clear();
  f->seekg(0);
  std::stringstream text;
  // The whole file is copied into memory, so the channel can be closed here and the same file
  // rewritten further down.
  text << f->rdbuf();
  run::Close_Channel(rc, run::Fourier_Channel);
  const std::string mrg_name = rc.Code + ".mrg";
  run::Output_File mrg(rc, mrg_name, reduction_file(" => The data-reduction file cannot be written: " + mrg_name));
  // The merged lines wait in memory until the merge has succeeded; both early returns below come
  // before the Fourier file is opened again.
  std::ostringstream merged;
  if (!mrg.is_open()) return;
  if (!Merge_Fourier_Text(rc, text, name, phase, *mrg, merged)) return;
  mrg.close();
  // The Fourier file now holds the unique reflections only.
  run::Open_Run_File(rc, 7, n, 0);
  if (rc.Engine_Error.flag) run::Output_Not_Written(rc, rc.Engine_Error.message);
  if (std::fstream* out = run::Channel_Stream(rc, run::Fourier_Channel)) *out << merged.str();
  run::Close_Channel(rc, run::Fourier_Channel);
}

float Merge_Magnetic_Reflections(run::Run_Context& rc, int n, int q) {
  const model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const model::Phase_Record& ph = m.phase(q);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(q, n);
  const auto N = static_cast<std::size_t>(n);
  const bool with_k = ph.Nvk != 0;
  // The phase's rows from its top row down.
  int top = rc.Dims.MaxREFLX;
  // Phases are stacked downwards from the last row: with MaxREFLX 40 and 4 reflections in phase 1,
  // phase 2 starts at row 36.
  for (int k = 1; k < q; ++k) top -= m.phase_pattern(k, n).Nrefl_Int;
  std::vector<Merge_Row> rows;
  std::vector<Carried> extra;
  std::vector<float> calc;
  for (int i = top; i > top - pp.Nrefl_Int && i >= 1; --i) {
    const auto I = static_cast<std::size_t>(i);
    const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, N));
    Merge_Row r;
    r.h = {c.h, c.k, c.l};
    r.obs = A.FOBS(I, N);
    r.sigma = A.SIGM(I, N);
    r.s = A.REFS(I, model::Refs_Column::Spacing, N);
    Carried x;
    x.ivk = A.IHKL(I, N);
    x.code = A.ICOD(I, N);
    // The code's magnitude selects the scale, because excluded reflections may carry a negative
    // code. The product is the value to compare with the observation.
    x.calc = A.FF(I, N) * Code_Scale(pp, ph.N_Domains, std::abs(x.code)) * A.CORR(I, N);
    rows.push_back(r);
    extra.push_back(x);
    calc.push_back(x.calc);
  }
  // The indices play no part in this grouping. Each row is compared with the group's first row,
  // not with its neighbour: at equal s, calculated values 5.00000, 5.00008 and 5.00016 give two
  // groups, as the third differs from the first by more than 1e-4.
  const Merge_Result r = Merge_By_Calculated(rows, calc);
  const std::string stem = rc.Code + "_" + std::to_string(q) + "_" + std::to_string(n);
  const char* const format = with_k ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)";
  // Cut and trimmed before the ownership test is built, so that the test looks for the same text
  // that is written as the first line.
  std::string title = m.Title.substr(0, 150);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  // An earlier run's file opens with the job's whole title, the format and
  // the data description's comment in its layout; a file of the user's whose
  // title only begins with the job's is no such file.
  const orbelin::text::Own_Output_Test own =
      orbelin::text::Whole_Lines_Test({title, format, Int_Header_Comment(ph.UB_Given_Flag)}, 3);
  const std::string not_opened = " => The merged-intensity files cannot be written: " + stem + ".mrg, " + stem + "_merged.int";
  run::Output_File mint_file(rc, stem + "_merged.int", run::Output_Form{}.said(not_opened).told_by(own));
  // A return of 0 can therefore also mean that an output file could not be opened.
  if (!mint_file.is_open()) return 0.0f;
  run::Output_File mrg_file(rc, stem + ".mrg", reduction_file(not_opened));
  if (!mrg_file.is_open()) return 0.0f;
  std::ostream& mint = *mint_file;
  std::ostream& mrg = *mrg_file;
  mint << title << '\n' << format << '\n';
  Write_Int_Header(ph, mint, {pp.Int_Lambda, pp.Itypdata, pp.iPow, ph.UB_Given_Flag, ph.Phase_UB}, m.Polarp,
                   m.Polarm, with_k);
  mrg << Reduction_Title << "\n\n";
  Detailed_Treatment(mrg, rows, extra, r, with_k);
  Final_List_Head(mrg);
  mrg << (with_k ? "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3\n"
                 : "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda\n");
  double E = 0.0, F = 0.0;
  for (const Merged_Group& g : r.groups) {
    const auto R = static_cast<std::size_t>(g.representative);
    const Merge_Row& rep = rows[R];
    const Carried& c = extra[R];
    // The agreement sums run over all groups, including those too weak for the merged-intensity
    // file, and compare the mean with the representative's calculated value.
    E += std::fabs(g.mean - c.calc);
    F += g.mean;
    // These widths follow the format line written above: 4-wide indices, two 13.4 reals and a
    // 3-wide code.
    const std::string head = hkl3(rep) + (with_k ? Write_I(c.ivk, 4) : std::string()) + Write_F(g.mean, 13, 4) +
                             Write_F(g.sigma, 13, 4) + Write_I(c.code, 3);
    // The merged-intensity file lists the groups whose calculated
    // intensity is above 0.01.
    const bool listed = c.calc > 0.01f;
    if (!with_k) {
      const std::string line = head + Write_F(c.calc, 8, 4) + Write_F(rep.s, 8, 4);
      mrg << line << '\n';
      if (listed) mint << line << '\n';
      continue;
    }
    std::array<float, 3> H{static_cast<float>(rep.h[0]), static_cast<float>(rep.h[1]), static_cast<float>(rep.h[2])};
    // ivk counts from 1; 0 or a number beyond the phase's vectors leaves the plain indices. For h
    // k l = 1 0 2 and K = (0.5, 0, 0) the line shows 1.50 0.00 2.00.
    if (c.ivk > 0 && c.ivk <= static_cast<int>(ph.Vectors.size()))
      for (std::size_t j = 0; j < 3; ++j) H[j] += ph.Vectors[static_cast<std::size_t>(c.ivk - 1)].K[j];
    const std::string Hs = Write_F(H[0], 8, 2) + Write_F(H[1], 8, 2) + Write_F(H[2], 8, 2);
    mrg << head << Write_F(c.calc, 10, 4) << Write_F(rep.s, 10, 4) << Hs << '\n';
    // Written separately from the report line because the declared format needs 8-wide fields,
    // while the report uses 10.
    if (listed) mint << head << Write_F(c.calc, 8, 2) << Write_F(rep.s, 8, 4) << Hs << '\n';
  }
  // Means 100 and 50 with calculated 90 and 55 give E = 15, F = 150 and RF = 10. The floor on F
  // avoids a division by zero, so a merge without groups gives 0.
  const float RF = static_cast<float>(100.0 * E / std::max(F, 1.0e-4));
  Totals(mrg, rows.size(), r);
  mrg << " => RF-factor (obs-calc) after averaging     : " << Write_F(RF, 6, 2) << '\n';
  mrg_file.close();
  mint_file.close();
  return RF;
}

}  // namespace engine::intensities
