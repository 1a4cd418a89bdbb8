#pragma once
// The two records of one loaded profile: its pattern (a Diffraction_Pattern
// of the pattern library) and its companion Profile_File_Record, which keeps
// what the plotter knows about the profile's file: its name and folder, the
// kind of profile and, for a profile file of the engine, the phases with
// their propagation vectors, the reflections with positions and labels and
// the excluded regions.  The plotter resets, copies, exchanges and sorts
// profiles only through the operations here, always both records together.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/patterns/pattern.h"

namespace plotter {

using orbelin::patterns::Diffraction_Pattern;

inline constexpr int Max_Excluded_Regions = 100;
inline constexpr std::size_t Label_Length = 60;

// Three-index array of reals, first index fastest: element (i, j, k), all
// from 1, is values[(i - 1) + n1 * ((j - 1) + n2 * (k - 1))].
struct Real_Array3 {
  int n1 = 0, n2 = 0, n3 = 0;
  std::vector<float> values{};
  Real_Array3() = default;
  Real_Array3(int a, int b, int c)
      : n1(a), n2(b), n3(c), values(static_cast<std::size_t>(a) * b * c, 0.0f) {}
  float& operator()(int i, int j, int k) {
    return values[static_cast<std::size_t>((i - 1) + n1 * ((j - 1) + n2 * (k - 1)))];
  }
  float operator()(int i, int j, int k) const {
    return values[static_cast<std::size_t>((i - 1) + n1 * ((j - 1) + n2 * (k - 1)))];
  }
  bool operator==(const Real_Array3&) const = default;
};

// The companion record.  Texts are held without trailing blanks and cut at
// their field widths.  Each of the seven arrays is absent (nullopt) or
// present with its own length; presence is part of the record's value.
// Reflection arrays are indexed from 0 in C++ (reflection j of the files is
// element j - 1).
struct Profile_File_Record {
  static constexpr std::size_t name_length = 250;
  static constexpr std::size_t kind_length = 40;

  std::string file_name{};  // without its folder
  std::string file_path{};  // the folder, without the final separator
  // The kind in characters 1 to 10 ("DATA", "PRF", "RIETV", "MONO", "COPY",
  // ...), the loader's format name in characters 11 to 40.
  std::string file_kind{};
  int nphases = 0;
  int nrefl = 0;
  std::optional<std::vector<int>> phase_nvk{};
  std::optional<Real_Array3> prop_vectors{};
  std::optional<std::vector<int>> refl_code{};
  std::optional<std::vector<int>> refl_vk{};
  std::optional<std::vector<int>> refl_phase{};
  std::optional<std::vector<float>> refl_pos{};
  std::optional<std::vector<std::string>> refl_label{};
  int nexcl = 0;
  std::array<float, Max_Excluded_Regions> excl_min{};
  std::array<float, Max_Excluded_Regions> excl_max{};

  bool operator==(const Profile_File_Record&) const = default;
};

// Whether x lies in one of the record's excluded regions (bounds included).
bool In_Excluded_Region(const Profile_File_Record& record, float x);

// The kind: the first ten characters of file_kind without trailing blanks.
std::string Profile_Kind(const Profile_File_Record& record);
// The format name: characters 11 to 40 without trailing blanks.
std::string Profile_Format(const Profile_File_Record& record);
// file_kind from a kind (blank-padded to ten characters) and a format name.
void Set_Profile_Kind(Profile_File_Record& record, std::string_view kind,
                      std::string_view format = {});

// The plotter's reset of a pattern: title and scat_var blank, n_points,
// limits and the five conversion values 0, the arrays x, y, ycalc, sigma
// and background released with their flags; everything else (kind, legends,
// the status array, n_contrib, ...) is kept.
void Init_Diffraction_Pattern(Diffraction_Pattern& pattern);
// The empty companion record: texts blank, counts 0, the 200 excluded-region
// bounds 0 and all seven arrays absent.
void Init_Profile_File_Record(Profile_File_Record& record);
// Deep copies: the target becomes equal to the source, arrays of the
// source's lengths included, and shares nothing with it.
void Copy_Diffraction_Pattern(const Diffraction_Pattern& source, Diffraction_Pattern& target);
void Copy_Profile_File_Record(const Profile_File_Record& source, Profile_File_Record& target);
void Swap_Diffraction_Patterns(Diffraction_Pattern& a, Diffraction_Pattern& b);
void Swap_Profile_File_Records(Profile_File_Record& a, Profile_File_Record& b);

// Reorders the first values.size() profiles of both tables and the values
// by a stable exchange sort: order 1 ascending, 2 descending, any other
// order changes nothing.  Value k belongs to profile k.
void Sort_Profiles_by_Value(int order, std::span<float> values,
                            std::span<Diffraction_Pattern> patterns,
                            std::span<Profile_File_Record> records);

// The packed reflection code of the fixed-column layout: l + 128 in bits
// 0-7, k + 128 in bits 8-15, h + 128 in bits 16-23, a sub-code in bits
// 24-26, the phase from bit 27 (phases 9 to 16 as negative codes carrying
// phase - 8).
struct Reflection_Indices {
  int phase = 0, h = 0, k = 0, l = 0;
};
Reflection_Indices Decode_Reflection(int code);

// " (" h k l as I3 ") ph:" phase as I2, and ", nvk[" three F7.4 "]" when
// the reflection has a propagation vector.
std::string Reflection_Label(int h, int k, int l, int phase, const float* vector = nullptr);

}  // namespace plotter
