// What the listing says of single-crystal intensities, run by the console
// program on the simulated monoclinic set of the job tests
// (engine/job/testdata/sx_sim.*) and X-ray variants of its control file:
// how many reflections the intensity file gave and how many the fit keeps,
// the scattering factors of scattering-factor lines of type 2 (taken from
// the internal table), and where the anomalous terms come from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

fs::path job_testdata() { return fs::path(QUORVANE_TESTDATA).parent_path().parent_path() / "job" / "testdata"; }

std::string replaced_once(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Every reflection line's code (columns 41 to 44 of the format
// (3i4,2f14.4,i4)) set to `code`.
std::string with_codes(const std::string& data, int code) {
  std::istringstream in(data);
  std::string out, line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (n > 3 && line.size() >= 44) line.replace(40, 4, "   " + std::to_string(code));
    out += line + "\n";
  }
  return out;
}

// The set as X-rays (Job 0, Jtyp 0), with the scattering-factor lines
// `lines` (Nsc their count) when given.
std::string xrays(std::string pcr, const std::string& lines = {}, int nsc = 0) {
  pcr = replaced_once(pcr, "   1   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1",
                      "   0   0   0   0" + std::string(nsc < 10 ? "   " : "  ") + std::to_string(nsc) +
                          "   0   0   0   0   0   0   0   0   1  !-> Patt#: 1");
  pcr = replaced_once(pcr, "   4   0    1      0      0", "   4   0    0      0      0");
  if (!lines.empty()) pcr = replaced_once(pcr, " 12  0.01  1.00  1.00  1.00  1.00\n!\n", " 12  0.01  1.00  1.00  1.00  1.00\n!\n" + lines);
  return pcr;
}

TEST(SingleCrystalListing, WhatTheFileGaveAndWhereTheScatteringComesFrom) {
  const std::string pcr = [] {
    std::ifstream in(job_testdata() / "sx_sim.pcr");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  const std::string data = [] {
    std::ifstream in(job_testdata() / "sx_sim.int");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  std::istringstream count_in(data);
  int reflections = -3;  // title, format and header
  for (std::string l; std::getline(count_in, l);) ++reflections;
  const std::string n = std::to_string(reflections);
  struct Case {
    const char* what;
    std::string pcr, data;
    int ends;  // 1: the run ends normally, 0: it stops, -1: either (a neutron set fitted as X-rays)
    std::vector<std::string> said;  // in the listing (and, for a warning, on the screen)
  };
  const Case cases[] = {
      {"the file as it is", pcr, data, 1, {" -> Reflections read: " + n + ", kept: " + n + ", dropped: 0\n"}},
      // Code 0 leaves a reflection out: with every code 0 nothing is left
      // and the scale has no data; the run says why before it stops.
      {"every code 0", pcr, with_codes(data, 0), 0,
       {" -> Reflections read: " + n + ", kept: 0, dropped: " + n + " (" + n +
            " with the code 0 or a code outside the domains 1 to 24)\n",
        " => Warning: no reflection of sx_sim.int takes part in the fit: " + n + " read, " + n +
            " with the code 0 or a code outside the domains 1 to 24 (the integer after sigma is the reflection's"
            " domain, 1 for one crystal; 0 leaves it out)"}},
      // The wavelength of the file's header (1 A) has no anomalous terms of
      // its own in the table: the listing names the line taken.
      {"X-rays without scattering-factor lines", xrays(pcr), data, -1,
       {" => Anomalous terms (Dfp, Dfpp) of FE, O: the internal table at the Mo K-alpha line (0.70932 A), the"
        " tabulated line taken for the wavelength 1.00000 A; the terms at this wavelength differ: give them on"
        " scattering-factor lines"}},
      // Type 2: the form factor from the internal table, listed as used.
      {"X-rays with scattering-factor lines of type 2", xrays(pcr, "Fe  0.30 0.90 2\nO   0.01 0.005 2\n", 2), data,
       -1,
       {" -> For Fe Dfp=  0.300000 Dfpp=  0.900000\n    Coefficients:  11.769500  4.761100  7.357300  0.307200",
        " FE     11.7695   4.7611   7.3573   0.3072",
        " => Form factors of FE, O: the internal table (type 2); their anomalous terms (Dfp, Dfpp): the"
        " scattering-factor lines of the control file"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scratch_Folder dir;
    dir.write("sx_sim.pcr", k.pcr);
    dir.write("sx_sim.int", k.data);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"sx_sim"});
    const int status = o.status;
    if (k.ends >= 0) {
      EXPECT_EQ(status == 0, k.ends == 1) << o.screen;
    }
    const std::string listing = dir.read("sx_sim.out");
    for (const std::string& s : k.said) {
      EXPECT_NE(listing.find(s), std::string::npos) << s << "\n" << listing.substr(0, 6000);
      if (s.find("Warning") != std::string::npos) {
        EXPECT_NE(o.screen.find(s), std::string::npos) << o.screen;
      }
    }
  }
}

}  // namespace
}  // namespace engine::console
