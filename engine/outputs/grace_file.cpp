// The Grace project file (.agr) of a pattern: one graph of the observed and
// calculated counts, the difference a quarter of the largest count below
// zero and a row of reflection ticks per phase, with the page, fonts,
// colours, axes, legend and set styles of a fixed template.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/model/flag_codes.h"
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
using model::Pattern_Record;

namespace {

// The opening lines of every Grace file written here (a file saved by Grace
// itself carries its own version).
constexpr const char* Grace_Head[] = {"# Grace project file", "#", "@version 50110", "@page size 792, 612",
                                      "@page scroll 5%", "@page inout 5%", "@link page off"};

bool excluded(const Pattern_Record& pat, float x) {
  for (const auto& r : pat.Excluded)
    if (x >= r[0] && x <= r[1]) return true;
  return false;
}

// The nearest integer, halves away from zero.
long long nearest(double v) { return std::llround(v); }

// The lines of the axes: the x axis with its label by Uni and step, or the
// y axis; where the two differ each takes its own text.
void axis(std::ostream& out, bool x, int uni, int step) {
  // Both prefixes carry the blanks that separate the axis name from the keyword, so the texts
  // below start directly with the keyword.
  const std::string pre = x ? "@    xaxis  " : "@    yaxis  ";
  // The x text and the y text are written in pairs because several differ only in their number of
  // decimals; s is the short form for a line both axes share.
  auto l = [&](const std::string& xs, const std::string& ys) { out << pre << (x ? xs : ys) << '\n'; };
  auto s = [&](const std::string& both) { l(both, both); };
  s("on");
  s("type zero false");
  l("offset 0.000000 , 0.000000", "offset 0.0 , 0.0");
  s("bar on");
  s("bar color 1");
  s("bar linestyle 1");
  s("bar linewidth 1.0");
  // The energy label is the fallback: a uni that is neither 2theta nor time of flight gets it. The
  // y axis ignores uni.
  l(uni == model::uni::Two_Theta ? "label \"2Theta (degrees)\"" : uni == model::uni::Time_Of_Flight ? "label \"T.O.F.(micro-seconds)\"" : "label \"Energy(KeV)\"",
    "label \"Intensity (a. u.)\"");
  s("label layout para");
  s("label place auto");
  l("label char size 1.0", "label char size 1.000000");
  s("label font 0");
  s("label color 1");
  s("label place normal");
  s("tick on");
  // The field of 8 also supplies the blank after "major", since the text has none of its own: a
  // step of 1000 gives "tick major    1000".
  s("tick major" + Write_I(step, 8));
  s("tick minor ticks 1");
  s("tick default 6");
  s("tick place rounded true");
  s("tick in");
  l("tick major size 1.000000", "tick major size 1.00");
  s("tick major color 1");
  s("tick major linewidth 1.0");
  s("tick major linestyle 1");
  s("tick major grid off");
  s("tick minor color 1");
  s("tick minor linewidth 1.0");
  s("tick minor linestyle 1");
  s("tick minor grid off");
  l("tick minor size 0.500", "tick minor size 0.500000");
  s("ticklabel on");
  s("ticklabel format general");
  s("ticklabel prec 5");
  s("ticklabel formula \"\"");
  s("ticklabel append \"\"");
  s("ticklabel prepend \"\"");
  s("ticklabel angle 0");
  s("ticklabel skip 0");
  s("ticklabel stagger 0");
  s("ticklabel place normal");
  s("ticklabel offset auto");
  l("ticklabel offset 0.000000 , 0.010000", "ticklabel offset 0.000000 , 0.010");
  s("ticklabel start type auto");
  s("ticklabel start 0.000000");
  s("ticklabel stop type auto");
  s("ticklabel stop 0.000000");
  l("ticklabel char size 1.000000", "ticklabel char size 1.000");
  s("ticklabel font 0");
  s("ticklabel color 1");
  s("tick place both");
  s("tick spec type none");
}

// The style block of set n (0 observed, 1 calculated, 2 difference, 3 ticks).
void set_style(std::ostream& out, int n) {
  static const char* symbol[] = {"1", "0", "0", "11"};
  static const char* size[] = {"0.250000", "1.0000", "1.0", "1.000000"};
  // These are indices into the colour map Write_Grace_File writes: 1 black, 2 red, 4 blue, 15
  // green4. Reordering that map recolours the sets.
  static const char* colour[] = {"1", "2", "4", "15"};
  static const char* chr[] = {"65", "65", "65", "124"};
  static const char* line_type[] = {"0", "1", "1", "0"};
  static const char* line_colour[] = {"1", "2", "4", "4"};
  static const char* bar_size[] = {"1.000", "1.000", "1.0000", "1.000"};
  static const char* cols[] = {"2", "3", "4", "2"};
  static const char* legend[] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg Pos."};
  const auto k = static_cast<std::size_t>(n);
  const std::string pre = "@    s" + std::to_string(n) + " ";
  auto l = [&](const std::string& t) { out << pre << t << '\n'; };
  l("hidden false");
  l("type xy");
  l(std::string("symbol ") + symbol[k]);
  l(std::string("symbol size ") + size[k]);
  l(std::string("symbol color ") + colour[k]);
  l("symbol pattern 1");
  l(std::string("symbol fill color ") + colour[k]);
  l("symbol fill pattern 0");
  l("symbol linewidth 1.0");
  l("symbol linestyle 1");
  l(std::string("symbol char ") + chr[k]);
  l("symbol char font 0");
  l("symbol skip 0");
  l(std::string("line type ") + line_type[k]);
  l("line linestyle 1");
  l("line linewidth 1.0");
  l(std::string("line color ") + line_colour[k]);
  for (const char* t : {"line pattern 1", "baseline type 0", "baseline off", "dropline off", "fill type 0",
                        "fill rule 0", "fill color 1", "fill pattern 1", "avalue off", "avalue type 2",
                        "avalue char size 1.00", "avalue font 0", "avalue color 1", "avalue rot 0",
                        "avalue format general", "avalue prec 3", "avalue prepend \"\"", "avalue append \"\"",
                        "avalue offset 0.00 , 0.00", "errorbar on", "errorbar place both"})
    l(t);
  l(std::string("errorbar color ") + colour[k]);
  l("errorbar pattern 1");
  l(std::string("errorbar size ") + bar_size[k]);
  for (const char* t : {"errorbar linewidth 1.0", "errorbar linestyle 1", "errorbar riser linewidth 1.0",
                        "errorbar riser linestyle 1", "errorbar riser clip off", "errorbar riser clip length 0.10"})
    l(t);
  l(std::string("comment \"Cols 1:") + cols[k] + "\"");
  l(std::string("legend  \"") + legend[k] + "\"");
}

}  // namespace

// The pattern number is added only when the model has more than one pattern: "run.agr" for a
// single one, "run_3.agr" for the third of twelve. Trailing blanks of Code are cut first, or they
// would end up inside the name.
std::string Grace_File_Name(const Run_Context& rc, int p) {
  std::string name(Trim_Right(rc.Code));
  if (rc.Model.NPATT > 1) name += "_" + std::to_string(p);
  return name + ".agr";
}

// The stamp keeps its four leading blanks, since the caller trims only the right end. With a
// four-digit year it takes 40 characters of the 64, and snprintf cuts a longer one instead of
// running past the buffer.
std::string Run_Stamp(const orbelin::text::Clock_Reading& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "    Date: %02d/%02d/%04d  Time: %02d:%02d:%02d.%03d", c.day, c.month, c.year,
                c.hour, c.minute, c.second, c.millisecond);
  return buf;
}

// Patterns, points and reflections are counted from 1, as in the work arrays; N is the number of
// points and n the number of reflections. The difference, limits and steps are worked out first,
// because the header that needs them comes before the data. ymax is the caller's: it sets the
// offset of the difference, the decimals, the y step and the spacing of the tick rows.
void Write_Grace_File(Run_Context& rc, std::ostream& out, int p, int n, float ymax, int N,
                      const orbelin::text::Clock_Reading& now) {
  const Pattern_Record& pat = rc.Model.pattern(p);
  const run::Work_Arrays& a = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  auto X = [&](int j) { return a.TXV(static_cast<std::size_t>(j), P); };
  const std::vector<char> excluded_point = run::Excluded_Points(rc, p);
  // The mask counts from 0 while j counts from 1, hence the j - 1. A point beyond the end of the
  // mask counts as kept.
  auto left_out = [&](int j) { return j <= static_cast<int>(excluded_point.size()) && excluded_point[static_cast<std::size_t>(j - 1)] != 0; };
  // A negative N gives an empty vector; cast directly to size_t it would ask for a huge one.
  std::vector<float> D(static_cast<std::size_t>(std::max(N, 0)));
  float ymin = 0.0f;
  for (int j = 1; j <= N; ++j) {
    const auto J = static_cast<std::size_t>(j);
    // An excluded point is given a difference of zero, so that a misfit the run ignores cannot
    // pull ymin down. With ymax 5000 it sits at -1250, where counts of 600 against 2600 would have
    // given -3250.
    const float diff = left_out(j) ? 0.0f : a.Y(J, P) - a.YC(J, P);
    D[J - 1] = diff - ymax / 4.0f;
    // The first point replaces the starting zero, otherwise ymin could not rise above zero when
    // every shifted difference is positive. Without points it stays zero.
    ymin = j == 1 ? D[J - 1] : std::min(ymin, D[J - 1]);
  }
  // Each tenfold rise of ymax costs one decimal, so the counts keep fitting their field of 12:
  // 999.9 is written as 999.9000 and 5000 as 5000.000.
  const int d = ymax < 1000.0f ? 4 : ymax < 1.0e4f ? 3 : ymax < 1.0e5f ? 2 : ymax < 1.0e6f ? 1 : 0;
  // The step starts at the decade of ymax and doubles until the height of the plot, ymin included,
  // rounds to fewer than 10 steps. For ymax 5000 and ymin -1250 that is 6250 / 1000, which rounds
  // to 6, so 1000 stays. The bound of 2^60 ends the loop and keeps the doubling within long long.
  long long ystep = ymax < 1000.0f ? 100 : ymax < 1.0e4f ? 1000 : ymax < 1.0e5f ? 10000 : ymax < 1.0e6f ? 100000 : 1000000;
  while (nearest((static_cast<double>(ymax) - ymin) / static_cast<double>(ystep)) >= 10 && ystep < (1LL << 60)) ystep *= 2;
  // Outside time of flight the step is 10 whatever the range of x.
  long long xstep = 10;
  const bool tof = pat.Uni == model::uni::Time_Of_Flight;
  // The step needs the first and last x, so it is only worked out when there is at least one
  // point.
  if (tof && N >= 1) {
    // The same doubling as for y, starting at 500: a range of 10000 gives 20, then exactly 10,
    // which still doubles, then 5, so the step is 2000.
    xstep = 500;
    while (nearest((static_cast<double>(X(N)) - X(1)) / static_cast<double>(xstep)) >= 10 && xstep < (1LL << 60)) xstep *= 2;
  }
  // The distance between the tick rows of two phases is a sixteenth of ymax, cut to a whole
  // number: 5000 gives 312.5 and so 312. Four such rows come to about the quarter of ymax by which
  // the difference is shifted.
  const long long e = static_cast<long long>(0.0625f * ymax);
  // Time-of-flight positions run to larger numbers, so they give up two decimals in the same field
  // of 12.
  auto xf = [&](double v) { return tof ? Write_F(v, 12, 3) : Write_F(v, 12, 5); };
  auto line = [&](std::string_view s) { out << s << '\n'; };
  // These lines come from the same array that the overload opening the file uses to recognise an
  // earlier one, so they must stay first and unchanged in the output.
  for (const char* l : Grace_Head) line(l);
  static const char* fonts[] = {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic", "Helvetica",
                                "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique", "Courier",
                                "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique", "Symbol", "ZapfDingbats"};
  // The bound must equal the number of names in fonts.
  for (int f = 0; f < 14; ++f)
    line("@map font " + std::to_string(f) + " to \"" + fonts[f] + "\", \"" + fonts[f] + "\"");
  struct Colour { int r, g, b; const char* name; };
  static const Colour colours[] = {{255, 255, 255, "white"}, {0, 0, 0, "black"},        {255, 0, 0, "red"},
                                   {0, 255, 0, "green"},     {0, 0, 255, "blue"},       {255, 255, 0, "yellow"},
                                   {188, 143, 143, "brown"}, {220, 220, 220, "grey"},   {148, 0, 211, "violet"},
                                   {0, 255, 255, "cyan"},    {255, 0, 255, "magenta"},  {255, 165, 0, "orange"},
                                   {114, 33, 188, "indigo"}, {103, 7, 72, "maroon"},    {64, 224, 208, "turquoise"},
                                   {0, 139, 0, "green4"}};
  // The position in the table is the colour number the styles refer to, so new colours belong at
  // the end, with this bound raised.
  for (int c = 0; c < 16; ++c)
    line("@map color " + std::to_string(c) + " to (" + std::to_string(colours[c].r) + ", " +
         std::to_string(colours[c].g) + ", " + std::to_string(colours[c].b) + "), \"" + colours[c].name + "\"");
  for (const char* l : {"@reference date 0", "@date wrap off", "@date wrap year 1950", "@default linewidth 1.0",
                        "@default linestyle 1", "@default color 1", "@default pattern 1", "@default font 0",
                        "@default char size 1.00", "@default symbol size 1.00", "@default sformat \"%.8g\"",
                        "@background color 0", "@page background fill on", "@timestamp off", "@timestamp 0.03, 0.03",
                        "@timestamp color 1", "@timestamp rot 0", "@timestamp font 0", "@timestamp char size 1.0"})
    line(l);
  line("@timestamp def  \"" + std::string(Trim_Right(Run_Stamp(now))) + "\"");
  for (int r = 0; r < 5; ++r) {
    const std::string R = "r" + std::to_string(r);
    for (const std::string& l : {"@" + R + " off", "@link " + R + " to g0", "@" + R + " type above",
                                 "@" + R + " linestyle 1", "@" + R + " linewidth 1.0", "@" + R + " color 1",
                                 "@" + R + " line 0, 0, 0, 0"})
      line(l);
  }
  for (const char* l : {"@g0 on", "@g0 hidden false", "@g0 type XY", "@g0 stacked false", "@g0 bar hgap 0.000000",
                        "@g0 fixedpoint off", "@g0 fixedpoint type 0", "@g0 fixedpoint xy 0.000000, 0.000000",
                        "@g0 fixedpoint format general general", "@g0 fixedpoint prec 6, 6", "@with g0"})
    line(l);
  // The limits are those of the first and last point, even when these are excluded, which takes x
  // to run in order. An empty pattern gets 0 for both.
  line("@    world xmin " + Write_F(N >= 1 ? X(1) : 0.0f, 14, 5));
  line("@    world xmax " + Write_F(N >= 1 ? X(N) : 0.0f, 14, 5));
  line("@    world ymin " + Write_F(ymin, 14, 2));
  line("@    world ymax " + Write_F(ymax, 14, 2));
  for (const char* l : {"@    stack world 0, 0, 0, 0", "@    znorm 1", "@    view xmin 0.1500", "@    view xmax 1.1500",
                        "@    view ymin 0.1500", "@    view ymax 0.8500"})
    line(l);
  std::string title(Trim_Right(rc.Model.Title));
  // Only the four letters go, not the blank after them: "COMM Sample A" is written as "  Sample A
  // " between the quotes, with the blanks added below.
  if (title.rfind("COMM", 0) == 0) title = title.substr(4);
  // A double quote would end Grace's string: it is left out.
  std::erase(title, '"');
  line("@    title \" " + title + " \"");
  for (const char* l : {"@    title font 0", "@    title size 1.50000", "@    title color 1", "@    subtitle \"\"",
                        "@    subtitle font 0", "@    subtitle size 1.00", "@    subtitle color 1",
                        "@    xaxes scale Normal", "@    yaxes scale Normal", "@    xaxes invert off",
                        "@    yaxes invert off"})
    line(l);
  axis(out, true, pat.Uni, static_cast<int>(xstep));
  axis(out, false, pat.Uni, static_cast<int>(ystep));
  for (const char* l :
       {"@    altxaxis  off", "@    altyaxis  off", "@    legend on", "@    legend loctype view", "@    legend 0.85, 0.8",
        "@    legend box color 1", "@    legend box pattern 1", "@    legend box linewidth 1.0",
        "@    legend box linestyle 1", "@    legend box fill color 0", "@    legend box fill pattern 1",
        "@    legend font 0", "@    legend char size 1.000000", "@    legend color 1", "@    legend length 4",
        "@    legend vgap 1", "@    legend hgap 1", "@    legend invert false", "@    frame type 0",
        "@    frame linestyle 1", "@    frame linewidth 1.0", "@    frame color 1", "@    frame pattern 1",
        "@    frame background color 0", "@    frame background pattern 0"})
    line(l);
  for (int s = 0; s < 4; ++s) set_style(out, s);
  // The three curves share one loop, as they differ only in the value they take; the ticks follow
  // separately because they run over reflections, not points.
  for (int s = 0; s < 3; ++s) {
    line("@target G0.S" + std::to_string(s));
    line("@type xy");
    for (int j = 1; j <= N; ++j) {
      const auto J = static_cast<std::size_t>(j);
      // An excluded point is missing from all three sets, so they keep the same x values. D still
      // has an entry for it, which is why D can be indexed by j.
      if (left_out(j)) continue;
      const float v = s == 0 ? a.Y(J, P) : s == 1 ? a.YC(J, P) : D[J - 1];
      line(xf(X(j)) + Write_F(v, 12, d));
    }
  }
  line("@target G0.S3");
  line("@type xy");
  for (int i = 1; i <= n; ++i) {
    // The tick is drawn at the position this call returns, which can differ from the stored one by
    // the zero shift and similar terms. The exclusion is therefore tested on the same value.
    const float pos = Reflection_Tick_Position(rc, p, i);
    if (excluded(pat, pos)) continue;
    const int k = run::Reflection_Code::Decode(a.IREFS(static_cast<std::size_t>(i), P)).phase;
    // Phase 1 lies on zero and each further phase one row lower: with e = 312, phase 2 is at -312
    // and phase 3 at -624.
    line(xf(pos) + Write_I(e * (1 - k), 10));
  }
}

// Opens the file, hands the writing to the stream overload and returns false if the file cannot be
// opened or close reports a failure.
bool Write_Grace_File(Run_Context& rc, int p, int n, float ymax, int N) {
  const std::string name = Grace_File_Name(rc, p);
  // A file an earlier run wrote opens with those lines, whole and in order.
  std::vector<std::vector<std::string>> head;
  // Every head line allows a single layout, hence the inner list of one.
  for (const char* l : Grace_Head) head.push_back({orbelin::text::Layout_Literal(l)});
  run::Output_File output(rc, name, run::Output_Form{}.told_by(orbelin::text::Line_By_Line_Test(std::move(head))));
  if (!output.is_open()) return false;
  std::ostream& out = *output;
  // The clock is read here and passed on, so what the stream overload writes depends only on its
  // arguments.
  Write_Grace_File(rc, out, p, n, ymax, N, orbelin::text::Read_Clock());
  return output.close();
}

}  // namespace engine::outputs
