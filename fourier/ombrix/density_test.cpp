#include "fourier/ombrix/density.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "fourier/ombrix/run_support_test.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/positions.h"

namespace fourier::ombrix {
namespace {

using testing::Scratch_Folder;
using testing::Test_Run;
using testing::Testdata;

// One reference file of tools/gen/ombrix_map_fixtures.py.
struct Reference_Map {
  int type = 0;
  float f000 = 0.0f;
  std::array<double, 4> stats{};  // max, min, mean, rms
  std::vector<std::array<int, 3>> points;
  std::vector<double> cctbx, gemmi;
};
struct Reference {
  std::string cell, spgr, grid;
  std::vector<std::string> atoms;
  std::vector<Reference_Map> maps;
};

Reference Read_Reference(const std::string& name) {
  Reference r;
  std::ifstream in(Testdata("maps/" + name + ".ref"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "cell") r.cell = line;
    if (key == "spgr") r.spgr = line;
    if (key == "grid") r.grid = line;
    if (key == "atom") r.atoms.push_back(line);
    if (key == "type") {
      Reference_Map m;
      std::string word;
      s >> m.type >> word >> m.f000;
      r.maps.push_back(m);
    }
    if (key == "stats") {
      auto& st = r.maps.back().stats;
      s >> st[0] >> st[1] >> st[2] >> st[3];
    }
    if (key == "p") {
      std::array<int, 3> p{};
      double c = 0, g = 0;
      s >> p[0] >> p[1] >> p[2] >> c >> g;
      r.maps.back().points.push_back(p);
      r.maps.back().cctbx.push_back(c);
      r.maps.back().gemmi.push_back(g);
    }
  }
  return r;
}

const char* Synthesis_Line(int type) {
  switch (type) {
    case 1:
      return "four fobs";
    case 2:
      return "four fcal";
    case 3:
      return "four diff";
    case 4:
      return "four patt fosq";
    default:
      return "four patt fcsq";
  }
}

// A whole run on the reference's structure and reflections; the map comes
// back through the binary map file.
struct Map_Run {
  orbelin::geometry::Map_File_Record record;
  std::vector<float> rho;
  int exit_code = -1;
};

Map_Run Run_Map(const Scratch_Folder& dir, const Reference& ref, const std::string& name, const std::string& synthesis,
                const std::string& extra = {}) {
  std::string input = "titl " + name + "\n" + ref.cell + "\n" + ref.spgr + "\n" + ref.grid + "\n";
  for (const std::string& a : ref.atoms) input += a + "\n";
  input += synthesis + "\nfile fou " + name + ".fou\nfile bin\n" + extra + "end\n";
  dir.Write(name + ".inp", input);
  dir.Copy("maps/" + name + ".fou");
  Test_Run t;
  Map_Run m;
  m.exit_code = t.Main_In(dir, {name + ".inp"});
  std::ifstream bin(dir / (name + ".bin"), std::ios::binary);
  std::string message;
  EXPECT_TRUE(orbelin::geometry::Read_Map_File(bin, m.record, m.rho, message)) << message;
  return m;
}

// Fourier maps (Fo, Fc with and without F000, Fo - Fc) and Patterson maps
// (Fo^2, Fc^2) of five structures against cctbx and gemmi (Patterson: the
// direct sum over the whole sphere) on the same grid: the whole Fourier
// series, the Friedel mates of every term included, each term spread over
// the symmetry equivalents with its phase shift (Patterson terms without).
TEST(DensityByFFT, MatchesCctbxAndGemmiInFiveGroups) {
  for (const std::string name : {"p1", "pm1", "p21c", "fm3m", "p63mmc"}) {
    const Reference ref = Read_Reference(name);
    ASSERT_EQ(ref.maps.size(), 6u) << name;
    Scratch_Folder dir;
    for (const Reference_Map& r : ref.maps) {
      SCOPED_TRACE(name + " type " + std::to_string(r.type) + " F000 " + std::to_string(r.f000));
      const std::string extra = r.f000 != 0.0f ? "f000 " + std::to_string(r.f000) + "\n" : std::string();
      const Map_Run m = Run_Map(dir, ref, name, Synthesis_Line(r.type), extra);
      ASSERT_EQ(m.exit_code, 0) << dir.Read(name + ".fout");
      const auto& g = m.record.grid;
      const double scale = std::max(std::fabs(r.stats[0]), std::fabs(r.stats[1]));
      double worst = 0.0;
      for (std::size_t p = 0; p < r.points.size(); ++p) {
        const auto [i, j, k] = r.points[p];
        const double v = m.rho[static_cast<std::size_t>(i + g[0] * (j + g[1] * k))];
        worst = std::max({worst, std::fabs(v - r.cctbx[p]), std::fabs(v - r.gemmi[p])});
      }
      EXPECT_LT(worst, 2e-5 * scale);
      EXPECT_NEAR(m.record.rho_max, r.stats[0], 2e-5 * scale);
      EXPECT_NEAR(m.record.rho_min, r.stats[1], 2e-5 * scale);
      EXPECT_NEAR(m.record.rho_mean, r.stats[2], 2e-5 * scale);
      EXPECT_NEAR(m.record.rho_sigma, r.stats[3], 2e-5 * scale);
    }
  }
}

TEST(DensityByFFT, WrapIndex) {
  struct Case {
    int index, n, wrapped;
  };
  const Case cases[] = {{0, 8, 0}, {7, 8, 7}, {8, 8, 0}, {19, 8, 3}, {-1, 8, 7}, {-8, 8, 0}, {-9, 8, 7}, {-17, 8, 7}};
  for (const Case& c : cases) EXPECT_EQ(Wrap_Index(c.index, c.n), c.wrapped) << c.index << " " << c.n;
}

// A structure of one atom in P 1 whose map is known in closed form.
Ombrix_Run Small_Run() {
  Ombrix_Run run;
  Fourier_Job& job = run.job;
  orbelin::crystal::Build_Crystal_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, job.cell);
  orbelin::symmetry::Set_SpaceGroup("P 1", job.spg);
  job.grid = {8, 8, 8};
  job.s_min = 0.0f;
  job.s_max = 10.0f;
  for (int h : {1, 2, 3}) {
    Fourier_Reflection r;
    r.h = {h, 0, 0};
    r.fo = 10.0f * static_cast<float>(h);
    r.fc = r.fo;
    r.a = 1.0f, r.b = -2.0f;
    r.s = 0.125f * static_cast<float>(h);
    r.phase = 30.0f * static_cast<float>(h);
    run.refl.records.push_back(r);
  }
  run.refl.n_refl = 3;
  return run;
}

// The selection by sin(theta)/lambda and by sigma, the same for every type;
// no reflection selected leaves a zero map (F000 is not added); Fo = Fc
// gives the flat map Scale F000 / V; types 6 and 7 are the same map; the
// scale multiplies the whole map.
TEST(DensityByFFT, SelectionConstantTermAndScale) {
  Ombrix_Run run = Small_Run();
  run.job.f000 = 64.0f;  // F000 / V = 1
  run.job.synthesis_type = 3;
  Density_By_FFT(run);
  ASSERT_FALSE(run.error);
  EXPECT_EQ(run.job.refl_used, 3);
  for (float v : run.rho.v) ASSERT_NEAR(v, 1.0f, 1e-6f);

  run.job.s_min = 0.2f;
  run.job.s_max = 0.3f;  // only (2, 0, 0)
  run.job.synthesis_type = 2;
  run.job.scale = 2.0f;
  Density_By_FFT(run);
  EXPECT_EQ(run.job.refl_used, 1);
  // 2 (1 + (2/64) 20 cos(2 pi 2 x - 60 deg)) at x = i/8.
  for (int i = 0; i < 8; ++i) {
    const double x = i / 8.0;
    const double expected = 2.0 * (1.0 + 2.0 / 64.0 * 20.0 * std::cos(2.0 * M_PI * 2.0 * x - M_PI / 3.0));
    EXPECT_NEAR(run.rho(i, 3, 5), expected, 1e-5) << i;
  }

  run.job.s_min = 5.0f;  // nothing
  Density_By_FFT(run);
  EXPECT_EQ(run.job.refl_used, 0);
  for (float v : run.rho.v) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(run.job.rho_max, 0.0f);
  EXPECT_EQ(run.job.rho_sigma, 0.0f);

  run.job.s_min = 0.0f;
  run.job.s_max = 10.0f;
  run.job.sigma_cut = 3.0f;
  run.refl.records[0].sigma = 4.0f;  // 10 < 3 x 4: rejected
  run.refl.records[1].sigma = std::nanf("");  // a comparison with NaN rejects nothing
  run.job.scale = 1.0f;
  run.job.synthesis_type = 6;
  Density_By_FFT(run);
  EXPECT_EQ(run.job.refl_used, 2);
  const std::vector<float> six = run.rho.v;
  run.job.synthesis_type = 7;
  Density_By_FFT(run);
  EXPECT_EQ(run.rho.v, six);
}

// Fc maps of structures at d_min 0.8 angstrom: the peaks found are within
// 0.05 angstrom of the atoms.
TEST(DensityByFFT, FcPeaksSitOnTheAtoms) {
  for (const std::string name : {"peaks_p21c", "peaks_p63mmc", "peaks_fm3m"}) {
    SCOPED_TRACE(name);
    const Reference ref = Read_Reference(name);
    Scratch_Folder dir;
    const Map_Run m = Run_Map(dir, ref, name, "four fcal", "scan " + std::to_string(ref.atoms.size()) + "\n");
    ASSERT_EQ(m.exit_code, 0) << dir.Read(name + ".fout");
    const auto& merged = m.record.peak_atoms.Atoms;
    // Every atom has a peak within 0.25 angstrom: no peak is left unmatched.
    ASSERT_EQ(merged.size(), ref.atoms.size());
    std::vector<std::string> lines = dir.Lines(name + ".pks");
    ASSERT_EQ(lines.size(), 4 + ref.atoms.size());
    for (std::size_t a = 0; a < ref.atoms.size(); ++a) {
      // The peak matched to atom a (its number in the chemical-symbol field).
      const int peak = std::stoi(merged[a].Chem_Symbol);
      std::istringstream s(lines[3 + static_cast<std::size_t>(peak)]);
      std::string label;
      orbelin::Vec3F x{};
      s >> label >> x[0] >> x[1] >> x[2];
      float best = 1e9f;
      int n = 0;
      std::vector<orbelin::Vec3F> images;
      orbelin::symmetry::Equivalent_Positions(merged[a].X, m.record.spg, n, images);
      for (int e = 0; e < n; ++e) {
        orbelin::Vec3F d{};
        for (std::size_t c = 0; c < 3; ++c) d[c] = x[c] - images[static_cast<std::size_t>(e)][c] - std::round(x[c] - images[static_cast<std::size_t>(e)][c]);
        best = std::min(best, orbelin::geometry::Distance_Primitive({0, 0, 0}, d, m.record.cell));
      }
      EXPECT_LT(best, 0.05f) << merged[a].Label;
    }
  }
}

}  // namespace
}  // namespace fourier::ombrix
