#include "orbelin/contour/peak_search.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/contour/fixtures_test.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/symmetry/construction.h"

namespace {

using namespace orbelin::contour;
using orbelin::Matrix;
using orbelin::Vec3F;
using orbelin::crystal::Cell_Type;
using orbelin::symmetry::Spg_Record;

Spg_Record Group(const std::string& symbol) {
  Spg_Record g;
  orbelin::symmetry::Set_SpaceGroup(symbol, g);
  return g;
}

Cell_Type Cell(float a, float b, float c, float alpha = 90, float beta = 90, float gamma = 90) {
  Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({a, b, c}, {alpha, beta, gamma}, cell);
  return cell;
}

// Fractional distance per axis to the nearest lattice image, in grid steps.
float Steps_Apart(const Vec3F& a, const std::vector<double>& b, const std::array<int, 3>& n) {
  float worst = 0;
  for (std::size_t c = 0; c < 3; ++c) {
    float d = a[c] - float(b[c]);
    d -= std::round(d);
    worst = std::max(worst, std::fabs(d) * float(n[c]));
  }
  return worst;
}

// Gaussian blobs at the symmetry images of each site (from cctbx): one
// peak per site, each at an image of its site within 0.02 of a grid step.
TEST(SearchPeaksRho, OnePeakPerSiteAtItsPosition) {
  const auto recs = contour_test::Read("peak_reference.txt");
  int groups = 0;
  for (std::size_t r = 0; r < recs.size(); ++r) {
    if (recs[r].key != "group") continue;
    ++groups;
    std::string symbol = recs[r].words[0];
    std::replace(symbol.begin(), symbol.end(), '_', ' ');
    const auto nums = recs[r].numbers_after(1);
    const Cell_Type cell = Cell(float(nums[0]), float(nums[1]), float(nums[2]), float(nums[3]),
                                float(nums[4]), float(nums[5]));
    const std::array<int, 3> n{int(nums[6]), int(nums[7]), int(nums[8])};
    const int n_sites = int(nums[9]);
    std::vector<std::vector<std::vector<double>>> images(static_cast<std::size_t>(n_sites));
    std::size_t q = r + 1;
    for (int s = 0; s < n_sites; ++s, q += 2) {
      const int count = std::stoi(recs[q].words[1]);
      const auto flat = recs[q + 1].numbers();
      for (int k = 0; k < count; ++k)
        images[std::size_t(s)].push_back({flat[std::size_t(3 * k)], flat[std::size_t(3 * k + 1)], flat[std::size_t(3 * k + 2)]});
    }
    // The map: a Gaussian of 0.35 angstrom at every image and its lattice
    // neighbours, heights 1 and 0.7.
    Rho_Map m(n[0], n[1], n[2]);
    for (int k = 0; k < n[2]; ++k)
      for (int j = 0; j < n[1]; ++j)
        for (int i = 0; i < n[0]; ++i) {
          double v = 0;
          for (int s = 0; s < n_sites; ++s)
            for (const auto& p : images[std::size_t(s)]) {
              Vec3F d{float(double(i) / n[0] - p[0]), float(double(j) / n[1] - p[1]), float(double(k) / n[2] - p[2])};
              for (auto& c : d) c -= std::round(c);
              const float dist = orbelin::geometry::Distance_Primitive({0, 0, 0}, d, cell);
              v += (s == 0 ? 1.0 : 0.7) * std::exp(-double(dist) * dist / (2 * 0.35 * 0.35));
            }
          m(i, j, k) = float(v);
        }
    const Spg_Record g = Group(symbol);
    int found = 10;
    Matrix<float> peaks;
    Search_Peaks_Rho(m, g, cell, found, peaks);
    EXPECT_EQ(found, n_sites) << symbol;
    for (int p = 0; p < std::min(found, n_sites); ++p) {
      const Vec3F x{peaks(0, std::size_t(p)), peaks(1, std::size_t(p)), peaks(2, std::size_t(p))};
      float best = 1e9f;
      for (const auto& im : images[std::size_t(p)]) best = std::min(best, Steps_Apart(x, im, n));
      EXPECT_LT(best, 0.02f) << symbol << " peak " << p;
      EXPECT_NEAR(peaks(3, std::size_t(p)), p == 0 ? 1.0f : 0.7f, 0.15f) << symbol;
      for (float c : x) {
        EXPECT_GE(c, 0.0f);
        EXPECT_LT(c, 1.0f);
      }
    }
  }
  EXPECT_EQ(groups, 4);
}

// Without ties in the scaled map the candidates are the points above all 18
// neighbours: scipy's maximum_filter with that footprint.
TEST(SearchPeaksRho, CandidatesAreTheNeighbourhoodMaxima) {
  const auto recs = contour_test::Read("peak_reference.txt");
  std::size_t r = 0;
  while (r < recs.size() && recs[r].key != "random") ++r;
  ASSERT_LT(r + 3, recs.size());
  const int n = std::stoi(recs[r].words[0]);
  const Rho_Map m = contour_test::Map_Of(n, n, n, recs[r + 1].numbers());
  const int count = std::stoi(recs[r + 2].words[0]);
  const auto flat = recs[r + 3].numbers();
  // A cell of 16 angstrom: no two maxima within 0.25 angstrom.
  const Cell_Type cell = Cell(16, 16, 16);
  int found = 200;
  Matrix<float> peaks;
  Search_Peaks_Rho(m, Group("P 1"), cell, found, peaks);
  ASSERT_EQ(found, count);
  std::vector<bool> matched(std::size_t(count), false);
  for (int p = 0; p < found; ++p) {
    const Vec3F x{peaks(0, std::size_t(p)), peaks(1, std::size_t(p)), peaks(2, std::size_t(p))};
    for (int c = 0; c < count; ++c) {
      const std::vector<double> grid{flat[std::size_t(3 * c)] / n, flat[std::size_t(3 * c + 1)] / n, flat[std::size_t(3 * c + 2)] / n};
      if (Steps_Apart(x, grid, {n, n, n}) <= 1.0f) {
        matched[std::size_t(c)] = true;
        EXPECT_EQ(peaks(3, std::size_t(p)), m(int(flat[std::size_t(3 * c)]), int(flat[std::size_t(3 * c + 1)]), int(flat[std::size_t(3 * c + 2)])));
      }
    }
  }
  for (int c = 0; c < count; ++c) EXPECT_TRUE(matched[std::size_t(c)]) << c;
  // Heights never increase along the list (thresholds in hundredths).
  for (int p = 1; p < found; ++p)
    EXPECT_LE(peaks(3, std::size_t(p)), peaks(3, std::size_t(p - 1)) + 0.01f * 1.5f);
}

TEST(SearchPeaksRho, EmptyMapsSignsAndStops) {
  const Cell_Type cell = Cell(10, 10, 10);
  const Spg_Record p1 = Group("P 1");
  Matrix<float> peaks;
  int found = 3;
  Search_Peaks_Rho(Rho_Map(8, 8, 8, 0.0f), p1, cell, found, peaks);
  EXPECT_EQ(found, 0);
  for (std::size_t c = 0; c < peaks.cols(); ++c) EXPECT_EQ(peaks(3, c), 0.0f);
  // A deep minimum: found in absolute-value mode with its negative value.
  Rho_Map hole(8, 8, 8, 0.0f);
  hole(3, 4, 5) = -5.0f;
  hole(1, 1, 1) = 1.0f;
  found = 1;
  Search_Peaks_Rho(hole, p1, cell, found, peaks, true);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(peaks(3, 0), -5.0f);
  EXPECT_FLOAT_EQ(peaks(0, 0), 3.0f / 8.0f);
  found = 5;
  Search_Peaks_Rho(hole, p1, cell, found, peaks);
  EXPECT_EQ(found, 1);  // the minimum is no maximum
  EXPECT_EQ(peaks(3, 0), 1.0f);
  // The search stops at the number wanted.
  Rho_Map three(8, 8, 8, 0.0f);
  three(1, 1, 1) = 3.0f;
  three(5, 5, 5) = 2.0f;
  three(1, 5, 3) = 1.0f;
  found = 2;
  Search_Peaks_Rho(three, p1, cell, found, peaks);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(peaks(3, 1), 2.0f);
}

// The refinement is exact when the logarithms follow a quadratic.
TEST(RefinePeakPosition, StationaryPointOfTheLogQuadratic) {
  Scaled_Map m(8, 8, 8);
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) {
        const double x = i - 4 - 0.3, y = j - 4 + 0.2, z = k - 4 - 0.1;
        m(i, j, k) = int(std::lround(1e9 * std::exp(-(x * x + 1.5 * y * y + z * z + 0.4 * x * y) / 4)));
      }
  const Vec3F p = Refine_Peak_Position(m, 4, 4, 4);
  EXPECT_NEAR(p[0] * 8, 4.3, 1e-3);
  EXPECT_NEAR(p[1] * 8, 3.8, 1e-3);
  EXPECT_NEAR(p[2] * 8, 4.1, 1e-3);
  // Equal values at the point and its x neighbour, falling off alike on
  // both sides of their midpoint: half a step towards the neighbour.
  Scaled_Map twin(8, 8, 8);
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 8; ++i) {
        const double x = i - 4.5, y = j - 4, z = k - 4;
        twin(i, j, k) = int(std::lround(1e6 * std::exp(-(x * x + y * y + z * z) / 3)));
      }
  EXPECT_EQ(twin(4, 4, 4), twin(5, 4, 4));
  const Vec3F h = Refine_Peak_Position(twin, 4, 4, 4);
  EXPECT_NEAR(h[0] * 8, 4.5, 1e-3);
  EXPECT_NEAR(h[1] * 8, 4.0, 1e-3);
}

// One site across a cell face is one peak: distances go to the nearest
// lattice image.
TEST(AddUniquePeak, DuplicatesAcrossACellFace) {
  const Cell_Type cell = Cell(10, 10, 10);
  const Spg_Record p1 = Group("P 1");
  Matrix<float> peaks;
  int n = 0;
  EXPECT_TRUE(Add_Unique_Peak({0.004f, 0.5f, 0.5f, 3.0f}, p1, cell, n, peaks));
  EXPECT_FALSE(Add_Unique_Peak({0.996f, 0.5f, 0.5f, 2.0f}, p1, cell, n, peaks));
  EXPECT_TRUE(Add_Unique_Peak({0.5f, 0.5f, 0.5f, 2.0f}, p1, cell, n, peaks));
  EXPECT_EQ(n, 2);
  // Symmetry images count too: in P -1 the inverse of a listed site.
  const Spg_Record pm1 = Group("P -1");
  n = 0;
  EXPECT_TRUE(Add_Unique_Peak({0.2f, 0.3f, 0.4f, 1.0f}, pm1, cell, n, peaks));
  EXPECT_FALSE(Add_Unique_Peak({0.8f, 0.7f, 0.6f, 1.0f}, pm1, cell, n, peaks));
}

}  // namespace
