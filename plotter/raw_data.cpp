/*
 * Reads a raw file in stages: checks on the name and the free slots, the header, the data lines
 * into memory, then the new profiles and their limits. Each early return comes before the first
 * write to a slot, and st.nperfiles is raised at the very end, which is how a failure leaves the
 * table unchanged. Header and data lines pass through the same line reader and number reader.
 */
#include "plotter/raw_data.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "guikit/dialogs.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace plotter {

namespace {

// Text past this column is dropped before parsing. For 70 detectors, the angle and the counts make
// 71 items, about 8 characters for each.
constexpr std::size_t Raw_Line_Length = 575;

bool next_line(std::istream& in, std::string& line) {
  if (!orbelin::text::Read_Text_Line(in, line)) return false;
  if (line.size() > Raw_Line_Length) line.resize(Raw_Line_Length);
  return true;
}

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Reads values.size() numbers of a line one item at a time; the values
// before the first item that cannot be read are stored, the others keep
// what they held.
bool read_numbers(std::string_view line, std::span<float> values) {
  std::size_t pos = 0;
  std::string_view item;
  for (float& v : values) {
    // Parsing goes into x first, so an item that cannot be read leaves v untouched.
    float x = 0;
    if (!orbelin::text::Next_List_Item(line, pos, item) || !orbelin::text::Parse_Real(item, x)) return false;
    v = x;
  }
  return true;
}

}  // namespace

void Define_Raw_Data_Dialog() {
  using guikit::Control;
  guikit::Dialog_Spec d{Raw_Data_Dialog, "Raw Data (Efficiency Correction)", 0, 0, {}};
  guikit::Control_Spec first{1525, Control::Radio, "Correct for Efficiency"};
  first.radio_group = 1525;
  guikit::Control_Spec second{1526, Control::Radio, "DO NOT correct for Efficiency"};
  second.radio_group = 1525;
  d.controls = {first, second, {1, Control::Push_Button, "OK"}};
  guikit::Define_Dialog(d);
}

// The match is case-sensitive and may sit anywhere in the string. The order of the tests decides
// when both endings occur: "a.lx05.lx01o" gives 20.
int Raw_Detector_Count(std::string_view name) {
  if (name.find(".lx01o") != std::string_view::npos) return 20;
  if (name.find(".lx05") != std::string_view::npos) return 70;
  return 50;
}

// The caller supplies ndet; it is not compared with the number of columns in the file. On success
// message is not written, so only failed tells the outcome.
void Read_Raw_Data_File(Plotter_State& st, std::string_view file_name, int ndet, bool& failed,
                        std::string& message) {
  failed = true;
  const std::string name(orbelin::text::Trim_Right(file_name));
  std::error_code ec;
  if (name.empty() || !std::filesystem::exists(name, ec)) {
    message = "ERROR 00: File not found";
    return;
  }
  orbelin::text::Text_Input in(name, std::ios::binary);
  // On some platforms a directory opens as a stream without error, hence the second test.
  if (!in.is_open() || std::filesystem::is_directory(name, ec)) {
    message = "Error open file";
    return;
  }
  // Profiles are numbered from 1, so a sum equal to Max_Profiles still fits.
  if (ndet < 1 || st.nperfiles + ndet > Max_Profiles) {
    message = "The maximum number of profiles has been attained!";
    return;
  }
  std::string folder, bare = name;
  if (const std::size_t sep = name.rfind(st.config.dir_sep); sep != std::string::npos && sep >= 1) {
    folder = name.substr(0, sep);
    bare = name.substr(sep + 1);
  }

  static const std::array<const char*, 12> failures = {
      "ERROR: Reading line #1", "ERROR: Reading line #2: wavelength", nullptr,
      "ERROR: Reading line #4:", "ERROR: Reading line #5: detectors shift",
      "ERROR: Reading line #6: alpha1 divergency", "ERROR: Reading line #7: monitor value",
      "ERROR: Reading line #8: omega", "ERROR: Reading line #9: sample temperature",
      "ERROR: Reading line #10: sample owner", nullptr, "ERROR: Reading line #12: descriptors"};
  std::array<std::string, 12> header;
  for (std::size_t i = 0; i < header.size(); ++i)
    if (!next_line(in, header[i]) && failures[i] != nullptr) {
      message = failures[i];
      return;
    }

  float wavelength = 0;
  // The wavelength stays 0 when the label or a readable number is absent; this is not a failure.
  if (header[1].find("lambda :") != std::string::npos)
    read_numbers(std::string_view(header[1]).substr(header[1].find(':') + 1),
                 std::span<float>(&wavelength, 1));
  const auto n_det = static_cast<std::size_t>(ndet);
  std::vector<float> efficiency(n_det, 1.0f), shift(n_det, 0.0f);
  // All or nothing: with fewer than ndet readable numbers, even those already stored go back to 1.
  // In a full list, values of zero or less become 1 to keep the later division defined: 1.0, 0.0,
  // 2.0 gives 1, 1, 2.
  if (read_numbers(header[3], efficiency)) {
    for (float& e : efficiency)
      if (e <= 0.0f) e = 1.0f;
  } else {
    std::fill(efficiency.begin(), efficiency.end(), 1.0f);
  }
  if (!st.Efficiency_Correction) std::fill(efficiency.begin(), efficiency.end(), 1.0f);
  // Unlike the efficiencies, a partial list is kept: a lone "0.1" shifts the first detector and
  // leaves the others at 0.
  read_numbers(header[4], shift);

  // The points: every line after the header that is not blank.
  std::vector<std::string> data;
  // The lines are held in memory because the number of points must be known before the profiles
  // are sized.
  for (std::string line; next_line(in, line);)
    if (!blank(line)) data.push_back(line);
  const std::size_t n = data.size();

  for (int k = 1; k <= ndet; ++k) {
    Diffraction_Pattern& p = st.pattern(st.nperfiles + k);
    Profile_File_Record& r = st.record(st.nperfiles + k);
    p = Diffraction_Pattern{};
    Init_Diffraction_Pattern(p);
    Init_Profile_File_Record(r);
    p.title = ("Detector No. " + orbelin::text::Write_I(k, 6) + " of " + bare)
                  .substr(0, Diffraction_Pattern::title_length);
    p.scat_var = "2theta";
    p.n_points = static_cast<int>(n);
    p.conversion[0] = p.conversion[1] = wavelength;
    p.x.assign(n, 0.0f);
    p.y.assign(n, 0.0f);
    p.x_allocated = p.y_allocated = p.y_present = true;
    r.file_name = bare.substr(0, Profile_File_Record::name_length);
    r.file_path = folder.substr(0, Profile_File_Record::name_length);
    Set_Profile_Kind(r, "RAW");
  }

  // A line with fewer items keeps, for those not read, the previous line's
  // values (zero before the first line).
  std::vector<float> values(n_det + 2, 0.0f);
  for (std::size_t j = 0; j < n; ++j) {
    read_numbers(data[j], values);
    // Item 0 is the step angle and item k + 1 the count of detector k. With angle 10.0, shift 0.1,
    // count 300 and efficiency 2, the point is x = 9.9, y = 150. An item after the last count is
    // read but not used.
    for (std::size_t k = 0; k < n_det; ++k) {
      Diffraction_Pattern& p = st.pattern(st.nperfiles + static_cast<int>(k) + 1);
      p.x[j] = values[0] - shift[k];
      p.y[j] = values[k + 1] / efficiency[k];
    }
  }
  constexpr float big = std::numeric_limits<float>::max();
  for (int k = 1; k <= ndet; ++k) {
    Diffraction_Pattern& p = st.pattern(st.nperfiles + k);
    // The limits start inverted so that the first point replaces both; a profile without points
    // keeps them inverted.
    p.x_min = p.y_min = big;
    p.x_max = p.y_max = -big;
    for (std::size_t j = 0; j < n; ++j) {
      p.x_min = std::min(p.x_min, p.x[j]);
      p.x_max = std::max(p.x_max, p.x[j]);
      p.y_min = std::min(p.y_min, p.y[j]);
      p.y_max = std::max(p.y_max, p.y[j]);
    }
  }
  // This must come after the loops above, which find the new slots relative to the old count.
  st.nperfiles += ndet;
  failed = false;
}

}  // namespace plotter
