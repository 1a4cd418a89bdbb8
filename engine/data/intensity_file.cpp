#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/data/data_messages.h"
#include "engine/data/intensity_lists.h"
#include "engine/data/pattern_data.h"
#include "engine/data/reflection_lists.h"
#include "engine/data/reflection_setup.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/reflections/reflection_conditions.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::data {

using orbelin::Vec3F;
using orbelin::Vec3I;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using model::Pattern_Record;
using model::Phase_Pattern_Record;
using model::Phase_Record;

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
  // The last value line taken (the format, a free-format line with the
  // tabs before its numbers blanked, or a reflection), which a fault shows.
  std::string last;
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

// The pattern and phase a file is read into.
struct Int_Target {
  run::Run_Context& rc;
  int n, phase;
  model::PCR_Model& m;
  Pattern_Record& pat;
  Phase_Pattern_Record& pp;
  Phase_Record& ph;
  run::Work_Arrays& A;
  int maxr;
  std::size_t un;
  model::Intensity_Statistics& st;

  Int_Target(run::Run_Context& rc_, int n_, int phase_)
      : rc(rc_), n(n_), phase(phase_), m(rc_.Model), pat(m.pattern(n_)), pp(m.phase_pattern(phase_, n_)),
        ph(m.phase(phase_)), A(rc_.Arrays), maxr(rc_.Dims.MaxREFLX), un(static_cast<std::size_t>(n_)),
        st(pp.Int_Stats) {}
};

[[noreturn]] void fail(run::Run_Context& rc, const Int_Lines& f, std::string_view box, std::string_view field,
                       std::string_view text) {
  Stop_Run(rc, box, Place_Text(f.file, f.line(), field, text));
}

// The rows of the pattern taken: the running count, the generated rows and
// the count before this phase. Rows with a half-wavelength companion in the
// pattern so far each need a row of their own below all reflections.  Once
// the rows are full (cut) the phase's reflections are counted, not kept,
// with their companions.
struct Row_Count {
  int taken = 0, generated = 0, before = 0, companions = 0;
  bool cut = false;
  long long not_kept = 0, companions_not_kept = 0;
  int companions_before = 0;
};

// The reflections of the phase's list: read, left out by the phase's dmin,
// and of those stored the ones excluded by their code (0, or outside the
// domains 1 to 24) and as systematically absent.
struct Drop_Count {
  int read = 0, beyond_dmin = 0, code_zero = 0, absent = 0;
};

// The title and the format of the file: where the format stood, the kinds
// of its numeric fields, its real fields and its first column after it.
struct Int_Format {
  std::string title, text;
  int line = 0;
  std::vector<bool> kinds;
  int real_fields = 0;
  std::size_t extra_column = 0;  // 0-based
};

// The header line.
struct Int_Header {
  float lambda = 0, polarp = 0, polarm = 0;
  int itypdata = 0, ipow = 0, ub_mat = 0, iext = 0, inuc = 0;
};

// The cluster line of powder clusters.
struct Cluster_Line {
  float muR = 0.0f, mono = 0.0f, pol = 0.0f;
};

// The layout of the reflection records and the d-spacing limit.
struct List_Layout {
  bool flipping = false, with_k = false;
  std::vector<Vec3F> kv;
  float dmin = 0.0f;
  std::size_t lead = 3;  // the integer fields before the observation
};

// What the file's lines before the reflections give.
struct Int_File {
  Int_Format format;
  Int_Header header;
  Cluster_Line cluster;
  List_Layout layout;
};

// One record of the list, with the real fields r1 .. r6 after the code and
// the columns after the format.
struct Record {
  int h = 0, k = 0, l = 0, ivk = 0, code = 0;
  float value = 0.0f, sigma = 0.0f, s = 0.0f;
  float r[7] = {0, 0, 0, 0, 0, 0, 0};
  std::string extra;
};

// The sums of F carry over; the running count starts after the phases
// before this one.
Row_Count start_counts(Int_Target& t) {
  model::Intensity_Statistics& st = t.st;
  const float sumF = st.SumF, sumF_main = st.SumF_Main, sumF_sat = st.SumF_Sat;
  st = model::Intensity_Statistics{};
  st.SumF = sumF;
  st.SumF_Main = sumF_main;
  st.SumF_Sat = sumF_sat;
  Row_Count rows;
  for (int k = 1; k < t.phase; ++k) {
    rows.taken += t.m.phase_pattern(k, t.n).Nrefl_Int;
    rows.generated += t.m.phase_pattern(k, t.n).Nrefl_Gen;
  }
  rows.before = rows.taken;
  for (int row = t.maxr - rows.before + 1; row <= t.maxr; ++row)
    if (row >= 1 && static_cast<std::size_t>(row) <= t.A.IWW.rows &&
        t.A.IWW(static_cast<std::size_t>(row), t.un) != 0)
      ++rows.companions;
  rows.companions_before = rows.companions;
  // The reflections of an earlier phase were not all kept: neither are
  // this phase's.
  const auto& not_kept = Data_State(t.rc).Reflections_Beyond_Limit;
  for (int k = 1; k < t.phase; ++k) rows.cut = rows.cut || not_kept.count({t.n, k}) != 0;
  return rows;
}

Int_Lines open_lines(run::Run_Context& rc, int n, int phase) {
  run::Open_Run_File(rc, 6, n, phase);
  if (rc.Engine_Error.flag) Stop_Run(rc, rc.Engine_Error.message);
  Int_Lines f;
  f.file = rc.Run_File_Name;
  if (std::fstream* in = run::Channel_Stream(rc, run::Reflection_Channel)) {
    std::string l;
    // Tabs are kept: the reflections are records of fixed columns, which a
    // tab would shift (the free-format lines take a tab as a blank).
    while (orbelin::text::Read_Text_Line(*in, l, orbelin::text::Tabs::Kept)) {
      f.lines.push_back(l);
    }
  }
  run::Close_Channel(rc, run::Reflection_Channel);
  return f;
}

Int_Format title_and_format(run::Run_Context& rc, Int_Lines& f) {
  Int_Format fmt;
  if (!f.next(fmt.title))
    fail(rc, f, "Error reading the format item in the integrated intensity file", "title", "end of file");
  orbelin::text::Tabs_As_Blanks(fmt.title);
  fmt.title = std::string(Trim_Right(fmt.title)).substr(0, 120);
  for (;;) {
    if (!f.next(f.last))
      fail(rc, f, "Error reading the format item in the integrated intensity file", "format", "end of file");
    // Blanks and tabs around the format are no part of it.
    const std::string t(orbelin::text::Trim_Blanks_Tabs(f.last));
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
      fmt.text = t.substr(0, 60);
      fmt.line = f.line();
      break;
    }
  }
  orbelin::text::Edit_Format parsed;
  if (!orbelin::text::Parse_Edit_Format(fmt.text, parsed) || !field_kinds(parsed.items, fmt.kinds))
    fail(rc, f, "Error reading the format item in the integrated intensity file", "format", fmt.text);
  return fmt;
}

Int_Header read_header(run::Run_Context& rc, Int_Lines& f) {
  orbelin::text::Init_Free_Format_Reader(2);
  Int_Header h;
  if (!free_line(f, "fiiffiii",
                 {&h.lambda, &h.itypdata, &h.ipow, &h.polarp, &h.polarm, &h.ub_mat, &h.iext, &h.inuc}, f.last))
    fail(rc, f, " Error reading the header of the integrated intensity file ",
         "Lambda Itypdata iPow polarp polarm UB_mat iExt iNuc", f.last);
  if (h.iext < 0 || h.iext > 4) h.iext = 0;
  return h;
}

// The heading, and the real fields of the format and the column after it.
void heading_and_fields(run::Run_Context& rc, Int_Header& h, Int_Format& fmt) {
  if (h.itypdata == 2) {
    Listing_Line(rc, " => Header of the Flipping Ratios file:");
    h.ipow = 0;
  } else {
    Listing_Line(rc, " => Header of the Integrated Intensity file:");
  }
  Listing_Line(rc, " -> Title: " + fmt.title);
  Listing_Line(rc, " -> Format of data: " + fmt.text);
  const std::string& format = fmt.text;
  for (std::size_t i = 1; i + 1 < format.size(); ++i) {
    if (format[i] != 'f' && format[i] != 'F') continue;
    std::size_t comma = format.rfind(',', i);
    if (comma == std::string::npos || comma == 0) comma = 0;  // the opening parenthesis
    if (comma + 1 == i) {
      ++fmt.real_fields;
    } else {
      long long rep = 0;
      fmt.real_fields += orbelin::text::Read_I(format.substr(comma + 1, i - comma - 1), rep) && rep > 0
                             ? static_cast<int>(rep)
                             : 1;
    }
  }
  int covered = 0;
  orbelin::text::NumCol_from_NumFmt(format, covered);
  fmt.extra_column = static_cast<std::size_t>(covered);
}

// The radiation, and the cluster line of powder clusters.
Cluster_Line radiation(Int_Target& t, Int_Lines& f, Int_Header& h) {
  run::Run_Context& rc = t.rc;
  Cluster_Line cl;
  const int jtyp = t.pp.Jtyp;
  if (jtyp == -1) {
    if (h.ipow == -2) {
      Listing_Line(rc, " -> T.O.F. Powder data, Sin(Theta_BANK) : " + Write_F(h.lambda, 10, 5));
    } else {
      Listing_Line(rc, " -> T.O.F. Single Xtal data ");
      Listing_Line(rc, std::string(" -> Extinction correction of type: ") +
                           Extinction_Model_Label(t.ph.Ext_Model));
    }
  } else if (jtyp == 4) {
    Listing_Line(rc, " -> Electron diffraction single crystal data, wavelength (Angstr.): " +
                         Write_F(h.lambda, 10, 5));
  } else {
    Listing_Line(rc, " -> Wavelength (Angstr.): " + Write_F(h.lambda, 10, 5));
    if (h.iext == 0 && std::abs(h.ipow) < 2 && (t.ph.Ext_Model == 2 || t.ph.Ext_Model == 3))
      Listing_Line(rc, std::string(" -> The header gives no iExt: the extinction coefficients of reflections without "
                                   "their own are those of ") +
                           Extinction_Model_Label(t.ph.Ext_Model));
    if (h.ipow == 2) {
      Listing_Line(rc, " -> Absorption ( muR   ): " + Write_F(h.polarp, 10, 5));
      cl.muR = h.polarp;
    }
  }
  if (std::abs(h.ipow) > 1) {
    h.itypdata = 0;
    if (jtyp == 0) {
      if (!free_line(f, "fff", {&cl.mono, &cl.pol, &cl.muR}, f.last))
        fail(rc, f, " Error reading the X-ray cluster line of the integrated intensity file ",
             "cos2(2theta_monok) polarization muR", f.last);
      Listing_Line(rc, " -> X-ray Powder data:");
      Listing_Line(rc, "                     cos2(2theta_monok)=" + Write_F(cl.mono, 10, 5));
      Listing_Line(rc, "                  Polarization constant=" + Write_F(cl.pol, 10, 5));
      Listing_Line(rc, "             Absorption correction(muR)=" + Write_F(cl.muR, 10, 5));
    } else if (jtyp == -1) {
      t.pat.Bank_Angle = h.lambda;
      t.pat.slot(model::Pattern_Slot::TOF_2Theta).value = 2.0f * orbelin::math::Sin_Deg(h.lambda / 2.0f);
    }
  }
  return cl;
}

void orientation_matrix(Int_Target& t, Int_Lines& f, const Int_Header& h) {
  if (h.ub_mat != 1) return;
  for (int row = 0; row < 3; ++row) {
    float a = 0, b = 0, cc = 0;
    if (!free_line(f, "fff", {&a, &b, &cc}, f.last))
      fail(t.rc, f, " Error reading the UB matrix of the integrated intensity file ",
           "UB row " + std::to_string(row + 1), f.last);
    t.ph.Phase_UB[static_cast<std::size_t>(row)] = {a, b, cc};
  }
  t.ph.UB_Given_Flag = true;
}

void type_of_data(run::Run_Context& rc, Int_Header& h) {
  std::string type;
  if (h.itypdata == 0) {
    type = h.ipow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                       : " F2 and Sig(F2) have been input";
  } else if (h.itypdata == 1) {
    type = " F and Sig(F) have been converted to F2, Sig(F2)";
  } else if (h.itypdata == 2) {
    type = " Flipping Ratios  R= I+/I- have been input";
    if (std::fabs(h.polarp) < 1.0e-5f) h.polarp = 1.0f;
    if (std::fabs(h.polarm) < 1.0e-5f) h.polarm = 1.0f;
  }
  if (h.ipow == 2) type = " Powder integrated intensities of peak-clusters (C.W.)";
  if (h.ipow == -2) type = " Powder F^2 of peak-clusters (T.O.F.)";
  Listing_Line(rc, " -> Type of data: " + type);
}

// A format with too few real fields gets the missing ones.
void enough_real_fields(run::Run_Context& rc, const Int_Lines& f, const Int_Header& h, Int_Format& fmt) {
  const bool flipping = h.itypdata == 2;
  const int need = flipping ? (h.inuc == 0 ? 7 : 8) : 5;
  if (flipping) {
    Listing_Line(rc, "   Polarization degree of beam +: " + Write_F(h.polarp, 10, 5));
    Listing_Line(rc, "   Polarization degree of beam -: " + Write_F(h.polarm, 10, 5));
    if (h.inuc != 0) Listing_Line(rc, "   Nuclear structure factors read from input flipping-ratios file ");
  }
  if (fmt.real_fields >= need) return;
  const int missing = need - fmt.real_fields;
  const std::string given = fmt.text;
  fmt.text = fmt.text.substr(0, fmt.text.size() - 1) + "," + std::to_string(missing) + "f8.0)";
  const std::string w = " => Warning: file " + f.file + ", line " + std::to_string(fmt.line) + ": the format " +
                        given + " lacks intensity fields (" + std::to_string(fmt.real_fields) + " of the " +
                        std::to_string(need) + " real fields read); it was completed to " + fmt.text;
  Warning_Line(rc, w);
  for (int i = 0; i < missing; ++i) fmt.kinds.push_back(false);
  run::Write_Msg(rc, flipping ? (h.inuc == 0 ? " WARNING: For flipping ratio data the program "
                                               "expect to read 5 final real numbers"
                                             : " WARNING: For flipping ratio data the program "
                                               "expect to read 6 final real numbers")
                              : " WARNING: For integrated intensity data the program expect to "
                                "read 3 final real numbers");
  run::Write_Msg(rc, " WARNING: The format has been changed accordingly to: " + fmt.text);
}

void list_orientation_matrix(run::Run_Context& rc, const Phase_Record& ph, const Int_Header& h) {
  if (h.ub_mat != 1) return;
  const auto& U = ph.Phase_UB;
  auto row = [&](int r) {
    return Write_F(U[static_cast<std::size_t>(r)][0], 12, 6) + Write_F(U[static_cast<std::size_t>(r)][1], 12, 6) +
           Write_F(U[static_cast<std::size_t>(r)][2], 12, 6);
  };
  Listing_Line(rc, " -> Orientation Matrix (UB): " + row(0));
  Listing_Line(rc, std::string(29, ' ') + row(1));
  Listing_Line(rc, std::string(29, ' ') + row(2));
}

// The k-vector line j of the file: its label (j when the line gives none)
// and its components; false when unreadable.
bool k_vector_line(std::string& l, int j, int& label, float (&k3)[3]) {
  label = j;
  std::string fmt;
  orbelin::text::Read_Free_Format_Line(nullptr, l, "ifff", fmt);
  if (orbelin::text::FreeFormat_Error.error_code == 0 &&
      orbelin::text::Read_Formatted(l, fmt, {&label, &k3[0], &k3[1], &k3[2]}))
    return true;
  label = j;
  orbelin::text::Read_Free_Format_Line(nullptr, l, "fff", fmt);
  return orbelin::text::FreeFormat_Error.error_code == 0 &&
         orbelin::text::Read_Formatted(l, fmt, {&k3[0], &k3[1], &k3[2]});
}

// The propagation vectors of the file, checked against the phase's.
void propagation_vectors(Int_Target& t, Int_Lines& f, List_Layout& layout) {
  run::Run_Context& rc = t.rc;
  const Phase_Record& ph = t.ph;
  layout.with_k = ph.Nvk > 0;
  layout.kv = Vectors_In_Memory(ph);
  layout.lead = layout.with_k ? 4 : 3;
  if (!layout.with_k) return;
  int count = 0;
  if (!free_line(f, "i", {&count}, f.last) || count != ph.Nvk)
    Stop_Run(rc, " Wrong number of k-vectors!! ", Place_Text(f.file, f.line(), "number of k-vectors", f.last));
  for (int j = 1; j <= count; ++j) {
    int label = j;
    float k3[3] = {0, 0, 0};
    std::string l;
    if (!f.next(l))
      Stop_Run(rc, " Error reading the k-vectors!! ", Place_Text(f.file, f.line(), "k-vector", "end of file"));
    if (!k_vector_line(l, j, label, k3))
      Stop_Run(rc, " Error reading the k-vectors!! ", Place_Text(f.file, f.line(), "k-vector", l));
    if (j <= static_cast<int>(ph.Vectors.size())) {
      const Vec3F& kk = ph.Vectors[static_cast<std::size_t>(j - 1)].K;
      if (std::fabs(kk[0] - k3[0]) >= 1.0e-4f || std::fabs(kk[1] - k3[1]) >= 1.0e-4f ||
          std::fabs(kk[2] - k3[2]) >= 1.0e-4f)
        run::Write_Msg_Num(rc, " Difference between read and supplied K-vectors: ", label, 0.0f, 1);
    }
  }
}

float d_spacing_limit(run::Run_Context& rc, const Phase_Pattern_Record& pp) {
  const float dmin = pp.Dlim > 0.001f ? pp.Dlim : 0.0f;
  if (dmin > 0.0f)
    Listing_Line(rc, " => Only reflections with d > dmin: " + Write_F(dmin, 10, 5) + " Angstroms are considered");
  return dmin;
}

// The record of `line` read with `vals` as room for its fields; false at
// the closing 0 0 0 (0).
bool parse_record(const Int_Target& t, const Int_Lines& f, const Int_File& file, const std::string& line,
                  std::vector<double>& vals, Record& rec) {
  const Int_Format& fmt = file.format;
  const List_Layout& lay = file.layout;
  run::Run_Context& rc = t.rc;
  if (const int tab = orbelin::text::Fixed_Column_Tab(line, fmt.extra_column))
    fail(rc, f, " Error reading the reflections of the integrated intensity file ", "reflection",
         orbelin::text::Fixed_Column_Tab_Text(tab));
  if (!read_record(line, fmt.text, fmt.kinds, vals))
    fail(rc, f, " Error reading the reflections of the integrated intensity file ", "reflection",
         std::string(orbelin::text::Trim_Right(orbelin::text::Edit_Error.message)));
  if (vals.size() < lay.lead + 3)
    fail(rc, f, " Error reading the reflections of the integrated intensity file ", "format", fmt.text);
  rec.h = static_cast<int>(std::lround(vals[0]));
  rec.k = static_cast<int>(std::lround(vals[1]));
  rec.l = static_cast<int>(std::lround(vals[2]));
  rec.ivk = lay.with_k ? static_cast<int>(std::lround(vals[3])) : 0;
  if (rec.h == 0 && rec.k == 0 && rec.l == 0 && rec.ivk == 0) return false;
  rec.value = static_cast<float>(vals[lay.lead]);
  rec.sigma = static_cast<float>(vals[lay.lead + 1]);
  rec.code = static_cast<int>(std::lround(vals[lay.lead + 2]));
  for (std::size_t i = 1; i <= 6; ++i) {
    const std::size_t at = lay.lead + 2 + i;
    rec.r[i] = at < vals.size() ? static_cast<float>(vals[at]) : 0.0f;
  }
  const std::size_t col = fmt.extra_column;
  rec.extra = line.size() > col ? line.substr(col, 200 - std::min<std::size_t>(col, 200)).substr(0, 60) : std::string();
  orbelin::text::Tabs_As_Blanks(rec.extra);
  if (!run::Reflection_Code::Indices_Fit(rec.h, rec.k, rec.l))
    fail(rc, f, " Indices out of range ", "h k l", hkl_text(rec.h, rec.k, rec.l));
  if (lay.flipping && rec.code > 6)
    fail(rc, f, " The code of a flipping ratio selects one of six scale factors ", "code", std::to_string(rec.code));
  Vec3F H{static_cast<float>(rec.h), static_cast<float>(rec.k), static_cast<float>(rec.l)};
  if (rec.ivk != 0) {
    if (rec.ivk < 1 || rec.ivk > static_cast<int>(lay.kv.size()))
      fail(rc, f, " Error reading the reflections of the integrated intensity file ", "ivk",
           std::to_string(rec.ivk));
    const Vec3F& kk = lay.kv[static_cast<std::size_t>(rec.ivk - 1)];
    H = Vec3F{H[0] + kk[0], H[1] + kk[1], H[2] + kk[2]};
  }
  rec.s = orbelin::reflections::Hkl_Sin_Theta_Lambda(H, t.ph.Cell);
  return true;
}

// The domain or scale code of a record by the rules of its list (a code
// outside the domains becomes 0); a domain above the phase's twin domains
// stops the run naming the line.
int list_code(Int_Target& t, const Int_Lines& f, const Int_File& file, const Record& rec) {
  const bool with_k = file.layout.with_k;
  const int ipow = file.header.ipow;
  int code = rec.code;
  if (with_k) {
    if (code < 0 || (code > 24 && ipow != 2)) code = 0;
  } else if (ipow == 2) {
    if (code == 0) code = 1;
    if (code < 0) code = 0;
  } else if (code < 0 || code > 24) {
    code = 0;
  }
  // A twinned phase names one of its domains.
  if (t.ph.N_Domains > 0 && code > t.ph.N_Domains && ipow != 2)
    fail(t.rc, f, " The domain code of a reflection is above the phase's number of twin domains ", "code",
         std::to_string(code) + " > " + std::to_string(t.ph.N_Domains));
  return code;
}

// Whether the record (of code `code`) has a half-wavelength companion: the
// phase's x-Lambda/2 is refined or not 0, and 2h 2k 2l is allowed (lists
// without propagation vectors).
bool has_companion(const Int_Target& t, const Int_File& file, const Record& rec, int code) {
  if (file.layout.with_k || code == 0) return false;
  const auto& asy2 = t.pp.slot(model::Phase_Slot::Asy2);
  const bool half_lambda = asy2.code != 0.0f || asy2.number != 0 || asy2.value > 1.0e-4f;
  const int jbt = t.ph.Jbt;
  return half_lambda && !(orbelin::reflections::Is_Hkl_Absent(Vec3I{2 * rec.h, 2 * rec.k, 2 * rec.l}, t.ph.Spg) &&
                          (jbt == model::jbt::Nuclear || jbt == model::jbt::Nuclear_Magnetic));
}

// The code (list_code), the observation, the extra columns and the
// half-wavelength mark of row r; a forbidden reflection keeps no code.
void store_codes(Int_Target& t, const Int_File& file, std::size_t r, Record& rec, bool companion, Drop_Count& drops) {
  const bool with_k = file.layout.with_k;
  const Phase_Record& ph = t.ph;
  run::Work_Arrays& A = t.A;
  const std::size_t un = t.un;
  const int code = rec.code;
  const int h = rec.h, k = rec.k, l = rec.l;
  A.IREFS(r, un) = run::Reflection_Code{t.phase, 1, h, k, l}.Encode();
  A.FOBS(r, un) = rec.value;
  A.IHKL(r, un) = rec.ivk;
  A.extraSXinfo(r, un) = rec.extra;
  const Vec3I ih{h, k, l};
  if (code == 0) ++drops.code_zero;
  if (!with_k && orbelin::reflections::Is_Hkl_Absent(ih, ph.Spg) && (ph.Jbt == model::jbt::Nuclear || ph.Jbt == model::jbt::Rigid_Body || ph.Jbt == model::jbt::Nuclear_Magnetic)) {
    if (ph.Mag_Symmetry_Below || ph.MagMat != 0) {
      A.ICOD(r, un) = -code;
    } else {
      if (code != 0) ++drops.absent;
      A.ICOD(r, un) = 0;
      Listing_Line(t.rc, " -> Reflection: (" + hkl_text(h, k, l) + ")  of domain " + Write_I(code, 3) +
                             " is forbidden (excluded)");
    }
  } else {
    A.ICOD(r, un) = code;
  }
  if (!with_k) A.IWW(r, un) = companion ? code : 0;
  if (rec.sigma < 1.0e-8f) rec.sigma = with_k ? 0.001f : 2.0f;
  A.SIGM(r, un) = rec.sigma;
}

// An observed reflection (above Rmub sigma) joins the sums.
void count_observed(Int_Target& t, const List_Layout& lay, std::size_t r, const Record& rec) {
  if (t.A.ICOD(r, t.un) == 0) return;
  model::Intensity_Statistics& st = t.st;
  const float value = rec.value, sigma = rec.sigma, rmub = t.pp.Rmub;
  const bool weight_one = t.pat.Iwg == model::iwg::Maximum_Likelihood;
  auto wterm = [&](float x) { return weight_one ? x * x : x * x / (sigma * sigma); };
  if (lay.flipping) {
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
    if (lay.with_k) {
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

// The REFS columns of flipping ratios: the gamma angle and the ratios'
// own columns (with the nuclear structure factors when given).
void flipping_columns(Int_Target& t, const Int_Header& hd, std::size_t r, const Record& rec) {
  auto set_refs = [&](std::size_t col, float v) { t.A.REFS_at(r, col, t.un) = v; };
  float gam = rec.r[1];
  if (hd.ub_mat == 1) {
    const auto& U = t.ph.Phase_UB;
    float v[3];
    for (int i = 0; i < 3; ++i)
      v[i] = U[static_cast<std::size_t>(i)][0] * rec.h + U[static_cast<std::size_t>(i)][1] * rec.k +
             U[static_cast<std::size_t>(i)][2] * rec.l;
    const float nv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    gam = nv > 0.0f ? 1.0f - v[2] * v[2] / nv : 0.0f;
  }
  const int base = hd.ub_mat == 1 ? 0 : 1;
  if (hd.inuc == 0) {
    set_refs(1, rec.r[base + 1]);
    set_refs(2, rec.r[base + 2]);
    set_refs(3, rec.r[base + 3]);
  } else {
    set_refs(1, rec.r[base + 3]);
    set_refs(2, rec.r[base + 4]);
    set_refs(3, rec.r[base + 5]);
    set_refs(5, rec.r[base + 1]);
    set_refs(6, rec.r[base + 2]);
  }
  t.A.GAM(r, t.un) = gam;
}

// The REFS columns of integrated data hold the kind's own values.
void kind_columns(Int_Target& t, const Int_Lines& f, const Int_File& file, std::size_t r, const Record& rec) {
  run::Work_Arrays& A = t.A;
  const std::size_t un = t.un;
  auto set_refs = [&](std::size_t col, float v) { A.REFS_at(r, col, un) = v; };
  const Int_Header& hd = file.header;
  const int ipow = hd.ipow, iext = hd.iext;
  const float lambda = hd.lambda;
  const bool with_k = file.layout.with_k;
  const int h = rec.h, k = rec.k, l = rec.l, jtyp = t.pp.Jtyp;
  const float V = t.ph.Cell.Volume;
  const float* rv = rec.r;
  if (file.layout.flipping) {
    flipping_columns(t, hd, r, rec);
  } else if (jtyp == -1 && std::abs(ipow) < 2) {
    const float r1 = rv[1], r2 = rv[2];
    const float sth = orbelin::math::Sin_Deg(r2 / 2.0f);
    set_refs(1, 1000.0f * rv[4] * r1 * r1 * r1 * r1 / (V * V * sth * sth));
    const float cc = orbelin::math::Cos_Deg(r2);
    if (t.ph.Ext_Model == 2) {
      set_refs(2, Extinction_Coef_A_Gauss(cc));
      set_refs(3, Extinction_Coef_B_Gauss(cc));
    } else if (t.ph.Ext_Model == 3) {
      set_refs(2, Extinction_Coef_A_Lor(cc));
      set_refs(3, Extinction_Coef_B_Lor(cc));
    }
    set_refs(5, r1);
    set_refs(6, rv[3]);
  } else if (std::abs(ipow) < 2) {
    set_refs(1, rv[1]);
    set_refs(2, rv[2]);
    set_refs(3, rv[3]);
  } else if (ipow == 2) {
    A.ICOD(r, un) = 1;
    const int mult = with_k ? rec.code : orbelin::reflections::Hkl_Mult(Vec3I{h, k, l}, t.ph.Spg, true);
    A.MLT(r, un) = mult;
    const float tt = rec.s * rec.s * lambda * lambda;
    if (tt > 1.0f) {
      const std::string msg =
          " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:" + hkl_text(h, k, l);
      Listing_Line(t.rc, " -> " + msg);
      run::Write_Msg(t.rc, msg);
      Stop_Run(t.rc, " Error in the list of reflections ", Place_Text(f.file, f.line(), "h k l", hkl_text(h, k, l)));
    }
    const Cluster_Line& cl = file.cluster;
    set_refs(1, static_cast<float>(mult) *
                    Cluster_Intensity_Factor(jtyp, cl.mono, cl.pol, cl.muR, tt, std::sqrt(1.0f - tt)));
  } else {  // iPow -2
    A.ICOD(r, un) = 1;
    if (with_k) A.MLT(r, un) = rec.code;
    set_refs(1, 1.0f);
  }
  // A file whose header gives no iExt and whose reflections no
  // coefficients takes those of the phase's mosaic model (2 Gaussian, 3
  // Lorentzian): without them the model corrects nothing.
  const int model = t.ph.Ext_Model;
  const bool none_given = iext == 0 && rv[1] == 0.0f && rv[2] == 0.0f && rv[3] == 0.0f;
  const int iext_used = none_given && (model == 2 || model == 3) ? model - 1 : iext;
  if (std::abs(ipow) < 2 && !with_k && jtyp != -1 && iext_used != 0) {
    const float sth = std::min(1.0f, rec.s * lambda);
    const float sin2t = 2.0f * sth * std::sqrt(std::max(0.0f, 1.0f - sth * sth));
    set_refs(1, 2000.0f * lambda * lambda * lambda / (V * V * sin2t));
    // The signed cosine of 2theta: the Lorentzian B has its own branch
    // for c <= 0.
    const float cc = 1.0f - 2.0f * sth * sth;
    if (iext_used == 1) {
      set_refs(2, Extinction_Coef_A_Gauss(cc));
      set_refs(3, Extinction_Coef_B_Gauss(cc));
    } else if (iext_used == 2) {
      set_refs(2, Extinction_Coef_A_Lor(cc));
      set_refs(3, Extinction_Coef_B_Lor(cc));
    }
  }
}

// The reals after the code of a list read for one wavelength: the layout
// of time-of-flight and Laue data puts each reflection's wavelength, 2theta,
// a prefactor and its path length there, which a job of one wavelength
// does not read as such.
struct Per_Reflection_Columns {
  int rows = 0, wavelengths = 0;
  float shortest = 0.0f, longest = 0.0f;
  void add(const Record& rec) {
    ++rows;
    const float lambda = rec.r[1], tth = rec.r[2];
    if (!(lambda > 0.0f && lambda < 20.0f && tth > 0.0f && tth < 180.0f)) return;
    shortest = wavelengths == 0 ? lambda : std::min(shortest, lambda);
    longest = wavelengths == 0 ? lambda : std::max(longest, lambda);
    ++wavelengths;
  }
};

// Said when every reflection of a list read for one wavelength carries a
// wavelength and a 2theta where time-of-flight and Laue data keep them, and
// the wavelengths differ.
void report_unused_wavelengths(Int_Target& t, const Int_Lines& f, const Int_File& file,
                               const Per_Reflection_Columns& c) {
  if (c.rows == 0 || c.wavelengths != c.rows || !(c.longest - c.shortest > 1.0e-3f * c.longest)) return;
  auto text = [](float v) { return std::string(orbelin::text::Trim(Write_F(v, 10, 4))); };
  Warning_Line(t.rc, " => Warning: every reflection of " + f.file + " (phase " + std::to_string(t.phase) +
                         ", pattern " + std::to_string(t.n) + ") carries a wavelength after its code (" +
                         text(c.shortest) + " to " + text(c.longest) + " A) with its 2theta, which Job " +
                         std::to_string(t.pat.Job) + " does not use: each reflection takes the header's " +
                         text(file.header.lambda) +
                         " A; Job -1 (neutron time of flight, Laue) takes each reflection's wavelength, 2theta "
                         "and path length");
}

// The reflections of the list into the rows below those already taken.
// A reflection whose row, or the row of its half-wavelength companion,
// does not fit in MaxREFLX rows (with the rows the earlier phases took),
// and every one after it, is counted and not kept: the set-up's last check
// stops the run naming the rows the list needs.
void read_reflections(Int_Target& t, Int_Lines& f, const Int_File& file, Row_Count& rows, Drop_Count& drops) {
  const int maxr = t.maxr;
  const float dmin = file.layout.dmin;
  std::vector<double> vals;
  const bool one_wavelength = t.pp.Jtyp != -1 && std::abs(file.header.ipow) < 2 && !file.layout.flipping &&
                              !file.layout.with_k && file.format.real_fields >= 6;
  Per_Reflection_Columns columns;
  while (f.next(f.last)) {
    const std::string& line = f.last;
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    Record rec;
    if (!parse_record(t, f, file, line, vals, rec)) break;
    ++drops.read;
    if (dmin > 0.0f && rec.s > 0.0f && dmin > 0.5f / rec.s) {
      ++drops.beyond_dmin;
      continue;
    }
    rec.code = list_code(t, f, file, rec);
    const bool companion = has_companion(t, file, rec, rec.code);
    rows.cut = rows.cut || rows.taken + 1 + rows.generated + rows.companions + (companion ? 1 : 0) > maxr;
    if (rows.cut) {
      if (rows.not_kept++ == 0) Listing_Line(t.rc, " -> Too many reflections!!! More than :" + Write_I(maxr, 8));
      if (companion) ++rows.companions_not_kept;
      continue;
    }
    ++rows.taken;
    if (companion) ++rows.companions;
    const auto r = static_cast<std::size_t>(maxr - rows.taken + 1);
    store_codes(t, file, r, rec, companion, drops);
    count_observed(t, file.layout, r, rec);
    t.A.REFS(r, model::Refs_Column::Spacing, t.un) = rec.s;
    if (t.pp.Irf == model::irf::Integrated_Stored) {
      t.A.ASFA(r, t.un) = rec.r[1];
      t.A.BSFA(r, t.un) = rec.r[2];
    }
    if (t.pat.Int && !file.layout.with_k) {
      t.pat.Thmin = std::min(t.pat.Thmin, rec.s);
      t.pat.Thmax = std::max(t.pat.Thmax, rec.s);
    }
    kind_columns(t, f, file, r, rec);
    if (one_wavelength) columns.add(rec);
  }
  if (one_wavelength) report_unused_wavelengths(t, f, file, columns);
}

// F and sigma(F) read: the rows turned into F2 and sigma(F2), and the sums
// of the observed ones.
void sums_from_f(Int_Target& t, int first_row, int last_row) {
  model::Intensity_Statistics& st = t.st;
  run::Work_Arrays& A = t.A;
  const std::size_t un = t.un;
  const float rmub = t.pp.Rmub;
  const bool weight_one = t.pat.Iwg == model::iwg::Maximum_Likelihood;
  st.SumF = st.SumF2;
  st.SumF_Main = st.SumF2_Main;
  st.SumF_Sat = st.SumF2_Sat;
  st.SumF2 = st.SumF2w = st.SumF2_Main = st.SumF2_Sat = st.SumF2w_Main = st.SumF2w_Sat = 0.0f;
  st.MeanVariance = 0.0f;
  const float chi2 = t.pp.Chi2_Intens;
  for (int row = first_row; row <= last_row; ++row) {
    const auto r = static_cast<std::size_t>(row);
    const float F = A.FOBS(r, un), sF = A.SIGM(r, un);
    if (F <= 0.0f) continue;  // kept as F and sigma(F); no part of the sums
    A.FOBS(r, un) = F * F;
    A.SIGM(r, un) = 2.0f * F * sF;
    const float s2 = (2.0f * F * sF) * (2.0f * F * sF);
    if (F * F >= rmub * 2.0f * F * sF && A.ICOD(r, un) != 0) {
      st.MeanVariance += s2;
      st.SumF2 += F * F;
      float v = weight_one ? 1.0f : s2;
      if (t.pp.Rmuc > 0.9f && chi2 > 0.1f) v *= chi2;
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
  }
}

// The single-crystal observations below the phase's threshold Rmub sigma
// (by default those below 0): kept in the list, left out of the fit and the
// R factors, which a negative threshold takes them into.
void report_below_threshold(Int_Target& t, const Int_Lines& f, const Int_File& file, int first_row, int last_row) {
  if (file.header.itypdata == 2 || file.header.ipow != 0) return;
  int below = 0, coded = 0;
  for (int row = first_row; row <= last_row; ++row) {
    const auto r = static_cast<std::size_t>(row);
    if (t.A.ICOD(r, t.un) == 0) continue;
    ++coded;
    if (t.A.FOBS(r, t.un) < t.pp.Rmub * t.A.SIGM(r, t.un)) ++below;
  }
  if (below == 0) return;
  Warning_Line(t.rc, " => Warning: " + std::to_string(below) + " of the " + std::to_string(coded) +
                         " reflections of " + f.file + " (phase " + std::to_string(t.phase) + ", pattern " +
                         std::to_string(t.n) + ") lie below Rmub*sigma(F2) (Rmub " +
                         std::string(orbelin::text::Trim(Write_F(t.pp.Rmub, 10, 2))) +
                         " on the phase's \"Rmua Rmub Rmuc\" line of the pattern): they are left out of the fit "
                         "and the R factors; a negative Rmub (-99) keeps them");
}

// The end of the list: the count, and the sums by the kind of data.
void close_list(Int_Target& t, const Int_Lines& f, const Int_File& file, const Row_Count& rows) {
  run::Run_Context& rc = t.rc;
  model::Intensity_Statistics& st = t.st;
  run::Work_Arrays& A = t.A;
  const std::size_t un = t.un;
  if (rows.taken < 1 && rows.not_kept == 0) {
    run::Write_Msg(rc, " No reflection read: Probably the format given in the INT file is wrong");
    run::Write_Msg(rc, " The used format is: " + file.format.text);
    run::Write_Msg(rc,
                   " Remember that, even if not given, the program expect to read four real "
                   "numbers after  F^2  & Sigma(F^2)");
    run::Write_Msg(rc,
                   " In the case of flipping ratio data, the program expect to read five/six real "
                   "numbers after  F^2  & Sigma(F^2)");
    Stop_Run(rc, " Zero reflections!! ", Place_Text(f.file, 0, {}, {}));
  }
  t.pp.Nrefl_Int = rows.taken - rows.before;
  Note_Rows_Not_Kept(rc, t.n, t.phase, rows.not_kept,
                     rows.companions - rows.companions_before + rows.companions_not_kept);
  const int first_row = t.maxr - rows.taken + 1, last_row = t.maxr - rows.before;  // the phase's rows
  auto each_row = [&](auto&& fn) {
    for (int row = first_row; row <= last_row; ++row) fn(static_cast<std::size_t>(row));
  };
  const float rmub = t.pp.Rmub;
  const bool weight_one = t.pat.Iwg == model::iwg::Maximum_Likelihood;
  const int itypdata = file.header.itypdata;
  if (itypdata == 1) {
    sums_from_f(t, first_row, last_row);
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
    st.MeanVariance = t.pp.Nrefl_Int > 0 ? static_cast<float>(sum / t.pp.Nrefl_Int) : 1.0f;
    const std::string w = " => Warning: no observed reflection in " + f.file +
                          ": the mean variance of unit weights is that of all reflections";
    run::Write_Msg(rc, w);
    Listing_Line(rc, w);
  }
  if (weight_one && st.MeanVariance > 0.0f) {
    st.SumF2w /= st.MeanVariance;
    if (file.layout.with_k) {
      st.SumF2w_Main /= st.MeanVariance;
      st.SumF2w_Sat /= st.MeanVariance;
    }
  }
  report_below_threshold(t, f, file, first_row, last_row);
}

// What the file gave and what the fit takes of it.
void report_dropped(run::Run_Context& rc, const Int_Lines& f, const Drop_Count& d) {
  const int dropped = d.beyond_dmin + d.code_zero + d.absent, kept = d.read - dropped;
  std::string why;
  auto reason = [&](int count, const std::string& text) {
    if (count > 0) why += std::string(why.empty() ? "" : "; ") + std::to_string(count) + " " + text;
  };
  reason(d.code_zero, "with the code 0 or a code outside the domains 1 to 24");
  reason(d.absent, "systematically absent");
  reason(d.beyond_dmin, "with d below dmin");
  Listing_Line(rc, " -> Reflections read: " + std::to_string(d.read) + ", kept: " + std::to_string(kept) +
                       ", dropped: " + std::to_string(dropped) + (why.empty() ? "" : " (" + why + ")"));
  if (kept > 0 && dropped > kept) {
    const std::string w = " => Warning: " + std::to_string(dropped) + " of the " + std::to_string(d.read) +
                          " reflections of " + f.file + " are left out of the fit (" + why + "); " +
                          std::to_string(kept) + " are kept";
    Warning_Line(rc, w);
  }
  if (kept == 0 && d.read > 0) {
    const std::string w = " => Warning: no reflection of " + f.file + " takes part in the fit: " +
                          std::to_string(d.read) + " read, " + why +
                          " (the integer after sigma is the reflection's domain, 1 for one crystal; 0 leaves it out)";
    run::Write_Msg(rc, w);
    Listing_Line(rc, w);
  }
}

// What the run keeps of the header, and the weighting of the listing.
void keep_and_report(Int_Target& t, const Int_Lines& f, const Int_Header& h, const Drop_Count& drops) {
  run::Run_Context& rc = t.rc;
  const model::Intensity_Statistics& st = t.st;
  t.pp.Int_Lambda = h.lambda;
  t.pp.Itypdata = h.itypdata;
  t.pp.iPow = h.ipow;
  t.m.Polarp = h.polarp;
  t.m.Polarm = h.polarm;
  t.m.iNuc = h.inuc;
  report_dropped(rc, f, drops);
  Listing_Line(rc, " -> Reflections included only when F2>" + Write_F(t.pp.Rmub, 6, 2) + "* sF2");
  Listing_Line(rc, " -> Nobserv (I>n*sigma): " + Write_I(st.Nobserv, 6) +
                       " -> Total Number of reflections: " + Write_I(t.pp.Nrefl_Int, 6));
  Listing_Line(rc, " -> SumF:" + Write_F(st.SumF, 14, 2) + " SumF2:" + Write_F(st.SumF2, 14, 2) +
                       " SumF2w:" + Write_F(st.SumF2w, 14, 2));
  Listing_Line(rc, " => Weighting Scheme:");
  if (t.pat.Iwg == model::iwg::Maximum_Likelihood) {
    Listing_Line(rc, " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    Listing_Line(rc, "    Mean Variance for unit Weighting:" + Write_F(st.MeanVariance, 14, 4));
  } else if (t.pat.Iwg == model::iwg::Unit) {
    Listing_Line(rc, " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
  } else {
    Listing_Line(rc, " => Conventional weight: w(H)=1.0/Variance(GobsH)");
  }
}

}  // namespace

void Read_Intensity_File(run::Run_Context& rc, int n, int phase) {
  Int_Target t(rc, n, phase);
  Row_Count rows = start_counts(t);
  Int_Lines f = open_lines(rc, n, phase);
  Int_File file;
  file.format = title_and_format(rc, f);
  file.header = read_header(rc, f);
  heading_and_fields(rc, file.header, file.format);
  file.cluster = radiation(t, f, file.header);
  orientation_matrix(t, f, file.header);
  type_of_data(rc, file.header);
  enough_real_fields(rc, f, file.header, file.format);
  file.layout.flipping = file.header.itypdata == 2;
  list_orientation_matrix(rc, t.ph, file.header);
  propagation_vectors(t, f, file.layout);
  file.layout.dmin = d_spacing_limit(rc, t.pp);
  Drop_Count drops;
  read_reflections(t, f, file, rows, drops);
  close_list(t, f, file, rows);
  keep_and_report(t, f, file.header, drops);
}

}  // namespace engine::data
