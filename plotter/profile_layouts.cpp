/*
 * Reads two of the layouts of a profile file: integrated intensities, with one point per
 * reflection, and a pair-distance profile, whose distances are kept in separate pairs files. Both
 * readers take a stream the caller has opened, size the pattern's arrays before filling them, and
 * return 0 or -1. The record's reflection arrays are created only when there is at least one entry
 * for them. The extents are taken last, from the filled arrays.
 */
#include "plotter/profile_layouts.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace plotter {

namespace {

using orbelin::text::Read_List;

// The error message in Read_Pair_Distance_Layout spells this number out, so the two must change
// together.
constexpr int Max_Pairs_Files = 16;

bool next_line(std::istream& in, std::string& line) {
  if (!orbelin::text::Read_Text_Line(in, line)) return false;
  return true;
}

bool skip_lines(std::istream& in, int n) {
  std::string line;
  for (int i = 0; i < n; ++i)
    if (!next_line(in, line)) return false;
  return true;
}

// The extents of an observed and calculated profile.
void set_extents(Diffraction_Pattern& p) {
  // The arrays must not be empty, as the iterators are dereferenced unchecked; both callers test
  // the number of points first. The maximum covers both curves, the minimum the observed one
  // alone.
  p.x_min = *std::min_element(p.x.begin(), p.x.end());
  p.x_max = *std::max_element(p.x.begin(), p.x.end());
  p.y_max = std::max(*std::max_element(p.y.begin(), p.y.end()),
                     *std::max_element(p.ycalc.begin(), p.ycalc.end()));
  p.y_min = *std::min_element(p.y.begin(), p.y.end());
}

void allocate_points(Diffraction_Pattern& p, int n) {
  // n must not be negative: the cast would turn it into an enormous size.
  const auto size = static_cast<std::size_t>(n);
  p.n_points = n;
  p.x.assign(size, 0.0f);
  p.y.assign(size, 0.0f);
  p.ycalc.assign(size, 0.0f);
  p.sigma.assign(size, 0.0f);
  p.x_allocated = p.y_allocated = p.ycalc_allocated = p.sigma_allocated = true;
}

void allocate_reflections(Profile_File_Record& r, int n) {
  const auto size = static_cast<std::size_t>(n);
  r.nrefl = n;
  r.refl_code = std::vector<int>(size, 0);
  r.refl_vk = std::vector<int>(size, 0);
  // Every reflection starts in phase 1, which the integrated intensities rely on, as they never
  // set it.
  r.refl_phase = std::vector<int>(size, 1);
  r.refl_pos = std::vector<float>(size, 0.0f);
  r.refl_label = std::vector<std::string>(size);
}

// The number after the first ":" of a line; false when there is none.
bool count_after_colon(std::string_view line, int& n) {
  // The first colon counts, and n keeps its value on failure.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  std::array<int, 1> v{};
  int got = 0;
  if (!Read_List(line.substr(colon + 1), v, got)) return false;
  n = v[0];
  return true;
}

// A pairs file: its pair types with their distance counts, then per type
// its name and distances.
struct Pair_Distance {
  // The place of the pair type in its file, counted from 1.
  int type = 0;
  float d = 0;
  int multiplicity = 0;
  std::string name{};
};

// The second line gives the number of types after a colon. The lines before and after it are
// skipped, then each type has one line with its count in the first eight columns.
bool read_pair_counts(std::istream& in, std::vector<int>& counts) {
  std::string line;
  int n = 0;
  if (!skip_lines(in, 1) || !next_line(in, line) || !count_after_colon(line, n) || n < 0 ||
      !skip_lines(in, 1))
    return false;
  counts.clear();
  for (int t = 0; t < n; ++t) {
    long long c = 0;
    if (!next_line(in, line) || !orbelin::text::Read_I(line.substr(0, std::min<std::size_t>(8, line.size())), c) ||
        c < 0 || c > 10'000'000)
      return false;
    counts.push_back(static_cast<int>(c));
  }
  return true;
}

bool read_pairs_file(std::istream& in, std::vector<Pair_Distance>& out) {
  std::vector<int> counts;
  if (!read_pair_counts(in, counts)) return false;
  std::string line;
  for (std::size_t t = 0; t < counts.size(); ++t) {
    if (!skip_lines(in, 1) || !next_line(in, line)) return false;
    std::string name = orbelin::text::Adjust_Left(line.substr(0, std::min<std::size_t>(60, line.size())));
    // The name ends at the first blank or tab; without one, all of it is kept.
    name = name.substr(0, name.find_first_of(" \t"));
    if (!skip_lines(in, 1)) return false;
    for (int k = 0; k < counts[t]; ++k) {
      std::array<float, 3> v{};
      std::array<int, 1> first{}, mult{};
      int got = 0;
      std::size_t pos = 0;
      std::string_view item;
      if (!next_line(in, line)) return false;
      // An integer, the distance, a real, the multiplicity.
      std::string_view text(line);
      if (!orbelin::text::Next_List_Item(text, pos, item) || !orbelin::text::Parse_Integer(item, first[0]))
        return false;
      if (!Read_List(text.substr(pos), std::span<float>(v.data(), 2), got)) return false;
      // Read_List worked on a copy of the rest and left pos where it was, so the two reals are
      // stepped over here. In "1 1.855 0.1 6" the distance is 1.855 and the multiplicity 6.
      for (int s = 0; s < 2; ++s) orbelin::text::Next_List_Item(text, pos, item);
      if (!Read_List(text.substr(pos), mult, got)) return false;
      out.push_back({static_cast<int>(t) + 1, v[0], mult[0], name});
    }
  }
  return true;
}

}  // namespace

int Read_Integrated_Intensity_Layout(std::istream& in, Diffraction_Pattern& p, Profile_File_Record& r,
                                     std::string& message) {
  std::string line;
  // Every line left in the stream counts as a reflection, so the caller must have read exactly the
  // first two lines.
  int n = 0;
  while (next_line(in, line)) ++n;
  allocate_points(p, n);
  r.nphases = 1;
  r.nrefl = n;
  if (n >= 1) allocate_reflections(r, n);
  // Counting ran into the end of the stream, and seekg would fail while that state is set.
  in.clear();
  in.seekg(0);
  skip_lines(in, 2);
  for (int i = 0; i < n; ++i) {
    const auto j = static_cast<std::size_t>(i);
    std::array<float, 5> v{};
    std::array<int, 3> hkl{};
    int got = 0;
    next_line(in, line);
    // Five reals (the fifth, the difference over its uncertainty, unused)
    // and the indices; the rest of the line is not read.
    std::size_t pos = 0;
    std::string_view item;
    bool ok = Read_List(line, v, got);
    for (int s = 0; ok && s < 5; ++s) ok = orbelin::text::Next_List_Item(line, pos, item);
    // Each index plus 128 must fit one byte of the packed code. 1 0 4 becomes 129, 128 and 132,
    // and with 2^24 and 2^27, the latter for phase 1, the code is 159481988.
    if (!ok || !Read_List(std::string_view(line).substr(pos), hkl, got) ||
        std::any_of(hkl.begin(), hkl.end(), [](int h) { return h < -128 || h > 127; })) {
      message = "ERROR: Reading reflection line " + std::to_string(i + 3);
      return -1;
    }
    p.x[j] = v[0];
    p.y[j] = v[1];
    p.ycalc[j] = v[2];
    p.sigma[j] = v[3];
    (*r.refl_pos)[j] = v[0];
    (*r.refl_label)[j] = Reflection_Label(hkl[0], hkl[1], hkl[2], 1);
    (*r.refl_code)[j] = (hkl[2] + 128) + 256 * (hkl[1] + 128) + 65536 * (hkl[0] + 128) + (1 << 24) + (1 << 27);
  }
  if (n >= 1) {
    set_extents(p);
    p.scat_var = "mono";
    Set_Profile_Kind(r, "MONO");
  }
  return 0;
}

int Read_Pair_Distance_Layout(std::istream& in, const std::string& folder, Diffraction_Pattern& p,
                              Profile_File_Record& r, std::string& message) {
  std::vector<std::string> names;
  std::string line;
  bool more = next_line(in, line);
  // The first line without "Pairs" ends the list and has to be the one with the number of points.
  while (more && line.find("Pairs") != std::string::npos) {
    const std::size_t colon = line.find(':');
    std::string name = colon == std::string::npos ? std::string()
                                                  : orbelin::text::Adjust_Left(line.substr(colon + 1));
    name = std::string(orbelin::text::Trim_Right(name)).substr(0, std::min<std::size_t>(200, name.size()));
    // Tested before adding, so 16 names pass and the 17th is refused.
    if (static_cast<int>(names.size()) >= Max_Pairs_Files) {
      message = "ERROR: more than 16 pairs files";
      return -1;
    }
    names.push_back(name);
    more = next_line(in, line);
  }
  int npts = 0;
  if (!more || line.find(':') == std::string::npos) return -1;
  // The upper limit is checked before the number is used to allocate memory.
  if (!count_after_colon(line, npts) || npts > orbelin::patterns::Max_Pattern_Points) {
    message = "ERROR: Reading the number of points";
    return -1;
  }
  allocate_points(p, std::max(npts, 0));
  skip_lines(in, 2);
  for (int i = 0; i < npts; ++i) {
    const auto j = static_cast<std::size_t>(i);
    std::array<float, 4> v{};
    int got = 0;
    if (!next_line(in, line) || !Read_List(line, v, got)) {
      message = "ERROR: Reading point " + std::to_string(i + 1);
      return -1;
    }
    // The columns are distance, observed, uncertainty, calculated, so the last two are the other
    // way round than in the integrated intensities. The values are scaled by 1000: 0.012 becomes
    // 12.
    p.x[j] = v[0];
    p.y[j] = 1000.0f * v[1];
    p.sigma[j] = 1000.0f * v[2];
    p.ycalc[j] = 1000.0f * v[3];
  }

  // The distances of every pairs file, the file's place in the list being
  // their phase.  A name without a folder that is not in the current folder
  // is taken from the profile file's.
  std::vector<std::pair<int, Pair_Distance>> distances;
  for (std::size_t f = 0; f < names.size(); ++f) {
    if (names[f].empty()) continue;
    std::string path = names[f];
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !folder.empty() && std::filesystem::path(path).is_relative())
      path = folder + "/" + path;
    orbelin::text::Text_Input pf(path, std::ios::binary);
    // A pairs file that cannot be opened is passed over, whereas one that opens but cannot be
    // parsed fails the whole reading.
    if (!pf.is_open()) continue;
    std::vector<Pair_Distance> found;
    if (!read_pairs_file(pf, found)) {
      message = "ERROR: Reading the pairs file " + names[f];
      return -1;
    }
    // The phase is the place in the list even if earlier files were passed over: the third file
    // gives phase 3 when the second is absent.
    for (Pair_Distance& d : found) distances.emplace_back(static_cast<int>(f) + 1, std::move(d));
  }
  r.nrefl = static_cast<int>(distances.size());
  if (r.nrefl >= 1) {
    allocate_reflections(r, r.nrefl);
    for (std::size_t k = 0; k < distances.size(); ++k) {
      // refl_code holds the pair type here, not packed indices, so Decode_Reflection does not
      // apply to it.
      const auto& [file, d] = distances[k];
      (*r.refl_pos)[k] = d.d;
      (*r.refl_phase)[k] = file;
      (*r.refl_code)[k] = d.type;
      std::string label = " d=" + orbelin::text::Write_F(d.d, 8, 4) + " " + d.name + " mult=" +
                          orbelin::text::Write_I(d.multiplicity, 4);
      if (label.size() > Label_Length) label.resize(Label_Length);
      (*r.refl_label)[k] = label;
    }
  }
  // Counts the listed names, including those whose file gave no distances.
  r.nphases = r.nrefl >= 1 ? static_cast<int>(names.size()) : 1;
  // set_extents needs a point, so this test has to come before it.
  if (npts < 1) return -1;
  set_extents(p);
  p.scat_var = "Distance";
  Set_Profile_Kind(r, "PRF");
  return 0;
}

}  // namespace plotter
