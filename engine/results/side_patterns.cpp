/*
 * Writes the side outputs of pattern u at the end of a run: a background or difference profile,
 * and simulated counts. Both writers follow one path: open the run file, get its channel stream,
 * write a header and the points held in the run's arrays, close the channel. Points count from 1
 * to NPTS in those arrays. The noise step overwrites the observed profile in place, so the
 * simulated writer, which reads that same profile, has to run after it.
 */
#include "engine/results/side_patterns.h"

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/data/resolution.h"
#include "engine/refine/background.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Edit_Value;
using orbelin::text::Write_Formatted;
using run::Run_Context;

namespace {

std::size_t Z(int i) { return static_cast<std::size_t>(i); }

// The code in its 512-character field.
std::string code_field(const Run_Context& rc) {
  // Cut or padded with blanks to exactly 512 characters, so the header has the same length for
  // every code.
  std::string c = rc.Code.substr(0, 512);
  c.resize(512, ' ');
  return c;
}

// Values of a constant-step pattern, ten to a line.  Reals: normalised
// data keep what lies below one count.
void ten_per_line(std::ostream& out, const std::vector<float>& v) {
  for (std::size_t i = 0; i < v.size(); i += 10) {
    std::vector<Edit_Value> line;
    for (std::size_t k = i; k < v.size() && k < i + 10; ++k) line.emplace_back(v[k]);
    out << Write_Formatted("(10G14.6)", line) << '\n';
  }
}

}  // namespace

bool Write_Background_File(Run_Context& rc, int u) {
  const model::Pattern_Record& p = rc.Model.pattern(u);
  // Nothing to write counts as success, and no file is opened.
  if (p.Ppl < 2 || p.Ppl > 4) return true;
  run::Open_Run_File(rc, -12, u, 0);
  if (rc.Engine_Error.flag) return false;
  std::fstream* out = run::Channel_Stream(rc, run::Background_Channel);
  if (!out) return false;
  const run::Work_Arrays& a = rc.Arrays;
  const std::size_t U = Z(u);
  // The whole shift is the zero slot plus the resolution's Zero_i; it is taken off every abscissa
  // written below, header limits included.
  const float z = p.slot(model::Pattern_Slot::Zero).value + data::Pattern_Resolution(rc, u).Zero_i;
  std::vector<float> x, v;
  for (int j = 1; j <= p.NPTS; ++j) {
    const float b = refine::Background_At_Point(rc, j, u);
    x.push_back(a.TXV(Z(j), U) - z);
    // With Y 2.01, background 0.25 and YC 1.5, Ppl 3 gives 0.26 and Ppl 4 gives 0.51, because YC
    // does not hold the background yet.
    if (p.Ppl == 2)
      v.push_back(b);
    else if (p.Ppl == 3)
      v.push_back(a.Y(Z(j), U) - b - a.YC(Z(j), U));
    else
      v.push_back(a.Y(Z(j), U) - a.YC(Z(j), U));
  }
  const std::string code = code_field(rc);
  if (p.Ppl == 4) {
    *out << "XYDATA\n"
         << "Zero-corrected difference pattern + background of:" << code << '\n'
         << Write_Formatted("(a,f14.6)", {"INTER   1.0  1.0  0", p.Step}) << '\n'
         << Write_Formatted("(a,f12.4)", {"TEMP  ", p.Tsamp}) << '\n'
         << "2Theta/TOF/E(KeV)     Intensity         Sigma\n"
         << std::string(45, '-') << '\n';
    for (int j = 1; j <= p.NPTS; ++j)
      *out << Write_Formatted("(f17.4,2f14.2)", {x[Z(j - 1)], v[Z(j - 1)],
                                                 std::sqrt(std::fabs(a.VAR(Z(j), U)))})
           << '\n';
  } else if (p.Const_Step == 1) {
    *out << Write_Formatted("(3f16.6,a,a)", {p.Thmin - z, p.Step, p.Thmax - z,
                                             p.Ppl == 2 ? "  Background of: " : "  Difference of: ", code})
         << '\n';
    // No abscissae are written here: they follow from the start and step in the header.
    ten_per_line(*out, v);
  } else {
    *out << (p.Ppl == 2 ? "!  Background of: " : "!  Difference pattern for : ") << code << '\n';
    for (std::size_t j = 0; j < v.size(); ++j) *out << Write_Formatted("(2f14.4)", {x[j], v[j]}) << '\n';
  }
  run::Close_Channel(rc, run::Background_Channel);
  return true;
}

void Add_Counting_Noise(Run_Context& rc, int u) {
  const model::Pattern_Record& p = rc.Model.pattern(u);
  for (int j = 1; j <= p.NPTS; ++j) {
    float& y = rc.Arrays.Y(Z(j), Z(u));
    // The negated test also catches NaN; a Poisson distribution needs a mean above 0.
    if (!(y > 0.0f)) {
      y = 0.0f;
      continue;
    }
    // The mean changes from point to point, so each draw has its own distribution, while all share
    // one generator in point order.
    std::poisson_distribution<long long> draw(static_cast<double>(y));
    y = static_cast<float>(draw(rc.Random));
  }
}

bool Write_Simulated_Pattern(Run_Context& rc, int u) {
  const model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& p = m.pattern(u);
  run::Open_Run_File(rc, 14, u, 0);
  if (rc.Engine_Error.flag) return false;
  std::fstream* out = run::Channel_Stream(rc, run::Simulation_Channel);
  if (!out) return false;
  std::string title = m.Title.substr(0, 150);
  if (title.rfind("COMM", 0) == 0) title = title.substr(4);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  *out << Write_Formatted("(3f16.6,2x,a)", {p.Thmin, p.Step, p.Thmax, title}) << '\n';
  // Eight counts to a line, halves rounded away from zero: 10.5 becomes 11.
  for (int j = 1; j <= p.NPTS; j += 8) {
    std::string line;
    for (int k = j; k <= p.NPTS && k < j + 8; ++k)
      line += orbelin::text::Write_I(static_cast<int>(std::lround(rc.Arrays.Y(Z(k), Z(u)))), 10);
    *out << line << '\n';
  }
  run::Close_Channel(rc, run::Simulation_Channel);
  return true;
}

bool Simulated_Pattern_With_Noise(Run_Context& rc, int u) {
  const int clock[1] = {0};
  // Seeding comes before the draws, and the noise stays in Y even when the file then fails to
  // open.
  run::Init_Random_Seed(rc, clock);
  Add_Counting_Noise(rc, u);
  return Write_Simulated_Pattern(rc, u);
}

}  // namespace engine::results
