// The observed-calculated table of a pattern in the listing: four entries
// (x, Yobs, Ycal, variance) side by side, sixty rows down, 240 points to a
// page with a header line on every page.
#include <ostream>
#include <string>

#include "engine/outputs/outputs.h"
#include "engine/model/flag_codes.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::outputs {

using orbelin::text::Write_F;

namespace {

constexpr int Rows = 60, Per_Page = 240;

std::string header_line(int uni) {
  const char* block = uni == model::uni::Time_Of_Flight   ? "T.O.F.   YOBS    YCALC VARIANCE "
                      : uni == model::uni::Energy ? "Energy   YOBS    YCALC VARIANCE "
                                 : "2THETA   YOBS    YCALC VARIANCE ";
  std::string s = "1 ";
  for (int c = 0; c < 4; ++c) s += block;
  return s;
}

}  // namespace

void Write_Obs_Calc_Short(Run_Context& rc, std::ostream& out, int p) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const auto P = static_cast<std::size_t>(p);
  const int n = std::max(pat.NPTS, 0);
  const int x_decimals = pat.Uni == model::uni::Time_Of_Flight || pat.Uni == model::uni::Energy ? 0 : 3;
  auto entry = [&](int i) {
    const auto I = static_cast<std::size_t>(i);
    return " " + Write_F(rc.Arrays.TXV(I, P), 7, x_decimals) + Write_F(rc.Arrays.Y(I, P), 8, 0) +
           Write_F(rc.Arrays.YC(I, P), 8, 0) + Write_F(rc.Arrays.VAR(I, P), 8, 0);
  };
  const std::string header = header_line(pat.Uni);
  const int pages = n / Per_Page, m = n % Per_Page;
  // The full pages; with none, the header and a line of one blank.
  if (pages == 0) out << header << "\n \n";
  for (int k = 0; k < pages; ++k) {
    out << header << '\n';
    for (int r = 1; r <= Rows; ++r) {
      for (int c = 0; c < 4; ++c) out << entry(k * Per_Page + c * Rows + r);
      out << '\n';
    }
    out << '\n';
  }
  if (m == 0) return;
  out << '\n' << header << '\n';
  for (int r = 1; r <= Rows; ++r) {
    for (int c = 0; c < 4 && c * Rows + r <= m; ++c) out << entry(pages * Per_Page + c * Rows + r);
    out << '\n';
  }
}

}  // namespace engine::outputs
