/*
 * The tests run the generation on small phases built in a Data_Job and read the result back from
 * the slots of the work arrays. Expected positions come from a table of reference lines, joined to
 * the cases by their name. The list of each job is checked for what it holds (wavelength,
 * multiplicity, position), for its order, for its layer weights and for what happens when the rows
 * run out. A job must have its pattern, cell and profile values set before
 * Generate_Reflections_Laue, since the slots are computed from them in that call.
 */
#include "engine/data/reflection_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/data_fixture_test.h"
#include "engine/run/dimension_file.h"
#include "engine/data/pattern_data.h"
#include "engine/data/lorentz_factor.h"
#include "engine/data/reflection_setup.h"
#include "engine/data/reflection_sort.h"

namespace engine::data {
namespace {

// One row of the table, its fields in file order. Matching uses w, mult and tth; h, k and l serve
// the failure messages, because a generated list may hold another equivalent of the same
// reflection.
struct Ref_Line {
  std::string kase;
  int w;
  float h, k, l;
  int mult;
  float tth;
};

// Blank lines and lines starting with # are skipped. A file that cannot be opened gives an empty
// list, because the first getline fails.
std::vector<Ref_Line> reference_lines() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/reflection_lists.tsv");
  std::vector<Ref_Line> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Ref_Line r;
    s >> r.kase >> r.w >> r.h >> r.k >> r.l >> r.mult >> r.tth;
    out.push_back(r);
  }
  return out;
}

// kase must equal the name in the table. The cell is a, b, c, alpha, beta, gamma. With l2 zero the
// second wavelength can make no slot: the set-up finds sin^2(theta) = 0 and refuses it.
struct Group_Case {
  const char* kase;
  const char* symbol;
  float cell[6];
  float l1, l2, tmin, tmax;
};

struct Entry {
  int w;
  float tth;
  int mult;
};

// The generated list of one phase in a 2theta pattern without peak widths.
std::vector<Entry> generated(const Group_Case& g, testing::Data_Job& job) {
  auto& pat = job.m.pattern(1);
  pat.Uni = 0;
  pat.Lambda1 = g.l1;
  pat.Lambda2 = g.l2;
  pat.Ratio = 0.5f;
  pat.Thmin = g.tmin;
  pat.Thmax = g.tmax;
  pat.Step = 0.02f;
  job.phase_cell(1, g.cell[0], g.cell[1], g.cell[2], g.cell[3], g.cell[4], g.cell[5], g.symbol);
  auto& pp = job.m.phase_pattern(1, 1);
  pp.Npr = 5;
  for (const model::Phase_Slot s : {model::Phase_Slot::U, model::Phase_Slot::V, model::Phase_Slot::W, model::Phase_Slot::X,
                                   model::Phase_Slot::Y, model::Phase_Slot::GauSiz})
      pp.slot(s).value = 0.0f;
  Generate_Reflections_Laue(job.rc, 1, job.rc.Dims.MaxREFLX, 1);
  std::vector<Entry> out;
  auto& A = job.rc.Arrays;
  float last = -1;
  for (int r = 1; r <= pp.Reflection_Count; ++r) {
    // Slots count from 1, and Decode undoes the packing of phase, wavelength and indices made when
    // the slot was opened.
    const auto code = run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(r), 1));
    const float tth = A.REFS(static_cast<std::size_t>(r), model::Refs_Column::Position, 1);
    // The block must rise in position. Equal neighbours pass, since different reflections may
    // share an angle, and the start value of -1 lets the first slot through.
    EXPECT_GE(tth, last) << g.kase << " slot " << r;
    last = tth;
    EXPECT_EQ(code.phase, 1);
    out.push_back({code.wavelength, tth, A.MLT(static_cast<std::size_t>(r), 1)});
  }
  return out;
}

TEST(GenerationByLaueClass, ListsMatchCctbx) {
  const Group_Case cases[] = {
      {"P21c", "P 1 21/c 1", {5.1f, 7.3f, 6.2f, 90, 102.5f, 90}, 1.5406f, 1.5444f, 10, 80},
      {"I41amd", "I 41/a m d", {5.0f, 5.0f, 11.3f, 90, 90, 90}, 1.5406f, 0.0f, 15, 100},
      {"Fd3m", "F d -3 m", {8.1f, 8.1f, 8.1f, 90, 90, 90}, 1.5406f, 1.5444f, 10, 120},
      {"R3m", "R -3 m", {4.9f, 4.9f, 13.4f, 90, 90, 120}, 1.2f, 0.0f, 10, 90},
      {"P31m", "P -3 1 m", {6.0f, 6.0f, 7.0f, 90, 90, 120}, 1.5406f, 0.0f, 10, 90},
      {"P3m1", "P -3 m 1", {6.0f, 6.0f, 7.0f, 90, 90, 120}, 1.5406f, 0.0f, 10, 90},
  };
  const std::vector<Ref_Line> ref = reference_lines();
  ASSERT_FALSE(ref.empty());
  for (const Group_Case& g : cases) {
    testing::Data_Job job;
    const std::vector<Entry> got = generated(g, job);
    // Each generated entry may answer one reference line only. In the cubic case 3 3 3 and 5 1 1
    // share a position (9+9+9 = 25+1+1 = 27), so one entry must not count for both.
    std::vector<bool> used(got.size(), false);
    int want = 0;
    for (const Ref_Line& r : ref) {
      if (r.kase != g.kase) continue;
      ++want;
      bool found = false;
      for (std::size_t i = 0; i < got.size() && !found; ++i)
        if (!used[i] && got[i].w == r.w && got[i].mult == r.mult &&
            std::fabs(got[i].tth - r.tth) < 2e-3f)
          found = used[i] = true;
      EXPECT_TRUE(found) << g.kase << " " << r.h << " " << r.k << " " << r.l << " w " << r.w
                         << " mult " << r.mult << " at " << r.tth;
    }
    // A positive count catches a case name absent from the table, which would otherwise compare
    // nothing. The equal sizes then catch surplus reflections that no reference line asked for.
    EXPECT_GT(want, 0) << g.kase;
    EXPECT_EQ(static_cast<int>(got.size()), want) << g.kase;
  }
}

TEST(GenerationByLaueClass, SatellitesOfAPropagationVector) {
  testing::Data_Job job;
  auto& pat = job.m.pattern(1);
  pat.Lambda1 = 1.5406f;
  pat.Lambda2 = 0.0f;
  pat.Thmin = 5;
  pat.Thmax = 45;
  job.phase_cell(1, 4.2f, 5.3f, 6.1f, 88, 95, 101, "P -1");
  auto& ph = job.m.phase(1);
  ph.Jbt = 1;
  ph.Nvk = 1;
  ph.Minus_K = 'N';
  ph.Vectors.resize(1);
  // Twice this vector is 0 0 1, a reciprocal lattice vector, so k and -k give the same set of
  // satellites and must not be listed twice.
  ph.Vectors[0].K = {0.0f, 0.0f, 0.5f};
  auto& pp = job.m.phase_pattern(1, 1);
  pp.Npr = 5;
  pp.Irf = -1;  // satellites only
  for (const model::Phase_Slot s : {model::Phase_Slot::U, model::Phase_Slot::V, model::Phase_Slot::W, model::Phase_Slot::X,
                                   model::Phase_Slot::Y, model::Phase_Slot::GauSiz})
      pp.slot(s).value = 0.0f;
  Generate_Reflections_Laue(job.rc, 1, job.rc.Dims.MaxREFLX, 1);
  auto& A = job.rc.Arrays;
  std::vector<float> pos;
  int origin_satellite = 0;
  for (int r = 1; r <= pp.Reflection_Count; ++r) {
    pos.push_back(A.REFS(static_cast<std::size_t>(r), model::Refs_Column::Position, 1));
    EXPECT_EQ(A.IHKL(static_cast<std::size_t>(r), 1), 1) << "only satellites with Jbt 1";
    const auto c = run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(r), 1));
    // Indices 0 0 0 with k are the satellite 0 0 1/2, near 7.3 degrees and so above Thmin. It and
    // its negative must make one slot of multiplicity 2, not two slots.
    if (c.h == 0 && c.k == 0 && c.l == 0) {
      ++origin_satellite;
      EXPECT_EQ(A.MLT(static_cast<std::size_t>(r), 1), 2);
    }
  }
  EXPECT_EQ(origin_satellite, 1);
  for (const Ref_Line& r : reference_lines()) {
    if (r.kase != "kvec") continue;
    const bool found =
        std::any_of(pos.begin(), pos.end(), [&](float p) { return std::fabs(p - r.tth) < 2e-3f; });
    EXPECT_TRUE(found) << r.h << " " << r.k << " " << r.l << " at " << r.tth;
  }
  // No satellite twice, nor as the negative of another.
  std::vector<float> sorted = pos;
  std::sort(sorted.begin(), sorted.end());
  int same = 0;
  // From 16 degrees up neighbouring floats lie at least 1.9e-6 apart, so there this counts exactly
  // equal positions.
  for (std::size_t i = 1; i < sorted.size(); ++i) same += sorted[i] - sorted[i - 1] < 1e-6f;
  EXPECT_LT(same, 3) << "P -1 satellites coincide only by chance";
}

TEST(GenerationByLaueClass, LayerAxisSkipsAndWeights) {
  testing::Data_Job job;
  auto& pat = job.m.pattern(1);
  pat.Lambda2 = 0;
  pat.Thmin = 5;
  pat.Thmax = 90;
  job.phase_cell(1, 3.0f, 3.0f, 20.0f, 90, 90, 90, "P 4/m m m");
  auto& ph = job.m.phase(1);
  // Kind 3 puts the layer axis along the third index, and the order of 3 gives the 0 0 l
  // reflections their own rule.
  ph.Layer_Kind = 3;
  ph.Supercell_Order = 3;
  auto& pp = job.m.phase_pattern(1, 1);
  pp.Npr = 5;
  for (const model::Phase_Slot s : {model::Phase_Slot::U, model::Phase_Slot::V, model::Phase_Slot::W, model::Phase_Slot::X,
                                   model::Phase_Slot::Y, model::Phase_Slot::GauSiz})
      pp.slot(s).value = 0.0f;
  Generate_Reflections_Laue(job.rc, 1, job.rc.Dims.MaxREFLX, 1);
  auto& A = job.rc.Arrays;
  std::map<std::array<int, 3>, float> factor;
  for (int r = 1; r <= pp.Reflection_Count; ++r) {
    const auto c = run::Reflection_Code::Decode(A.IREFS(static_cast<std::size_t>(r), 1));
    // In a 2theta pattern the spacing column holds sin^2(theta), which is why sine and cosine
    // follow from it directly.
    const float s2 = A.REFS(static_cast<std::size_t>(r), model::Refs_Column::Spacing, 1);
    const float sin_t = std::sqrt(s2), cos_t = std::sqrt(1 - s2);
    const float R = Lorentz_Absorption_Factor(job.rc, 1, 1, s2, sin_t, cos_t,
                                              A.REFS(static_cast<std::size_t>(r), model::Refs_Column::Position, 1), 1);
    // The stored factor is layer weight times R times request weight, so dividing by a freshly
    // computed R leaves the weights. Absolute indices make the lookup independent of which
    // equivalent was listed.
    factor[{std::abs(c.h), std::abs(c.k), std::abs(c.l)}] =
        A.REFS(static_cast<std::size_t>(r), model::Refs_Column::Factor, 1) / R;
  }
  // 0 0 4 lies on the axis and 4 is no multiple of 3, so it must be absent. 0 0 6 is a multiple
  // and weighs 3; 1 0 4 is off the axis and keeps weight 1.
  EXPECT_EQ(factor.count({0, 0, 4}), 0u);
  ASSERT_EQ(factor.count({0, 0, 6}), 1u);
  EXPECT_FLOAT_EQ((factor[{0, 0, 6}]), 3.0f);
  ASSERT_EQ(factor.count({1, 0, 4}), 1u);
  EXPECT_FLOAT_EQ((factor[{1, 0, 4}]), 1.0f);
}

TEST(GenerationByLaueClass, MagneticGroupsByLaueClass) {
  struct Case {
    const char* lattice;
    const char* laue;
  };
  // The symbol built for each pair must lead back to the same Laue class and lattice letter when
  // the group is set. The trigonal entries keep -3m1 and -31m apart, as the two differ in which
  // reflections are equivalent.
  const Case cases[] = {{"P", "-1"},    {"C", "2/m"},  {"F", "mmm"},  {"I", "4/m"},  {"P", "4/mmm"},
                        {"R", "-3"},    {"P", "-3m1"}, {"R", "-3m1"}, {"P", "-31m"}, {"P", "6/m"},
                        {"P", "6/mmm"}, {"I", "m-3"},  {"F", "m-3m"}};
  for (const Case& c : cases) {
    const std::string symbol = Magnetic_Generation_Symbol(c.lattice, c.laue);
    orbelin::symmetry::Spg_Record spg;
    orbelin::symmetry::Init_Err_Symm();
    orbelin::symmetry::Set_SpaceGroup(symbol, spg);
    EXPECT_FALSE(orbelin::symmetry::Symm_Error.flag) << symbol;
    EXPECT_EQ(spg.Laue_Class, c.laue) << symbol;
    EXPECT_EQ(spg.Lattice_Letter, c.lattice) << symbol;
  }
  EXPECT_EQ(Magnetic_Generation_Symbol("P", "xyz"), "P -1");
}

TEST(GenerationByLaueClass, GroupsThatCannotBeBuiltStop) {
  testing::Data_Job job;
  job.phase_cell(1, 4, 4, 4, 90, 90, 90, "P m -3 m");
  auto& ph = job.m.phase(1);
  ph.Isy = 1;
  ph.Symbol = "Q 7 7";
  const std::string out =
      job.stop_text([&] { Generate_Reflections_Laue(job.rc, 1, job.rc.Dims.MaxREFLX, 1); });
  EXPECT_NE(out.find("Q 7 7"), std::string::npos) << out;
  // A magnetic phase given in P 1 is generated (and kept) in P -1.
  testing::Data_Job mag;
  mag.phase_cell(1, 4, 5, 6, 90, 90, 90, "P 1");
  mag.m.phase(1).Isy = 1;
  mag.m.phase(1).Jbt = 1;
  Generate_Reflections_Laue(mag.rc, 1, mag.rc.Dims.MaxREFLX, 1);
  EXPECT_EQ(mag.m.phase(1).Symbol, "P -1");
}

// Past the room of MaxREFLX the generation raises the limit to what the
// reflections need (one row to spare) and keeps them all, for the set-up's
// stop to name; when the memory allows no more (the work arrays at their
// limit) it keeps what fits (nothing written past the arrays) and counts the
// rest, as many as the room for all would have kept.
TEST(GenerationByLaueClass, ReflectionsBeyondTheRoomAreCountedNotKept) {
  // Runs the same P 1 phase with a given room and returns the number of slots kept; beyond and
  // limit come back through the references.
  auto generated = [](int room, bool memory, long long& beyond, int& limit) {
    testing::Data_Job job(1, 1, 3000, room);
    // A limit one above the present total leaves no space for larger arrays, so the raise of
    // MaxREFLX is refused.
    if (!memory) job.rc.Memory_Limit = job.rc.Memory_Total + 1;
    job.phase_cell(1, 9, 9, 9, 90, 90, 90, "P 1");
    job.m.phase_pattern(1, 1).Npr = 5;
    Generate_Reflections_Laue(job.rc, 1, job.rc.Dims.MaxREFLX, 1);
    const auto& over = Data_State(job.rc).Reflections_Beyond_Limit;
    // The map has an entry just for a phase that lost rows, so a missing key reads as 0.
    beyond = over.count({1, 1}) != 0 ? over.at({1, 1}) : 0;
    limit = job.rc.Dims.MaxREFLX;
    // The limit first given must survive even when the working MaxREFLX has been raised.
    EXPECT_EQ(run::Given_Limits(job.rc).MaxREFLX, room);
    return job.m.phase_pattern(1, 1).Reflection_Count;
  };
  long long none = -1, beyond = -1;
  int limit = 0;
  const int all = generated(20000, true, none, limit);
  EXPECT_EQ(none, 0);
  ASSERT_GT(all, 100);
  // As the full list exceeds 100, both 40 and half of it are too small, so each room forces either
  // the raise or the count.
  for (const int room : {40, all / 2}) {
    SCOPED_TRACE(room);
    EXPECT_EQ(generated(room, true, beyond, limit), all);
    EXPECT_EQ(beyond, 0);
    EXPECT_EQ(limit, all + 1);
    const int kept = generated(room, false, beyond, limit);
    EXPECT_LE(kept, room);
    EXPECT_EQ(kept + beyond, all);
    EXPECT_EQ(limit, room);
  }
}

}  // namespace
}  // namespace engine::data
