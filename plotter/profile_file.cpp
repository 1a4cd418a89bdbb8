#include "plotter/profile_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "orbelin/patterns/pattern.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "plotter/profile_layouts.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

// The lines of the file, read one at a time; a line ends at LF, a CR
// before it is dropped.
class Lines {
 public:
  explicit Lines(std::ifstream& in) : in_(in) {}
  bool next(std::string& line) {
    if (!std::getline(in_, line)) {
      ended_ = true;
      return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++count_;
    return true;
  }
  // Where the reading stopped, for a message: the last line read, or the
  // end of the file after it.
  std::string where(const std::string& file) const {
    if (ended_) return count_ == 0 ? " (file " + file + " is empty)"
                                   : " (file " + file + " ends after line " + std::to_string(count_) + ")";
    return " (file " + file + ", line " + std::to_string(count_) + ")";
  }

 private:
  std::ifstream& in_;
  long count_ = 0;
  bool ended_ = false;
};

// The columns [start, start + width) of a line (0-based start); columns
// beyond the line's end read as blanks.
std::string_view columns(std::string_view line, std::size_t start, std::size_t width) {
  if (start >= line.size()) return {};
  return line.substr(start, width);
}

bool read_int(std::string_view line, std::size_t start, std::size_t width, int& value) {
  long long v = 0;
  if (!orbelin::text::Read_I(columns(line, start, width), v)) return false;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

bool read_real(std::string_view line, std::size_t start, std::size_t width, int decimals,
               float& value) {
  double v = 0;
  if (!orbelin::text::Read_F(columns(line, start, width), decimals, v)) return false;
  if (!std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
  value = static_cast<float>(v);
  return true;
}

// n values `per_line` to a line, each `width` columns wide followed by
// `skip` unread columns; an empty group still takes one line.
template <class T>
bool read_group(Lines& lines, long long n, int per_line, std::size_t width, std::size_t skip,
                int decimals, std::vector<T>& out) {
  out.assign(static_cast<std::size_t>(n), T{});
  std::string line;
  long long done = 0;
  do {
    if (!lines.next(line)) return false;
    for (int f = 0; f < per_line && done < n; ++f, ++done) {
      const std::size_t start = static_cast<std::size_t>(f) * (width + skip);
      if constexpr (std::is_same_v<T, int>) {
        if (!read_int(line, start, width, out[static_cast<std::size_t>(done)])) return false;
      } else {
        if (!read_real(line, start, width, decimals, out[static_cast<std::size_t>(done)]))
          return false;
      }
    }
  } while (done < n);
  return true;
}

// A run of integer fields five columns wide.
bool read_counts(std::string_view line, int n, std::vector<int>& out) {
  out.assign(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i)
    if (!read_int(line, static_cast<std::size_t>(5 * i), 5, out[static_cast<std::size_t>(i)]))
      return false;
  return true;
}

double sin_deg(double x) { return std::sin(x * std::numbers::pi / 180.0); }
double cos_deg(double x) { return std::cos(x * std::numbers::pi / 180.0); }

// ------------------------------------------------------------ shared by both layouts

// The correction of a position read from the file: the zero, and for
// angles the displacement and transparency terms.
struct Position_Correction {
  float zero = 0, c_cos = 0, c_sin = 0;
  bool tof = false;
  float operator()(float value) const {
    return tof ? value - zero : value - Position_Shift(value, zero, c_cos, c_sin);
  }
};

// The point arrays of a pattern of npts points, all zero.
void allocate_points(Diffraction_Pattern& p, int npts) {
  p.n_points = npts;
  const auto n = static_cast<std::size_t>(npts);
  p.x.assign(n, 0.0f);
  p.y.assign(n, 0.0f);
  p.ycalc.assign(n, 0.0f);
  p.background.assign(n, 0.0f);
  p.x_allocated = p.y_allocated = p.ycalc_allocated = p.background_allocated = true;
  p.y_present = p.ycalc_present = true;
}

// The reflections and propagation vectors the phases announce; `negative`
// when a count is below zero (the sums stop there).
struct Phase_Sizes {
  long long nrefl = 0;
  int max_nvk = 0, total_nvk = 0;
  bool negative = false;
};
Phase_Sizes phase_sizes(const std::vector<int>& counts, const std::vector<int>& nvk, int nphases) {
  Phase_Sizes z;
  for (int i = 0; i < nphases; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (counts[k] < 0 || nvk[k] < 0) {
      z.negative = true;
      return z;
    }
    z.nrefl += counts[k];
    z.max_nvk = std::max(z.max_nvk, nvk[k]);
    z.total_nvk += nvk[k];
  }
  return z;
}

// The record's arrays of reflections and propagation vectors, all zero.
void allocate_reflections(Profile_File_Record& r, const Phase_Sizes& z, const std::vector<int>& nvk, int nphases) {
  r.nrefl = static_cast<int>(z.nrefl);
  r.phase_nvk = nvk;
  r.prop_vectors = Real_Array3(3, z.max_nvk, nphases);
  const auto nr = static_cast<std::size_t>(z.nrefl);
  if (z.nrefl > 0) {
    r.refl_code = std::vector<int>(nr, 0);
    r.refl_vk = std::vector<int>(nr, 0);
    r.refl_phase = std::vector<int>(nr, 0);
    r.refl_pos = std::vector<float>(nr, 0.0f);
    r.refl_label = std::vector<std::string>(nr);
  }
}

// The propagation vectors of each phase in turn, a line each.
bool read_propagation_vectors(Lines& lines, Profile_File_Record& r, const std::vector<int>& nvk, int nphases) {
  std::string line;
  for (int ph = 1; ph <= nphases; ++ph)
    for (int j = 1; j <= nvk[static_cast<std::size_t>(ph - 1)]; ++j) {
      auto& v = *r.prop_vectors;
      if (!lines.next(line) || !read_real(line, 0, 10, 5, v(1, j, ph)) || !read_real(line, 10, 10, 5, v(2, j, ph)) ||
          !read_real(line, 20, 10, 5, v(3, j, ph)))
        return false;
    }
  return true;
}

// The excluded regions, a line each of two fields `width` columns wide,
// corrected as the points are.
bool read_excluded_regions(Lines& lines, Profile_File_Record& r, int nexcl, std::size_t width, int decimals,
                           const Position_Correction& correct) {
  std::string line;
  r.nexcl = nexcl;
  for (int i = 0; i < nexcl; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!lines.next(line) || !read_real(line, 0, width, decimals, r.excl_min[k]) ||
        !read_real(line, width, width, decimals, r.excl_max[k]))
      return false;
    r.excl_min[k] = correct(r.excl_min[k]);
    r.excl_max[k] = correct(r.excl_max[k]);
  }
  return true;
}

// A reflection's label, with its propagation vector when it names one of
// its phase's.
std::string reflection_label(const Profile_File_Record& r, int h, int k, int l, int phase, int vk,
                             const std::vector<int>& nvk, int nphases) {
  const float* vector = nullptr;
  std::array<float, 3> v{};
  if (vk >= 1 && phase >= 1 && phase <= nphases && vk <= nvk[static_cast<std::size_t>(phase - 1)]) {
    for (int c = 0; c < 3; ++c) v[static_cast<std::size_t>(c)] = (*r.prop_vectors)(c + 1, vk, phase);
    vector = v.data();
  }
  return Reflection_Label(h, k, l, phase, vector);
}

// The largest observed or calculated count outside the excluded regions
// (0 at least).
float largest_outside_excluded(const Diffraction_Pattern& p, const Profile_File_Record& r) {
  float obs_max = 0, calc_max = 0;
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    if (In_Excluded_Region(r, p.x[i])) continue;
    obs_max = std::max(obs_max, p.y[i]);
    calc_max = std::max(calc_max, p.ycalc[i]);
  }
  return std::max(obs_max, calc_max);
}

// ------------------------------------------------------------ the fixed-column layout

// Lines 3 and 4: the angular range and step, the phases, the points, the
// wavelengths and the position correction.
struct Fixed_Header {
  float thmin = 0, ste = 0;
  int nphases = 0, npts = 0;
  Position_Correction correct;
};

std::string read_fixed_header(Lines& lines, Diffraction_Pattern& p, Profile_File_Record& r, Fixed_Header& h) {
  std::string line;
  float thmax = 0;
  int ivers = 0;
  if (!lines.next(line) || !read_real(line, 0, 8, 3, thmax) || !read_real(line, 8, 8, 3, h.thmin) ||
      !read_real(line, 16, 8, 5, h.ste) || !read_int(line, 24, 8, ivers))
    return "ERROR: thmax,thmin,ste,ivers";
  p.x_min = h.thmin;
  p.x_max = thmax;
  float lambda1 = 0, lambda2 = 0;
  Position_Correction& c = h.correct;
  if (!lines.next(line) || !read_int(line, 0, 3, h.nphases) || !read_int(line, 3, 7, h.npts) ||
      !read_real(line, 10, 10, 5, lambda1) || !read_real(line, 20, 10, 5, lambda2) ||
      !read_real(line, 30, 10, 5, c.zero) || !read_real(line, 40, 10, 5, c.c_cos) ||
      !read_real(line, 50, 10, 5, c.c_sin))
    return "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9";
  if (h.nphases < 0 || h.nphases > Max_Profile_Phases) return "ERROR: the number of phases must lie between 0 and 16";
  r.nphases = h.nphases;
  p.conversion[0] = lambda1;
  p.conversion[1] = lambda2;
  if (h.npts < 1) return "ERROR: npts <= 0";
  if (h.npts > orbelin::patterns::Max_Pattern_Points) return "ERROR: npts too large";
  allocate_points(p, h.npts);
  return {};
}

// Per-phase reflection and propagation-vector counts, every field five
// columns wide as the engine writes them: one line for up to eight phases,
// two beyond.
std::string read_fixed_phase_counts(Lines& lines, int nphases, std::vector<int>& counts, std::vector<int>& nvk) {
  std::string line;
  if (nphases <= 8) {
    std::vector<int> all;
    if (!lines.next(line) || !read_counts(line, 2 * nphases, all)) return "ERROR: reading nphases <= 8";
    counts.assign(all.begin(), all.begin() + nphases);
    nvk.assign(all.begin() + nphases, all.end());
    return {};
  }
  std::vector<int> first, second;
  if (!lines.next(line) || !read_counts(line, 16, first)) return "ERROR: reading nphases > 8 (Part 1)";
  const int m = nphases - 8;
  if (!lines.next(line) || !read_counts(line, 2 * m + 1, second)) return "ERROR: reading nphases > 8 (Part 2)";
  counts.assign(first.begin(), first.begin() + 8);
  counts.insert(counts.end(), second.begin(), second.begin() + m);
  nvk.assign(first.begin() + 8, first.end());
  nvk.insert(nvk.end(), second.begin() + m, second.begin() + 2 * m);
  return {};
}

// The observed and calculated counts, then the reflections' codes and
// positions (their phases from the codes).
std::string read_fixed_counts_and_reflections(Lines& lines, Diffraction_Pattern& p, Profile_File_Record& r,
                                              long long nrefl) {
  const int npts = p.n_points;
  if (!read_group(lines, npts, 8, 7, 1, 0, p.y)) return "ERROR: reading Yobs values";
  if (!read_group(lines, npts, 8, 7, 1, 0, p.ycalc)) return "ERROR: reading Ycalc values";
  std::vector<int> codes;
  if (!read_group(lines, nrefl, 8, 10, 0, 0, codes)) return "ERROR: loading reflection codes";
  std::vector<float> positions;
  if (!read_group(lines, nrefl, 10, 8, 0, 3, positions)) return "ERROR: loading angular positions of reflections";
  if (nrefl > 0) {
    *r.refl_code = codes;
    *r.refl_pos = positions;
    for (std::size_t j = 0; j < codes.size(); ++j) (*r.refl_phase)[j] = Decode_Reflection(codes[j]).phase;
  }
  return {};
}

// The number of excluded regions and the regions.
std::string read_fixed_excluded(Lines& lines, Profile_File_Record& r, const Position_Correction& correct) {
  std::string line;
  int nexcl = 0;
  if (!lines.next(line) || !read_int(line, 0, 8, nexcl)) return "ERROR: reading number of excluded regions";
  if (nexcl < 0 || nexcl > Max_Excluded_Regions)
    return "ERROR: the number of excluded regions must lie between 0 and 100";
  if (!read_excluded_regions(lines, r, nexcl, 8, 2, correct)) return "ERROR: reading excluded regions";
  return {};
}

// The propagation vectors, then the vector index of each reflection.
std::string read_fixed_vectors(Lines& lines, Profile_File_Record& r, const std::vector<int>& nvk, int nphases,
                               long long nrefl) {
  if (!read_propagation_vectors(lines, r, nvk, nphases)) return "ERROR: reading propagation vectors";
  std::vector<int> indices;
  if (!read_group(lines, nrefl, 24, 3, 0, 0, indices)) return "ERROR: reading indices of propagation vectors";
  if (nrefl > 0) *r.refl_vk = indices;
  return {};
}

void label_fixed_reflections(Profile_File_Record& r, const std::vector<int>& nvk, int nphases) {
  for (std::size_t j = 0; j < static_cast<std::size_t>(r.nrefl); ++j) {
    const Reflection_Indices hkl = Decode_Reflection((*r.refl_code)[j]);
    (*r.refl_label)[j] = reflection_label(r, hkl.h, hkl.k, hkl.l, hkl.phase, (*r.refl_vk)[j], nvk, nphases);
  }
}

// The points' positions from the range and step, corrected; the count
// range; the scattering variable (time of flight beyond 180).
void place_fixed_points(Diffraction_Pattern& p, const Profile_File_Record& r, const Fixed_Header& h) {
  for (std::size_t i = 0; i < p.x.size(); ++i) p.x[i] = h.correct(h.thmin + static_cast<float>(i) * h.ste);
  float obs_min = p.y[0];
  for (float y : p.y) obs_min = std::min(obs_min, y);
  p.y_min = obs_min;
  p.y_max = largest_outside_excluded(p, r);
  p.scat_var = p.x[0] > 180.0f ? "TOF" : "2theta";
}

// The fixed-column layout after line 2.  Returns the failure message, empty
// on success.
std::string read_fixed_columns(Lines& lines, Diffraction_Pattern& p, Profile_File_Record& r) {
  Fixed_Header h;
  if (std::string e = read_fixed_header(lines, p, r, h); !e.empty()) return e;
  std::vector<int> counts, nvk;
  if (std::string e = read_fixed_phase_counts(lines, h.nphases, counts, nvk); !e.empty()) return e;
  const Phase_Sizes z = phase_sizes(counts, nvk, h.nphases);
  if (z.negative) return h.nphases <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 1)";
  if (z.nrefl > 10'000'000 || z.total_nvk > 10'000) return "ERROR: loading reflection codes";
  allocate_reflections(r, z, nvk, h.nphases);
  if (std::string e = read_fixed_counts_and_reflections(lines, p, r, z.nrefl); !e.empty()) return e;
  if (std::string e = read_fixed_excluded(lines, r, h.correct); !e.empty()) return e;
  if (z.total_nvk > 0)
    if (std::string e = read_fixed_vectors(lines, r, nvk, h.nphases, z.nrefl); !e.empty()) return e;
  label_fixed_reflections(r, nvk, h.nphases);
  place_fixed_points(p, r, h);
  return {};
}

// Free-format integers: blank- or comma-separated, read over as many lines
// as they need; the rest of the last line is skipped.
bool read_free_ints(Lines& lines, int n, std::vector<int>& out) {
  out.clear();
  std::string line;
  while (static_cast<int>(out.size()) < n) {
    if (!lines.next(line)) return false;
    for (char& c : line)
      if (c == ',' || c == '\t') c = ' ';
    std::size_t k = 0;
    while (static_cast<int>(out.size()) < n) {
      k = line.find_first_not_of(' ', k);
      if (k == std::string::npos) break;
      const std::size_t e = std::min(line.find(' ', k), line.size());
      long long v = 0;
      if (!orbelin::text::Read_I(std::string_view(line).substr(k, e - k), v) || v < INT32_MIN ||
          v > INT32_MAX)
        return false;
      out.push_back(static_cast<int>(v));
      k = e;
    }
  }
  return true;
}

int count_fields(std::string_view line) {
  int n = 0;
  bool in_field = false;
  for (char c : line) {
    const bool blank = c == ' ' || c == '\t';
    if (!blank && !in_field) ++n;
    in_field = !blank;
  }
  return n;
}

// One point of a point line: x, observed, calculated, (difference), background.
bool read_point(std::string_view line, Diffraction_Pattern& p, std::size_t i) {
  float diff = 0;
  return read_real(line, 0, 12, 4, p.x[i]) && read_real(line, 13, 8, 0, p.y[i]) &&
         read_real(line, 22, 8, 0, p.ycalc[i]) && read_real(line, 31, 8, 0, diff) &&
         read_real(line, 40, 8, 0, p.background[i]);
}

struct Tab_Reflection {
  float position = 0;
  int offset = 0, h = 0, k = 0, l = 0, vk = 0;
};

// A reflection from the columns that start at `at` (0-based): position
// (12 columns), 37 skipped, Bragg offset (8), two separators, h, k, l
// (3 each), two separators, K (3).  The combined lines of Prf=-3 hold it
// with the position at column 50, those of Prf=+3 at column 1 after
// 37 columns more.
bool read_reflection(std::string_view line, std::size_t position_at, std::size_t offset_at,
                     Tab_Reflection& r) {
  return read_real(line, position_at, 12, 4, r.position) && read_int(line, offset_at, 8, r.offset) &&
         read_int(line, offset_at + 10, 3, r.h) && read_int(line, offset_at + 13, 3, r.k) &&
         read_int(line, offset_at + 16, 3, r.l) && read_int(line, offset_at + 21, 3, r.vk);
}

// Line 2 of the tab-separated layouts: the phases, the points, the
// wavelengths (or the time-of-flight constants) and the position
// correction.
struct Tab_Header {
  int nphases = 0, npts = 0;
  Position_Correction correct;
};

std::string read_tab_header(std::string_view line2, Diffraction_Pattern& p, Profile_File_Record& r, Tab_Header& h) {
  const int fields = count_fields(line2);
  if (fields != 7 && fields != 8) return "Error in number of columns";
  int flag = 0;
  float lambda1 = 0, lambda2 = 0;
  Position_Correction& c = h.correct;
  bool ok = read_int(line2, 0, 3, h.nphases) && read_int(line2, 3, 7, h.npts) &&
            read_real(line2, 10, 12, 5, lambda1) && read_real(line2, 22, 12, 5, lambda2) &&
            read_real(line2, 34, 12, 5, c.zero) && read_real(line2, 46, 12, 5, c.c_cos) &&
            read_real(line2, 58, 12, 5, c.c_sin);
  if (fields == 8) ok = ok && read_int(line2, 70, 5, flag);
  if (!ok)
    return fields == 7 ? "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."
                       : "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...";
  c.tof = fields == 7 ? c.c_cos > 10.0f : flag == 1;
  p.scat_var = c.tof ? "TOF" : "2theta";
  p.conversion[0] = c.tof ? c.c_cos : lambda1;
  p.conversion[1] = c.tof ? c.c_sin : lambda2;
  if (h.nphases < 0 || h.nphases > Max_Profile_Phases) return "ERROR: the number of phases must lie between 0 and 16";
  r.nphases = h.nphases;
  if (h.npts < 1) return "ERROR Format Special: npts <= 0";
  if (h.npts > orbelin::patterns::Max_Pattern_Points) return "ERROR Format Special: npts too large";
  allocate_points(p, h.npts);
  return {};
}

// The per-phase reflection and propagation-vector counts in free format,
// and the number of excluded regions after them: one run for up to eight
// phases, two beyond.
bool read_tab_phase_counts(Lines& lines, int nphases, std::vector<int>& counts, std::vector<int>& nvk, int& nexcl) {
  std::vector<int> a;
  if (nphases <= 8) {
    if (!read_free_ints(lines, 2 * nphases + 1, a)) return false;
    counts.assign(a.begin(), a.begin() + nphases);
    nvk.assign(a.begin() + nphases, a.begin() + 2 * nphases);
    nexcl = a.back();
    return true;
  }
  std::vector<int> b;
  const int m = nphases - 8;
  if (!read_free_ints(lines, 2 * 8, a) || !read_free_ints(lines, 2 * m + 1, b)) return false;
  counts.assign(a.begin(), a.begin() + 8);
  counts.insert(counts.end(), b.begin(), b.begin() + m);
  nvk.assign(a.begin() + 8, a.end());
  nvk.insert(nvk.end(), b.begin() + m, b.begin() + 2 * m);
  nexcl = b.back();
  return true;
}

// The column headings, then the points and the reflections: Prf=+3 lists
// the reflections after the points (headings 46 wide), Prf=-3 beside the
// first points (52 wide).
std::string read_tab_points(Lines& lines, Diffraction_Pattern& p, std::vector<Tab_Reflection>& refl) {
  const std::size_t n = p.x.size(), nr = refl.size();
  std::string heading, line;
  if (!lines.next(heading)) return "Error reading headings of columns";
  const std::size_t width = Trim_Right(heading).size();
  if (width != 46 && width != 52)
    return "Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " + std::string(Trim_Right(heading));
  if (width == 46) {
    for (std::size_t i = 0; i < n; ++i)
      if (!lines.next(line) || !read_point(line, p, i)) return "Error reading profile for Prf=+3";
    for (std::size_t j = 0; j < nr; ++j)
      if (!lines.next(line) || !read_reflection(line, 0, 49, refl[j])) return "Error reading reflections for Prf=+3";
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      if (!lines.next(line) || !read_point(line, p, i) || (i < nr && !read_reflection(line, 49, 62, refl[i])))
        return "Error reading profile for Prf=-3";
    }
  }
  return {};
}

// The reflections into the record.  The phase of a reflection comes from
// its Bragg offset, a multiple of a step the writer took from the largest
// intensity; an offset of no phase keeps the phase of the reflection
// before it.
void store_tab_reflections(const Diffraction_Pattern& p, Profile_File_Record& r,
                           const std::vector<Tab_Reflection>& refl, const std::vector<int>& nvk, int nphases,
                           const Position_Correction& correct) {
  float largest = 0;
  for (std::size_t i = 0; i < p.x.size(); ++i) largest = std::max({largest, p.y[i], p.ycalc[i]});
  const long long step = static_cast<long long>(largest * 0.0625f);
  int v = 1;
  for (std::size_t j = 0; j < refl.size(); ++j) {
    const Tab_Reflection& t = refl[j];
    for (int ph = 1; ph <= nphases; ++ph)
      if (static_cast<long long>(t.offset) == -(ph - 1) * step) {
        v = ph <= 8 ? ph : 8 - ph;
        break;
      }
    const int phase = v >= 0 ? v : 8 - v;
    const long long code = static_cast<long long>(v) * (1LL << 27) + (1LL << 24) + (t.h + 128LL) * 65536 +
                           (t.k + 128LL) * 256 + (t.l + 128LL);
    (*r.refl_code)[j] = static_cast<int>(static_cast<std::uint32_t>(code & 0xFFFFFFFFLL));
    (*r.refl_phase)[j] = phase;
    (*r.refl_pos)[j] = correct(t.position);
    (*r.refl_vk)[j] = t.vk;
    (*r.refl_label)[j] = reflection_label(r, t.h, t.k, t.l, phase, t.vk, nvk, nphases);
  }
}

// The engine's tab-separated layouts (Prf=+3 and Prf=-3), line 2 given.
std::string read_tab_layout(Lines& lines, std::string_view line2, Diffraction_Pattern& p,
                            Profile_File_Record& r) {
  Tab_Header h;
  if (std::string e = read_tab_header(line2, p, r, h); !e.empty()) return e;
  std::vector<int> counts, nvk;
  int nexcl = 0;
  if (!read_tab_phase_counts(lines, h.nphases, counts, nvk, nexcl)) return "Error reading: ic, nvk";
  const Phase_Sizes z = phase_sizes(counts, nvk, h.nphases);
  if (z.negative || z.nrefl > 10'000'000 || z.total_nvk > 10'000) return "Error reading: ic, nvk";
  if (nexcl < 0 || nexcl > Max_Excluded_Regions)
    return "ERROR: the number of excluded regions must lie between 0 and 100";
  allocate_reflections(r, z, nvk, h.nphases);
  if (z.total_nvk > 0 && !read_propagation_vectors(lines, r, nvk, h.nphases))
    return "Error reading propagation vectors";
  if (!read_excluded_regions(lines, r, nexcl, 14, 5, h.correct)) return "Error reading excluded regions";
  std::vector<Tab_Reflection> refl(static_cast<std::size_t>(z.nrefl));
  if (std::string e = read_tab_points(lines, p, refl); !e.empty()) return e;
  for (float& x : p.x) x = h.correct(x);
  store_tab_reflections(p, r, refl, nvk, h.nphases, h.correct);
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  float low = std::min(p.y[0], p.ycalc[0]);
  for (std::size_t i = 0; i < p.x.size(); ++i) low = std::min({low, p.y[i], p.ycalc[i]});
  p.y_min = low;
  p.y_max = largest_outside_excluded(p, r);
  return {};
}

}  // namespace

float Position_Shift(float x, float zero, float c_cos, float c_sin, bool tof) {
  if (tof) return zero;
  return static_cast<float>(zero + c_cos * cos_deg(x / 2.0) + c_sin * sin_deg(x / 2.0));
}

void Read_Profile_File(std::string_view file_name, Diffraction_Pattern& pattern,
                       Profile_File_Record& record, int& status, std::string& message,
                       char dir_sep) {
  pattern = Diffraction_Pattern{};
  Init_Diffraction_Pattern(pattern);
  Init_Profile_File_Record(record);
  status = -1;
  message.clear();
  const std::string name(Trim_Right(file_name));
  orbelin::text::Text_Input in;
  std::error_code ec;
  if (name.empty() || !std::filesystem::exists(name, ec)) {
    message = "ERROR 00: File not found" + (name.empty() ? std::string() : " (file " + name + ")");
    return;
  }
  in.open(name, std::ios::binary);
  if (!in.is_open() || std::filesystem::is_directory(name, ec)) {
    message = "Error open file (file " + name + ")";
    return;
  }
  const std::size_t sep = name.rfind(dir_sep);
  if (sep != std::string::npos && sep >= 1) {
    record.file_path = name.substr(0, sep).substr(0, Profile_File_Record::name_length);
    record.file_name = name.substr(sep + 1).substr(0, Profile_File_Record::name_length);
  } else {
    record.file_name = name.substr(0, Profile_File_Record::name_length);
  }
  Set_Profile_Kind(record, "PRF");

  Lines lines(in);
  std::string line;
  if (!lines.next(line)) {
    message = "ERROR: Reading line 1" + lines.where(name);
    return;
  }
  if (line.size() > 200) line.resize(200);
  if (line.compare(0, 4, "IGOR") == 0) {
    message = "ERROR: file type IGOR" + lines.where(name);
    return;
  }
  std::string title(orbelin::text::Trim_Left_Blanks_Tabs(line));
  if (title.compare(0, 6, "Title:") == 0) title.erase(0, 6);
  orbelin::patterns::Set_Text(pattern.title, title, Diffraction_Pattern::title_length);

  if (!lines.next(line)) {
    message = "ERROR: Reading line 2" + lines.where(name);
    return;
  }
  if (line.compare(0, 4, " Sin") == 0 || line.compare(0, 4, "# R ") == 0) {
    // These layouts read the rest of the file themselves.
    status = line[0] == ' ' ? Read_Integrated_Intensity_Layout(in, pattern, record, message)
                            : Read_Pair_Distance_Layout(in, record.file_path, pattern, record, message);
    if (status != 0) {
      // A failure the layout's reader gave no reason for is still named.
      if (message.empty()) message = "ERROR: Reading the pair-distance layout";
      message += " (file " + name + ")";
    }
    return;
  }
  message = line.compare(0, 4, "3111") == 0 ? read_fixed_columns(lines, pattern, record)
                                            : read_tab_layout(lines, line, pattern, record);
  if (message.empty())
    status = 0;
  else
    message += lines.where(name);
}

}  // namespace plotter
