// The plot files .pl1 (points) and .pl2 (reflection markers) of a pattern in
// the three layouts of general plotting programs.
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/outputs/write_support.h"
#include "engine/refine/background.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// A free-form real: the shortest text that reads back as the value, always
// with a decimal point or an exponent.
void free_real(std::string& line, float v) {
  // A value such as 3 comes out of to_chars as "3" and gets ".0"; "1e+10", "inf" and "nan" are
  // caught by the letters searched for and stay as they are.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
  line += ' ';
  line += t;
  if (t.find_first_of(".eEni") == std::string_view::npos) line += ".0";
}

// An integer field of a truncated real; a value beyond the integers that
// the layout holds fills the field with asterisks.
std::string int_field(double v, int width) {
  // The negated comparison also sends a NaN to the asterisks, so the cast below only sees values
  // it can hold; it cuts toward zero, -62.5 giving -62.
  if (!(std::fabs(v) < 2147483648.0)) return std::string(static_cast<std::size_t>(width), '*');
  return Write_I(static_cast<long long>(v), width);
}

// The plot files an earlier run wrote: their first two lines in one of the
// layouts (4: free-form numbers; 5: integers, 6: reals after the position;
// the markers' file: the position, the marker's height and the indices).
orbelin::text::Own_Output_Test pl_file_test(int which) {
  // Layouts 5 and 6 write marker lines of the same shape, so .pl2 needs two alternatives where
  // .pl1 needs three.
  const std::vector<std::string> rows =
      which == 2 ? std::vector<std::string>{" {#} {#} {#}", "{#14}{#8} ({#3}{#3}{#3}) {#3}"}
                 : std::vector<std::string>{" {#} {#} {#} {#}", "{#14} {#8} {#8} {#8} {#8}",
                                            "{#14}{#14}{#14}{#14}{#14}"};
  return orbelin::text::Line_By_Line_Test({rows, rows});
}

}  // namespace

std::string PL_File_Name(const Run_Context& rc, int p, int which) {
  std::string name(Trim_Right(rc.Code));
  if (rc.Model.NPATT > 1) name += "_" + std::to_string(p);
  return name + (which == 2 ? ".pl2" : ".pl1");
}

bool Write_PL_Files(Run_Context& rc, int p, int nref, float ymin, float ymax) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const run::Work_Arrays& a = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  const int layout = pat.Prf;
  // A pattern with another Prf has no plot files to write, which counts as success.
  if (layout < 4 || layout > 6) return true;
  const std::string n1 = PL_File_Name(rc, p, 1), n2 = PL_File_Name(rc, p, 2);
  // Written as a negation so that a NaN limit also counts as flat data.
  if (layout == 4 && !(ymax - ymin > 0.0f)) {
    // Nothing to plot: the files of an earlier run must not stand for this
    // one; a file of the user's under the name is left as it is.
    for (const auto& [name, which] : {std::pair{n1, 1}, std::pair{n2, 2}}) {
      const std::string path = run::Run_Path(rc, name);
      std::error_code ec;
      // An error of the removal goes into ec and is dropped; the function still returns true.
      if (orbelin::text::Is_Program_Output(path, pl_file_test(which))) std::filesystem::remove(path, ec);
    }
    return true;
  }
  run::Output_File file1(rc, n1, run::Output_Form{}.told_by(pl_file_test(1)));
  if (!file1.is_open()) return false;
  run::Output_File file2(rc, n2, run::Output_Form{}.told_by(pl_file_test(2)));
  if (!file2.is_open()) return false;
  std::ostream& f1 = *file1;
  std::ostream& f2 = *file2;
  const int n = pat.NPTS;
  const int nex = std::min(pat.Nex, static_cast<int>(pat.Excluded.size()));
  auto region = [&](int j) -> const std::array<float, 2>& { return pat.Excluded[static_cast<std::size_t>(j)]; };
  const std::vector<char> excluded = run::Excluded_Points(rc, p);
  std::string line;
  if (layout == 4) {
    for (int i = 1; i <= n; ++i) {
      const auto I = static_cast<std::size_t>(i);
      const float x = a.TXV(I, P);
      // Points count from 1, the exclusion flags from 0. This layout sets both intensities of an
      // excluded point to zero, and so their difference.
      const bool z = excluded[I - 1] != 0;
      const float yo = z ? 0.0f : a.Y(I, P), yc = z ? 0.0f : a.YC(I, P);
      line.clear();
      free_real(line, x);
      free_real(line, yo);
      free_real(line, yc);
      free_real(line, yo - yc);
      f1 << line << '\n';
      for (int j = 0; j < nex; ++j) {
        // Positions are compared in whole tenths. With a region 20 to 21 and Step 0.05, a point at
        // 19.95 (tenth 199) is followed by a zero row at 19.95, and one at 21.05 (tenth 210) by a
        // zero row at 21.05. Each point in a matching tenth adds its own row.
        const int ix = static_cast<int>(10.0f * x);
        float border = 0.0f;
        if (static_cast<int>(10.0f * (region(j)[0] - pat.Step)) == ix)
          border = region(j)[0] - pat.Step;
        else if (static_cast<int>(10.0f * region(j)[1]) == ix)
          border = region(j)[1] + pat.Step;
        else
          continue;
        line.clear();
        free_real(line, border);
        for (int k = 0; k < 3; ++k) free_real(line, 0.0f);
        f1 << line << '\n';
      }
    }
    for (int r = 1; r <= nref; ++r) {
      const auto R = static_cast<std::size_t>(r);
      const int ix = static_cast<int>(10.0f * Refs(a, R, 2, P));
      bool hidden = false;
      // Both comparisons are strict, so a reflection in the same tenth as a border keeps its
      // marker: for a region 20 to 21, one at 20.05 (200) stays and one at 20.15 (201) is left
      // out.
      for (int j = 0; j < nex && !hidden; ++j)
        hidden = static_cast<int>(10.0f * region(j)[0]) < ix && ix < static_cast<int>(10.0f * region(j)[1]);
      if (hidden) continue;
      const int phase = run::Reflection_Code::Decode(a.IREFS(R, P)).phase;
      line.clear();
      free_real(line, Reflection_Tick_Position(rc, p, r));
      // Phase 1 is marked at height 9, phase 2 at 8, so each phase has its own row.
      free_real(line, static_cast<float>(10 - phase));
      free_real(line, 0.8f);
      f2 << line << '\n';
    }
  } else {
    const bool integers = layout == 5;
    // The integer layout shifts its curves by whole numbers: for ymax 1000 the difference is
    // lowered by b4 = 250 and the marker rows of successive phases lie t = 62 apart.
    const int a4 = static_cast<int>(ymin / 4.0f), b4 = static_cast<int>(ymax / 4.0f);
    const int t = static_cast<int>(ymax / 16.0f);
    for (int i = 1; i <= n; ++i) {
      const auto I = static_cast<std::size_t>(i);
      const float x = a.TXV(I, P), yo = a.Y(I, P), yc = a.YC(I, P), bk = a.BK(I, P);
      const bool out_of = excluded[I - 1] != 0;
      line.clear();
      Append_F(line, x, 14, 4);
      if (integers) {
        // The difference is taken before cutting, so it can differ from that of the printed
        // columns: 100.2 and 98.7 print as 100 and 98, but d is 1. An excluded point keeps its
        // intensities here, and only its difference becomes zero, which draws it at -b4.
        const double d = out_of ? 0.0 : std::trunc(static_cast<double>(yo) - yc);
        for (double v : {static_cast<double>(yo), static_cast<double>(yc)}) line += " " + int_field(v, 8);
        line += " " + int_field(d - b4, 8);
        line += " " + int_field(std::trunc(static_cast<double>(bk)) - a4, 8);
      } else {
        // Same curves as the integer layout, but with the offsets ymax / 4 and ymin / 4 left
        // uncut.
        const float D = out_of ? 0.0f : yo - yc;
        Append_F(line, yo, 14, 4);
        Append_F(line, yc, 14, 4);
        Append_F(line, D - ymax / 4.0f, 14, 4);
        Append_F(line, bk - ymin / 4.0f, 14, 4);
      }
      f1 << line << '\n';
    }
    // Unlike layout 4, these layouts also write the markers of reflections inside excluded
    // regions.
    for (int r = 1; r <= nref; ++r) {
      const auto R = static_cast<std::size_t>(r);
      const run::Reflection_Code c = run::Reflection_Code::Decode(a.IREFS(R, P));
      line.clear();
      Append_F(line, Reflection_Tick_Position(rc, p, r), 14, 4);
      if (integers)
        Append_I(line, static_cast<long long>(1 - c.phase) * t, 8);
      else
        line += int_field(static_cast<float>(1 - c.phase) * ymax / 16.0f, 8);
      line += " (";
      Append_I(line, c.h, 3);
      Append_I(line, c.k, 3);
      Append_I(line, c.l, 3);
      line += ") ";
      Append_I(line, a.IHKL(R, P), 3);
      f2 << line << '\n';
    }
  }
  // Both files are closed before the results are combined; joining the calls with && would skip
  // the second close when the first fails.
  const bool ok1 = file1.close();
  const bool ok2 = file2.close();
  return ok1 && ok2;
}

}  // namespace engine::outputs
