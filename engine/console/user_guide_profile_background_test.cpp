// The user's guide on a profile matching with a free background
// (docs/user-guide.md, section 18): a generated pattern of many overlapping
// reflections (an organic-like P 1 21/c 1 crystal at 1.0 A, 1245
// reflections from 3 to 63 degrees, testdata/organic_calc.pcr, calculated
// by the console program and given counting noise here) fitted with 21
// interpolated background points 3 degrees apart (testdata/organic_pm.pcr).
// With the points free from the first run, the background sinks below the
// bottom of the counts where the peaks crowd, and the intensities take what
// it gives up; held at the bottom of the counts until the intensities have
// come up, then freed, it stays near the background the pattern was made
// with and the fit ends lower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/fixture_patterns_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;

fs::path testdata(const std::string& name) { return fs::path(QUORVANE_TESTDATA) / name; }

struct Point {
  double x = 0, y = 0;
};

// The background points of a control file (position, value, codeword) under
// its range line.
struct Background_Point {
  double x = 0, value = 0, code = 0;
};
std::vector<Background_Point> background_points(const std::string& pcr) {
  std::vector<Background_Point> out;
  bool in = false;
  for (const std::string& l : Lines_Of(pcr)) {
    if (l.find("Thmin") != std::string::npos ||
        l.find("Background  for Pattern") != std::string::npos) {
      in = true;
      continue;
    }
    if (!in) continue;
    // A point's line holds three numbers (the range line five).
    std::istringstream w(l);
    Background_Point b;
    std::string more;
    const bool point = static_cast<bool>(w >> b.x >> b.value >> b.code) && !(w >> more);
    if (!point) {
      if (!out.empty()) break;
      continue;
    }
    out.push_back(b);
  }
  return out;
}

// The generated pattern: the calculation of testdata/organic_calc.pcr (its
// calculated column of the profile file), with a deviation of the square
// root of each count added; `reflections`, those of the profile file's list
// within the range (3 to 63 degrees).
std::vector<Point> generated_pattern(int& reflections) {
  Scratch_Folder dir;
  std::string range = "XYDATA\nINTER 1 1 2 0.01\nTEMP 295\n! the range of the calculation\n!\n!\n";
  for (int i = 0; i <= 6000; ++i) {
    char l[64];
    std::snprintf(l, sizeof l, "%10.4f %8.1f %8.3f\n", 3.0 + 0.01 * i, 1.0, 1.0);
    range += l;
  }
  dir.write("organic_range.dat", range);
  dir.write("organic_calc.pcr", Read_Text(testdata("organic_calc.pcr")));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"organic_calc"});
  EXPECT_EQ(o.status, 0) << o.screen;
  std::vector<Point> calc;
  bool points = false;
  reflections = 0;
  for (const std::string& l : Lines_Of(dir.read("organic_calc.prf"))) {
    // A reflection of the list below the points: its position, then its
    // indices in parentheses.
    if (points && l.find('(') != std::string::npos) {
      const double x = std::atof(l.c_str());
      if (x >= 3.0 && x <= 63.0) ++reflections;
      continue;
    }
    if (l.rfind(" 2Theta", 0) == 0) {
      points = true;
      continue;
    }
    if (!points) continue;
    std::istringstream w(l);
    std::string x, yobs, ycal;
    if (!std::getline(w, x, '\t') || !std::getline(w, yobs, '\t') || !std::getline(w, ycal, '\t'))
      break;
    try {
      calc.push_back({std::stod(x), std::stod(ycal)});
    } catch (const std::exception&) {
      break;
    }
  }
  testing::Noise d{20260531u};  // the same pattern on every system
  for (Point& p : calc) p.y = p.y + std::sqrt(p.y) * d.gauss();
  return calc;
}

std::string xy_file(const std::vector<Point>& pattern) {
  std::string out =
      "XYDATA\nINTER 1 1 2 0.01\nTEMP 295\n! generated organic-like pattern, counts with "
      "noise\n!\n!\n";
  for (const Point& p : pattern) {
    char l[64];
    std::snprintf(l, sizeof l, "%10.4f %10.1f %9.3f\n", p.x, p.y, std::sqrt(std::max(p.y, 1.0)));
    out += l;
  }
  return out;
}

// The bottom of the counts about x: the sixth lowest within 1.5 degrees
// (the lowest few are noise).
double bottom_of_counts(const std::vector<Point>& pattern, double x) {
  std::vector<double> near;
  for (const Point& p : pattern)
    if (std::fabs(p.x - x) <= 1.5) near.push_back(p.y);
  std::sort(near.begin(), near.end());
  return near.size() > 5 ? near[5] : -1.0;
}

// Runs of the control file in its folder, the last chi-square of each;
// `worse`, when given, counts the runs whose screen says that they ended
// above their first cycle.
std::vector<double> runs(const Scratch_Folder& dir, int count, int* worse = nullptr) {
  std::vector<double> last;
  for (int k = 0; k < count; ++k) {
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"organic_pm"});
    EXPECT_EQ(o.status, 0) << o.screen;
    const std::vector<double> chi2 = testing::Cycle_Chi2s(o.screen);
    last.push_back(chi2.empty() ? -1.0 : chi2.back());
    if (worse && o.screen.find("is above that of the first cycle") != std::string::npos) ++*worse;
  }
  return last;
}

// The control file with its background points at `values`, with their
// codewords (numbered from 2 on) or fixed, and the count of parameters it
// then refines (the zero, the points and the four cell terms).
std::string with_background(std::string pcr, const std::vector<double>& values, bool free) {
  const std::vector<Background_Point> given = background_points(pcr);
  EXPECT_EQ(given.size(), values.size());
  std::vector<std::string> ls = Lines_Of(pcr);
  std::size_t k = 0;
  for (std::string& l : ls) {
    std::istringstream w(l);
    Background_Point b;
    if (k < given.size() && (w >> b.x >> b.value >> b.code) && b.x == given[k].x &&
        b.code == given[k].code) {
      char line[80];
      std::snprintf(line, sizeof line, "%10.2f %12.2f %8.2f", b.x, values[k],
                    free ? 10.0 * static_cast<double>(k + 2) + 1.0 : 0.0);
      l = line;
      ++k;
    }
  }
  std::string out;
  for (const std::string& l : ls) out += l + "\n";
  if (!free) {
    // The cell's codewords follow the zero's: 2 to 5.
    const std::string cell = "  231.00000  241.00000  251.00000    0.00000  261.00000",
                      count = "      26    !Number";
    EXPECT_NE(out.find(cell), std::string::npos);
    out.replace(out.find(cell), cell.size(),
                "   21.00000   31.00000   41.00000    0.00000   51.00000");
    out.replace(out.find(count), count.size(), "       5    !Number");
  } else if (out.find("   21.00000   31.00000   41.00000    0.00000   51.00000") !=
             std::string::npos) {
    out.replace(out.find("   21.00000   31.00000   41.00000    0.00000   51.00000"), 55,
                "  231.00000  241.00000  251.00000    0.00000  261.00000");
    out.replace(out.find("       5    !Number"), 19, "      26    !Number");
  }
  return out;
}

// The lines of a control file with its points held that the guide shows,
// numbered: the range line, the points and the count of parameters, then
// the cell with its codewords.
std::string held_lines(const std::string& pcr) {
  const std::vector<std::string> ls = Lines_Of(pcr);
  auto line_with = [&](const char* text) {
    for (std::size_t i = 0; i < ls.size(); ++i)
      if (ls[i].find(text) != std::string::npos) return i + 1;
    return std::size_t{0};
  };
  const std::size_t range = line_with("!     Thmin"), count = line_with("!Number of refined"),
                    cell = line_with("#Cell Info");
  EXPECT_TRUE(range > 0 && count > range && cell > count);
  std::string shown;
  for (const auto& [a, b] : std::vector<std::pair<std::size_t, std::size_t>>{{range, count}, {cell, cell + 2}}) {
    std::string part = testing::Numbered(pcr, a, b);
    part = part.substr(part.find('\n') + 1);
    shown += (shown.empty() ? "" : "  ...\n") + part.substr(0, part.rfind("```"));
  }
  return Fenced(shown);
}

TEST(UserGuide, AProfileMatchingWithAFreeBackgroundOfManyPoints) {
  int reflections = 0;
  const std::vector<Point> pattern = generated_pattern(reflections);
  ASSERT_EQ(pattern.size(), 6001u);
  EXPECT_NE(testing::Guide_Text().find("pattern of " + std::to_string(reflections) + " reflections from 3 to 63°"),
            std::string::npos)
      << reflections;
  const std::string data = xy_file(pattern), start = Read_Text(testdata("organic_pm.pcr"));
  // The background the pattern was made with: the calculation's points.
  const std::vector<Background_Point> made =
      background_points(Read_Text(testdata("organic_calc.pcr")));
  ASSERT_EQ(made.size(), 21u);

  // Section 18's order: the cell, the zero and the background free from
  // the first run, three runs.
  Scratch_Folder free_first;
  free_first.write("organic.dat", data);
  free_first.write("organic_pm.pcr", start);
  int climbed = 0, climbed_held = 0;
  const std::vector<double> a = runs(free_first, 3, &climbed);
  const std::vector<Background_Point> a_points =
      background_points(free_first.read("organic_pm.pcr"));

  // Held at the bottom of the counts for two runs, then free for three.
  std::vector<double> bottom;
  for (const Background_Point& b : made) bottom.push_back(bottom_of_counts(pattern, b.x));
  Scratch_Folder held;
  held.write("organic.dat", data);
  const std::string held_pcr = with_background(start, bottom, false);
  held.write("organic_pm.pcr", held_pcr);
  Expect_Guide_Block("pm-background-held", held_lines(held_pcr));
  const std::vector<double> b_held = runs(held, 2);
  std::vector<double> reached;
  for (const Background_Point& b : background_points(held.read("organic_pm.pcr")))
    reached.push_back(b.value);
  held.write("organic_pm.pcr", with_background(held.read("organic_pm.pcr"), reached, true));
  const std::vector<double> b_freed = runs(held, 3, &climbed_held);
  const std::vector<Background_Point> b_points = background_points(held.read("organic_pm.pcr"));
  ASSERT_EQ(a_points.size(), 21u);
  ASSERT_EQ(b_points.size(), 21u);

  // Where the peaks crowd (45 degrees and above) the free background sinks
  // below the bottom of the counts; the one held first stays nearer the
  // background made, and the fit ends lower.
  double a_err = 0, b_err = 0;
  int a_below = 0, b_below = 0, high = 0;
  std::string table =
      "| 2θ (°) | made with | free from the first run | held, then freed | bottom of the counts "
      "within 1.5° |\n"
      "|---:|---:|---:|---:|---:|\n";
  for (std::size_t k = 0; k < made.size(); ++k) {
    const double x = made[k].x, lowest = bottom[k];
    if (x >= 45.0) {
      ++high;
      a_err += a_points[k].value - made[k].value;
      b_err += b_points[k].value - made[k].value;
    }
    if (a_points[k].value < lowest - 2.0 * std::sqrt(lowest)) ++a_below;
    if (b_points[k].value < lowest - 2.0 * std::sqrt(lowest)) ++b_below;
    if (static_cast<int>(k) % 3 == 0 || x >= 45.0) {
      char row[160];
      std::snprintf(row, sizeof row, "| %.0f | %.0f | %.0f | %.0f | %.0f |\n", x, made[k].value,
                    a_points[k].value, b_points[k].value, lowest);
      table += row;
    }
  }
  a_err /= high;
  b_err /= high;
  EXPECT_LT(a_err, -30.0);
  EXPECT_GT(b_err, 0.6 * a_err);
  EXPECT_GE(a_below, 4);
  EXPECT_LT(b_below, a_below);
  EXPECT_LT(b_freed.back(), a.back() - 0.1);
  // The free points' runs climb, each ending above its first cycle, as the
  // screen says; those freed later do not.
  EXPECT_GT(a[2], a[1]);
  EXPECT_GT(a[1], a[0]);
  EXPECT_GE(climbed, 2);
  EXPECT_EQ(climbed_held, 0);
  EXPECT_LE(b_freed[2], b_freed[0] + 1e-4);
  table.pop_back();
  Expect_Guide_Block("pm-background-points", table);
  char sentence[600];
  std::snprintf(sentence, sizeof sentence,
                "With the points free from the first run, the three runs end at χ² %.4f, %.4f and "
                "%.4f; held at the "
                "bottom of the counts, the two runs end at %.4f and %.4f, and then freed, at %.4f, "
                "%.4f and %.4f. Above "
                "45° the free points end %.0f counts below the background the pattern was made "
                "with, on average, and "
                "those held first %.0f.",
                a[0], a[1], a[2], b_held[0], b_held[1], b_freed[0], b_freed[1], b_freed[2], -a_err,
                -b_err);
  Expect_Guide_Block("pm-background-runs", sentence);
}

}  // namespace
}  // namespace engine::console
