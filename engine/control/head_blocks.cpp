// The VARY and FIX lines of a pattern and the single-crystal and Laue
// data-set block.
#include <algorithm>
#include <cmath>

#include "engine/control/reader_internal.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

using orbelin::text::Trim_Right;

// VARY is looked for before FIX, so a FIX line standing ahead of a VARY line is taken and the VARY
// line stays unread. Both lines are optional: at the end of the file the line and its flag keep
// their values.
void Read_Vary_Fix_Lines(Reader& r, int pattern) {
  Pattern_Record& p = r.m.pattern(pattern);
  auto take = [&](std::string_view word, std::string& line, bool& given) {
    std::string rec;
    while (r.raw(rec)) {
      // Only a "!" in the first column marks a comment here; an indented one is taken as an
      // ordinary record and ends the search.
      if (!rec.empty() && rec[0] == '!') continue;
      if (Contains(rec, word)) {
        line.assign(Trim_Right(rec));
        given = true;
      } else {
        // The record belongs to whatever is read next, so it is handed back; comments skipped
        // before it are not.
        r.step_back();
      }
      return;
    }
  };
  take("VARY", p.Vary_Line, p.Vary_Given);
  take("FIX", p.Fix_Line, p.Fix_Given);
  r.keywords = "VARY FIX";
}

namespace {

std::string pattern_no(int n) { return I_Text(n, 3); }

// Records of 80 characters, left-adjusted; records beginning with "!" or
// "#" are skipped.  False at the end of the file.
bool next_record_80(Reader& r, std::string& line) {
  std::string rec;
  while (r.raw(rec, 80)) {
    // The marker is tested after the adjustment, so an indented "!" or "#" also skips the record.
    // A blank record is not skipped and reaches the caller as a line.
    line = Left(rec);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    return true;
  }
  return false;
}

}  // namespace

// The file is read strictly in sequence, so the order of the sections below is the order of the
// input. Any failure returns at once, leaving what was already stored in the pattern and skipping
// the VARY and FIX keywords.
void Read_SXtal_Laue_Block(Reader& r, int pattern) {
  Pattern_Record& p = r.m.pattern(pattern);
  namespace lines = model::pattern_lines;
  const Line_Records records{&r.m, &p};
  Values v;
  // The two headings of the line give the same fields.
  const Control_Line& sets = lines::SXtal_Sets_Line;
  if (!r.read_line(sets, records, v)) return;
  const float delta = v[Field_Index(sets, "Delta(SinT/Lamb)")].f;
  // A step of zero, negative or at most 1e-6 becomes 0.01; 0.02 is kept.
  p.Delta_SinT_Lamb = delta <= 1.0e-6f ? 0.01f : delta;
  // The intensity files of this pattern (the list is this file's).
  p.Intensity_Files.clear();
  for (int k = 1; k <= p.SXtal_Sets; ++k) {
    std::string name;
    if (!next_record_80(r, name)) {
      r.fail(100, {" Error reading the names of Laue reflections files of pattern " +
                   pattern_no(pattern)});
      return;
    }
    if (!File_Exists(r.rc, name)) {
      r.fail(100, {" The LAUE reflection file: " + name + " does not exist! -> Pattern#" +
                   pattern_no(pattern)});
      return;
    }
    p.Intensity_Files.push_back(name);
  }
  // The two lines are stored here, but their keywords act only at the end, after the coefficient
  // lines have been read.
  Read_Vary_Fix_Lines(r, pattern);
  p.Lambda_min = p.Lambda_max = 0.0f;
  // Incident spectrum.
  if (p.Inc_Spect == 1) {
    if (!r.read_line(lines::Spectrum_Range, records, v)) return;
    for (const Control_Line& line : lines::Spectrum_Coefficients)
      if (!r.read_line(line, records, v)) return;
  } else if (p.Inc_Spect == 2) {
    std::string rec;
    // Records without the keyword are discarded, so a missing histogram line uses up the rest of
    // the file before the failure is reported.
    for (;;) {
      if (!next_record_80(r, rec)) {
        r.fail(100, {" Error reading the name of Flux vs. wavelength histogram file of pattern " +
                     pattern_no(pattern)});
        return;
      }
      const std::size_t at = rec.find("W_HISTOGRAM");
      if (at == std::string::npos) continue;
      // 11 is the length of "W_HISTOGRAM": for "W_HISTOGRAM flux.dat" the name is taken from "
      // flux.dat".
      p.Histogram_File = Left(rec.substr(at + 11));
      break;
    }
    if (!File_Exists(r.rc, p.Histogram_File)) {
      r.fail(100, {" The F(L) histogram file: " + p.Histogram_File +
                   " does not exist! -> Pattern#" + pattern_no(pattern)});
      return;
    }
  } else if (p.Inc_Spect >= 3) {
    // Histogram point j: wavelength in the position list, flux in the j-th
    // background place.
    if (r.out_of("Inc_Spect.", p.Inc_Spect, 0, IBACP)) return;
    p.Bkg_Positions.assign(static_cast<std::size_t>(p.Inc_Spect), 0.0f);
    for (std::size_t j = 0; j < p.Bkg_Positions.size(); ++j)
      if (!r.read_line(lines::Histogram_Point, {&r.m, &p, nullptr, nullptr, j}, v)) return;
    // The limits are the first and last points, with no sorting, so the points have to be listed
    // by increasing wavelength. The list has at least three entries here.
    p.Lambda_min = p.Bkg_Positions.front();
    p.Lambda_max = p.Bkg_Positions.back();
  }
  // Absorption.
  if (p.Abs_Model == 1) {
    if (!r.read_line(lines::Absorption_Exponential, records, v)) return;
    for (const Control_Line& line : lines::Absorption_Chebychev)
      if (!r.read_line(line, records, v)) return;
  } else if (p.Abs_Model == 2) {
    if (!r.read_line(lines::Absorption_Spherical, records, v)) return;
  }
  // Detector efficiency.
  if (p.Det_Eff == 1) {
    for (const Control_Line& line : lines::Detector_Efficiency)
      if (!r.read_line(line, records, v)) return;
  }
  // Keywords of the VARY and FIX lines.  The absorption sets hold 12
  // coefficients each, so "abs_" n is taken as min(n, 12).
  if (p.Vary_Given) {
    const std::string& l = p.Vary_Line;
    // "eff_5" frees slots 0 to 4. A code of magnitude 0.001 or more is kept, so codes given
    // explicitly survive.
    if (auto n = Keyword_Number(l, "eff_"))
      for (int s = 0; s < std::min(*n, 11); ++s)
        if (std::fabs(p.slot(Pattern_Slot::Laue_DEff + s).code) < 0.001f)
          p.slot(Pattern_Slot::Laue_DEff + s).code = 1.0f;
    if (auto n = Keyword_Number(l, "flux_"))
      for (int j = 1; j <= std::min(*n, 260); ++j)
        if (std::fabs(p.slot(Pattern_Slot::Laue_Flux + (j - 1)).code) < 0.001f) p.slot(Pattern_Slot::Laue_Flux + (j - 1)).code = 1.0f;
    if (auto n = Keyword_Number(l, "abs_"))
      for (int j = 1; j <= std::min(*n, 12); ++j) {
        // "abs_3" sets offsets 4 to 6 in the first set and 16 to 18 in the second. Unlike the two
        // keywords above, it overwrites codes already given.
        p.slot(Pattern_Slot::Laue_Abs + (3 + j)).code = 1.0f;
        p.slot(Pattern_Slot::Laue_Abs + (15 + j)).code = 1.0f;
      }
    if (Contains(l, "multiphase")) p.Multiphase = true;
  }
  if (p.Fix_Given) {
    const std::string& l = p.Fix_Line;
    // FIX counts upwards from n and runs after VARY, so it wins where they overlap: "flux_10"
    // under VARY with "flux_5" under FIX leaves 1 to 4 free. A number below 1 fixes all 260, one
    // above 260 none.
    if (auto n = Keyword_Number(l, "flux_"))
      for (int j = std::max(*n, 1); j <= 260; ++j) p.slot(Pattern_Slot::Laue_Flux + (j - 1)).code = 0.0f;
    if (auto n = Keyword_Number(l, "abs_"))
      for (int j = std::max(*n, 1); j <= 12; ++j) {
        p.slot(Pattern_Slot::Laue_Abs + (3 + j)).code = 0.0f;
        p.slot(Pattern_Slot::Laue_Abs + (15 + j)).code = 0.0f;
      }
  }
  if (p.Vary_Given && Contains(p.Vary_Line, "multiphase")) p.Multiphase = true;
}

}  // namespace engine::control::detail
