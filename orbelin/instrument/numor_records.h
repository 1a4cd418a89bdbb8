#pragma once
// The numor records: one measurement of a powder or single-crystal instrument
// held in memory (header values, per-frame values and detector counts), the
// column-major arrays that hold them, lists of records, and the error state
// of the instrument-data module.
//
// Texts are held without trailing blanks and cut at the length of their field
// (the *_length constants).  Reals are single precision, as the numor files
// and the programs that read them use them.  Array positions are 0-based;
// frame numbers that a user sees (Frames lists, selected_frames) count from 1.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::instrument {

// The state of the numor-record module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Numor_Records_Module_State {
  // The error state of the whole instrument-data module.
  Error_State Instrm_Error;
};
inline Numor_Records_Module_State Numor_Records_Module;
inline Error_State& Instrm_Error = Numor_Records_Module.Instrm_Error;
void Init_Err_Instrm();

// A two-dimensional array stored column by column (the first index runs
// fastest), as the numor files lay out their frames: column j of `counts` is
// frame j.  Indices are 0-based.  An array of no elements stands for an
// unallocated one.
template <class T>
class Column_Array {
 public:
  using reference = typename std::vector<T>::reference;
  using const_reference = typename std::vector<T>::const_reference;

  Column_Array() = default;
  // A negative extent counts as 0.
  Column_Array(int rows, int cols, T value = T{}) { resize(rows, cols, value); }

  void resize(int rows, int cols, T value = T{}) {
    rows_ = rows > 0 ? rows : 0;
    cols_ = cols > 0 ? cols : 0;
    data_.assign(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), value);
  }
  void clear() {
    rows_ = cols_ = 0;
    data_.clear();
  }

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  bool empty() const { return data_.empty(); }
  std::size_t size() const { return data_.size(); }

  reference operator()(int i, int j) { return data_[index(i, j)]; }
  const_reference operator()(int i, int j) const { return data_[index(i, j)]; }
  // Element k in storage order.
  reference at_storage(std::size_t k) { return data_[k]; }

  // The elements in storage order.
  const std::vector<T>& values() const { return data_; }
  std::vector<T>& values() { return data_; }

  friend bool operator==(const Column_Array&, const Column_Array&) = default;

 private:
  std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(rows_) +
           static_cast<std::size_t>(i);
  }
  int rows_ = 0;
  int cols_ = 0;
  std::vector<T> data_;
};

// Column j of a real array as a contiguous view.
inline std::span<float> Column(Column_Array<float>& a, int j) {
  return {a.values().data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(a.rows()),
          static_cast<std::size_t>(a.rows())};
}
inline std::span<const float> Column(const Column_Array<float>& a, int j) {
  return {a.values().data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(a.rows()),
          static_cast<std::size_t>(a.rows())};
}

inline constexpr std::size_t Numor_Header_Length = 32;
inline constexpr std::size_t Numor_Instrument_Length = 12;
inline constexpr std::size_t Numor_Title_Length = 32;
inline constexpr std::size_t Numor_Scan_Type_Length = 8;
inline constexpr std::size_t Numor_File_Name_Length = 512;

// One numor of a powder instrument.
struct Powder_Numor_Type {
  int numor = 0;
  int principal_angle = 0;  // code of the scanned angle
  int calc_angle_type = 0;  // code of the type of calculated angle
  std::string header;
  std::string instrument;
  std::string title;
  std::string scan_type;          // e.g. "2theta"
  std::array<float, 5> angles{};  // phi, chi, omega, gamma, psi (degrees)
  std::array<float, 3> scan{};    // start, step, width
  float monitor = 0;
  float time = 0;  // counting time in seconds
  float wavelength = 0;
  float temp_setpoint = 0, temp_regulation = 0, temp_sample = 0;
  float voltmeter = 0, magnetic_field = 0;
  int n_pixels = 0;  // detector cells (counts per frame)
  int n_frames = 0;
  int n_angles = 0;  // angle values of a frame as the numor header gives it
  std::array<int, 11> int_params{};
  // Per frame (one column each): row 0 counting time (s), row 1 monitor,
  // row 2 total counts or the frame's angle, further rows the angles.  The
  // array keeps its own row count, which a reader sets.
  Column_Array<float> frame_values;
  Column_Array<float> counts;  // n_pixels x n_frames
};

// One numor of a single-crystal instrument.
struct SXtal_Numor_Type {
  std::string file_name;  // the file the header values come from
  int numor = 0;
  int principal_angle = 0;
  int calc_angle_type = 0;
  std::string header;
  std::string instrument;
  std::string title;
  std::string scan_type;  // "omega", "phi", "q-scan", ...
  Vec3F hkl_min{};
  Vec3F hkl_max{};
  std::array<float, 5> angles{};  // phi, chi, omega, gamma, psi (degrees)
  Mat3F ub{};                     // ub[i][j]: row i, column j
  Vec3F delta_hkl{};
  std::array<float, 3> scan{};  // start, step, width
  float preset = 0;
  float wavelength = 0;
  float extra_value = 0;
  float coupling_factor = 0;
  float temp_setpoint = 0, temp_regulation = 0, temp_sample = 0;
  float voltmeter = 0, magnetic_field = 0;
  int n_pixels = 0;
  int n_frames = 0;
  int n_angles = 0;
  std::array<int, 11> int_params{};
  int n_header_lines = 0;            // lines before the first frame marker line
  int frame_lines = 0;               // lines of one frame, its marker line included
  std::vector<int> selected_frames;  // frame numbers (from 1) read into the columns
  Column_Array<float> frame_values;  // (n_angles + 3) x frames read
  Column_Array<float> counts;        // n_pixels x frames read
};

// Default state, the sizes stored as given (0 when absent, negative values
// unchanged); with n_frames given and positive, frame_values (n_angles x
// n_frames) and counts (n_pixels x n_frames) are allocated, zero-filled, when
// their other size is given and positive.  selected_frames stays empty.
void Init_Powder_Numor(Powder_Numor_Type& numor, std::optional<int> n_angles = std::nullopt,
                       std::optional<int> n_pixels = std::nullopt,
                       std::optional<int> n_frames = std::nullopt);
void Init_SXtal_Numor(SXtal_Numor_Type& numor, std::optional<int> n_angles = std::nullopt,
                      std::optional<int> n_pixels = std::nullopt,
                      std::optional<int> n_frames = std::nullopt);

// Replaces the list by max(n, 0) records, each set by the initialiser with
// the three sizes.
void Allocate_Powder_Numors(int n, int n_pixels, int n_angles, int n_frames,
                            std::vector<Powder_Numor_Type>& list);
void Allocate_SXtal_Numors(int n, int n_pixels, int n_angles, int n_frames,
                           std::vector<SXtal_Numor_Type>& list);

// A numor held as named parameter sections (the labelled reader of Nx13
// numors fills it, the block report prints it).  Section kinds: 0 sample
// information (texts), 1 to 4 optics and reactor, monochromator,
// diffractometer and detector parameters (reals), 5 data acquisition flags
// (integers), 6 and 7 acquisition parameters and sample status (reals), 8 the
// counts (integers), 9 free.
struct Info_Section {
  int n_items = 0;
  std::vector<std::string> item_names;  // 40 characters at most
  std::vector<std::string> texts;       // values of a text section
  std::vector<float> reals;             // values of a real section
  std::vector<int> ints;                // values of an integer section
};

struct Block_Numor_Type {
  static constexpr int n_sections = 10;
  int numor = 0;
  std::string instrument;       // 4 characters
  std::string experiment_name;  // 10 characters
  std::string date;             // 20 characters
  std::string title;            // 80 characters
  std::array<Info_Section, n_sections> sections;
};

}  // namespace orbelin::instrument
