// The variances of a pattern corrected from a weight file (Iwg 3): a table
// of (x, value) pairs in a scattering variable of its own, interpolated
// between the squares of the values at every point of the pattern, and
// Var = Var(statistics) - fact * corr kept for the refinement.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/model/flag_codes.h"
#include "engine/run/run_files.h"
#include "engine/setup/setup_internal.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::setup::detail {

using orbelin::text::Write_Formatted;

namespace {

void line(Run_Context& rc, std::string_view text) { put(rc, listing, text); }

void not_used(Run_Context& rc, const std::string& warning) {
  line(rc, "");
  line(rc, warning);
  line(rc, " => WARNING: corrected variances are not used!");
  line(rc, "");
}

// The numbers of a free-format line (blanks or commas between them).
bool numbers(const std::string& text, std::vector<double>& v) {
  v.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ',' || text[i] == '\r')) ++i;
    if (i >= text.size()) break;
    std::size_t e = i;
    while (e < text.size() && text[e] != ' ' && text[e] != '\t' && text[e] != ',' && text[e] != '\r') ++e;
    double x = 0.0;
    if (!orbelin::text::Parse_Real(std::string_view(text).substr(i, e - i), x)) return !v.empty();
    v.push_back(x);
    i = e;
  }
  return !v.empty();
}

}  // namespace

std::string Variance_Test_File_Name(const Run_Context& rc, int p, bool second) {
  // "test_var.xy" and "test_var2.xy" for the first pattern corrected; a later
  // one adds its number, so that every pattern keeps its own pair.
  const std::string stem = second ? "test_var2" : "test_var";
  for (int k = 1; k < p && k <= static_cast<int>(rc.Model.Patterns.size()); ++k) {
    const model::Pattern_Record& q = rc.Model.pattern(k);
    if (q.Iwg == model::iwg::Weight_File && !q.Int) return stem + "_" + std::to_string(p) + ".xy";
  }
  return stem + ".xy";
}

void Apply_Variance_Correction(Run_Context& rc, int p) {
  model::Pattern_Record& pat = rc.Model.pattern(p);
  auto& w = rc.Arrays;
  const int n = std::min(pat.NPTS, static_cast<int>(w.VAR.rows));
  // The pattern's own weight file, else corr_var.wgt.
  std::string name = std::string(orbelin::text::Trim_Right(rc.Data_File[static_cast<std::size_t>(p - 1)])) + ".wgt";
  if (!std::filesystem::exists(run::Run_Path(rc, name))) {
    name = "corr_var.wgt";
    if (!std::filesystem::exists(run::Run_Path(rc, name))) {
      not_used(rc, " => WARNING: File corr_var.wgt, for correcting variances, not found!");
      return;
    }
  }
  orbelin::text::Text_Input in(run::Run_Path(rc, name));
  std::string header, text;
  std::getline(in, header);
  if (header.size() > 120) header.resize(120);
  std::vector<double> v;
  if (!std::getline(in, text) || !numbers(text, v) || v.size() < 2 || v[0] != std::floor(v[0])) {
    not_used(rc, " => WARNING: error reading file => " + name + " (line 2: the code and the multiplier)");
    return;
  }
  const int code = static_cast<int>(v[0]);
  const double fact = v[1];
  line(rc, "");
  line(rc, " => File for modifying variances => " + name);
  line(rc, " => Variances are modified according to Var= Var(statistics) - fact * corr ");
  line(rc, "    Where corr is interpolated between the SQUARES of the given values ");
  line(rc, " => Header: " + std::string(orbelin::text::Trim_Right(header)));
  putf(rc, listing, "(A,F10.4)", {"    Multiplier factor: ", static_cast<float>(fact)});
  double m = 0.0, o = 0.0;
  switch (code) {
    case 0: line(rc, "    Scattering variable: 2Theta "); break;
    case 1: line(rc, "    Scattering variable: T.O.F. "); break;
    case 2:
      line(rc, "    Scattering variable: s=1/d ");
      m = o = 1.0;
      break;
    case 3:
      line(rc, "    Scattering variable: Q= 2pi/d ");
      m = 1.0;
      o = 6.2831855;
      break;
    default: break;
  }
  // The pairs, every one that reads; a line that does not read as two
  // numbers ends the table, named in the listing.
  std::vector<float> x;
  std::vector<double> y2;
  std::vector<int> at_line;
  int number = 2;
  while (static_cast<int>(x.size()) < n && std::getline(in, text)) {
    ++number;
    if (!numbers(text, v) || v.size() < 2) {
      line(rc, " => WARNING: the table of " + name + " ends at line " + std::to_string(number) +
                   " (not a pair of numbers: \"" + std::string(orbelin::text::Trim_Right(text)) + "\")");
      break;
    }
    if (!x.empty() && !(v[0] > x.back())) {
      line(rc, " => WARNING: the table of " + name + " ends at line " + std::to_string(number) +
                   " (the abscissae must increase)");
      break;
    }
    x.push_back(static_cast<float>(v[0]));
    y2.push_back(v[1] * v[1]);
    at_line.push_back(number);
  }
  const int count = static_cast<int>(x.size());
  if (count < 6) {
    not_used(rc, " => WARNING: too small number of points in file => " + name);
    return;
  }
  // The correction at every point, by bisection in the table (the
  // abscissae of the points may run either way in the file's variable).
  std::vector<double> corr(static_cast<std::size_t>(n), 0.0);
  std::vector<int> interval(static_cast<std::size_t>(n), -1);
  const float zero = pat.slot(model::Pattern_Slot::Zero).value;
  const float dtt1 = pat.slot(model::Pattern_Slot::Dtt1).value;
  if (pat.Uni == model::uni::Two_Theta || pat.Uni == model::uni::Time_Of_Flight) {
    for (int i = 1; i <= n; ++i) {
      const double X = w.TXV(static_cast<std::size_t>(i), static_cast<std::size_t>(p));
      const double h =
          pat.Uni == model::uni::Two_Theta ? X * (1.0 - m) + o * 2.0 * std::sin((X - zero) / 114.59156) / pat.Lambda1
                       : X * (1.0 - m) + (X != 0.0 ? o * dtt1 / X : 0.0);
      if (!(h >= x.front() && h <= x.back())) continue;
      int j = orbelin::math::Locate_Sorted(x, count, static_cast<float>(h));
      j = std::clamp(j, 0, count - 2);
      const auto J = static_cast<std::size_t>(j);
      corr[static_cast<std::size_t>(i - 1)] =
          y2[J] + (h - x[J]) * (y2[J + 1] - y2[J]) / (static_cast<double>(x[J + 1]) - x[J]);
      interval[static_cast<std::size_t>(i - 1)] = j;
    }
  }
  // The corrected variances; one that is not above 0 stops the run before
  // any is replaced.
  std::vector<float> V(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const auto I = static_cast<std::size_t>(i - 1);
    const double var = w.VAR(I + 1, static_cast<std::size_t>(p));
    const double d = var - fact * corr[I];
    if (!(d > 0.0)) {
      const int j = interval[I];
      const std::string lines = j >= 0 ? " (lines " + std::to_string(at_line[static_cast<std::size_t>(j)]) +
                                             "-" + std::to_string(at_line[static_cast<std::size_t>(j + 1)]) + ")"
                                       : "";
      run::Write_Msg(rc, " => The variance of point " + std::to_string(i) + " of pattern " + std::to_string(p) +
                             Write_Formatted("(A,F12.4)", {" at ", w.TXV(I + 1, static_cast<std::size_t>(p))}) +
                             " becomes " + Write_Formatted("(G14.6)", {static_cast<float>(d)}) +
                             " with the correction of " + name + lines);
      stop(rc, " Variance not above 0 after the correction of " + name + " ");
    }
    V[I] = static_cast<float>(d);
  }
  // The check files, each named by the warning when it cannot be opened;
  // the second is not tried when the first cannot be.  A file of the user's
  // under either name (one without the rows of numbers these files hold) is
  // kept first.
  const std::string warning = " => WARNING: the check files of the variance correction could not be written: ";
  const auto rows = [](int columns) {
    return orbelin::text::Line_By_Line_Test({{orbelin::text::Number_Fields(columns, 20)}});
  };
  const std::string name1 = Variance_Test_File_Name(rc, p, false), name2 = Variance_Test_File_Name(rc, p, true);
  run::Output_File f1(rc, name1, run::Output_Form{}.said(warning + name1).told_by(rows(4)));
  run::Output_File f2 =
      f1.is_open() ? run::Output_File(rc, name2, run::Output_Form{}.said(warning + name2).told_by(rows(3))) : run::Output_File();
  const bool opened = f2.is_open();
  std::ostream& t1 = f1.stream();
  std::ostream& t2 = f2.stream();
  for (int i = 1; i <= n; ++i) {
    const auto I = static_cast<std::size_t>(i - 1);
    const float X = w.TXV(I + 1, static_cast<std::size_t>(p));
    float& var = w.VAR(I + 1, static_cast<std::size_t>(p));
    if (corr[I] > 0.0 && fact != 0.0)
      t2 << Write_Formatted("(3F20.5)", {V[I], X, static_cast<float>(var / (fact * corr[I]))}) << '\n';
    t1 << Write_Formatted("(4F20.5)", {X, var, static_cast<float>(corr[I]), V[I]}) << '\n';
    var = V[I];
  }
  const bool written1 = f1.close(), written2 = f2.close();
  if (opened && !written1) run::Write_Msg(rc, warning + name1);
  if (opened && !written2) run::Write_Msg(rc, warning + name2);
}

}  // namespace engine::setup::detail
