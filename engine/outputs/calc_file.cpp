// The calculated pattern of a sequential run: the calculated profile over
// the control file's plot range, named after the pattern's data file.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <span>
#include <string>

#include "engine/outputs/outputs.h"
#include "engine/outputs/write_support.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;

std::string Calc_File_Name(const Run_Context& rc, int p) { return run::Pattern_Results_Name(rc, p) + ".calc"; }

bool Write_Calc_File(Run_Context& rc, int p, float ymax) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const auto P = static_cast<std::size_t>(p);
  const std::string name = Calc_File_Name(rc, p);
  // A file an earlier run wrote opens with the two lines of one of its
  // layouts: the constant step's, or the XY layout's.
  // Put in place when complete: a series cut short leaves the file of the
  // run before whole.
  run::Output_File output(rc, name,
                          run::Output_Form{}
                              .told_by(orbelin::text::Line_By_Line_Test(
                                  {{"! Calculated Pattern for {*}", "XYDATA"},
                                   {"! TITLE: {*}", "! Calculated pattern for data  file: {*}"}}))
                              .replaced());
  if (!output.is_open()) return false;
  std::ostream& out = output.stream();
  const std::string data_name(Trim_Right(rc.Data_File[P - 1]));
  const std::string title(Trim_Right(rc.Model.Title));
  const int npts = std::max(pat.NPTS, 0);
  auto yc = [&](int i) { return rc.Arrays.YC(static_cast<std::size_t>(i), P); };
  if (pat.Const_Step == 1) {
    out << "! Calculated Pattern for " << data_name << '\n';
    out << "! TITLE: " << title << '\n';
    out << Write_F(pat.Plot_2Th1, 15, 6) << Write_F(pat.Step, 15, 6) << Write_F(pat.Plot_2Th2, 15, 6)
        << "   TSAMP " << Write_F(pat.Tsamp, 10, 3) << '\n';
    // The plot range as point numbers, kept within the measured points (a
    // range beyond them would read outside the profile).
    auto index = [&](float x) {
      const double v = pat.Step != 0.0f ? (x - pat.Thmin) / pat.Step + 1.05 : 1.0;
      return static_cast<int>(std::clamp(std::floor(std::isfinite(v) ? v : 1.0), 1.0,
                                         static_cast<double>(npts)));
    };
    const int i1 = npts > 0 ? index(pat.Plot_2Th1) : 1;
    const int i2 = npts > 0 ? index(pat.Plot_2Th2) : 0;
    const int w = ymax < 1.0e5f ? 7 : 9;
    const int d = ymax < 100.0f ? 4 : ymax < 1000.0f ? 3 : ymax < 1.0e4f ? 2 : ymax < 1.0e5f ? 1 : 0;
    Write_Rows(out, i2 - i1 + 1, 8, [&](int k) { return Write_F(yc(i1 + k - 1), w, d) + " "; });
  } else {
    out << "XYDATA\n";
    out << "! Calculated pattern for data  file: " << data_name << '\n';
    out << "! Calculated pattern using PCR file: " << Trim_Right(rc.Code) << '\n';
    out << "! Step size is not constant\n";
    out << "! TITLE: " << title << '\n';
    out << "TEMP  " << Write_F(pat.Tsamp, 10, 3) << '\n';
    if (npts > 0) {
      const std::span<const float> x(&rc.Arrays.TXV(1, P), static_cast<std::size_t>(npts));
      // The point j with x(j) <= v < x(j + 1) (the search gives x(j) < v <= x(j + 1)).
      auto locate = [&](float v) {
        int j = orbelin::math::Locate_Sorted(x, npts, v) + 1;
        if (j < npts && x[static_cast<std::size_t>(j)] == v) ++j;
        return j;
      };
      const int j1 = locate(pat.Plot_2Th1), j2 = locate(pat.Plot_2Th2);
      for (int i = j1; i <= j2; ++i)
        out << Write_F(x[static_cast<std::size_t>(i - 1)], 14, 4) << Write_F(yc(i), 14, 4) << '\n';
    }
  }
  return output.close();
}

}  // namespace engine::outputs
