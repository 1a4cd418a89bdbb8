// The structure-report CIF of a single-crystal refinement (Rpa -1) against
// the oblique (monoclinic, beta 104.2 degrees) simulated set: the
// equivalent isotropic U of the metric and its deviation from the whole
// covariance, the refinement items of the run and the wavelength, each
// recomputed here from the files the run wrote and read (the cell and U's
// of the CIF, the listing's table of F2obs and F2cal, the deviations and
// the header of the intensity file).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/engine_services.h"
#include "engine/console/sharp_crystal_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/job/run_driver.h"
#include "engine/model/slots.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::console {
namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

// The set with the CIF written (Rpa -1) and O2 anisotropic, its betas fixed
// at a tensor with a large U13 (U = 0.020 0.010 0.030 0 0.015 0 on the
// reciprocal axes); the betas of Fe take the numbers 6, 8 and 10 to 13.
Edits cif_edits() {
  return {{"   0   2   0   0   0   0", "   0   2   0  -1   0   0"},
          {"      14    !Number", "      13    !Number"},
          {"     61.00   101.00   111.00   121.00   131.00   141.00", "     61.00    81.00   101.00   111.00   121.00   131.00"},
          {"O2     O      0.76300  0.15870  0.47020  1.00000   1.00000   0   0   0    0\n"
           "                  0.00     0.00     0.00    81.00      0.00\n",
           "O2     O      0.76300  0.15870  0.47020  0.00000   1.00000   0   0   2    0\n"
           "                  0.00     0.00     0.00     0.00      0.00\n"
           "  0.01425  0.00389  0.01583  0.00000  0.00920  0.00000\n"
           "      0.00     0.00     0.00     0.00     0.00     0.00\n"}};
}

// The value of a CIF item (its first word after the key), "(missing)" when absent.
std::string item(const std::string& cif, const std::string& key) {
  std::istringstream in(cif);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + " ", 0) == 0) {
      std::istringstream s(line.substr(key.size()));
      std::string v;
      s >> v;
      return v;
    }
  return "(missing)";
}

// The whole text after a CIF item's key, without the blanks around it.
std::string item_text(const std::string& cif, const std::string& key) {
  std::istringstream in(cif);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + " ", 0) == 0) return std::string(orbelin::text::Trim(line.substr(key.size())));
  return "(missing)";
}

// A number written as value(su): the value and its su (0 without one).
std::pair<double, double> value_su(const std::string& text) {
  const std::size_t open = text.find('(');
  const double v = std::stod(text.substr(0, open));
  if (open == std::string::npos) return {v, 0.0};
  const std::size_t point = text.find('.');
  const int decimals = point == std::string::npos || point > open ? 0 : static_cast<int>(open - point - 1);
  return {v, std::stod(text.substr(open + 1)) * std::pow(10.0, -decimals)};
}

// The words of the CIF row that begins with " LABEL ", the first such row
// (`which` 0) or the second (1: the anisotropic loop's).
std::vector<std::string> row(const std::string& cif, const std::string& label, int which) {
  std::istringstream in(cif);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(" " + label + " ", 0) == 0 && which-- == 0) {
      std::istringstream s(line);
      std::vector<std::string> words;
      for (std::string w; s >> w;) words.push_back(w);
      return words;
    }
  return {};
}

// The cell of the CIF and its direct metric tensor.
struct Metric {
  std::array<std::array<double, 3>, 3> G{};
  std::array<double, 3> reciprocal{};  // a*, b*, c*
  explicit Metric(const std::string& cif) {
    const double a = value_su(item(cif, "_cell_length_a")).first, b = value_su(item(cif, "_cell_length_b")).first,
                 c = value_su(item(cif, "_cell_length_c")).first;
    const double d = std::numbers::pi / 180.0;
    const double ca = std::cos(d * value_su(item(cif, "_cell_angle_alpha")).first),
                 cb = std::cos(d * value_su(item(cif, "_cell_angle_beta")).first),
                 cg = std::cos(d * value_su(item(cif, "_cell_angle_gamma")).first);
    G = {{{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}}};
    // The reciprocal lengths from the inverse of G: a*^2 = cofactor / det.
    const double det = G[0][0] * (G[1][1] * G[2][2] - G[1][2] * G[2][1]) - G[0][1] * (G[1][0] * G[2][2] - G[1][2] * G[2][0]) +
                       G[0][2] * (G[1][0] * G[2][1] - G[1][1] * G[2][0]);
    reciprocal = {std::sqrt((G[1][1] * G[2][2] - G[1][2] * G[1][2]) / det),
                  std::sqrt((G[0][0] * G[2][2] - G[0][2] * G[0][2]) / det),
                  std::sqrt((G[0][0] * G[1][1] - G[0][1] * G[0][1]) / det)};
  }
  // (1/3) sum_ij U^ij a*_i a*_j a_i . a_j of U11 U22 U33 U12 U13 U23.
  double Ueq(const std::array<double, 6>& u) const {
    static constexpr int I[6] = {0, 1, 2, 0, 0, 1}, J[6] = {0, 1, 2, 1, 2, 2};
    double sum = 0.0;
    for (int k = 0; k < 6; ++k)
      sum += (k < 3 ? 1.0 : 2.0) * u[static_cast<std::size_t>(k)] * reciprocal[static_cast<std::size_t>(I[k])] *
             reciprocal[static_cast<std::size_t>(J[k])] * G[static_cast<std::size_t>(I[k])][static_cast<std::size_t>(J[k])];
    return sum / 3.0;
  }
  // d Ueq / d beta_k (beta11 ... beta23, exp -(beta11 h^2 + ... + 2 beta12 hk ...)):
  // U^ij = beta_ij / (2 pi^2 a*_i a*_j).
  double dUeq_dbeta(int k) const {
    static constexpr int I[6] = {0, 1, 2, 0, 0, 1}, J[6] = {0, 1, 2, 1, 2, 2};
    return (k < 3 ? 1.0 : 2.0) * G[static_cast<std::size_t>(I[k])][static_cast<std::size_t>(J[k])] /
           (6.0 * std::numbers::pi * std::numbers::pi);
  }
};

// One reflection of the listing's final table.
struct Listed {
  int cod = 0;
  double F2obs = 0, F2cal = 0;
};

// The final table of the listing (after its last header), by "h k l".
std::map<std::string, Listed> final_table(const std::string& listing) {
  std::map<std::string, Listed> out;
  const std::size_t head = listing.rfind("   h   k   l ivk   cod      F2obs         F2cal");
  std::istringstream in(listing.substr(head == std::string::npos ? listing.size() : head));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream s(line);
    int h = 0, k = 0, l = 0, ivk = 0;
    Listed r;
    if (!(s >> h >> k >> l >> ivk >> r.cod >> r.F2obs >> r.F2cal)) break;
    out[std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l)] = r;
  }
  return out;
}

// The deviations of the intensity file, by "h k l".
std::map<std::string, double> sigmas(const std::string& data) {
  std::map<std::string, double> out;
  std::istringstream in(data);
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    std::istringstream s(line);
    int h = 0, k = 0, l = 0;
    double f2 = 0, sigma = 0;
    if (n >= 3 && s >> h >> k >> l >> f2 >> sigma)
      out[std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l)] = sigma;
  }
  return out;
}

struct Cif_Run {
  testing::Sharp_Crystal sx;
  run::testing::Captured_Context c;
  std::string cif, listing;
  explicit Cif_Run(const Edits& more) : sx(12, with(more)) {
    c.rc.Work_Folder = sx.dir.folder();
    c.rc.Code = "sx";
    Install_Engine_Services(c.rc);
    job::Run_PCR_Job(c.rc, 0);
    EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << c.text();
    cif = sx.dir.read("sx.cif");
    listing = sx.dir.read("sx.out");
  }
  static Edits with(Edits more) {
    Edits e = cif_edits();
    e.insert(e.end(), more.begin(), more.end());
    return e;
  }
};

// The equivalent U of the metric: O2's (fixed betas, written without a su)
// from its own U's and the cell of the file (the formula below gives what
// cctbx's adptbx gives from them), 0.0015 away from the mean of U11, U22 and
// U33 that the file gave before; Fe's su from the covariance of its six
// refined betas, (6) where the mean of the three su gave (8).
TEST(CrystalCIF, UeqOfTheMetricWithItsDeviation) {
  Cif_Run r({});
  const Metric g(r.cif);
  const std::vector<std::string> o2 = row(r.cif, "O2", 0), o2_u = row(r.cif, "O2", 1);
  ASSERT_GE(o2.size(), 8u) << r.cif;
  ASSERT_GE(o2_u.size(), 7u) << r.cif;
  EXPECT_EQ(o2[6], "Uani");
  std::array<double, 6> u{};
  for (std::size_t k = 0; k < 6; ++k) u[k] = value_su(o2_u[k + 1]).first;
  const double ueq = value_su(o2[4]).first;
  EXPECT_NEAR(ueq, g.Ueq(u), 2e-5) << o2[4];
  EXPECT_GT(std::fabs(ueq - (u[0] + u[1] + u[2]) / 3.0), 1e-3);
  // Fe: the value from its U's within their rounding, the su from the
  // covariance of the run's parameters.
  const std::vector<std::string> fe = row(r.cif, "Fe", 0), fe_u = row(r.cif, "Fe", 1);
  ASSERT_GE(fe.size(), 8u);
  ASSERT_GE(fe_u.size(), 7u);
  std::array<double, 6> fu{};
  for (std::size_t k = 0; k < 6; ++k) fu[k] = value_su(fe_u[k + 1]).first;
  const auto [fe_ueq, fe_su] = value_su(fe[4]);
  EXPECT_NEAR(fe_ueq, g.Ueq(fu), 1.5e-4) << fe[4];
  const model::Atom_Record& atom = r.c.rc.Model.atom(1);
  double var = 0.0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const model::Param_Slot& si = atom.slot(model::Atom_Column::Beta11 + i);
      const model::Param_Slot& sj = atom.slot(model::Atom_Column::Beta11 + j);
      ASSERT_GT(si.number, 0);
      var += g.dUeq_dbeta(i) * g.dUeq_dbeta(j) * si.code * sj.code *
             r.c.rc.Arrays.RJAC(static_cast<std::size_t>(si.number), static_cast<std::size_t>(sj.number));
    }
  EXPECT_NEAR(fe_su, std::sqrt(var), 0.5e-4 + 1e-9) << fe[4] << " against " << std::sqrt(var);
}

// The refinement items of the run: the counts of the intensity file's
// reflections and of those fitted (F^2 >= 0 sigma), R on F over both,
// wR on F^2 and the goodness of fit over the fitted ones, with the weights
// the items name; the data reduction named by no program.  (Every item was
// "?", and the data reduction "NUBREX" for data no program of the suite
// reduced; refined alone, with Cry 1, the items stayed "?".)
TEST(CrystalCIF, RefinementItemsAreTheRunsFigures) {
  struct Case {
    const char* what;
    Edits edits;
    const char* details;
    double a, b;  // w = 1 / (sigma^2 + (a P)^2 + b P), P = (Fo^2 + 2 Fc^2) / 3
  };
  const Case cases[] = {
      {"weights 1/sigma^2 (Iwg 0)", {}, "'w=1/\\s^2^(Fo^2^)'", 0.0, 0.0},
      {"the weights of a WGHT line (Iwg 3)",
       {{"   1   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1",
         "   1   0   0   0   0   0   3   0   0   0   0   0   0   1  !-> Patt#: 1\nWGHT  0.0282  0.3122  0.0  0.0  0.0  0.333333"}},
       "'w=1/[\\s^2^(Fo^2^)+(0.0282P)^2^+0.3122P] where P=(Fo^2^+2Fc^2^)/3'", 0.0282, 0.3122},
      {"intensities refined alone (Cry 1)",
       {{"!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0", "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   1   0   0"}},
       "'w=1/\\s^2^(Fo^2^)'", 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cif_Run r(c.edits);
    const std::map<std::string, Listed> table = final_table(r.listing);
    const std::map<std::string, double> sigma = sigmas(r.sx.dir.read("sx.int"));
    ASSERT_EQ(table.size(), 179u);
    int all = 0, fitted = 0;
    double dF_all = 0, F_all = 0, dF = 0, F = 0, wd2 = 0, wo2 = 0;
    for (const auto& [hkl, x] : table) {
      if (x.cod == 0) continue;
      const double fo = std::sqrt(std::max(x.F2obs, 0.0)), fc = std::sqrt(std::fabs(x.F2cal));
      ++all;
      dF_all += std::fabs(fo - fc);
      F_all += fo;
      if (x.F2obs < 0.0) continue;
      ++fitted;
      dF += std::fabs(fo - fc);
      F += fo;
      const double P = (x.F2obs + 2.0 * x.F2cal) / 3.0, s = sigma.at(hkl);
      const double w = 1.0 / (s * s + c.a * c.a * P * P + c.b * P);
      wd2 += w * (x.F2obs - x.F2cal) * (x.F2obs - x.F2cal);
      wo2 += w * x.F2obs * x.F2obs;
    }
    ASSERT_GT(all, fitted);
    EXPECT_EQ(item(r.cif, "_reflns_number_total"), std::to_string(all));
    EXPECT_EQ(item(r.cif, "_reflns_number_gt"), std::to_string(fitted));
    EXPECT_EQ(item(r.cif, "_refine_ls_number_reflns"), std::to_string(fitted));
    EXPECT_EQ(item(r.cif, "_reflns_threshold_expression"), "'F^2^>=0.0\\s(F^2^)'");
    EXPECT_EQ(item(r.cif, "_refine_ls_structure_factor_coef"), "Fsqd");
    EXPECT_NEAR(std::stod(item(r.cif, "_refine_ls_R_factor_all")), dF_all / F_all, 1e-4);
    EXPECT_NEAR(std::stod(item(r.cif, "_refine_ls_R_factor_gt")), dF / F, 1e-4);
    EXPECT_NE(item(r.cif, "_refine_ls_R_factor_all"), item(r.cif, "_refine_ls_R_factor_gt"));
    EXPECT_NEAR(std::stod(item(r.cif, "_refine_ls_wR_factor_ref")), std::sqrt(wd2 / wo2), 2e-4);
    const double S = std::sqrt(wd2 / (fitted - 13));
    EXPECT_NEAR(std::stod(item(r.cif, "_refine_ls_goodness_of_fit_ref")), S, 2e-3 * S);
    EXPECT_EQ(item(r.cif, "_refine_ls_number_parameters"), "13");
    EXPECT_EQ(item(r.cif, "_refine_ls_number_restraints"), "0");
    EXPECT_EQ(item(r.cif, "_refine_ls_weighting_scheme"), "calc");
    EXPECT_EQ(item_text(r.cif, "_refine_ls_weighting_details"), c.details);
    EXPECT_EQ(item(r.cif, "_computing_data_reduction"), "?");
  }
}

// The wavelength of the intensities is their file's (the header's 1.0 A,
// which the run takes for them), not that of a pattern line the control
// file does not give (it was 1.54056 A, the default of one).
TEST(CrystalCIF, TheWavelengthIsTheIntensityFilesOne) {
  Cif_Run r({});
  std::istringstream header(r.sx.dir.read("sx.int"));
  std::string line;
  for (int n = 0; n < 3; ++n) std::getline(header, line);
  const double lambda = std::stod(line);
  ASSERT_NE(lambda, 1.54056);
  EXPECT_NEAR(std::stod(item(r.cif, "_diffrn_radiation_wavelength")), lambda, 5e-6) << r.cif;
}

// Section 13 of the guide: the refinement items of the CIF that the
// section's example writes with Rpa -1.
TEST(CrystalCIF, TheGuideShowsTheItemsOfItsExample) {
  run::testing::Scratch_Folder dir;
  const std::filesystem::path src = std::filesystem::path(QUORVANE_TESTDATA).parent_path().parent_path() / "job" / "testdata";
  std::string pcr = run::testing::Read_Text(src / "sx_sim.pcr");
  const std::size_t at = pcr.find("   0   2   0   0   0   0");
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, 24, "   0   2   0  -1   0   0");
  dir.write("sx_sim.pcr", pcr);
  std::filesystem::copy_file(src / "sx_sim.int", dir.path / "sx_sim.int");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"sx_sim"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::string cif = dir.read("sx_sim.cif");
  std::string shown;
  for (const char* key : {"_reflns_number_total", "_reflns_number_gt", "_reflns_threshold_expression",
                          "_refine_ls_R_factor_all", "_refine_ls_R_factor_gt", "_refine_ls_wR_factor_ref",
                          "_refine_ls_goodness_of_fit_ref", "_refine_ls_number_reflns", "_refine_ls_number_parameters",
                          "_refine_ls_weighting_details", "_computing_data_reduction"}) {
    const std::size_t line = cif.find("\n" + std::string(key) + " ");
    ASSERT_NE(line, std::string::npos) << key;
    shown += cif.substr(line + 1, cif.find('\n', line + 1) - line - 1) + "\n";
  }
  testing::Expect_Guide_Block("sx-cif", testing::Fenced(shown));
}

}  // namespace
}  // namespace engine::console
