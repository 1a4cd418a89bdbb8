// The IGOR text file of a pattern: numeric waves (profile, reflection ticks
// per phase, excluded regions) and the IGOR commands that draw and label the
// graph.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/outputs/write_support.h"
#include "engine/refine/agreement.h"
#include "engine/model/flag_codes.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

std::string IGOR_Text(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != '"' && c != '\\' && c != ';') s += c;
  return s;
}

// p, phases, points and reflections all count from 1; n is how many reflections of the pattern are
// scanned. The heights are worked out before any output, because the tick and region waves already
// contain them, and the waves precede the commands that name them.
void Write_IGOR_File(Run_Context& rc, std::ostream& out, int p, int n,
                     const orbelin::text::Clock_Reading& now) {
  const model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(p);
  const run::Work_Arrays& a = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  const int N = pat.NPTS, nph = m.Nph;
  const bool full = model::job::Is_X_Ray_Or_Neutron_Data(pat.Job);
  const std::string xw = model::job::Is_TOF(pat.Job) ? "TOF" : "TwoTheta";
  auto line = [&](std::string_view s) { out << s << '\n'; };
  // Pads with zeros to width w. A longer number stays whole, since max(0, ...) stops the pad
  // length from going negative before the cast to size_t.
  auto two = [](int v, int w) {
    std::string s = std::to_string(v);
    return std::string(static_cast<std::size_t>(std::max(0, w - static_cast<int>(s.size()))), '0') + s;
  };
  const std::string date = two(now.day, 2) + "/" + two(now.month, 2) + "/" + two(now.year, 4);
  // Integer division keeps the tenths only, cut and not rounded: 340 ms gives ".3".
  const std::string time = two(now.hour, 2) + ":" + two(now.minute, 2) + ":" + two(now.second, 2) + "." +
                           std::to_string(now.millisecond / 100);

  // B starts far below zero so that a curve whose differences are all negative still yields its
  // true maximum. In the calculated form B is never updated, and the offset derived from it is not
  // written.
  double A = 0.0, B = -99999.0;
  for (int j = 1; j <= N; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const float x = a.TXV(J, P);
    // Points outside the limits do not affect the scale, yet the loop that writes the waves still
    // lists them.
    if (x < pat.Thmin || x > pat.Thmax) continue;
    A = std::max(A, static_cast<double>(a.YC(J, P)));
    if (full) {
      A = std::max(A, static_cast<double>(a.Y(J, P)));
      B = std::max(B, static_cast<double>(a.Y(J, P)) - a.YC(J, P));
    }
  }
  // g is the height of a tick row and q the gap between rows, both truncated. A largest value of
  // 3000 gives g = 100 and q = 25; below 30 both are 0.
  const int g = static_cast<int>(A / 30.0), q = g / 4;
  const int tick_y = -g;
  // Lowers the difference curve until its highest point lies under all the phase rows: with B =
  // 400 and three phases, -(400 + 3 * 125) = -775.
  const int diff_offset = -static_cast<int>(B + nph * static_cast<double>(g + q));
  // The foot of the last tick row: three rows and two gaps give -(300 + 50) = -350.
  const int excl_y = -(nph * g + (nph - 1) * q);

  // Phase names and the code stand inside a quoted IGOR command: the quote,
  // the backslash and the command separator are left out of them.
  std::string phases;
  for (int k = 1; k <= nph; ++k) {
    if (k > 1) phases += "\\r";
    std::string name = IGOR_Text(Trim_Right(m.phase(k).Name));
    phases += name.substr(0, 30);
  }
  // The limit counts the separators too: eight names of 30 characters make 254, so the last one is
  // cut.
  if (phases.size() > 240) phases.resize(240);
  const std::string code = IGOR_Text(Trim_Right(rc.Code));
  std::string title(Trim_Right(m.Title));
  if (title.rfind("COMM", 0) == 0) title = title.substr(4);

  std::vector<std::vector<float>> ticks(static_cast<std::size_t>(std::max(nph, 0)));
  for (int i = 1; i <= n; ++i) {
    // Reflections are sorted by decoded phase in list order; a phase number outside 1..nph is
    // skipped, which keeps the index valid.
    const int k = run::Reflection_Code::Decode(a.IREFS(static_cast<std::size_t>(i), P)).phase;
    if (k >= 1 && k <= nph) ticks[static_cast<std::size_t>(k - 1)].push_back(Reflection_Tick_Position(rc, p, i));
  }

  line("IGOR");
  // The order of the names here must match the order in which the columns are appended below.
  line(full ? "WAVES     " + xw + ",       Iobs,   Icalc,  Diff" : "WAVES     " + xw + ",       Icalc");
  line("BEGIN");
  std::string row;
  for (int j = 1; j <= N; ++j) {
    const auto J = static_cast<std::size_t>(j);
    row.clear();
    Append_F(row, a.TXV(J, P), 12, 3);
    if (full) {
      Append_F(row, a.Y(J, P), 12, 2);
      Append_F(row, a.YC(J, P), 12, 2);
      Append_F(row, a.Y(J, P) - a.YC(J, P), 12, 2);
    } else {
      Append_F(row, a.YC(J, P), 12, 2);
    }
    line(row);
  }
  line("END");
  for (int k = 1; k <= nph; ++k) {
    line("WAVES     Phase" + std::to_string(k) + ", tik" + std::to_string(k));
    line("BEGIN");
    // Every phase gets the same height; the rows are separated later by the offset commands. A
    // phase without reflections still gets its wave, with no rows, so the commands naming it find
    // it.
    for (float t : ticks[static_cast<std::size_t>(k - 1)]) line(Write_F(t, 12, 3) + " " + Write_I(tick_y, 10));
    line("END");
  }
  // Limits the declared count to the regions actually stored; the same nex drives the Append
  // commands below.
  const int nex = std::min(pat.Nex, static_cast<int>(pat.Excluded.size()));
  for (int r = 1; r <= nex; ++r) {
    const auto& reg = pat.Excluded[static_cast<std::size_t>(r - 1)];
    const std::string R = std::to_string(r);
    line("WAVES Excrg" + R + ", excl" + R);
    line("BEGIN");
    // The ends are clipped to the pattern's limits: a region 13 to 20 with Thmax 14 is written as
    // 13 and 14.
    line(Write_F(std::max(pat.Thmin, reg[0]), 12, 2) + " " + Write_I(excl_y, 10));
    line(Write_F(std::min(pat.Thmax, reg[1]), 12, 2) + " " + Write_I(excl_y, 10));
    line("END");
  }
  line("X Silent 1");
  line("X DefaultFont Times");
  if (full) {
    line("X Display Iobs, Icalc, Diff vs " + xw);
    line("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
    line("X SetAxis bottom " + Write_F(pat.Thmin, 8, 2) + ", " + Write_F(pat.Thmax, 8, 2));
    line("X Modify lsize(Iobs)=2");
    line("X Modify offset(Diff)={0," + Write_I(diff_offset, 7) + "}");
  } else {
    line("X Display Icalc vs " + xw);
  }
  line("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
  line("X Modify mirror(left)=2, mirror(bottom)=2");
  line("X Modify gfSize=12");
  for (int r = 1; r <= nex; ++r) {
    const std::string R = std::to_string(r);
    line("X Append excl" + R + " vs Excrg" + R);
    line("X Modify mode(excl" + R + ")=7, hbFill(excl" + R + ")=4");
    line("X Modify rgb(excl" + R + ")=(6421,62320,64794)");
  }
  for (int k = 1; k <= nph; ++k) {
    const std::string K = std::to_string(k);
    line("X Append tik" + K + " vs Phase" + K);
    line("X Modify mode(tik" + K + ")=1");
  }
  // Starts at 2 because the first row stays in place; with g + q = 125, phase 3 moves by -250.
  for (int k = 2; k <= nph; ++k)
    line("X Modify offset(tik" + std::to_string(k) + ")={0," + Write_I(-(k - 1) * (g + q), 6) + "}");
  std::string box = "X TextBox /F=2/S=3/A=RT \"";
  // \Z09 before the stamp shrinks the date, and the \Z12 here restores the size for the lines that
  // follow.
  const std::string stamp = date + "/ " + time + "\\Z12\\r";
  if (full) {
    const float chi2 = rc.State<refine::Agreement_State>().of(p).all.Chi2;
    box += "Files: " + code + "\\rDate of fit: \\Z09 " + stamp + phases + "\\rChi2 = " + Write_F(chi2, 7, 2);
  } else if (m.Dum == 0) {
    box += "File:" + code + "   \\rPattern calculation: \\Z09 " + stamp + phases;
  } else {
    box += "File:" + code + "\\rPattern calculation: \\Z09 " + stamp + "Randomized with Poisson noise\\r" + phases;
  }
  line(box + "\"");
  line("X Label left \"\\Z14Intensity\"");
  line(model::job::Is_TOF(pat.Job) ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\"" : "X Label bottom \"\\Z142-Theta (in degrees)\"");
  line("X TileWindows/O=1/C");
  line("X ShowInfo");
  line("X | Title of data set: " + title);
  line("X | Date of run: " + date + " / " + time);
  line("X Beep");
  line("X Beep");
}

}  // namespace engine::outputs
