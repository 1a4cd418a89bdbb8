/*
 * Implements the operations on a loaded profile's two records: reset, copy, exchange and sort,
 * plus the packing of the kind field and the reading of reflection codes and labels. Sorting works
 * entirely through the two swap functions, so a pattern and its companion record change places
 * together. The kind functions share one text with a fixed split after character 10.
 */
#include "plotter/profile_record.h"

#include <algorithm>
#include <utility>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace plotter {

bool In_Excluded_Region(const Profile_File_Record& record, float x) {
  // The clamp keeps a count read from elsewhere from running past the fixed arrays; a negative
  // count means no regions.
  const auto n = static_cast<std::size_t>(std::clamp(record.nexcl, 0, Max_Excluded_Regions));
  for (std::size_t k = 0; k < n; ++k)
    if (record.excl_min[k] <= x && x <= record.excl_max[k]) return true;
  return false;
}

std::string Profile_Kind(const Profile_File_Record& record) {
  return orbelin::text::Trim_Right_String(std::string_view(record.file_kind).substr(0, 10));
}

std::string Profile_Format(const Profile_File_Record& record) {
  // Without this test, substr would throw for a text shorter than ten characters, such as "PRF".
  if (record.file_kind.size() <= 10) return {};
  return orbelin::text::Trim_Right_String(std::string_view(record.file_kind).substr(10, 30));
}

void Set_Profile_Kind(Profile_File_Record& record, std::string_view kind,
                      std::string_view format) {
  std::string text(kind.substr(0, 10));
  std::string tail(format.substr(0, 30));
  // The padding is added only when a format follows, so "DATA" alone stays four characters, while
  // "DATA" with "XYSIGMA" puts the X at character 11.
  if (!orbelin::text::Trim_Right(tail).empty()) {
    text.resize(10, ' ');
    text += tail;
  }
  record.file_kind = orbelin::text::Trim_Right_String(text);
}

void Init_Diffraction_Pattern(Diffraction_Pattern& p) {
  p.title.clear();
  p.scat_var.clear();
  p.n_points = 0;
  p.x_min = p.x_max = p.y_min = p.y_max = 0;
  p.conversion.fill(0);
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  for (auto* v : {&p.x, &p.y, &p.ycalc, &p.sigma, &p.background}) std::vector<float>().swap(*v);
  p.x_allocated = p.y_allocated = p.ycalc_allocated = p.sigma_allocated = false;
  p.background_allocated = false;
  p.y_present = p.ycalc_present = p.sigma_present = p.background_present = false;
}

void Init_Profile_File_Record(Profile_File_Record& record) { record = Profile_File_Record{}; }

void Copy_Diffraction_Pattern(const Diffraction_Pattern& source, Diffraction_Pattern& target) {
  target = source;
}

void Copy_Profile_File_Record(const Profile_File_Record& source, Profile_File_Record& target) {
  target = source;
}

void Swap_Diffraction_Patterns(Diffraction_Pattern& a, Diffraction_Pattern& b) {
  using std::swap;
  swap(a, b);
}

void Swap_Profile_File_Records(Profile_File_Record& a, Profile_File_Record& b) {
  using std::swap;
  swap(a, b);
}

void Sort_Profiles_by_Value(int order, std::span<float> values,
                            std::span<Diffraction_Pattern> patterns,
                            std::span<Profile_File_Record> records) {
  if (order != 1 && order != 2) return;
  const std::size_t n = std::min({values.size(), patterns.size(), records.size()});
  for (std::size_t pass = 0; pass < n; ++pass)
    for (std::size_t j = 0; j + 1 < n; ++j) {
      // The strict comparison leaves equal values in place, which makes the sort stable.
      const bool exchange = order == 1 ? values[j] > values[j + 1] : values[j + 1] > values[j];
      if (!exchange) continue;
      Swap_Diffraction_Patterns(patterns[j], patterns[j + 1]);
      Swap_Profile_File_Records(records[j], records[j + 1]);
      std::swap(values[j], values[j + 1]);
    }
}

Reflection_Indices Decode_Reflection(int code) {
  Reflection_Indices r;
  const int q = code / (1 << 27);
  // Division truncates toward zero, so a negative code of phase 9, which carries 1, gives q = -1
  // and 8 + 1 = 9.
  r.phase = q >= 0 ? q : 8 - q;
  // Widened before negation, because the smallest int has no positive counterpart in int.
  const long long a = code < 0 ? -static_cast<long long>(code) : code;
  r.h = static_cast<int>((a / 65536) % 256) - 128;
  r.k = static_cast<int>((a / 256) % 256) - 128;
  r.l = static_cast<int>(a % 256) - 128;
  return r;
}

std::string Reflection_Label(int h, int k, int l, int phase, const float* vector) {
  using orbelin::text::Write_F;
  using orbelin::text::Write_I;
  std::string label = " (" + Write_I(h, 3) + Write_I(k, 3) + Write_I(l, 3) + ") ph:" + Write_I(phase, 2);
  if (vector != nullptr)
    label += ", nvk[" + Write_F(vector[0], 7, 4) + Write_F(vector[1], 7, 4) + Write_F(vector[2], 7, 4) + "]";
  if (label.size() > Label_Length) label.resize(Label_Length);
  return label;
}

}  // namespace plotter
