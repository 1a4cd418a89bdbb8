// The micro-structure files: the .mic lines of single reflections against
// the integral-breadth relations they rest on, the averages, and the size
// and strain direction files with their diagram stream.
#include "engine/profile/microstructure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/profile/pattern_pass.h"
#include "engine/profile/test_support_test.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/binary_storage.h"
#include "orbelin/symmetry/construction.h"

namespace engine::profile {
namespace {

using testing::Scratch_Folder;
using testing::Test_Context;

int irefs(int phase, int h, int k, int l) {
  return run::Reflection_Code{phase, 1, h, k, l}.Encode();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  std::string line;
  while (std::getline(s, line)) out.push_back(line);
  return out;
}

double field(const std::string& line, std::size_t from, std::size_t width) {
  return std::stod(line.substr(from, width));
}

// A cubic phase (a = 5 A) in a constant-wavelength pattern; reflection r is
// (h 0 0) at its Bragg angle, with observed widths given and no instrument.
struct Micro_Phase {
  Test_Context t{1, 1, 40, 100, 20, 8};
  model::Pattern_Record& pat = t.rc.Model.pattern(1);
  model::Phase_Pattern_Record& pp = t.rc.Model.phase_pattern(1, 1);
  model::Phase_Record& ph = t.rc.Model.phase(1);
  Micro_Phase() {
    pat.Uni = 0;
    pat.Lambda1 = 1.5406f;
    pat.Lambda2 = 1.5406f;
    ph.Name = "Cubic test phase";
    orbelin::crystal::Build_Crystal_Cell({5, 5, 5}, {90, 90, 90}, ph.Cell, 'A');
    pp.Phase_Cell = {5, 5, 5, 90, 90, 90};
    for (int i = 0; i < 3; ++i) pp.slot(model::Phase_Slot::Cell_A + i).value = 1.0f / 25.0f;
    // The model's start values.
    for (const model::Phase_Slot k : {model::Phase_Slot::U, model::Phase_Slot::V, model::Phase_Slot::W, model::Phase_Slot::X})
      pp.slot(k).value = 0.0f;
    pp.Npr = 7;
    pp.Contribution = 1;
    t.rc.Code = "micro";
    t.rc.Stamp_Line = "Date: 19/12/2026  Time: 16:00:00.000";
  }
  // Reflection r = (h 0 0) with the observed Gaussian and Lorentzian FWHM.
  void reflection(int r, int h, float hg, float hl, float hgi = 0.0f, float hli = 0.0f) {
    auto& w = t.rc.Arrays;
    const auto R = static_cast<std::size_t>(r);
    const float d = 5.0f / static_cast<float>(h);
    const float tth = 2.0f * std::asin(pat.Lambda1 / (2.0f * d)) * 57.29578f;
    w.IREFS(R, 1) = irefs(1, h, 0, 0);
    w.REFS(R, model::Refs_Column::Width, 1) = std::hypot(hg, hl);
    w.REFS(R, model::Refs_Column::Position, 1) = tth;
    w.REFS(R, model::Refs_Column::Spacing, 1) = d;
    w.HALFG(R, 1) = hg;
    w.HALFL(R, 1) = hl;
    w.GGI(R, 1) = hgi * hgi;
    w.CCI(R, 1) = hli;
    w.GAM(R, 1) = 0.5f;
  }
  std::string line(int r, Micro_Sums& sums, int& no_size, int& no_strain) {
    std::ostringstream out;
    Size_Strain_Per_Reflection(t.rc, 1, r, 1234.5f, 1200.25f, sums, no_size, no_strain, out);
    return out.str();
  }
};

TEST(Micro_Structure_File, HeaderByKindOfPattern) {
  Micro_Phase f;
  std::ostringstream out;
  Write_Mic_Header(f.t.rc, 1, 1, out);
  const auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[0], "!  MICRO-STRUCTURAL ANALYSIS FROM QUORVANE (still under development!)");
  EXPECT_EQ(lines[2], "!  Pattern No:  1 Phase No:   1 Cubic test phase              ");
  EXPECT_EQ(lines[3].size(), 21u + 512u);
  EXPECT_EQ(lines[3].substr(0, 26), "!  Code of PCR-file: micro");
  EXPECT_EQ(lines[4].size(), 21u + 70u);
  EXPECT_EQ(lines[15], "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)");
  EXPECT_EQ(lines[50].substr(0, 20), "!    s=1/d     HGo  ");
  EXPECT_NE(lines[50].find("Icalc     Iobs   Beta_TCH"), std::string::npos);

  f.pat.Uni = 1;
  std::ostringstream tof;
  Write_Mic_Header(f.t.rc, 1, 1, tof);
  EXPECT_EQ(tof.str(), "!   Microstructural analysis not available at present for T.O.F.\n");
  f.pat.Uni = 2;
  std::ostringstream energy;
  Write_Mic_Header(f.t.rc, 1, 1, energy);
  EXPECT_EQ(energy.str(), "");
}

// A Lorentzian size broadening Y alone gives the same apparent size at
// every angle, lambda / (beta cos theta) with the Lorentzian integral
// breadth beta = (pi/2) Y / cos theta (in radians of 2theta); a Gaussian
// strain U alone gives the same maximum strain at every angle, 1/4 of the
// integral breadth over tan theta.  The observed widths are the model's.
TEST(Micro_Structure_File, SizeAndStrainOfSingleReflections) {
  Micro_Phase f;
  const float Y = 0.1f, U = 0.01f;
  f.pp.slot(model::Phase_Slot::Y).value = Y;
  f.pp.slot(model::Phase_Slot::U).value = U;
  Micro_Sums sums;
  const double kDeg = 3.14159265358979 / 180.0;
  const double size = 1.5406 / ((3.14159265358979 / 2) * Y * kDeg);
  const double strain = 0.25 * std::sqrt(U) * kDeg * 0.5 * 2.1289341 * 1e4;  // beta_G = H sqrt(pi/ln2)/2
  for (const int h : {1, 3, 5}) {
    const float theta = std::asin(1.5406f * static_cast<float>(h) / 10.0f);
    f.reflection(h, h, std::sqrt(U) * std::tan(theta), Y / std::cos(theta));
    int no_size = -1, no_strain = -1;
    const std::string l = f.line(h, sums, no_size, no_strain);
    ASSERT_EQ(l.size(), 9u * 10 + 10 + 10 + 18 + 2 + 24 + 20 + 10 + 1) << l;
    EXPECT_EQ(no_size, 0);
    EXPECT_EQ(no_strain, 0);
    EXPECT_NEAR(field(l, 0, 10), h / 5.0, 1e-4);         // s
    EXPECT_NEAR(field(l, 90, 10), size, 2e-4 * size);    // App-size
    EXPECT_NEAR(field(l, 100, 10), strain, 2e-4 * strain);  // Max-strain
    EXPECT_EQ(std::stoi(l.substr(110, 6)), h);
    EXPECT_EQ(l.substr(128, 2), "  ");
    EXPECT_NEAR(field(l, 154, 10), 1234.5, 1e-2);  // Icalc
    EXPECT_NEAR(field(l, 164, 10), 1200.25, 1e-2);  // Iobs
  }
  EXPECT_NEAR(sums.size, 3 * size, 1e-3 * size);
  EXPECT_NEAR(sums.strain_sq, 3 * strain * strain, 1e-3 * strain * strain);

  // Without any size term the apparent size is 99999 and not counted.
  f.pp.slot(model::Phase_Slot::Y).value = 0.0f;
  f.reflection(2, 2, std::sqrt(U) * 0.3f, 0.0f);
  int no_size, no_strain;
  const std::string l = f.line(2, sums, no_size, no_strain);
  EXPECT_EQ(no_size, 1);
  EXPECT_EQ(no_strain, 0);
  EXPECT_EQ(l.substr(90, 10), "  99999.00");
}

// An instrumental Lorentzian wider than the observed one: the
// resolution-limited line with the integer indices and ivk, nothing counted;
// a satellite writes its real indices with two decimals.
TEST(Micro_Structure_File, ResolutionLimitedAndSatellites) {
  Micro_Phase f;
  f.pp.slot(model::Phase_Slot::Y).value = 0.1f;
  f.reflection(1, 2, 0.05f, 0.04f, 0.02f, 0.06f);
  Micro_Sums sums;
  int no_size, no_strain;
  const std::string l = f.line(1, sums, no_size, no_strain);
  EXPECT_EQ(no_size, 1);
  EXPECT_EQ(no_strain, 1);
  EXPECT_EQ(l.size(), 7u * 8 + 4 * 6 + 22 + 1);
  EXPECT_EQ(l.substr(56, 24), "     2     0     0     0");
  EXPECT_EQ(l.substr(80), " <- Resolution limited\n");
  EXPECT_NEAR(field(l, 48, 8), -0.02, 1e-4);  // HL
  EXPECT_EQ(sums.size, 0.0f);

  f.ph.Nvk = 1;
  f.ph.Vectors.resize(1);
  f.ph.Vectors[0].K = {0.5f, 0.0f, 0.25f};
  f.reflection(2, 1, 0.03f, 0.2f);
  f.t.rc.Arrays.IHKL(2, 1) = 1;
  const std::string s = f.line(2, sums, no_size, no_strain);
  EXPECT_EQ(s.substr(110, 18), "  1.50  0.00  0.25");
}

TEST(Micro_Structure_File, Averages) {
  std::ostringstream out;
  Micro_Sums sums{400.0f, 0.0f, 100.0f * 100.0f + 300.0f * 300.0f, 0.0f};
  Write_Mic_Averages(sums, 2, 0, out);
  const auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "  Average apparent size   and standard deviation (anisotropy):    200.00 (   100.00)");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "  Average apparent strain cannot be calculated! ");
  EXPECT_EQ(lines[5], "                    (2) No strain parameter has been refined");

  std::ostringstream same;
  Write_Mic_Averages(Micro_Sums{0.0f, 0.3f, 0.0f, 0.03f}, 0, 3, same);
  const auto s = lines_of(same.str());
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[1], "  Average apparent size cannot be calculated (no size broadening)! ");
  EXPECT_EQ(s[5], "  Average maximum strain and standard deviation (anisotropy):    0.1000 (   0.0000)");
}

// The little-endian items of a diagram stream.
struct Stream_Reader {
  std::string bytes;
  std::size_t at = 0;
  std::int32_t i() {
    std::uint32_t u = 0;
    for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(b)]);
    at += 4;
    return static_cast<std::int32_t>(u);
  }
  float r() {
    const std::int32_t v = i();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  std::string text(std::size_t n) {
    at += n;
    return bytes.substr(at - n, n);
  }
};

// An isotropic phase: the same size along all 32851 directions, and a
// diagram that is a sphere of radius 1/1.05; the .bin stream read back
// record by record.  With QUORVANE_DIAGRAM_COPY set the stream is also
// copied there (tools/gen/microstructure_bin_check.py reads it with numpy).
TEST(Size_Strain_Files, IsotropicPhaseAndItsDiagram) {
  Micro_Phase f;
  Scratch_Folder dir;
  f.t.rc.Work_Folder = dir.folder();
  orbelin::symmetry::Set_SpaceGroup("P m -3 m", f.ph.Spg);
  f.pp.slot(model::Phase_Slot::Y).value = 0.1f;  // Y
  f.pp.slot(model::Phase_Slot::GauSiz).value = 0.0025f;  // IG
  ASSERT_TRUE(Write_Size_File(f.t.rc, 1, 1)) << f.t.rc.Engine_Error.message;
  const auto lines = lines_of(dir.read("micro_size_1.siz"));
  ASSERT_EQ(lines.size(), 20u + 32851u);
  EXPECT_EQ(lines[4], "    5.0000    5.0000    5.0000   90.0000   90.0000   90.0000");
  EXPECT_EQ(lines[7], "        Isotropic Lorentzian size parameter:   0.100000   +/-  0.000000");
  EXPECT_EQ(lines[9], "             P( 1)  :     0.000000   +/-    0.000000                        ");
  EXPECT_EQ(lines[19], ' ' + std::string(92, '-'));
  const std::string value = lines[20].substr(16, 20);
  for (std::size_t i = 20; i < lines.size(); ++i) ASSERT_EQ(lines[i].substr(16, 20), value) << i;
  EXPECT_EQ(lines[20].substr(0, 16), "    0.00    0.00");
  // theta = 0 repeats the same indices for every azimuth.
  EXPECT_EQ(lines[20].substr(36, 24), lines[20 + 360].substr(36, 24));
  EXPECT_EQ(lines[20 + 361].substr(0, 16), "    1.00    0.00");
  EXPECT_TRUE(dir.exists("micro_size_1.vts"));
  EXPECT_TRUE(dir.exists("micro_size_1.ggrid"));

  std::ifstream bin(dir.path / "micro_size_1.bin", std::ios::binary);
  Stream_Reader s{std::string(std::istreambuf_iterator<char>(bin), {})};
  if (const char* copy = std::getenv("QUORVANE_DIAGRAM_COPY")) {
    std::filesystem::copy_file(dir.path / "micro_size_1.bin", copy,
                               std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_EQ(s.text(80), "Average-Size Diagram" + std::string(60, ' '));
  EXPECT_EQ(s.text(5), "04.06");
  s.at += orbelin::crystal::Cell_Record_Bytes;
  {
    std::istringstream rest(s.bytes.substr(s.at));
    orbelin::symmetry::Spg_Record spg;
    bool ok = false;
    orbelin::symmetry::Read_Spg_Record_Bin(spg, rest, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(spg.Multiplicity, 48);
    s.at += static_cast<std::size_t>(rest.tellg());
  }
  EXPECT_EQ(s.i(), 1);  // one atom
  EXPECT_EQ(s.text(5), "Fedum");
  s.at += orbelin::crystal::Atom_Record_Bytes - 5;
  EXPECT_EQ(s.text(600), std::string(600, ' '));
  EXPECT_EQ(s.text(36), std::string(36, '\0'));
  EXPECT_EQ(s.i(), 0);
  EXPECT_EQ(s.r(), 2.0f);
  EXPECT_EQ(s.r(), 2.0f);
  for (const int v : {0, 0, 0, 1, 0}) EXPECT_EQ(s.i(), v);
  EXPECT_EQ(s.r(), 1.0f);
  EXPECT_EQ(s.r(), 2.0f);
  for (const int v : {0, 61, 61, 61, 0}) EXPECT_EQ(s.i(), v);
  EXPECT_EQ(s.r(), 20.0f);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(s.r(), 0.0f);
    EXPECT_EQ(s.r(), 1.0f);
  }
  for (int a = 0; a < 3; ++a) EXPECT_EQ(s.r(), 1.0f / 60.0f);
  EXPECT_EQ(s.r(), 5.0f);
  EXPECT_EQ(s.i(), 0);
  ASSERT_EQ(s.bytes.size() - s.at, 61u * 61u * 61u * 4u);
  int wrong = 0;
  for (int i = 0; i < 61; ++i)
    for (int j = 0; j < 61; ++j)
      for (int k = 0; k < 61; ++k) {
        const double x = -1 + 2 * i / 60.0, y = -1 + 2 * j / 60.0, z = -1 + 2 * k / 60.0;
        const double r = std::sqrt(x * x + y * y + z * z);
        const float v = s.r();
        if (std::abs(r - 1 / 1.05) < 1e-4) continue;  // on the surface
        if (v != (r < 1 / 1.05 ? 20.0f : 0.0f)) ++wrong;
      }
  EXPECT_EQ(wrong, 0);
}

// Strain: a phase numbered 12 gets two digits in its file names, and its
// diagram the strain title; a Gaussian isotropic strain U gives the same
// strain everywhere, C sqrt(U) / kappa of the Gaussian.
TEST(Size_Strain_Files, StrainFileOfAPhaseNumberedTwelve) {
  Test_Context t{1, 12, 40, 100, 20, 8};
  Scratch_Folder dir;
  t.rc.Work_Folder = dir.folder();
  t.rc.Code = "run";
  model::Pattern_Record& pat = t.rc.Model.pattern(1);
  pat.Uni = 0;
  pat.Lambda1 = 1.5406f;
  model::Phase_Record& ph = t.rc.Model.phase(12);
  orbelin::crystal::Build_Crystal_Cell({4, 4, 6}, {90, 90, 120}, ph.Cell, 'A');
  orbelin::symmetry::Set_SpaceGroup("P 63/m m c", ph.Spg);
  model::Phase_Pattern_Record& pp = t.rc.Model.phase_pattern(12, 1);
  pp.slot(model::Phase_Slot::X).value = 0.0f;
  pp.slot(model::Phase_Slot::Cell_A).value = ph.Cell.GR[0][0];
  pp.slot(model::Phase_Slot::Cell_B).value = ph.Cell.GR[1][1];
  pp.slot(model::Phase_Slot::Cell_C).value = ph.Cell.GR[2][2];
  pp.slot(model::Phase_Slot::Cell_F).value = 2 * ph.Cell.GR[0][1];
  pp.slot(model::Phase_Slot::U).value = 0.04f;  // U
  ASSERT_TRUE(Write_Strain_File(t.rc, 12, 1)) << t.rc.Engine_Error.message;
  const auto lines = lines_of(dir.read("run_strain_12.str"));
  ASSERT_EQ(lines.size(), 27u + 32851u);
  EXPECT_EQ(lines[4].substr(0, 30), "    4.0000    4.0000    6.0000");
  EXPECT_EQ(lines[8], "    Anisotropic mixing parameter Xi:   0.000000   +/-  0.000000");
  const double strain = 21.816616 * 0.2 * 2.1289341;
  for (const std::size_t i : {27u, 1000u, 27u + 32850u}) EXPECT_NEAR(field(lines[i], 16, 10), strain, 1e-3) << i;
  std::ifstream bin(dir.path / "run_strain_12.bin", std::ios::binary);
  std::string title(80, ' ');
  bin.read(title.data(), 80);
  EXPECT_EQ(title, " Micro-Strain Diagram" + std::string(59, ' '));
}

}  // namespace
}  // namespace engine::profile
