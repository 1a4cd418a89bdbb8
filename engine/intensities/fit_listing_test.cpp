#include "engine/intensities/fit_listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/intensities/agreement.h"
#include "engine/intensities/merge_files.h"
#include "engine/intensities/test_support_test.h"
#include "engine/run/run_files.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"

namespace engine::intensities {
namespace {

using model::Phase_Slot;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) r.push_back(l);
  return r;
}

std::size_t Find(const std::vector<std::string>& lines, const std::string& what, std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(what) != std::string::npos) return i;
  return lines.size();
}

// One phase of integrated intensities (scale 2) in a scratch folder, the
// listing and summary open; reflections are added from the top row down.
struct Listed_Job : testing::Job {
  run::testing::Scratch_Folder dir;
  int count = 0;
  explicit Listed_Job(int ipow) : Job(1, 60, 4) {
    rc.Work_Folder = dir.folder();
    rc.Code = "lst";
    pp().Irf = 4;
    pp().iPow = ipow;
    pp().Rmub = 1.0f;
    pp().slot(Phase_Slot::Scale).value = 2.0f;
    m.phase(1).Name = "Phase one";
    run::Open_Run_File(rc, 2, 0, 0);
  }
  void add(int h, int k, int l, float FF, float Iobs, float sigma, float s, int cod = 1) {
    auto& A = rc.Arrays;
    const auto r = static_cast<std::size_t>(rc.Dims.MaxREFLX - count);
    ++count;
    pp().Nrefl_Int = count;
    A.IREFS(r, 1) = run::Reflection_Code{1, 1, h, k, l}.Encode();
    A.ICOD(r, 1) = cod;
    A.FF(r, 1) = FF;
    A.CORR(r, 1) = 1.0f;
    A.FOBS(r, 1) = Iobs;
    A.SIGM(r, 1) = sigma;
    A.REFS(r, model::Refs_Column::Spacing, 1) = s;
    if (Iobs >= 0.0f) {
      ++pp().Int_Stats.Nobserv;
      pp().Int_Stats.SumF2 += Iobs;
      pp().Int_Stats.SumF += std::sqrt(Iobs);
    }
  }
  std::string listing() {
    run::Close_All_Channels(rc);
    return dir.read("lst.out");
  }
};

// A group of three overlapped powder reflections, then a weak reflection
// below Rmub sigma: two member lines, the closing pair whose second line
// holds the group's observation and calculated sum, and the weak one
// flagged " Excl" and left out of the profile list, which starts with the
// title after "COMM" and is ordered by sin(theta)/lambda.
TEST(Final_Reflection_Listing, PowderGroupsExclusionsAndProfileList) {
  Listed_Job job(2);
  job.m.Title = "COMM Overlapped test";
  job.m.pattern(1).Prf = 1;
  job.add(1, 0, 0, 10.0f, -1.0f, 0.0f, 0.30f);
  job.add(0, 1, 0, 20.0f, -1.0f, 0.0f, 0.30f);
  job.add(0, 0, 1, 30.0f, 250.0f, 10.0f, 0.30f);
  job.add(1, 1, 0, 4.0f, 5.0f, 10.0f, 0.20f);
  job.add(1, 1, 1, 50.0f, 90.0f, 5.0f, 0.10f);
  Write_Integrated_Fit_Listing(job.rc, 1, 1, 1, 3);
  const std::vector<std::string> out = Lines(job.listing());
  const std::size_t head = Find(out, " => Ical= scale*j*LP*Corr*F2  (C.W.)");
  ASSERT_LT(head, out.size());
  EXPECT_EQ(out[head + 1].substr(0, 63), "   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)");
  // Member lines: indices, multiplicity, 13 blanks, their own Ical.
  EXPECT_EQ(out[head + 2].substr(0, 48), "   1   0   0   0     0" + std::string(13, ' ') + "      20.0000");
  EXPECT_EQ(out[head + 3].substr(0, 48), "   0   1   0   0     0" + std::string(13, ' ') + "      40.0000");
  // The closing pair: Iobs 250, the group's sum 2 (10 + 20 + 30) = 120,
  // (250 - 120) / 10.
  EXPECT_EQ(out[head + 4].substr(0, 48), "   0   0   1   0     0" + std::string(13, ' ') + "      60.0000");
  EXPECT_EQ(out[head + 5], std::string(22, ' ') + "     250.0000     120.0000" + std::string(14, ' ') +
                               "       13.0000     ");
  EXPECT_EQ(out[head + 7], std::string(22, ' ') + "       5.0000       8.0000" + std::string(14, ' ') +
                               "        0.0000 Excl");
  const std::vector<std::string> prf = Lines(job.dir.read("lst.prf"));
  ASSERT_EQ(prf.size(), 4u);
  EXPECT_EQ(prf[0], " Overlapped test");
  EXPECT_EQ(prf[2].substr(0, 77), "     0.10000       90.00      100.00        5.00       -2.00   1   1   1    0");
  EXPECT_EQ(prf[3].substr(0, 77), "     0.30000      250.00      120.00       10.00       13.00   0   0   1    0");
  // Powder data make no bad-reflection lines.
  EXPECT_EQ(Lines(job.dir.read("lst_bad_refl.hkl")).size(), 5u);
}

// Single-crystal data with Fou 5: the bad-reflection list takes the
// reflections above 0.6 of the last summary's largest |Dif/sig|; the
// Fourier lines of the last phase are merged (Friedel pairs of neutron
// data equivalent) into the data-reduction file and the Fourier file holds
// the unique reflections.
TEST(Final_Reflection_Listing, SingleCrystalBadListAndFourierMerge) {
  Listed_Job job(0);
  job.m.Cry = 1;
  job.m.pattern(1).Job = 1;
  job.m.pattern(1).Fou = 5;
  orbelin::symmetry::Set_SpaceGroup("P -1", job.m.phase(1).Spg);
  run::Open_Run_File(job.rc, 7, 1, 0);
  job.add(1, 0, 0, 50.0f, 104.0f, 2.0f, 0.125f);   // Dif/sig 2
  job.add(-1, 0, 0, 50.0f, 92.0f, 1.0f, 0.125f);   // -8
  job.add(0, 2, 0, 25.0f, 50.0f, 1.0f, 0.2f);      // 0
  job.rc.State<Listing_State>().Max_Delta_Sigma = 10.0f;
  Write_Integrated_Fit_Listing(job.rc, 1, 1, 1, 3);
  const std::vector<std::string> out = Lines(job.listing());
  const std::size_t head = Find(out, " => F2cal= scale*Corr*F2");
  ASSERT_LT(head + 4, out.size());
  EXPECT_EQ(out[head + 3].substr(0, 76),
            "  -1   0   0   0     1      92.0000     100.0000        0.0000       -8.0000");
  const std::vector<std::string> bad = Lines(job.dir.read("lst_bad_refl.hkl"));
  ASSERT_EQ(bad.size(), 6u);
  EXPECT_EQ(bad[2], "  => PCR-file:lst.pcr");
  EXPECT_EQ(bad[5], "  -1   0   0   0     1      92.0000     100.0000       -8.0000");
  const std::vector<std::string> fou = Lines(job.dir.read("lst.fou"));
  ASSERT_EQ(fou.size(), 2u);
  // The pair's weighted mean of Fo = sqrt(50) sqrt(I/100): weights 1/sigma(F)^2.
  EXPECT_EQ(fou[0].substr(0, 12), "   1   0   0");
  EXPECT_EQ(fou[1].substr(0, 12), "   0   2   0");
  const std::vector<std::string> mrg = Lines(job.dir.read("lst.mrg"));
  EXPECT_EQ(mrg[0], " DATA REDUCTION FILE ");
  const std::size_t totals = Find(mrg, " => Number of reflections read");
  ASSERT_LT(totals + 2, mrg.size());
  EXPECT_EQ(mrg[totals], " => Number of reflections read               :      3");
  EXPECT_EQ(mrg[totals + 1], " => Number of valid independent   reflections:      2");
  EXPECT_EQ(mrg[totals + 2], " => Number of equivalent          reflections:      2");
  // The group summary shows NEqv 2 and the places of its members.
  const std::size_t group = Find(mrg, "   =>   1   0   0");
  ASSERT_LT(group, mrg.size());
  EXPECT_EQ(mrg[group].substr(0, 35), "   =>   1   0   0     2     1     2");
}

TEST(Final_Reflection_Listing, FourierMergeRefusesAMalformedLine) {
  testing::Job job;
  orbelin::symmetry::Set_SpaceGroup("P 1", job.m.phase(1).Spg);
  std::istringstream in("   1   0   0      1.000000     0.000000     1.000000     0.100000     0.125000\n"
                        "   1   0   x      1.000000     0.000000     1.000000     0.100000     0.125000\n");
  std::ostringstream mrg, fou;
  EXPECT_FALSE(Merge_Fourier_Text(job.rc, in, "x.fou", 1, mrg, fou));
  EXPECT_NE(job.cc.text().find("x.fou, line 2: no l"), std::string::npos) << job.cc.text();
  EXPECT_TRUE(mrg.str().empty());
  EXPECT_TRUE(fou.str().empty());
}

// The Fourier merge scans the rows by s: equivalents meet while their s
// differ by at most 1e-5 (the file's 0.125010 against 0.125000, with a row
// that is not their equivalent between them), never beyond (0.125011: the
// entries of a second phase of another cell keep their own line).
TEST(Final_Reflection_Listing, FourierMergeWithinTheSWindow) {
  testing::Job job;
  job.m.pattern(1).Job = 1;  // Friedel pairs merge
  orbelin::symmetry::Set_SpaceGroup("P 1", job.m.phase(1).Spg);
  auto row = [](const char* hkl, double fo, const char* s) {
    char b[128];
    std::snprintf(b, sizeof b, "%s%14.6f%14.6f%14.6f%14.6f%s\n", hkl, 10.0, 0.0, fo, 1.0, s);
    return std::string(b);
  };
  struct Case {
    const char* s_minus;  // s of -1 0 0
    std::vector<std::string> merged;  // the lines of the rewritten file, h k l and Fo
  };
  const Case cases[] = {
      {"      0.125010", {"   1   0   0   11.00000000", "   0   2   0   30.00000000"}},
      {"      0.125011", {"   1   0   0   10.00000000", "   0   2   0   30.00000000", "  -1   0   0   12.00000000"}},
  };
  for (const Case& c : cases) {
    std::istringstream in(row("   1   0   0", 10.0, "      0.125000") + row("   0   2   0", 30.0, "      0.125005") +
                          row("  -1   0   0", 12.0, c.s_minus));
    std::ostringstream mrg, fou;
    ASSERT_TRUE(Merge_Fourier_Text(job.rc, in, "x.fou", 1, mrg, fou)) << job.cc.text();
    std::vector<std::string> got;
    for (const std::string& l : Lines(fou.str())) got.push_back(l.substr(0, 26));
    EXPECT_EQ(got, c.merged) << c.s_minus;
  }
}

// The magnetic merge: equal s and calculated intensity merge whatever the
// indices, two adjacent rows of sigma 1 with the merged sigma 2; a unique
// reflection whose calculated value is not above 0.01 is in the
// data-reduction file only; the stem carries every digit.
TEST(Final_Reflection_Listing, MagneticMergeFilesAndRF) {
  testing::Job job(1, 60, 4);
  run::testing::Scratch_Folder dir;
  job.rc.Work_Folder = dir.folder();
  job.rc.Code = "mag";
  job.m.Title = "Magnetic test";
  auto& pp = job.pp();
  pp.Irf = 4;
  pp.Int_Lambda = 1.5f;
  pp.slot(Phase_Slot::Scale).value = 1.0f;
  auto& A = job.rc.Arrays;
  const struct {
    int h, k, l;
    float FF, obs, sigma, s;
  } rows[] = {{1, 0, 0, 10.0f, 11.0f, 1.0f, 0.1f},
              {0, 1, 0, 10.0f, 9.0f, 1.0f, 0.1f},
              {0, 0, 1, 12.0f, 12.0f, 1.0f, 0.1f},
              {1, 1, 1, 0.005f, 0.5f, 1.0f, 0.3f}};
  for (int i = 0; i < 4; ++i) {
    const auto r = static_cast<std::size_t>(60 - i);
    A.IREFS(r, 1) = run::Reflection_Code{1, 1, rows[i].h, rows[i].k, rows[i].l}.Encode();
    A.ICOD(r, 1) = 1;
    A.FF(r, 1) = rows[i].FF;
    A.CORR(r, 1) = 1.0f;
    A.FOBS(r, 1) = rows[i].obs;
    A.SIGM(r, 1) = rows[i].sigma;
    A.REFS(r, model::Refs_Column::Spacing, 1) = rows[i].s;
  }
  pp.Nrefl_Int = 4;
  // A file of the user's whose title begins with the job's is kept.
  const std::string users = "Magnetic test, my own merge\n(3i4,2f13.4,i3,4f8.4)\n!  Lambda  Itypdata  iPow \n";
  dir.write("mag_1_1_merged.int", users);
  // |10 - 10| + |12 - 12| + |0.5 - 0.005| over 10 + 12 + 0.5.
  EXPECT_NEAR(Merge_Magnetic_Reflections(job.rc, 1, 1), 100.0 * 0.495 / 22.5, 1e-3);
  EXPECT_EQ(dir.read("mag_1_1_merged.int.bak"), users);
  // The file of the merge is its own: a second merge makes no copy of it.
  Merge_Magnetic_Reflections(job.rc, 1, 1);
  EXPECT_FALSE(dir.exists("mag_1_1_merged.int.bak.2"));
  const std::vector<std::string> mint = Lines(dir.read("mag_1_1_merged.int"));
  ASSERT_EQ(mint.size(), 6u);
  EXPECT_EQ(mint[0], "Magnetic test");
  EXPECT_EQ(mint[1], "(3i4,2f13.4,i3,4f8.4)");
  EXPECT_EQ(mint[4], "   1   0   0      10.0000       2.0000  1 10.0000  0.1000");
  EXPECT_EQ(mint[5], "   0   0   1      12.0000       1.0000  1 12.0000  0.1000");
  const std::vector<std::string> mrg = Lines(dir.read("mag_1_1.mrg"));
  EXPECT_NE(Find(mrg, "   1   1   1       0.5000       1.0000  1  0.0050  0.3000"), mrg.size());
  EXPECT_NE(Find(mrg, " => Number of equivalent          reflections:      2"), mrg.size());
}

// The interaction vector is the part of M perpendicular to the scattering
// vector, in an oblique cell too.
TEST(Final_Reflection_Listing, InteractionVectorIsPerpendicular) {
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({5.0f, 6.0f, 7.0f}, {80.0f, 100.0f, 110.0f}, cell);
  const std::array<std::complex<float>, 3> M{std::complex<float>(1.0f, 0.5f), std::complex<float>(-2.0f, 0.0f),
                                             std::complex<float>(0.5f, -1.0f)};
  const std::array<float, 3> H{1.0f, -2.0f, 3.0f};
  const auto V = Interaction_Vector(cell, M, H);
  // Cartesian: V = sum V_i a_i / |a_i|; its product with H* vanishes, and
  // M - V is parallel to H*.
  for (int part = 0; part < 2; ++part) {
    double dot = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
      const float v = part == 0 ? V[i].real() : V[i].imag();
      dot += v / cell.Lengths[i] * H[i];  // a_i . H* = H_i
    }
    EXPECT_NEAR(dot, 0.0, 1e-5);
  }
  const orbelin::crystal::Cell_Type cubic = [] {
    orbelin::crystal::Cell_Type c;
    orbelin::crystal::Build_Crystal_Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, c);
    return c;
  }();
  const auto W = Interaction_Vector(cubic, M, {1.0f, 0.0f, 0.0f});
  EXPECT_NEAR(std::abs(W[0]), 0.0f, 1e-6f);
  EXPECT_NEAR(W[1].real(), -2.0f, 1e-6f);
  EXPECT_NEAR(W[2].imag(), -1.0f, 1e-6f);
}

}  // namespace
}  // namespace engine::intensities
