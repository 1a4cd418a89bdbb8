#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/run/dimension_file.h"
#include "engine/data/data_messages.h"
#include "engine/data/intensity_lists.h"
#include "engine/data/reflection_lists.h"
#include "engine/data/reflection_setup.h"
#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/reflection_conditions.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::data {

using orbelin::Vec3F;
using orbelin::Vec3I;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using run::Pattern_Record;
using run::Phase_Pattern_Record;
using run::Phase_Record;

float Extinction_Coef_A_Gauss(float c) { return 0.58f + 0.48f * c + 0.24f * c * c; }
float Extinction_Coef_B_Gauss(float c) { return 0.02f - 0.025f * c; }
float Extinction_Coef_A_Lor(float c) { return 0.025f + 0.285f * c; }
float Extinction_Coef_B_Lor(float c) {
  return c > 0.0f ? 0.15f - 0.2f * (0.75f - c) * (0.75f - c) : -0.45f * c;
}

float Cluster_Intensity_Factor(int jtyp, float m, float e, float muR, float sin2, float cos_theta) {
  const float t = sin2;
  const float T = std::exp(-(1.7133f - 0.0368f * t) * muR + (0.375f * t + 0.0927f) * muR * muR);
  float K = T / (2.0f * t * cos_theta);
  if (jtyp == 0 || jtyp == 2) {
    const float c2 = (1.0f - 2.0f * t) * (1.0f - 2.0f * t);
    K *= e > 0.0f ? 1.0f - e + e * c2 : 1.0f + m * c2;
  }
  return K;
}

const char* Extinction_Model_Label(int model) {
  switch (model) {
    case 1:
      return "Shelx-like Isotropic";
    case 2:
      return "Gaussian mosaic spread";
    case 3:
      return "Lorentzian mosaic spread";
    case 4:
      return "Shelx-like Anisotropic";
    default:
      return "No correction";
  }
}

namespace {

// The lines of the file with a cursor and the place of a fault.
struct Int_Lines {
  std::vector<std::string> lines;
  std::size_t at = 0;
  std::string file;
  bool next(std::string& l) {
    if (at >= lines.size()) return false;
    l = lines[at++];
    return true;
  }
  int line() const { return static_cast<int>(at); }
};

// The kinds of the numeric fields of an edit format, in order: true for an
// integer (I) field.
bool field_kinds(const std::vector<orbelin::text::Edit_Item>& items, std::vector<bool>& kinds) {
  for (const auto& it : items) {
    for (int r = 0; r < std::max(it.repeat, 1); ++r) {
      if (it.code == '(') {
        if (!field_kinds(it.group, kinds)) return false;
      } else if (it.code == 'I') {
        kinds.push_back(true);
      } else if (it.code == 'F' || it.code == 'E' || it.code == 'G') {
        kinds.push_back(false);
      } else if (it.code == 'A' || it.code == '\'' || it.code == '/') {
        return false;
      }
      if (kinds.size() > 64) return false;
    }
  }
  return true;
}

// One record read through the format: every numeric field as a double.
bool read_record(std::string_view record, const std::string& format, const std::vector<bool>& kinds,
                 std::vector<double>& out) {
  std::vector<long long> iv(kinds.size());
  std::vector<double> dv(kinds.size());
  std::vector<orbelin::text::Edit_Target> targets;
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i])
      targets.emplace_back(&iv[i]);
    else
      targets.emplace_back(&dv[i]);
  if (!orbelin::text::Read_Formatted(record, format, targets)) return false;
  out.resize(kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i)
    out[i] = kinds[i] ? static_cast<double>(iv[i]) : dv[i];
  return true;
}

// A free-format line (comments skipped) read by the descriptor into the
// targets.
bool free_line(Int_Lines& f, std::string_view descriptor,
               std::initializer_list<orbelin::text::Edit_Target> targets, std::string& line) {
  for (;;) {
    if (!f.next(line)) return false;
    const std::string t = orbelin::text::Adjust_Left(line);
    if (!t.empty() && t[0] != '!' && t[0] != '#') break;
  }
  std::string fmt;
  orbelin::text::Read_Free_Format_Line(nullptr, line, descriptor, fmt);
  if (orbelin::text::FreeFormat_Error.error_code != 0) return false;
  return orbelin::text::Read_Formatted(line, fmt, targets);
}

std::string hkl_text(int h, int k, int l) { return Write_I(h, 4) + Write_I(k, 4) + Write_I(l, 4); }

// One phase's integrated-intensity file read into the rows of pattern n,
// with the sums of its observed intensities.
struct Intensity_Reader {
  run::Run_Context& rc;
  int n, phase;
  run::PCR_Model& m;
  Pattern_Record& pat;
  Phase_Pattern_Record& pp;
  Phase_Record& ph;
  run::Work_Arrays& A;
  const int maxr;
  const std::size_t un;
  run::Intensity_Statistics& st;
  int c = 0, G = 0, c0 = 0;  // the running count, the generated rows, the count before this phase
  // Rows with a half-wavelength companion in the pattern so far: each needs
  // a row of its own below all reflections of the pattern.
  int companions = 0;
  // The reflections of the phase's list: read, left out by the phase's
  // dmin, and of those stored the ones excluded by their code (0, or
  // outside the domains 1 to 24) and as systematically absent.
  int n_read = 0, n_beyond_dmin = 0, n_code_zero = 0, n_absent = 0;
  Int_Lines f;
  std::string title, format, line;
  int format_line = 0;  // the line of the format in the file
  std::vector<bool> kinds;
  // The header line.
  float lambda = 0, polarp = 0, polarm = 0;
  int itypdata = 0, ipow = 0, ub_mat = 0, iext = 0, inuc = 0;
  int nf = 0;                    // the real fields of the format
  std::size_t extra_column = 0;  // 0-based first column after the format
  // The cluster line.
  float muR = 0.0f, mono = 0.0f, pol = 0.0f;
  bool flipping = false, with_k = false;
  std::vector<Vec3F> kv;
  float dmin = 0.0f;
  // The reflections.
  std::vector<double> vals;
  std::size_t nint_lead = 3;

  Intensity_Reader(run::Run_Context& rc_, int n_, int phase_)
      : rc(rc_), n(n_), phase(phase_), m(rc_.Model), pat(m.pattern(n_)), pp(m.phase_pattern(phase_, n_)),
        ph(m.phase(phase_)), A(rc_.Arrays), maxr(rc_.Dims.MaxREFLX), un(static_cast<std::size_t>(n_)),
        st(pp.Int_Stats) {}

  [[noreturn]] void fail(std::string_view box, std::string_view field, std::string_view text) {
    Stop_Run(rc, box, Place_Text(f.file, f.line(), field, text));
  }

  // The sums of F carry over; the running count starts after the phases
  // before this one.
  void start_counts() {
    const float sumF = st.SumF, sumF_main = st.SumF_Main, sumF_sat = st.SumF_Sat;
    st = run::Intensity_Statistics{};
    st.SumF = sumF;
    st.SumF_Main = sumF_main;
    st.SumF_Sat = sumF_sat;
    for (int k = 1; k < phase; ++k) {
      c += m.phase_pattern(k, n).Nrefl_Int;
      G += m.phase_pattern(k, n).Nrefl_Gen;
    }
    c0 = c;
    for (int row = maxr - c0 + 1; row <= maxr; ++row)
      if (row >= 1 && static_cast<std::size_t>(row) <= A.IWW.rows && A.IWW(static_cast<std::size_t>(row), un) != 0)
        ++companions;
  }

  void open_lines() {
    run::Open_Run_File(rc, 6, n, phase);
    if (rc.Engine_Error.flag) Stop_Run(rc, rc.Engine_Error.message);
    f.file = rc.Run_File_Name;
    if (std::fstream* in = run::Channel_Stream(rc, run::Reflection_Channel)) {
      std::string l;
      while (std::getline(*in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        f.lines.push_back(l);
      }
    }
    run::Close_Channel(rc, run::Reflection_Channel);
  }

  void title_and_format() {
    if (!f.next(title))
      fail("Error reading the format item in the integrated intensity file", "title", "end of file");
    title = std::string(Trim_Right(title)).substr(0, 120);
    for (;;) {
      if (!f.next(line))
        fail("Error reading the format item in the integrated intensity file", "format",
             "end of file");
      const std::string t(Trim_Right(orbelin::text::Adjust_Left(line)));
      if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        format = t.substr(0, 60);
        format_line = f.line();
        break;
      }
    }
    orbelin::text::Edit_Format parsed;
    if (!orbelin::text::Parse_Edit_Format(format, parsed) || !field_kinds(parsed.items, kinds))
      fail("Error reading the format item in the integrated intensity file", "format", format);
  }

  void header() {
    orbelin::text::Init_Free_Format_Reader(2);
    if (!free_line(f, "fiiffiii",
                   {&lambda, &itypdata, &ipow, &polarp, &polarm, &ub_mat, &iext, &inuc}, line))
      fail(" Error reading the header of the integrated intensity file ",
           "Lambda Itypdata iPow polarp polarm UB_mat iExt iNuc", line);
    if (iext < 0 || iext > 4) iext = 0;
  }

  // The heading, and the real fields of the format and the column after it.
  void heading_and_fields() {
    if (itypdata == 2) {
      Listing_Line(rc, " => Header of the Flipping Ratios file:");
      ipow = 0;
    } else {
      Listing_Line(rc, " => Header of the Integrated Intensity file:");
    }
    Listing_Line(rc, " -> Title: " + title);
    Listing_Line(rc, " -> Format of data: " + format);
    for (std::size_t i = 1; i + 1 < format.size(); ++i) {
      if (format[i] != 'f' && format[i] != 'F') continue;
      std::size_t comma = format.rfind(',', i);
      if (comma == std::string::npos || comma == 0) comma = 0;  // the opening parenthesis
      if (comma + 1 == i) {
        ++nf;
      } else {
        long long rep = 0;
        nf += orbelin::text::Read_I(format.substr(comma + 1, i - comma - 1), rep) && rep > 0
                  ? static_cast<int>(rep)
                  : 1;
      }
    }
    int covered = 0;
    orbelin::text::NumCol_from_NumFmt(format, covered);
    extra_column = static_cast<std::size_t>(covered);
  }

  // The radiation, and the cluster line of powder clusters.
  void radiation() {
    const int jtyp = pp.Jtyp;
    if (jtyp == -1) {
      if (ipow == -2) {
        Listing_Line(rc, " -> T.O.F. Powder data, Sin(Theta_BANK) : " + Write_F(lambda, 10, 5));
      } else {
        Listing_Line(rc, " -> T.O.F. Single Xtal data ");
        Listing_Line(rc, std::string(" -> Extinction correction of type: ") +
                             Extinction_Model_Label(ph.Ext_Model));
      }
    } else if (jtyp == 4) {
      Listing_Line(rc, " -> Electron diffraction single crystal data, wavelength (Angstr.): " +
                           Write_F(lambda, 10, 5));
    } else {
      Listing_Line(rc, " -> Wavelength (Angstr.): " + Write_F(lambda, 10, 5));
      if (ipow == 2) {
        Listing_Line(rc, " -> Absorption ( muR   ): " + Write_F(polarp, 10, 5));
        muR = polarp;
      }
    }
    if (std::abs(ipow) > 1) {
      itypdata = 0;
      if (jtyp == 0) {
        if (!free_line(f, "fff", {&mono, &pol, &muR}, line))
          fail(" Error reading the X-ray cluster line of the integrated intensity file ",
               "cos2(2theta_monok) polarization muR", line);
        Listing_Line(rc, " -> X-ray Powder data:");
        Listing_Line(rc, "                     cos2(2theta_monok)=" + Write_F(mono, 10, 5));
        Listing_Line(rc, "                  Polarization constant=" + Write_F(pol, 10, 5));
        Listing_Line(rc, "             Absorption correction(muR)=" + Write_F(muR, 10, 5));
      } else if (jtyp == -1) {
        pat.Bank_Angle = lambda;
        pat.slot(run::Pattern_Slot::TOF_2Theta).value = 2.0f * orbelin::math::Sin_Deg(lambda / 2.0f);
      }
    }
  }

  void orientation_matrix() {
    if (ub_mat != 1) return;
    for (int row = 0; row < 3; ++row) {
      float a = 0, b = 0, cc = 0;
      if (!free_line(f, "fff", {&a, &b, &cc}, line))
        fail(" Error reading the UB matrix of the integrated intensity file ",
             "UB row " + std::to_string(row + 1), line);
      ph.Phase_UB[static_cast<std::size_t>(row)] = {a, b, cc};
    }
    ph.UB_Given_Flag = true;
  }

  void type_of_data() {
    std::string type;
    if (itypdata == 0) {
      type = ipow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                       : " F2 and Sig(F2) have been input";
    } else if (itypdata == 1) {
      type = " F and Sig(F) have been converted to F2, Sig(F2)";
    } else if (itypdata == 2) {
      type = " Flipping Ratios  R= I+/I- have been input";
      if (std::fabs(polarp) < 1.0e-5f) polarp = 1.0f;
      if (std::fabs(polarm) < 1.0e-5f) polarm = 1.0f;
    }
    if (ipow == 2) type = " Powder integrated intensities of peak-clusters (C.W.)";
    if (ipow == -2) type = " Powder F^2 of peak-clusters (T.O.F.)";
    Listing_Line(rc, " -> Type of data: " + type);
  }

  // A format with too few real fields gets the missing ones.
  void enough_real_fields() {
    flipping = itypdata == 2;
    const int need = flipping ? (inuc == 0 ? 7 : 8) : 5;
    if (flipping) {
      Listing_Line(rc, "   Polarization degree of beam +: " + Write_F(polarp, 10, 5));
      Listing_Line(rc, "   Polarization degree of beam -: " + Write_F(polarm, 10, 5));
      if (inuc != 0)
        Listing_Line(rc, "   Nuclear structure factors read from input flipping-ratios file ");
    }
    if (nf < need) {
      const int missing = need - nf;
      const std::string given = format;
      format = format.substr(0, format.size() - 1) + "," + std::to_string(missing) + "f8.0)";
      const std::string w = " => Warning: file " + f.file + ", line " + std::to_string(format_line) +
                            ": the format " + given + " lacks intensity fields (" + std::to_string(nf) +
                            " of the " + std::to_string(need) + " real fields read); it was completed to " +
                            format;
      Warning_Line(rc, w);
      for (int i = 0; i < missing; ++i) kinds.push_back(false);
      run::Write_Msg(rc, flipping ? (inuc == 0 ? " WARNING: For flipping ratio data the program "
                                                 "expect to read 5 final real numbers"
                                               : " WARNING: For flipping ratio data the program "
                                                 "expect to read 6 final real numbers")
                                  : " WARNING: For integrated intensity data the program expect to "
                                    "read 3 final real numbers");
      run::Write_Msg(rc, " WARNING: The format has been changed accordingly to: " + format);
    }
  }

  void list_orientation_matrix() {
    if (ub_mat != 1) return;
    const auto& U = ph.Phase_UB;
    auto row = [&](int r) {
      return Write_F(U[static_cast<std::size_t>(r)][0], 12, 6) +
             Write_F(U[static_cast<std::size_t>(r)][1], 12, 6) +
             Write_F(U[static_cast<std::size_t>(r)][2], 12, 6);
    };
    Listing_Line(rc, " -> Orientation Matrix (UB): " + row(0));
    Listing_Line(rc, std::string(29, ' ') + row(1));
    Listing_Line(rc, std::string(29, ' ') + row(2));
  }

  // The propagation vectors of the file, checked against the phase's.
  void propagation_vectors() {
    with_k = ph.Nvk > 0;
    kv = Vectors_In_Memory(ph);
    if (!with_k) return;
    int count = 0;
    if (!free_line(f, "i", {&count}, line) || count != ph.Nvk)
      Stop_Run(rc, " Wrong number of k-vectors!! ",
               Place_Text(f.file, f.line(), "number of k-vectors", line));
    for (int j = 1; j <= count; ++j) {
      int label = j;
      float k3[3] = {0, 0, 0};
      std::string l;
      if (!f.next(l))
        Stop_Run(rc, " Error reading the k-vectors!! ",
                 Place_Text(f.file, f.line(), "k-vector", "end of file"));
      std::string fmt;
      orbelin::text::Read_Free_Format_Line(nullptr, l, "ifff", fmt);
      bool ok = orbelin::text::FreeFormat_Error.error_code == 0 &&
                orbelin::text::Read_Formatted(l, fmt, {&label, &k3[0], &k3[1], &k3[2]});
      if (!ok) {
        label = j;
        orbelin::text::Read_Free_Format_Line(nullptr, l, "fff", fmt);
        ok = orbelin::text::FreeFormat_Error.error_code == 0 &&
             orbelin::text::Read_Formatted(l, fmt, {&k3[0], &k3[1], &k3[2]});
      }
      if (!ok)
        Stop_Run(rc, " Error reading the k-vectors!! ",
                 Place_Text(f.file, f.line(), "k-vector", l));
      if (j <= static_cast<int>(ph.Vectors.size())) {
        const Vec3F& kk = ph.Vectors[static_cast<std::size_t>(j - 1)].K;
        if (std::fabs(kk[0] - k3[0]) >= 1.0e-4f || std::fabs(kk[1] - k3[1]) >= 1.0e-4f ||
            std::fabs(kk[2] - k3[2]) >= 1.0e-4f)
          run::Write_Msg_Num(rc, " Difference between read and supplied K-vectors: ", label, 0.0f,
                             1);
      }
    }
  }

  void d_spacing_limit() {
    dmin = pp.Dlim > 0.001f ? pp.Dlim : 0.0f;
    if (dmin > 0.0f)
      Listing_Line(rc, " => Only reflections with d > dmin: " + Write_F(dmin, 10, 5) +
                           " Angstroms are considered");
  }

  // One record of the list.
  struct Record {
    int h = 0, k = 0, l = 0, ivk = 0, code = 0;
    float value = 0.0f, sigma = 0.0f, s = 0.0f;
  };
  float r_at(int i) const {  // r1 .. r6
    const std::size_t at = nint_lead + 2 + static_cast<std::size_t>(i);
    return at < vals.size() ? static_cast<float>(vals[at]) : 0.0f;
  }

  // The record of `line`; false at the closing 0 0 0 (0).
  bool parse_record(Record& rec) {
    if (!read_record(line, format, kinds, vals))
      fail(" Error reading the reflections of the integrated intensity file ", "reflection",
           std::string(orbelin::text::Trim_Right(orbelin::text::Edit_Error.message)));
    if (vals.size() < nint_lead + 3)
      fail(" Error reading the reflections of the integrated intensity file ", "format", format);
    rec.h = static_cast<int>(std::lround(vals[0]));
    rec.k = static_cast<int>(std::lround(vals[1]));
    rec.l = static_cast<int>(std::lround(vals[2]));
    rec.ivk = with_k ? static_cast<int>(std::lround(vals[3])) : 0;
    if (rec.h == 0 && rec.k == 0 && rec.l == 0 && rec.ivk == 0) return false;
    rec.value = static_cast<float>(vals[nint_lead]);
    rec.sigma = static_cast<float>(vals[nint_lead + 1]);
    rec.code = static_cast<int>(std::lround(vals[nint_lead + 2]));
    if (!run::Reflection_Code::Indices_Fit(rec.h, rec.k, rec.l))
      fail(" Indices out of range ", "h k l", hkl_text(rec.h, rec.k, rec.l));
    if (flipping && rec.code > 6)
      fail(" The code of a flipping ratio selects one of six scale factors ", "code",
           std::to_string(rec.code));
    Vec3F H{static_cast<float>(rec.h), static_cast<float>(rec.k), static_cast<float>(rec.l)};
    if (rec.ivk != 0) {
      if (rec.ivk < 1 || rec.ivk > static_cast<int>(kv.size()))
        fail(" Error reading the reflections of the integrated intensity file ", "ivk",
             std::to_string(rec.ivk));
      const Vec3F& kk = kv[static_cast<std::size_t>(rec.ivk - 1)];
      H = Vec3F{H[0] + kk[0], H[1] + kk[1], H[2] + kk[2]};
    }
    rec.s = orbelin::reflections::Hkl_Sin_Theta_Lambda(H, ph.Cell);
    return true;
  }

  // The code, the observation, the extra columns and the domain or scale
  // code of row r; a forbidden reflection keeps no code.
  void store_codes(std::size_t r, Record& rec) {
    int& code = rec.code;
    if (with_k) {
      if (code < 0 || (code > 24 && ipow != 2)) code = 0;
    } else if (ipow == 2) {
      if (code == 0) code = 1;
      if (code < 0) code = 0;
    } else if (code < 0 || code > 24) {
      code = 0;
    }
    // A twinned phase names one of its domains.
    if (ph.N_Domains > 0 && code > ph.N_Domains && ipow != 2)
      fail(" The domain code of a reflection is above the phase's number of twin domains ", "code",
           std::to_string(code) + " > " + std::to_string(ph.N_Domains));
    const int h = rec.h, k = rec.k, l = rec.l;
    A.IREFS(r, un) = run::Reflection_Code{phase, 1, h, k, l}.Encode();
    A.FOBS(r, un) = rec.value;
    A.IHKL(r, un) = rec.ivk;
    {
      const std::string extra =
          line.size() > extra_column
              ? line.substr(extra_column, 200 - std::min<std::size_t>(extra_column, 200))
              : std::string();
      A.extraSXinfo(r, un) = extra.substr(0, 60);
    }
    const Vec3I ih{h, k, l};
    if (code == 0) ++n_code_zero;
    if (!with_k && orbelin::reflections::Is_Hkl_Absent(ih, ph.Spg) &&
        (ph.Jbt == 0 || ph.Jbt == 4 || ph.Jbt == 10)) {
      if (ph.Mag_Symmetry_Below || ph.MagMat != 0) {
        A.ICOD(r, un) = -code;
      } else {
        if (code != 0) ++n_absent;
        A.ICOD(r, un) = 0;
        Listing_Line(rc, " -> Reflection: (" + hkl_text(h, k, l) + ")  of domain " +
                             Write_I(code, 3) + " is forbidden (excluded)");
      }
    } else {
      A.ICOD(r, un) = code;
    }
    const bool half_lambda = pp.slot(run::Phase_Slot::Asy2).code != 0.0f ||
                             pp.slot(run::Phase_Slot::Asy2).number != 0 ||
                             pp.slot(run::Phase_Slot::Asy2).value > 1.0e-4f;
    if (!with_k && r <= A.IWW.rows) {
      const Vec3I h2{2 * h, 2 * k, 2 * l};
      const bool off = !half_lambda || (orbelin::reflections::Is_Hkl_Absent(h2, ph.Spg) &&
                                        (ph.Jbt == 0 || ph.Jbt == 10));
      A.IWW(r, un) = off ? 0 : code;
      if (!off && code != 0) ++companions;
    }
    if (rec.sigma < 1.0e-8f) rec.sigma = with_k ? 0.001f : 2.0f;
    A.SIGM(r, un) = rec.sigma;
  }

  // An observed reflection (above Rmub sigma) joins the sums.
  void count_observed(std::size_t r, const Record& rec) {
    if (A.ICOD(r, un) == 0) return;
    const float value = rec.value, sigma = rec.sigma, rmub = pp.Rmub;
    const bool weight_one = pat.Iwg == 1;
    auto wterm = [&](float x) { return weight_one ? x * x : x * x / (sigma * sigma); };
    if (flipping) {
      const float dev = std::fabs(value - 1.0f);
      if (dev >= rmub * sigma) {
        ++st.Nobserv;
        st.SumR += value;
        st.SumRw += (value / sigma) * (value / sigma);
        st.SumF2 += dev;
        st.SumF2w += wterm(dev);
        st.MeanVariance += sigma * sigma;
      }
    } else if (value >= rmub * sigma) {
      ++st.Nobserv;
      st.SumF2 += value;
      st.SumF2w += wterm(value);
      st.MeanVariance += sigma * sigma;
      if (with_k) {
        if (rec.ivk == 0) {
          ++st.Nobserv_Main;
          st.SumF2_Main += value;
          st.SumF2w_Main += wterm(value);
        } else {
          ++st.Nobserv_Sat;
          st.SumF2_Sat += value;
          st.SumF2w_Sat += wterm(value);
        }
      }
    }
  }

  // The REFS columns of integrated data hold the kind's own values.
  void kind_columns(std::size_t r, const Record& rec) {
    auto set_refs = [&](std::size_t col, float v) { A.REFS_at(r, col, un) = v; };
    const int h = rec.h, k = rec.k, l = rec.l, jtyp = pp.Jtyp;
    const float V = ph.Cell.Volume;
    if (flipping) {
      float gam = r_at(1);
      if (ub_mat == 1) {
        const auto& U = ph.Phase_UB;
        float v[3];
        for (int i = 0; i < 3; ++i)
          v[i] = U[static_cast<std::size_t>(i)][0] * h + U[static_cast<std::size_t>(i)][1] * k +
                 U[static_cast<std::size_t>(i)][2] * l;
        const float nv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        gam = nv > 0.0f ? 1.0f - v[2] * v[2] / nv : 0.0f;
      }
      const int base = ub_mat == 1 ? 0 : 1;
      if (inuc == 0) {
        set_refs(1, r_at(base + 1));
        set_refs(2, r_at(base + 2));
        set_refs(3, r_at(base + 3));
      } else {
        set_refs(1, r_at(base + 3));
        set_refs(2, r_at(base + 4));
        set_refs(3, r_at(base + 5));
        set_refs(5, r_at(base + 1));
        set_refs(6, r_at(base + 2));
      }
      A.GAM(r, un) = gam;
    } else if (jtyp == -1 && std::abs(ipow) < 2) {
      const float r1 = r_at(1), r2 = r_at(2);
      const float sth = orbelin::math::Sin_Deg(r2 / 2.0f);
      set_refs(1, 1000.0f * r_at(4) * r1 * r1 * r1 * r1 / (V * V * sth * sth));
      const float cc = orbelin::math::Cos_Deg(r2);
      if (ph.Ext_Model == 2) {
        set_refs(2, Extinction_Coef_A_Gauss(cc));
        set_refs(3, Extinction_Coef_B_Gauss(cc));
      } else if (ph.Ext_Model == 3) {
        set_refs(2, Extinction_Coef_A_Lor(cc));
        set_refs(3, Extinction_Coef_B_Lor(cc));
      }
      set_refs(5, r1);
      set_refs(6, r_at(3));
    } else if (std::abs(ipow) < 2) {
      set_refs(1, r_at(1));
      set_refs(2, r_at(2));
      set_refs(3, r_at(3));
    } else if (ipow == 2) {
      A.ICOD(r, un) = 1;
      const int mult =
          with_k ? rec.code : orbelin::reflections::Hkl_Mult(Vec3I{h, k, l}, ph.Spg, true);
      A.MLT(r, un) = mult;
      const float t = rec.s * rec.s * lambda * lambda;
      if (t > 1.0f) {
        const std::string msg =
            " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:" +
            hkl_text(h, k, l);
        Listing_Line(rc, " -> " + msg);
        run::Write_Msg(rc, msg);
        Stop_Run(rc, " Error in the list of reflections ",
                 Place_Text(f.file, f.line(), "h k l", hkl_text(h, k, l)));
      }
      set_refs(1, static_cast<float>(mult) *
                      Cluster_Intensity_Factor(jtyp, mono, pol, muR, t, std::sqrt(1.0f - t)));
    } else {  // iPow -2
      A.ICOD(r, un) = 1;
      if (with_k) A.MLT(r, un) = rec.code;
      set_refs(1, 1.0f);
    }
    if (std::abs(ipow) < 2 && !with_k && jtyp != -1 && iext != 0) {
      const float sth = std::min(1.0f, rec.s * lambda);
      const float sin2t = 2.0f * sth * std::sqrt(std::max(0.0f, 1.0f - sth * sth));
      set_refs(1, 2000.0f * lambda * lambda * lambda / (V * V * sin2t));
      // The signed cosine of 2theta: the Lorentzian B has its own branch
      // for c <= 0.
      const float cc = 1.0f - 2.0f * sth * sth;
      if (iext == 1) {
        set_refs(2, Extinction_Coef_A_Gauss(cc));
        set_refs(3, Extinction_Coef_B_Gauss(cc));
      } else if (iext == 2) {
        set_refs(2, Extinction_Coef_A_Lor(cc));
        set_refs(3, Extinction_Coef_B_Lor(cc));
      }
    }
  }

  void read_reflections() {
    nint_lead = with_k ? 4 : 3;
    while (f.next(line)) {
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      Record rec;
      if (!parse_record(rec)) break;
      ++n_read;
      if (dmin > 0.0f && rec.s > 0.0f && dmin > 0.5f / rec.s) {
        ++n_beyond_dmin;
        continue;
      }
      ++c;
      // The rows of the reflections and of their half-wavelength companions.
      const auto check_rows = [&] {
        if (c + G + companions <= maxr) return;
        Listing_Line(rc, " -> Too many reflections!!! More than :" + Write_I(maxr, 8));
        run::Write_Msg_Num(rc, " Too many reflections, more than :", maxr, 0.0f, 1);
        run::Write_Raise_Limit(rc, "MaxREFLX");
        Stop_Run(rc, " Too many reflections ",
                 Place_Text(f.file, f.line(), "reflection", hkl_text(rec.h, rec.k, rec.l)));
      };
      check_rows();
      const auto r = static_cast<std::size_t>(maxr - c + 1);
      store_codes(r, rec);
      check_rows();
      count_observed(r, rec);
      A.REFS(r, run::Refs_Column::Spacing, un) = rec.s;
      if (pp.Irf == -4) {
        A.ASFA(r, un) = r_at(1);
        A.BSFA(r, un) = r_at(2);
      }
      if (pat.Int && !with_k) {
        pat.Thmin = std::min(pat.Thmin, rec.s);
        pat.Thmax = std::max(pat.Thmax, rec.s);
      }
      kind_columns(r, rec);
    }
  }

  // The end of the list: the count, and the sums by the kind of data.
  void close_list() {
    if (c < 1) {
      run::Write_Msg(rc, " No reflection read: Probably the format given in the INT file is wrong");
      run::Write_Msg(rc, " The used format is: " + format);
      run::Write_Msg(rc,
                     " Remember that, even if not given, the program expect to read four real "
                     "numbers after  F^2  & Sigma(F^2)");
      run::Write_Msg(rc,
                     " In the case of flipping ratio data, the program expect to read five/six real "
                     "numbers after  F^2  & Sigma(F^2)");
      Stop_Run(rc, " Zero reflections!! ", Place_Text(f.file, 0, {}, {}));
    }
    pp.Nrefl_Int = c - c0;
    const int first_row = maxr - c + 1, last_row = maxr - c0;  // the phase's rows
    auto each_row = [&](auto&& fn) {
      for (int row = first_row; row <= last_row; ++row) fn(static_cast<std::size_t>(row));
    };
    const float rmub = pp.Rmub;
    const bool weight_one = pat.Iwg == 1;
    if (itypdata == 1) {
      st.SumF = st.SumF2;
      st.SumF_Main = st.SumF2_Main;
      st.SumF_Sat = st.SumF2_Sat;
      st.SumF2 = st.SumF2w = st.SumF2_Main = st.SumF2_Sat = st.SumF2w_Main = st.SumF2w_Sat = 0.0f;
      st.MeanVariance = 0.0f;
      const float chi2 = pp.Chi2_Intens;
      each_row([&](std::size_t r) {
        const float F = A.FOBS(r, un), sF = A.SIGM(r, un);
        if (F <= 0.0f) return;  // kept as F and sigma(F); no part of the sums
        A.FOBS(r, un) = F * F;
        A.SIGM(r, un) = 2.0f * F * sF;
        const float s2 = (2.0f * F * sF) * (2.0f * F * sF);
        if (F * F >= rmub * 2.0f * F * sF && A.ICOD(r, un) != 0) {
          st.MeanVariance += s2;
          st.SumF2 += F * F;
          float v = weight_one ? 1.0f : s2;
          if (pp.Rmuc > 0.9f && chi2 > 0.1f) v *= chi2;
          const float w = F * F * F * F / v;
          st.SumF2w += w;
          if (A.IHKL(r, un) == 0) {
            st.SumF2_Main += F * F;
            st.SumF2w_Main += w;
          } else {
            st.SumF2_Sat += F * F;
            st.SumF2w_Sat += w;
          }
        }
      });
    } else if (itypdata == 2) {
      st.SumF = st.SumF2;
    } else {
      st.SumF = st.SumF_Main = st.SumF_Sat = 0.0f;
      each_row([&](std::size_t r) {
        const float F2 = A.FOBS(r, un);
        if (F2 > 0.0f && F2 >= rmub * A.SIGM(r, un) && A.ICOD(r, un) != 0) {
          const float F = std::sqrt(F2);
          st.SumF += F;
          (A.IHKL(r, un) == 0 ? st.SumF_Main : st.SumF_Sat) += F;
        }
      });
    }
    if (st.Nobserv > 0) {
      st.MeanVariance /= static_cast<float>(st.Nobserv);
    } else {
      // No observed reflection: the mean variance of all rows of the phase.
      double sum = 0.0;
      each_row([&](std::size_t r) { sum += static_cast<double>(A.SIGM(r, un)) * A.SIGM(r, un); });
      st.MeanVariance = pp.Nrefl_Int > 0 ? static_cast<float>(sum / pp.Nrefl_Int) : 1.0f;
      const std::string w = " => Warning: no observed reflection in " + f.file +
                            ": the mean variance of unit weights is that of all reflections";
      run::Write_Msg(rc, w);
      Listing_Line(rc, w);
    }
    if (weight_one && st.MeanVariance > 0.0f) {
      st.SumF2w /= st.MeanVariance;
      if (with_k) {
        st.SumF2w_Main /= st.MeanVariance;
        st.SumF2w_Sat /= st.MeanVariance;
      }
    }
  }

  // What the run keeps of the header, and the weighting of the listing.
  void keep_and_report() {
    pp.Int_Lambda = lambda;
    pp.Itypdata = itypdata;
    pp.iPow = ipow;
    m.Polarp = polarp;
    m.Polarm = polarm;
    m.iNuc = inuc;
    // What the file gave and what the fit takes of it.
    const int dropped = n_beyond_dmin + n_code_zero + n_absent, kept = n_read - dropped;
    std::string why;
    auto reason = [&](int count, const std::string& text) {
      if (count > 0) why += std::string(why.empty() ? "" : "; ") + std::to_string(count) + " " + text;
    };
    reason(n_code_zero, "with the code 0 or a code outside the domains 1 to 24");
    reason(n_absent, "systematically absent");
    reason(n_beyond_dmin, "with d below dmin");
    Listing_Line(rc, " -> Reflections read: " + std::to_string(n_read) + ", kept: " + std::to_string(kept) +
                         ", dropped: " + std::to_string(dropped) + (why.empty() ? "" : " (" + why + ")"));
    if (kept > 0 && dropped > kept) {
      const std::string w = " => Warning: " + std::to_string(dropped) + " of the " + std::to_string(n_read) +
                            " reflections of " + f.file + " are left out of the fit (" + why + "); " +
                            std::to_string(kept) + " are kept";
      Warning_Line(rc, w);
    }
    if (kept == 0 && n_read > 0) {
      const std::string w = " => Warning: no reflection of " + f.file + " takes part in the fit: " +
                            std::to_string(n_read) + " read, " + why +
                            " (the integer after sigma is the reflection's domain, 1 for one crystal; 0 leaves it out)";
      run::Write_Msg(rc, w);
      Listing_Line(rc, w);
    }
    Listing_Line(rc, " -> Reflections included only when F2>" + Write_F(pp.Rmub, 6, 2) + "* sF2");
    Listing_Line(rc, " -> Nobserv (I>n*sigma): " + Write_I(st.Nobserv, 6) +
                         " -> Total Number of reflections: " + Write_I(pp.Nrefl_Int, 6));
    Listing_Line(rc, " -> SumF:" + Write_F(st.SumF, 14, 2) + " SumF2:" + Write_F(st.SumF2, 14, 2) +
                         " SumF2w:" + Write_F(st.SumF2w, 14, 2));
    Listing_Line(rc, " => Weighting Scheme:");
    if (pat.Iwg == 1) {
      Listing_Line(rc, " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
      Listing_Line(rc, "    Mean Variance for unit Weighting:" + Write_F(st.MeanVariance, 14, 4));
    } else if (pat.Iwg == 2) {
      Listing_Line(rc, " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
    } else {
      Listing_Line(rc, " => Conventional weight: w(H)=1.0/Variance(GobsH)");
    }
  }
};

}  // namespace

void Read_Intensity_File(run::Run_Context& rc, int n, int phase) {
  Intensity_Reader in(rc, n, phase);
  in.start_counts();
  in.open_lines();
  in.title_and_format();
  in.header();
  in.heading_and_fields();
  in.radiation();
  in.orientation_matrix();
  in.type_of_data();
  in.enough_real_fields();
  in.list_orientation_matrix();
  in.propagation_vectors();
  in.d_spacing_limit();
  in.read_reflections();
  in.close_list();
  in.keep_and_report();
}

}  // namespace engine::data
