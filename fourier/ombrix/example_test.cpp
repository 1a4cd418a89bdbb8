// The reflection file the engine writes for the bundled PbSO4 example, made
// into an observed Fourier map: the highest peaks are the Pb, S and O sites.
#include <gtest/gtest.h>

#include <algorithm>

#include "fourier/ombrix/run_support_test.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::ombrix {
namespace {

using testing::Scratch_Folder;
using testing::Test_Run;
using testing::Testdata;

TEST(PbSO4Example, PeaksOfTheObservedMapAreTheAtoms) {
  Scratch_Folder dir;
  dir.Copy("pbso4/pbso4.inp");
  dir.Copy("pbso4/pbso4.fou");
  Test_Run t;
  ASSERT_EQ(t.Main_In(dir, {"pbso4"}), 0) << dir.Read("pbso4.fout");
  for (const char* f : {"pbso4.fout", "pbso4.pks", "pbso4.bin", "pbso4.vts", "pbso4.pdb", "pbso4.pgrid"})
    EXPECT_TRUE(dir.Has(f)) << f;
  // The merged list of the binary map: each atom carries the number of the
  // peak on it.
  orbelin::geometry::Map_File_Record m;
  std::vector<float> rho;
  std::string message;
  std::ifstream bin(dir / "pbso4.bin", std::ios::binary);
  ASSERT_TRUE(orbelin::geometry::Read_Map_File(bin, m, rho, message)) << message;
  ASSERT_EQ(m.n_peaks, 15);
  std::vector<float> density(16, 0.0f);
  {
    const std::vector<std::string> lines = dir.Lines("pbso4.pks");
    ASSERT_EQ(lines.size(), 19u);
    for (std::size_t i = 4; i < lines.size(); ++i) density[i - 3] = std::stof(lines[i].substr(51));
  }
  std::vector<int> site_peak;
  for (const auto& a : m.peak_atoms.Atoms) {
    if (a.Label.rfind("Pk_", 0) == 0) break;
    const std::string number(orbelin::text::Trim(a.Chem_Symbol));
    ASSERT_TRUE(!number.empty() && std::all_of(number.begin(), number.end(), ::isdigit)) << a.Label << " has no peak";
    site_peak.push_back(std::stoi(number));
  }
  ASSERT_EQ(site_peak.size(), 5u);  // Pb, S, O1, O2, O3
  // The peaks of either sign; by density the positive ones are Pb first, S
  // second, the three O sites next.
  std::vector<int> positive;
  for (int p = 1; p <= 15; ++p)
    if (density[static_cast<std::size_t>(p)] > 0.0f) positive.push_back(p);
  std::sort(positive.begin(), positive.end(),
            [&](int a, int b) { return density[static_cast<std::size_t>(a)] > density[static_cast<std::size_t>(b)]; });
  ASSERT_GE(positive.size(), 5u);
  EXPECT_EQ(positive[0], site_peak[0]);
  EXPECT_EQ(positive[1], site_peak[1]);
  std::vector<int> oxygens(site_peak.begin() + 2, site_peak.end()), next(positive.begin() + 2, positive.begin() + 5);
  std::sort(oxygens.begin(), oxygens.end());
  std::sort(next.begin(), next.end());
  EXPECT_EQ(next, oxygens);
}

}  // namespace
}  // namespace fourier::ombrix
