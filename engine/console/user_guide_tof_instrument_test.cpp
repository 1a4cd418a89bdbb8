// The user's guide on time-of-flight instrument terms (docs/user-guide.md,
// sections 11 and 20): the terms of an instrument file of the GSAS kind
// written for the bundled time-of-flight example's true values, turned into
// the control file's lines by the engine's own formulas and refined by the
// console program; a GSAS file of counts per bin, which the reader divides
// by the bin widths; and one bank of a file of two refined alone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;

fs::path tof_folder() { return testing::Examples_Folder() / "tof"; }

// ---- the instrument file ----------------------------------------------------

// A term of the instrument file: its record, its place on the record
// (1-based; for the profile, the term's position in the PRCF lines), the
// control-file value it becomes and the formula that fixes the match.
struct Instrument_Term {
  const char* name;
  const char* record;
  int place;
  const char* engine;
  const char* formula;
};

// The back-to-back exponentials convoluted with a pseudo-Voigt of profile
// type 3, term for term the engine's Npr 9: t = Zero + Dtt1 d + Dtt2 d^2,
// alpha = alp/d (alph1; alph0 0), beta = beta0 + beta1/d^4,
// sigma^2 = Sig-0 + Sig-1 d^2 + Sig-2 d^4, gamma = Gam-0 + Gam-1 d + Gam-2 d^2.
// The type's terms are one alpha term, then beta0, beta1, the three of
// sigma^2 and the three of gamma: read with an alpha term more in front
// (ten terms, alp-0 alp-1 bet-0 ...), every term after the first lands one
// place off.
const std::vector<Instrument_Term>& instrument_terms() {
  static const std::vector<Instrument_Term> t = {
      {"DIFC", "ICONS", 1, "Dtt1", "t = Zero + Dtt1·d + Dtt2·d² (µs, d in Å)"},
      {"DIFA", "ICONS", 2, "Dtt2", ""},
      {"ZERO", "ICONS", 3, "Zero", ""},
      {"2θ", "BNKPAR", 2, "2ThetaBank", "the bank's 2θ, degrees (negative for a bank on the other side of the beam: taken as its magnitude)"},
      {"alp", "PRCF", 1, "alph1", "α = alph0 + alph1/d (1/µs), alph0 0"},
      {"bet-0", "PRCF", 2, "beta0", "β = beta0 + beta1/d⁴ (1/µs)"},
      {"bet-1", "PRCF", 3, "beta1", ""},
      {"sig-0", "PRCF", 4, "Sig-0", "σ² = Sig-0 + Sig-1·d² + Sig-2·d⁴ (µs²)"},
      {"sig-1", "PRCF", 5, "Sig-1", ""},
      {"sig-2", "PRCF", 6, "Sig-2", ""},
      {"gam-0", "PRCF", 7, "Gam-0", "γ = Gam-0 + Gam-1·d + Gam-2·d² (µs)"},
      {"gam-1", "PRCF", 8, "Gam-1", ""},
      {"gam-2", "PRCF", 9, "Gam-2", ""},
  };
  return t;
}

std::string terms_table() {
  std::string out = "| instrument file | where | this engine | the formula both write |\n|---|---|---|---|\n";
  for (const Instrument_Term& t : instrument_terms()) {
    const std::string where = std::string(t.record) == "PRCF" ? "term " + std::to_string(t.place)
                                                              : std::string("`") + t.record + "`, value " +
                                                                    std::to_string(t.place);
    out += std::string("| ") + t.name + " | " + where + " | `" + t.engine + "` | " + t.formula + " |\n";
  }
  out.pop_back();
  return out;
}

// The true values of the bundled example (true_values.txt and its "fixed"
// line), under the instrument file's names.
const std::map<std::string, double>& true_terms() {
  static const std::map<std::string, double> v = {
      {"DIFC", 7450.0}, {"DIFA", -2.0}, {"ZERO", -2.5}, {"2θ", 145.0},  {"alp", 0.6},
      {"bet-0", 0.03},  {"bet-1", 0.004}, {"sig-0", 2.0}, {"sig-1", 40.0}, {"sig-2", 0.5}, {"gam-0", 0.0},
      {"gam-1", 2.5},   {"gam-2", 0.0},
  };
  return v;
}

// The instrument file's lines of bank 1 for those values: the constants
// (DIFC, DIFA, ZERO), the bank's flight path and 2θ, the profile type 3
// with 21 terms (those after gam-2 0) and a cut-off, four terms a line.
std::string instrument_file() {
  const auto& v = true_terms();
  char l[160];
  std::string out;
  std::snprintf(l, sizeof l, "INS  1 ICONS%10.2f%10.2f%10.2f\n", v.at("DIFC"), v.at("DIFA"), v.at("ZERO"));
  out += l;
  std::snprintf(l, sizeof l, "INS  1BNKPAR%10.4f%10.3f\n", 1.5, v.at("2θ"));
  out += l;
  out += "INS  1PRCF1     3   21   0.00200\n";
  std::vector<double> terms(21, 0.0);
  for (const Instrument_Term& t : instrument_terms())
    if (std::string(t.record) == "PRCF") terms[static_cast<std::size_t>(t.place - 1)] = v.at(t.name);
  for (std::size_t i = 0; i < terms.size(); i += 4) {
    std::snprintf(l, sizeof l, "INS  1PRCF1%zu", i / 4 + 1);
    out += l;
    for (std::size_t k = i; k < std::min(i + 4, terms.size()); ++k) {
      std::snprintf(l, sizeof l, "%15.6E", terms[k]);
      out += l;
    }
    out += "\n";
  }
  return out;
}

// The terms of bank 1 read back by their records and places; `one_off`:
// the profile's terms read with an alpha term more in front (alp-0 alp-1
// bet-0 bet-1 sig-0 sig-1 sig-2 gam-0 gam-1 gam-2), the slip the guide warns
// of, with alp-0 as alph0 and alp-1 as alph1.
std::map<std::string, double> read_terms(const std::string& file, bool one_off = false) {
  std::map<std::string, std::vector<double>> records;
  for (const std::string& l : Lines_Of(file)) {
    if (l.size() < 12 || l.rfind("INS  1", 0) != 0) continue;
    const std::string key = l.substr(6, 6);
    std::vector<double> values;
    std::istringstream w(l.substr(12));
    for (double x; w >> x;) values.push_back(x);
    if (key == " ICONS") records["ICONS"] = values;
    if (key == "BNKPAR") records["BNKPAR"] = values;
    if (key.rfind("PRCF1", 0) == 0 && key != "PRCF1 ")
      records["PRCF"].insert(records["PRCF"].end(), values.begin(), values.end());
  }
  std::map<std::string, double> out;
  for (const Instrument_Term& t : instrument_terms()) {
    const std::vector<double>& r = records[t.record];
    const int place = one_off && std::string(t.record) == "PRCF" ? t.place + 1 : t.place;
    EXPECT_GE(static_cast<int>(r.size()), place) << t.name;
    if (static_cast<int>(r.size()) >= place) out[t.name] = r[static_cast<std::size_t>(place - 1)];
  }
  out["alp-0"] = one_off ? records["PRCF"].at(0) : 0.0;
  return out;
}

std::string number(double x, const char* format) {
  char v[32];
  std::snprintf(v, sizeof v, format, x);
  return v;
}

// The bundled control file with the terms put in: the zero line (Zero,
// Dtt1, Dtt2, 2ThetaBank), the Sig-2 Sig-1 Sig-0 line, the Gam-2 Gam-1
// Gam-0 line and the alph0 beta0 alph1 beta1 of the last line of the phase
// (alph0 from "alp-0", 0 for a file of type 3).
std::string converted_control_file(const std::map<std::string, double>& t) {
  std::string pcr = Read_Text(tof_folder() / "tof.pcr");
  const int zero = static_cast<int>(testing::Line_Of(pcr, "!    Zero ")) + 1;
  const int sig = static_cast<int>(testing::Line_Of(pcr, "!     Sig-2 ")) + 1;
  const int gam = static_cast<int>(testing::Line_Of(pcr, "!    Gam-2 ")) + 1;
  const int pulse = static_cast<int>(testing::Line_Of(pcr, "!      Pref1 ")) + 1;
  EXPECT_TRUE(zero > 1 && sig > 1 && gam > 1 && pulse > 1);
  pcr = testing::With_Field(pcr, zero, 0, number(t.at("ZERO"), "%.3f"));
  pcr = testing::With_Field(pcr, zero, 2, number(t.at("DIFC"), "%.3f"));
  pcr = testing::With_Field(pcr, zero, 4, number(t.at("DIFA"), "%.3f"));
  pcr = testing::With_Field(pcr, zero, 6, number(t.at("2θ"), "%.3f"));
  pcr = testing::With_Field(pcr, sig, 0, number(t.at("sig-2"), "%.4f"));
  pcr = testing::With_Field(pcr, sig, 1, number(t.at("sig-1"), "%.4f"));
  pcr = testing::With_Field(pcr, sig, 2, number(t.at("sig-0"), "%.4f"));
  pcr = testing::With_Field(pcr, gam, 0, number(t.at("gam-2"), "%.4f"));
  pcr = testing::With_Field(pcr, gam, 1, number(t.at("gam-1"), "%.4f"));
  pcr = testing::With_Field(pcr, gam, 2, number(t.at("gam-0"), "%.4f"));
  const char* order[] = {"alp-0", "bet-0", "alp", "bet-1"};
  for (int k = 0; k < 4; ++k) pcr = testing::With_Field(pcr, pulse, 2 + k, number(t.at(order[k]), "%.6f"));
  return pcr;
}

// The lines of the control file that the terms went to, with their heads.
std::string converted_lines(const std::string& pcr) {
  std::string out;
  const std::vector<std::string> ls = Lines_Of(pcr);
  for (const char* head : {"!    Zero ", "!     Sig-2 ", "!    Gam-2 ", "!      Pref1 "}) {
    const std::size_t n = testing::Line_Of(pcr, head);
    out += ls[n - 1] + "\n" + ls[n] + "\n";
  }
  return out;
}

// The same terms as the bank of a resolution file (Res 5, section 11), and
// the control file that names it with its own values of those terms 0
// (they add to the file's).
std::string resolution_file(const std::map<std::string, double>& t) {
  char l[1000];
  std::snprintf(l, sizeof l,
                "The bundled time-of-flight example from its instrument file\n"
                "NPROF 9\n"
                "TOFRG     5500.00     5.00   22000.00\n"
                "!        Zero        Dtt1        Dtt2\n"
                "ZD2TOF %10.3f %11.3f %9.3f\n"
                "TWOTH %8.3f\n"
                "!       Sig-2     Sig-1     Sig-0\n"
                "SIGMA %9.4f %9.4f %9.4f\n"
                "!       Gam-2     Gam-1     Gam-0\n"
                "GAMMA %9.4f %9.4f %9.4f\n"
                "!      Alpha0    Beta0     Alpha1    Beta1\n"
                "ALFBE %9.6f %9.6f %9.6f %9.6f\n"
                "END\n",
                t.at("ZERO"), t.at("DIFC"), t.at("DIFA"), t.at("2θ"), t.at("sig-2"), t.at("sig-1"), t.at("sig-0"),
                t.at("gam-2"), t.at("gam-1"), t.at("gam-0"), t.at("alp-0"), t.at("bet-0"), t.at("alp"), t.at("bet-1"));
  return l;
}

std::string control_file_naming(const std::string& resolution_name, const std::map<std::string, double>& t) {
  std::map<std::string, double> none;
  for (const auto& [name, value] : t) none[name] = 0.0;
  none["2θ"] = t.at("2θ");
  std::string pcr = converted_control_file(none);
  pcr = testing::With_Field(pcr, static_cast<int>(testing::Line_Of(pcr, "!Job Npr")) + 1, 8, "5");
  pcr.replace(pcr.find("\ntof.dat\n"), 9, "\ntof.dat\n" + resolution_name + "\n");
  return pcr;
}

// What a refinement left: the summary's chi-square and scale, the listing.
struct Tof_Run {
  int status = -1;
  double chi2 = -1.0, scale = -1.0;
  std::string listing, written;
};

Tof_Run refine(const std::string& pcr, const std::string& data_name = "tof.dat", const std::string& data = {},
               const std::map<std::string, std::string>& more = {}) {
  Scratch_Folder dir;
  dir.write("tof.pcr", pcr);
  for (const auto& [name, text] : more) dir.write(name, text);
  if (data.empty())
    fs::copy_file(tof_folder() / "tof.dat", dir.path / "tof.dat");
  else
    dir.write(data_name, data);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"tof"});
  Tof_Run r;
  r.status = o.status;
  EXPECT_EQ(o.status, 0) << o.screen.substr(o.screen.size() > 3000 ? o.screen.size() - 3000 : 0);
  const std::string sum = dir.read("tof.sum");
  r.chi2 = testing::Summary_Fit_Of(sum, 1).Chi2;
  const std::size_t s = sum.find("=> Overall scale factor :");
  if (s != std::string::npos) r.scale = std::stod(sum.substr(s + 25, 20));
  r.listing = dir.read("tof.out");
  r.written = dir.read("tof.pcr");
  return r;
}

// The first row of the listing's reflection table with d at least d_min:
// its d, Gaussian FWHM (HwG), alpha and beta.
struct Tof_Row {
  double d = 0.0, HwG = 0.0, alpha = 0.0, beta = 0.0;
  std::string text;
};

Tof_Row first_row_beyond(const std::string& listing, double d_min) {
  bool in_table = false;
  for (const std::string& l : Lines_Of(listing)) {
    if (l.find("d-hkl  TOF_alpha  TOF_beta") != std::string::npos) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    std::vector<double> f;
    std::istringstream w(l);
    for (double x; w >> x;) f.push_back(x);
    if (f.size() != 18) continue;
    // No. Code H K L Mult Hw TOF Icalc Iobs Sigma HwG HwL ETA d alpha beta CORR
    if (f[14] >= d_min && f[8] > 0.0) return {f[14], f[11], f[15], f[16], l};
  }
  return {};
}

// The value of the written control file's field `field` on the line after
// the one that begins with `head`.
double written_value(const std::string& pcr, const char* head, int field) {
  const std::vector<std::string> ls = Lines_Of(pcr);
  const std::size_t n = testing::Line_Of(pcr, head);
  if (n == 0 || n >= ls.size()) return std::nan("");
  std::istringstream w(ls[n]);
  double x = 0.0;
  for (int k = 0; k <= field; ++k) w >> x;
  return x;
}

// The Gaussian FWHM sqrt(8 ln 2 sigma^2) that the terms give at d.
double gaussian_fwhm(const std::map<std::string, double>& t, double d) {
  const double d2 = d * d;
  return std::sqrt(8.0 * std::log(2.0) * (t.at("sig-0") + t.at("sig-1") * d2 + t.at("sig-2") * d2 * d2));
}

// Section 20, time of flight: the instrument file's terms of the bundled
// example's true values, read by their records and places, become the
// control file's values term for term (the formulas have the same form);
// the refinement from them fits (chi-square near 1), and one reflection of
// the listing shows alpha, beta and the Gaussian FWHM of the formulas at its
// d.  The same file read with one alpha term more in front misfits, and the
// widths its terms give at two d are not those of the data (the listing's,
// after a refinement that frees Sig-1 and Sig-2), where the right reading's
// are.
TEST(UserGuide, TimeOfFlightTermsOfAnInstrumentFile) {
  Expect_Guide_Block("tof-terms", terms_table());
  const std::string file = instrument_file();
  Expect_Guide_Block("tof-instrument-file", Fenced(file));
  const std::map<std::string, double> t = read_terms(file), off = read_terms(file, true);
  for (const auto& [name, value] : true_terms()) EXPECT_DOUBLE_EQ(t.at(name), value) << name;
  const std::string pcr = converted_control_file(t);
  Expect_Guide_Block("tof-converted", Fenced(converted_lines(pcr)));
  const Tof_Run right = refine(pcr), slip = refine(converted_control_file(off));
  EXPECT_GT(right.chi2, 0.5);
  EXPECT_LT(right.chi2, 1.2);
  EXPECT_GT(slip.chi2, 3.0 * right.chi2);
  // One reflection of the final listing against the formulas, with the
  // values of the written control file.
  const Tof_Row row = first_row_beyond(right.listing, 2.0);
  ASSERT_GT(row.d, 0.0) << right.listing;
  const double d = row.d, d2 = d * d;
  const double a = written_value(right.written, "!      Pref1 ", 2) + written_value(right.written, "!      Pref1 ", 4) / d;
  const double b = written_value(right.written, "!      Pref1 ", 3) + written_value(right.written, "!      Pref1 ", 5) / (d2 * d2);
  const double sigma2 = written_value(right.written, "!     Sig-2 ", 2) + written_value(right.written, "!     Sig-2 ", 1) * d2 +
                        written_value(right.written, "!     Sig-2 ", 0) * d2 * d2;
  const double hwg = std::sqrt(8.0 * std::log(2.0) * sigma2);
  EXPECT_NEAR(row.alpha, a, 2e-6 + 1e-5 * a);
  EXPECT_NEAR(row.beta, b, 2e-6 + 1e-5 * b);
  EXPECT_NEAR(row.HwG, hwg, 2e-3 + 1e-4 * hwg) << row.text;
  std::string check = "   No.  Code     H   K   L  Mult     Hw     2theta/TOF      Icalc       Iobs      Sigma      HwG       HwL"
                      "     ETA     d-hkl  TOF_alpha  TOF_beta     CORR\n" +
                      row.text + "\n";
  Expect_Guide_Block("tof-check-row", Fenced(check));
  // The same terms from a resolution file refine to the same fit.
  const std::string irf = resolution_file(t);
  Expect_Guide_Block("tof-resolution-file", Fenced(irf));
  const Tof_Run from_file = refine(control_file_naming("tof.irf", t), "tof.dat", {}, {{"tof.irf", irf}});
  EXPECT_NEAR(from_file.chi2, right.chi2, 2e-3 * right.chi2);
  char sentence[400];
  std::snprintf(sentence, sizeof sentence,
                "At d = %.6f Å: α = %.6f, β = %.6f, σ² = %.3f µs² and HwG = (8 ln 2 σ²)^½ = %.3f µs. The "
                "refinement from the converted lines ends at χ² %.3f; from the same file read with one α term "
                "more in front (alp-0 alp-1 bet-0 bet-1 sig-0 ...) at χ² %.3f.",
                d, a, b, sigma2, hwg, right.chi2, slip.chi2);
  Expect_Guide_Block("tof-check", sentence);
  // The widths at two d: the data's (the listing's HwG after the refinement,
  // Sig-2 and Sig-1 free) against the two readings of the file.
  std::string widths = "| d (Å) | HwG of the data (µs) | from the terms read as type 3 | read with one α term more |\n"
                       "|---:|---:|---:|---:|\n";
  std::vector<double> data, type3, ten;
  for (double d_min : {0.8, 2.0}) {
    const Tof_Row r = first_row_beyond(right.listing, d_min);
    ASSERT_GT(r.d, 0.0);
    data.push_back(r.HwG);
    type3.push_back(gaussian_fwhm(t, r.d));
    ten.push_back(gaussian_fwhm(off, r.d));
    char line[160];
    std::snprintf(line, sizeof line, "| %.4f | %.2f | %.2f | %.2f |\n", r.d, r.HwG, type3.back(), ten.back());
    widths += line;
  }
  for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(type3[k], data[k], 0.03 * data[k]) << k;
  EXPECT_GT(data[1] / data[0], 2.0);
  EXPECT_LT(ten[1] / ten[0], 1.1);
  widths.pop_back();
  Expect_Guide_Block("tof-widths", widths);
}

// ---- a GSAS file of counts per bin -------------------------------------------

// The bundled time-of-flight pattern as a GSAS file of counts per bin: each
// count and deviation times its bin width, with the heading line that says
// so (`stated`), in the FXYE layout.
std::string counts_per_bin_file(bool stated) {
  std::vector<std::array<double, 3>> points;
  for (const std::string& l : Lines_Of(Read_Text(tof_folder() / "tof.dat"))) {
    std::istringstream w(l);
    std::array<double, 3> p{};
    if (w >> p[0] >> p[1] >> p[2]) points.push_back(p);
  }
  const double width = points[1][0] - points[0][0];
  char l[120];
  std::string out = "PbSO4, the bundled time-of-flight pattern as counts per bin\n";
  if (stated) out += "# with Y multiplied by the bin widths.\n";
  std::snprintf(l, sizeof l, "BANK 1 %zu %zu CONST %.2f %.2f 0 0 FXYE\n", points.size(), points.size(), points[0][0], width);
  out += l;
  for (const auto& p : points) {
    std::snprintf(l, sizeof l, "%12.2f%12.3f%10.4f\n", p[0], p[1] * width, p[2] * width);
    out += l;
  }
  return out;
}

// Section 20: a file whose heading says that its intensities were
// multiplied by the bin widths is refined in counts per unit of time of
// flight: the scale of the bundled pattern, as from tof.dat; the same file
// without that line refines a scale as many times larger as the bin is wide.
TEST(UserGuide, CountsPerBinAreDividedByTheBinWidth) {
  std::string pcr = Read_Text(tof_folder() / "tof.pcr");
  const Tof_Run plain = refine(pcr);
  pcr.replace(pcr.find("\ntof.dat\n"), 9, "\ntof.gsa\n");
  pcr = testing::With_Field(pcr, static_cast<int>(testing::Line_Of(pcr, "!Ipr Ppl")) + 1, 7, "12");
  const Tof_Run per_bin = refine(pcr, "tof.gsa", counts_per_bin_file(true));
  const Tof_Run unstated = refine(pcr, "tof.gsa", counts_per_bin_file(false));
  EXPECT_NEAR(per_bin.scale, plain.scale, 1e-4 * plain.scale);
  EXPECT_NEAR(unstated.scale, 5.0 * plain.scale, 1e-3 * plain.scale);
  const std::vector<std::string> head = Lines_Of(counts_per_bin_file(true));
  Expect_Guide_Block("tof-counts-per-bin-head", Fenced(head[0] + "\n" + head[1] + "\n" + head[2] + "\n" + head[3] + "\n"));
  char sentence[300];
  std::snprintf(sentence, sizeof sentence,
                "The bundled pattern written so (5 µs bins) refines to the scale %.2f, as `tof.dat` itself "
                "(%.2f); the same file without its second line refines to %.2f.",
                per_bin.scale, plain.scale, unstated.scale);
  Expect_Guide_Block("tof-counts-per-bin", sentence);
}

// ---- one bank of a file of several ----------------------------------------

// Section 11: bank 2 of the two-bank fixture refined alone: the patterns of
// both banks stay in the control file, and the NPATT flag of pattern 1 is 0.
// Pattern 1 still reads bank 1 of each file, so pattern 2 reads bank 2 and
// fits it; the summary reports pattern 2 alone.
TEST(UserGuide, OneBankOfAFileOfTwo) {
  Scratch_Folder dir;
  for (const char* name : {"two_banks.gsa", "two_banks.irf"}) fs::copy_file(fs::path(QUORVANE_TESTDATA) / name, dir.path / name);
  std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "two_banks.pcr");
  const std::string shown = testing::Apply_Template_Edits(
      pcr, {{"pattern 1 read and left out, pattern 2 refined", "NPATT      2       1 1 <- Flags\n",
             "NPATT      2       0 1 <- Flags\n"}});
  Expect_Guide_Block("tof-one-bank-edit", Fenced(shown));
  dir.write("two_banks.pcr", pcr);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"two_banks"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::string listing = dir.read("two_banks.out"), sum = dir.read("two_banks.sum");
  std::string lines;
  for (const std::string& l : Lines_Of(listing))
    if (l.rfind(" => Bank ", 0) == 0 || l.rfind(" -> Bank ", 0) == 0) lines += l + "\n";
  EXPECT_NE(lines.find(" => Bank 2 of the file, lines 15 to 27, for pattern 2"), std::string::npos) << lines;
  EXPECT_NE(lines.find(" -> Bank 2 of the file two_banks.gsa"), std::string::npos) << lines;
  EXPECT_EQ(testing::Summary_Fit_Of(sum, 1).Chi2, -1.0);
  const double chi2 = testing::Summary_Fit_Of(sum, 2).Chi2;
  EXPECT_GT(chi2, 0.5);
  EXPECT_LT(chi2, 1.2);
  char fit[120];
  std::snprintf(fit, sizeof fit, "The run refines bank 2 alone to χ² %.4f; the summary reports pattern 2 only.", chi2);
  Expect_Guide_Block("tof-one-bank-listing", Fenced(lines));
  Expect_Guide_Block("tof-one-bank-fit", fit);
}

// Section 11: a bank on the other side of the beam, whose resolution file
// gives it a negative 2theta (bank 2 of the two-bank fixture at -145): the
// run takes the magnitude, says so on the screen and in the listing, and
// fits both banks as the fixture does.
TEST(UserGuide, ABankOnTheOtherSideOfTheBeam) {
  Scratch_Folder plain, other_side;
  for (const Scratch_Folder* d : {&plain, &other_side})
    for (const char* name : {"two_banks.pcr", "two_banks.gsa", "two_banks.irf"})
      fs::copy_file(fs::path(QUORVANE_TESTDATA) / name, d->path / name);
  std::string irf = Read_Text(fs::path(QUORVANE_TESTDATA) / "two_banks.irf");
  const std::size_t second = irf.find("TWOTH  145.000", irf.find("Bank 2"));
  ASSERT_NE(second, std::string::npos);
  irf.replace(second, 14, "TWOTH -145.000");
  other_side.write("two_banks.irf", irf);
  const testing::Console_Outcome a = testing::Run_Console(plain.folder(), {"two_banks"});
  const testing::Console_Outcome b = testing::Run_Console(other_side.folder(), {"two_banks"});
  ASSERT_EQ(a.status, 0) << a.screen;
  ASSERT_EQ(b.status, 0) << b.screen;
  std::string said;
  for (const std::string& l : Lines_Of(b.screen))
    if (l.find("The bank angle of pattern") != std::string::npos) said += l + "\n";
  ASSERT_FALSE(said.empty()) << b.screen;
  EXPECT_NE(other_side.read("two_banks.out").find(said), std::string::npos);
  const std::string sum_a = plain.read("two_banks.sum"), sum_b = other_side.read("two_banks.sum");
  for (int n = 1; n <= 2; ++n)
    EXPECT_EQ(testing::Summary_Fit_Of(sum_a, n).Chi2, testing::Summary_Fit_Of(sum_b, n).Chi2) << n;
  Expect_Guide_Block("tof-negative-bank", Fenced(said));
}

// Section 11: with a resolution file (Res 5) the bank's 2theta is its
// TWOTH, in place of the control file's 2ThetaBank, which is neither added
// nor read: the two-bank fixture with both patterns' 2ThetaBank 0 or 100 in
// place of 145 fits as it does.
TEST(UserGuide, TheResolutionFilesBankAngleTakesThePlaceOfTheControlFiles) {
  auto fit = [](const std::string& angle) {
    Scratch_Folder dir;
    for (const char* name : {"two_banks.gsa", "two_banks.irf"}) fs::copy_file(fs::path(QUORVANE_TESTDATA) / name, dir.path / name);
    std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "two_banks.pcr");
    const std::string field = "   145.000  0.00   0\n";
    int replaced = 0;
    for (std::size_t at = pcr.find(field); at != std::string::npos; at = pcr.find(field, at + 1), ++replaced)
      pcr.replace(at, field.size(), angle + "  0.00   0\n");
    EXPECT_EQ(replaced, 2);
    dir.write("two_banks.pcr", pcr);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"two_banks"});
    EXPECT_EQ(o.status, 0) << o.screen;
    const std::string sum = dir.read("two_banks.sum");
    return std::array<double, 2>{testing::Summary_Fit_Of(sum, 1).Chi2, testing::Summary_Fit_Of(sum, 2).Chi2};
  };
  const std::array<double, 2> given = fit("   145.000");
  ASSERT_GT(given[0], 0.0);
  for (const char* angle : {"     0.000", "   100.000"}) EXPECT_EQ(fit(angle), given) << angle;
  char sentence[300];
  std::snprintf(sentence, sizeof sentence,
                "The bank's 2θ of a pattern with a resolution file is the file's `TWOTH`: with `2ThetaBank` 0 or 100 "
                "in place of 145 on both zero lines above, the banks end at χ² %.4f and %.4f, as with 145.",
                given[0], given[1]);
  Expect_Guide_Block("tof-bank-angle-of-the-file", sentence);
}

}  // namespace
}  // namespace engine::console
