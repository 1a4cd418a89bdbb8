// What the control file a run writes keeps: every value in its field's
// layout, unless the layout loses what the value holds.  A value the run
// left as the file gave it comes back as given; a refined value is rounded
// to at most a twentieth of its deviation, so that the next run starts at
// the chi-square this one ended with; the lines keep their columns.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/engine_services.h"
#include "engine/console/examples_test.h"
#include "engine/control/read_pcr.h"
#include "engine/control/write_pcr.h"
#include "engine/job/run_driver.h"
#include "engine/model/flag_codes.h"
#include "engine/model/places.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/free_format.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

// A refinable place: its value and the deviation the run's last cycle gave
// it (|multiplier| sqrt(RJAC(k, k)) of its parameter k; 0 when not refined).
struct Place_Value {
  float value = 0.0f, sigma = 0.0f;
};

// Every refinable place of the model, by place, but those a run holds in
// another form than the file: the cell (the run holds its metric), the
// atoms of rigid bodies (their angles in radians) and of phases described
// by symmetry modes (their displaced positions), and the propagation
// vectors and magnetic domains.
std::map<model::Place_Key, Place_Value> place_values(run::Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  std::map<model::Place_Key, Place_Value> out;
  const int cell = model::Slot_Number(model::Phase_Slot::Cell_A);
  model::For_All_Places_Name_Order(
      m,
      [&](const model::Place& p) {
        const int jbt = p.phase >= 1 ? std::abs(m.phase(p.phase).Jbt) : 0;
        const bool other_form =
            (p.family == model::Family::Phase && p.slot >= cell && p.slot < cell + 6) ||
            (p.family == model::Family::Atom && (jbt == model::jbt::Rigid_Body || jbt == model::jbt::Symmetry_Modes)) ||
            p.family == model::Family::Kvec || p.family == model::Family::Domain;
        if (other_form) return true;
        Place_Value v{*p.value, 0.0f};
        const auto k = static_cast<std::size_t>(p.Number());
        if (m.Codewords_Decoded && k > 0 && k <= rc.Arrays.RJAC.rows)
          v.sigma = std::fabs(*p.code) * std::sqrt(std::fabs(rc.Arrays.RJAC(k, k)));
        out[model::Key_Of(p)] = v;
        return true;
      },
      true);
  return out;
}

// The cell of every phase in every pattern, with the deviations the run's
// last cycle gave the phase's cell.
struct Cell_Values {
  std::array<float, 6> cell{}, sigma{};
};
std::vector<Cell_Values> cells(const model::PCR_Model& m) {
  std::vector<Cell_Values> out;
  for (int k = 1; k <= m.Nph; ++k)
    for (int n = 1; n <= m.NPATT; ++n) {
      Cell_Values c;
      c.cell = m.phase_pattern(k, n).Phase_Cell;
      for (std::size_t i = 0; i < 3; ++i) {
        c.sigma[i] = m.phase(k).Cell.Lengths_Sigma[i];
        c.sigma[i + 3] = m.phase(k).Cell.Angles_Sigma[i];
      }
      out.push_back(c);
    }
  return out;
}

std::string key_text(const model::Place_Key& k) {
  std::ostringstream s;
  for (int v : k) s << v << ' ';
  return s.str();
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A value read back from the written file against the run's: as the file
// gave it when the run left it so (`start`), within a twentieth of its
// deviation when refined.  False, with a test failure, when it is neither.
bool reads_back(const std::string& what, float start, float ended, float sigma, float back) {
  if (same_bits(ended, start)) {
    EXPECT_TRUE(same_bits(back, ended)) << what << ": " << ended << " as given, " << back << " read back";
    return same_bits(back, ended);
  }
  if (!(sigma > 0.0f)) return true;
  const double limit = sigma / 20.0 + std::fabs(ended) * 1.2e-7;  // and the last bit of the float read
  EXPECT_LE(std::fabs(static_cast<double>(back) - ended), limit)
      << what << ": " << ended << " (sigma " << sigma << ") ended, " << back << " read back";
  return std::fabs(static_cast<double>(back) - ended) <= limit;
}

// A control file read for a run from its text.
void Read_For_Run(Captured_Context& c, const std::string& folder, const std::string& code, const std::string& text) {
  c.rc.Work_Folder = folder;
  c.rc.Code = code;
  control::Read_PCR_Text(c.rc, text);
  ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << c.text();
}

// Every control file of the bundled examples refined by the engine in a
// scratch copy of its folder: `check` is given the code, the file as given,
// the folder and the run's context.
template <class Check>
void For_Every_Example(Check&& check) {
  for (const auto& folder : fs::directory_iterator(testing::Examples_Folder())) {
    if (!folder.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(folder.path())) {
      if (file.path().extension() != ".pcr") continue;
      const std::string code = file.path().stem().string();
      SCOPED_TRACE(code);
      Scratch_Folder dir;
      for (const auto& e : fs::directory_iterator(folder.path())) fs::copy_file(e.path(), dir.path / e.path().filename());
      Captured_Context c;
      c.rc.Work_Folder = dir.folder();
      c.rc.Code = code;
      Install_Engine_Services(c.rc);
      job::Run_PCR_Job(c.rc, 0);
      ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << c.text();
      check(code, run::testing::Read_Text(file.path()), dir, c.rc);
    }
  }
}

// Every example's written file reads back to the values its run ended
// with: a value the run left as the file gave it to the last bit, a refined
// one within a twentieth of its deviation (the cells alike).
TEST(WrittenControlFile, ReadsBackToTheValuesTheRunEndedWith) {
  For_Every_Example([](const std::string& code, const std::string& given, const Scratch_Folder& dir, run::Run_Context& rc) {
    ASSERT_TRUE(rc.Model.Codewords_Decoded);
    const std::map<model::Place_Key, Place_Value> ended = place_values(rc);
    const std::vector<Cell_Values> cell = cells(rc.Model);
    Captured_Context start, back;
    Read_For_Run(start, dir.folder(), code, given);
    Read_For_Run(back, dir.folder(), code, dir.read(control::PCR_Destination(rc)));
    const std::map<model::Place_Key, Place_Value> first = place_values(start.rc), read = place_values(back.rc);
    ASSERT_EQ(read.size(), ended.size());
    ASSERT_EQ(first.size(), ended.size());
    int refined = 0, failed = 0;
    for (const auto& [key, v] : ended) {
      refined += v.sigma > 0.0f && !same_bits(v.value, first.at(key).value);
      if (failed < 10 && !reads_back("place " + key_text(key), first.at(key).value, v.value, v.sigma, read.at(key).value)) ++failed;
    }
    EXPECT_GT(refined, 0);
    const std::vector<Cell_Values> cell_start = cells(start.rc.Model), cell_back = cells(back.rc.Model);
    ASSERT_EQ(cell_back.size(), cell.size());
    for (std::size_t j = 0; j < cell.size(); ++j)
      for (std::size_t i = 0; i < 6; ++i)
        reads_back("cell " + std::to_string(j) + "," + std::to_string(i), cell_start[j].cell[i], cell[j].cell[i],
                   cell[j].sigma[i], cell_back[j].cell[i]);
  });
}

// The control file of a model with every value in its field's layout:
// written from a context that knows nothing of a run but what the writer
// reads (the model, arrays, names and resolution values).
std::string Layout_Text(const run::Run_Context& rc) {
  run::Run_Context plain;
  plain.Model = rc.Model;
  plain.Arrays = rc.Arrays;
  plain.Dims = rc.Dims;
  plain.Resolution = rc.Resolution;
  plain.Code = rc.Code;
  plain.Control_File = rc.Control_File;
  plain.Data_File = rc.Data_File;
  plain.Data_Ext = rc.Data_Ext;
  plain.Multi_Pattern = rc.Multi_Pattern;
  plain.Sequential_Mode = rc.Sequential_Mode;
  plain.Sequential_Last_Run = rc.Sequential_Last_Run;
  return control::Write_PCR_Text(plain);
}

// The blank-separated words of a line with the column after each.
std::vector<std::pair<std::string, std::size_t>> words(const std::string& line) {
  std::vector<std::pair<std::string, std::size_t>> out;
  for (std::size_t at = line.find_first_not_of(' '); at != std::string::npos; at = line.find_first_not_of(' ', at)) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    out.emplace_back(line.substr(at, end - at), end);
    at = end;
  }
  return out;
}

// The digits after the point of a number as written (of its mantissa in
// the exponent form); -1 for a word that is no real.
int decimals(const std::string& w) {
  char* end = nullptr;
  std::strtod(w.c_str(), &end);
  const std::size_t point = w.find('.');
  if (end == w.c_str() || *end != '\0' || point == std::string::npos) return -1;
  std::size_t k = point + 1;
  while (k < w.size() && w[k] >= '0' && w[k] <= '9') ++k;
  return static_cast<int>(k - point - 1);
}

// Half a unit of the last digit of a real as written ("0.55273E-03").
double half_unit(const std::string& w) {
  const std::size_t e = w.find_first_of("Ee");
  const int exponent = e == std::string::npos ? 0 : std::atoi(w.c_str() + e + 1);
  return 0.5 * std::pow(10.0, exponent - decimals(w));
}

// Every example's written file stands in the columns of the file its
// model gives in every field's layout (the file read as the editor reads
// it and written with the layouts alone): a word that differs is a real
// with more digits, which rounds to the layout's, and ends in the same
// column, so that the header comment lines stay above their values.
TEST(WrittenControlFile, ExamplesKeepTheColumnsOfTheirLayout) {
  For_Every_Example([](const std::string& code, const std::string&, const Scratch_Folder& dir, run::Run_Context& rc) {
    const std::string text = dir.read(control::PCR_Destination(rc));
    Captured_Context as_written;
    as_written.rc.Work_Folder = dir.folder();
    as_written.rc.Code = code;
    control::Read_PCR_Text(as_written.rc, text, std::nullopt, control::Read_For::Edit);
    ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << as_written.text();
    std::istringstream written(text), layout(Layout_Text(as_written.rc));
    int n = 0, changed = 0, reals = 0;
    for (std::string a, b; std::getline(written, a);) {
      ++n;
      ASSERT_TRUE(std::getline(layout, b)) << "line " << n << " more than the layout's";
      const auto wa = words(a), wb = words(b);
      ASSERT_EQ(wa.size(), wb.size()) << "line " << n << "\n" << a << "\n" << b;
      for (std::size_t i = 0; i < wa.size(); ++i) {
        EXPECT_EQ(wa[i].second, wb[i].second) << "line " << n << " leaves its columns\n" << a << "\n" << b;
        reals += decimals(wb[i].first) >= 0;
        if (wa[i].first == wb[i].first) continue;
        ++changed;
        const std::string &more = wa[i].first, &plain = wb[i].first;
        EXPECT_GT(decimals(more), decimals(plain)) << "line " << n << ": " << more << " for " << plain;
        EXPECT_LE(std::fabs(std::strtod(more.c_str(), nullptr) - std::strtod(plain.c_str(), nullptr)),
                  half_unit(plain) * (1.0 + 1e-9))
            << "line " << n << ": " << more << " for " << plain;
      }
    }
    // Most values keep their layout.
    EXPECT_LE(10 * changed, reals) << changed << " of " << reals << " reals written with more digits than their layout's";
  });
}

// PbSO4 with Pb anisotropic on the bundled pattern's true model with 400
// times its counts (testdata/pbso4_betas.pcr, the pattern made here with
// Poisson-like noise of a fixed seed): the widths, the cell and the zero
// fixed at their true values, so that only the refined values carry from a
// run to the next.  Its coordinates and betas have deviations of a few
// units of the fifth decimal of their fields.
struct Sharp_Pattern {
  Scratch_Folder dir;
  explicit Sharp_Pattern(int cycles) {
    std::string pcr = run::testing::Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4_betas.pcr");
    dir.write("pbso4_betas.pcr", testing::Replaced(pcr, "\n  20  0.10", "\n" + std::string(cycles < 10 ? "   " : "  ") +
                                                                            std::to_string(cycles) + "  0.10"));
    std::ifstream calculated(testing::Examples_Folder() / "pbso4" / "calculated.xy");
    std::ifstream given(testing::Examples_Folder() / "pbso4" / "pbso4.dat");
    std::string data, line;
    for (int n = 0; n < 6 && std::getline(given, line); ++n) data += line + "\n";
    std::mt19937 random(20261231u);
    const auto uniform = [&] { return (static_cast<double>(random()) + 0.5) / 4294967296.0; };
    while (std::getline(calculated, line)) {
      double x = 0.0, total = 0.0;
      if (line.starts_with('#') || !(std::istringstream(line) >> x >> total)) continue;
      const double counts = 400.0 * total;
      const double normal = std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
      const double y = counts + std::sqrt(counts) * normal;
      char row[64];
      std::snprintf(row, sizeof row, "%10.4f %12.1f %10.3f\n", x, y, std::sqrt(std::max(y, 1.0)));
      data += row;
    }
    dir.write("pbso4_betas.dat", data);
  }
  testing::Console_Outcome run() { return testing::Run_Console(dir.folder(), {"pbso4_betas"}); }
};

// The control file a run of three cycles writes starts the next run at the
// chi-square a run of four cycles stands at in its fourth, to the digits
// the screen prints: the betas, coordinates, scale and background come back
// within a twentieth of their deviations.  (In the layouts of their fields,
// the betas and coordinates to five decimals, the next run started at
// 1.1021 for 1.1008.)
TEST(WrittenControlFile, NextRunStartsWhereTheRunEnded) {
  Sharp_Pattern three(3), four(4);
  const testing::Console_Outcome first = three.run(), longer = four.run();
  ASSERT_EQ(first.status, 0) << first.screen;
  ASSERT_EQ(longer.status, 0) << longer.screen;
  Sharp_Pattern again(1);
  again.dir.write("pbso4_betas.pcr", three.dir.read("pbso4_betas.pcr"));
  const testing::Console_Outcome next = again.run();
  ASSERT_EQ(next.status, 0) << next.screen;
  const std::vector<double> ended = testing::Cycle_Chi2s(longer.screen), started = testing::Cycle_Chi2s(next.screen);
  ASSERT_EQ(ended.size(), 4u);
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started[0], ended[3]) << next.screen;
}

// Fixed values given with more digits than their fields' decimals, or too
// small for them, are written back as they were given: the size width of
// the example at 0.0000657 (F11.6, once written 0.000066) and the occupancy
// of O3 at 0.9876543 (F9.5, once 0.98765).
TEST(WrittenControlFile, FixedValuesKeepTheDigitsTheyWereGiven) {
  Scratch_Folder dir;
  for (const auto& e : fs::directory_iterator(testing::Examples_Folder() / "pbso4"))
    fs::copy_file(e.path(), dir.path / e.path().filename());
  std::string pcr = testing::Replaced(dir.read("pbso4.pcr"), "   0.026000   0.000000   0.000000    0",
                                      "   0.026000  0.0000657   0.000000    0");
  pcr = testing::Replaced(pcr, "0.80480  1.71000   1.00000", "0.80480  1.71000 0.9876543");
  dir.write("pbso4.pcr", pcr);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::string written = dir.read("pbso4.pcr");
  for (const char* given : {" 0.0000657 ", " 0.9876543 "}) EXPECT_NE(written.find(given), std::string::npos) << given << "\n" << written;
}

}  // namespace
}  // namespace engine::console
