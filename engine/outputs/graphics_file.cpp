// The plotter's graphics file (.pgf): a block of plot settings, the curves
// of the anomalous-difference patterns, each with its marker, colour, line
// style and points, and an end line.
#include <fstream>
#include <string>

#include "engine/outputs/outputs.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// Pads to at least two digits for the date and time: 7 becomes "07", 12 stays, and a longer number
// is not cut.
std::string two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// The pair is written twice, followed by two ones in fields of 4. Limits of 40 and 10 give 40, 10,
// 40, 10, 1, 1 on one line.
std::string limits_line(const char* label, float a, float b) {
  return std::string(label) + Write_F(a, 14, 6) + Write_F(b, 14, 6) + Write_F(a, 14, 6) +
         Write_F(b, 14, 6) + Write_I(1, 4) + Write_I(1, 4);
}

// The size and colour texts are complete output lines, not values, and Write_Graphics_File copies
// them as they are. The braces fill Graphics_Curve by position, so their order has to follow that
// type.
Graphics_Curve curve(int number, std::string file, std::string title, const char* size,
                     const char* colour, int style, const std::vector<float>& x,
                     const std::vector<float>& y) {
  return {number, std::move(file), std::move(title), size, colour, style, x, y};
}

}  // namespace

// The two pattern numbers follow each other without a separator or padding: 3 and 1 give
// "run_31.pgf", 12 and 10 give "run_1210.pgf".
std::string Graphics_File_Name(const Run_Context& rc, int p, int q) {
  return std::string(Trim_Right(rc.Code)) + "_" + std::to_string(p) + std::to_string(q) + ".pgf";
}

namespace {

// The heading line of every graphics file, after its blank first line.
constexpr const char* Graphics_Heading = "# .PGF (Drevant Graphics file) created by Quorvane:";

}  // namespace

// The two forms share everything but the extra legend line and the x label. The extra line makes
// the header of the 2theta form one line longer, so what follows it sits one line lower than in
// the reciprocal form.
void Write_Graphics_File(const Run_Context& rc, std::ostream& out, Graphics_Form form,
                         const Graphics_Limits& lim, const std::vector<Graphics_Curve>& curves,
                         const orbelin::text::Clock_Reading& now) {
  const bool prf = form == Graphics_Form::Two_Theta;
  auto line = [&](std::string_view s) { out << s << '\n'; };
  const std::string title(Trim_Right(rc.Model.Title));
  // The blank line and the heading must remain the first two lines, because the overload that
  // opens the file recognises an earlier one by them.
  line("");
  line(Graphics_Heading);
  line("# " + two(now.day) + "-" + two(now.month) + "-" + std::to_string(now.year) + "  at " +
       two(now.hour) + ":" + two(now.minute) + ":" + two(now.second));
  line("#");
  line("# X SPACE:           1  0");
  line("# MAIN LEGEND TEXT:  " + title);
  if (prf) {
    // Only this second legend drops a leading "COMM"; the line above keeps the title whole apart
    // from its trailing blanks.
    const std::string t = title.rfind("COMM", 0) == 0 ? title.substr(4) : title;
    line("# MAIN LEGEND TEXT:  Anomalous dispersion patterns for : " + std::string(Trim_Right(t)));
  }
  // The reciprocal axis of the measured difference is 1/d.
  line(prf ? "# X LEGEND TEXT   : 2Theta (degrees)" : "# X LEGEND TEXT   : 1/d (1/Angtr.)");
  line("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  // The limits are written in the order given and not sorted, so a pair of 40 and 10 stays that
  // way round.
  line(limits_line("# XMIN XMAX: ", lim.x1, lim.x2));
  line(limits_line("# YMIN YMAX: ", lim.y1, lim.y2));
  line("# X AND Y GRADUATIONS:   6  8  5  5");
  line("# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1");
  line("# GRID (X and Y):            0  0");
  line("# FRAME FEATURES:           0.70    3    3    1    4    3");
  line("# DRAW ERROR BARRS       :  N");
  line("# MAIN TITLE COLOR       :  RGB(  0,  0,  0)");
  line("# X LEGEND COLOR         :  RGB(  0,  0,  0)");
  line("# Y LEGEND COLOR         :  RGB(  0,  0,  0)");
  line("# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)");
  line("# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)");
  line("# BACKGROUND SCREEN COLOR:  RGB(240,202,166)");
  line("# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)");
  line("# BACKGROUND PLOT COLOR  :  RGB(255,255,255)");
  line("# PLOT FRAME COLOR       :  RGB(  0,  0,  0)");
  // This counts the curves, not their distinct numbers: the 2theta form gives 4 although three of
  // its curves carry the number 1.
  line("# NUMBER OF PATTERNS:" + Write_I(static_cast<long long>(curves.size()), 13) + "          ");
  const std::string rule = "#" + std::string(128, '-');
  for (const Graphics_Curve& c : curves) {
    // The shorter of the two vectors decides, so the loop below cannot read past either and the
    // announced number of points matches the lines written. Five x values with three y values give
    // three points.
    const std::size_t n = std::min(c.x.size(), c.y.size());
    line(rule);
    line("# >>>>>>>> PATTERN #: " + Write_I(c.number, 6));
    line("#        FILE NAME  : " + c.file_text);
    line("#            TITLE  : " + c.title);
    line("#  NUMBER OF POINTS : " + Write_I(static_cast<long long>(n), 10));
    line("#            MARKER : 4");
    // Size and colour are passed through untouched, since their spacing is not the same for every
    // curve and could not be rebuilt from plain numbers.
    line(c.size_line);
    line(c.colour_line);
    // Every style other than 0 is written as 1.
    line(c.style == 0 ? "#             STYLE : 0" : "#             STYLE : 1");
    line("#         PEN WIDTH : 1");
    line("#        DATA: X Y  ");
    // The field of 14 provides the gap between the two numbers: 10.5 and -2.5 give " 10.500000
    // -2.500000".
    for (std::size_t i = 0; i < n; ++i) line(Write_F(c.x[i], 10, 6) + Write_F(c.y[i], 14, 6));
  }
  line("# END OF FILE ");
}

// All four curves share x. The first three are parts of one plot entry, with number 1 and the same
// file text, while the calculated difference is number 2. The observed curve alone has a marker
// size above zero and style 0. The data vectors have the same type, so swapping two of them in a
// call compiles and only mislabels the curves.
std::vector<Graphics_Curve> Two_Theta_Graphics_Curves(const std::string& P, const std::string& Q,
                                                      const std::vector<float>& x,
                                                      const std::vector<float>& yobs,
                                                      const std::vector<float>& ycal,
                                                      const std::vector<float>& ynonres,
                                                      const std::vector<float>& difference) {
  const std::string obs = " Observed: " + P + " minus " + Q;
  // The blanks inside these texts, uneven as they are in the RGB values, reach the file as written
  // here and the tests compare them literally.
  return {curve(1, obs, " Yobs(res) ", "#              SIZE : 1.5", "#          RGBCOLOR : RGB(  0,  0,255)", 0, x, yobs),
          curve(1, obs, " Ycal(res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  0,  0,255)", 1, x, ycal),
          curve(1, obs, " Ycal(non-res) ", "#              SIZE : 0.0", "#          RGBCOLOR : RGB(  255,  0,0)", 1, x, ynonres),
          curve(2, " Calculated: " + P + " minus " + Q, "  Ycal(res)-Ycal(non-res)", "#              SIZE : 0.0",
                "#          RGBCOLOR : RGB(  0,  0,  0) ", 1, x, difference)};
}

// Here each curve has its own number, 1 to 3, and its own file text. As in the 2theta form, only
// the observed one has a marker size above zero and style 0.
std::vector<Graphics_Curve> Reciprocal_Graphics_Curves(const std::string& P, const std::string& Q,
                                                       const std::vector<float>& x,
                                                       const std::vector<float>& observed,
                                                       const std::vector<float>& calculated,
                                                       const std::vector<float>& residual) {
  return {curve(1, " Observed: " + P + " minus " + Q, " Delta{Yobs(res)-Yobs(nres)} ", "#              SIZE : 1.0",
                "#          RGBCOLOR : RGB(  0,  0,255)", 0, x, observed),
          curve(2, " Calculated: " + P + " minus " + Q, " Delta{Ycal(res)-Ycal(nres)}", "#              SIZE : 0.0",
                "#          RGBCOLOR : RGB(  0,  0,  0) ", 1, x, calculated),
          curve(3, " Difference: " + P + " minus " + Q, " Difference {Delta(obs)-Delta(cal)}", "#              SIZE : 0.0",
                "#          RGBCOLOR : RGB(255,  0,  0) ", 1, x, residual)};
}

// The name is used as given, so the caller builds it. The result is false when the file cannot be
// opened, as with a folder that does not exist, and otherwise what close returns.
bool Write_Graphics_File(Run_Context& rc, const std::string& file, Graphics_Form form,
                         const Graphics_Limits& limits, const std::vector<Graphics_Curve>& curves) {
  // A file an earlier run wrote opens with a blank line and the heading.
  run::Output_File output(rc, file,
                          run::Output_Form{}.told_by(orbelin::text::Line_By_Line_Test({{""}, {Graphics_Heading}})));
  if (!output.is_open()) return false;
  std::ostream& out = *output;
  // The time is taken once, just before writing, so that the other overload needs no clock and can
  // be run with a fixed one.
  Write_Graphics_File(rc, out, form, limits, curves, orbelin::text::Read_Clock());
  return output.close();
}

}  // namespace engine::outputs
