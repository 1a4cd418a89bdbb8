#pragma once
// The state of one Nubrex run: the run parameters gathered from the control
// file (or the console), the reflection table read from the reflection
// file, the symmetry of the run, the groups of equivalent reflections, the
// twin law and the three output files.  Every routine of the program takes
// the run by reference; nothing static carries over from one run to the
// next.
#include <array>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/file_replace.h"

namespace tools::nubrex {

using orbelin::Mat3F;
using orbelin::Vec3F;
using orbelin::Vec3I;

inline constexpr int Max_Kvec_List = 48;
inline constexpr int Max_Twin_Domains = 24;

struct Reduction_Run {
  std::string title;         // 132 characters
  std::string control_file;  // the code with ".red"
  std::string input_file;
  std::string output_code;
  bool from_control_file = false;
  int data_kind = 1;
  Vec3F kvec{};
  bool kvec_given = false;
  Mat3F trans{};  // new index i = sum over j of trans[i][j] old index j
  bool trans_given = false;
  float scale = 1.0f;
  bool scale_given = false;
  bool stat_errors = false;
  std::string spg_symbol;  // 20 characters
  float epsilon = 0.01f;
  bool epsilon_given = false;
  bool friedel = true;
  orbelin::crystal::Cell_Type cell;
  bool cell_given = false;
  float lambda = 0;
  bool wave_given = false;
  float warn_level = 0.25f;
  bool powder_output = false;
  bool twin_given = false;
  bool domain_average = false;
  bool hkl_real = false;
  std::string read_format;  // 50 characters
  char answer = 'n';
};

// One reflection of the table.
struct Reflection {
  int numor = 0;
  Vec3F hkl{};
  float intensity = 0, sigma = 0;
  float two_theta = 0;  // degrees; sin(theta)/lambda for the Laue layout
  float angle2 = 0, angle3 = 0, angle4 = 0;
  int ivk = 0;  // propagation vector of the reflection (Laue layout), 0 none
  int cod = 0;
  float lambda_i = 0, two_theta_i = 0, absorption = 0, tbar = 0;
};

struct Reflection_Table {
  std::vector<Reflection> rows;  // n_refl = rows.size()
  // Vectors 1..n_kvec of the Laue layout's header; entry 0 is the zero
  // vector.
  std::array<Vec3F, Max_Kvec_List + 1> kvec_list{};
  int n_kvec = 0;
  int n_refl() const { return static_cast<int>(rows.size()); }
};

// A group of equivalent reflections; positions are 0-based rows.
struct Equivalence_Group {
  int ini = 0;  // the leader
  int fin = 0;  // the last member
  int n_eqv = 0;
  float mean = 0;
  float sigma = 0;
  int dubious = 0;
  int iv = 0;      // star vector of a satellite, 0 for a fundamental
  Vec3I hkl{};     // integer indices of the leader (propagation-vector runs)
  int first = 0;   // where its members start in Reduction_Result::members
  // Its share of the agreement statistics (groups of two or more): the sums
  // of I, |M - I|, W (M - I)^2 / sigma^2 and W (I / sigma)^2 over its
  // members, W = 1 / (sum of 1 / sigma^2).
  double sum_i = 0, sum_d = 0, sum_wd = 0, sum_wi = 0;
};

// Results of the grouping and of the statistics.
struct Reduction_Result {
  std::vector<Equivalence_Group> groups;
  // The rows of every group in turn, each group's in row order, its leader
  // first.
  std::vector<int> members;
  int n_absent = 0;
  double sigma_sum = 0;
  int n_obs_with_equivalents = 0;
  float r_internal = 0, r_weighted = 0, average_intensity = 0, average_sigma = 0;

  std::span<const int> members_of(const Equivalence_Group& g) const {
    return {members.data() + g.first, static_cast<std::size_t>(g.n_eqv)};
  }
};

// The twin law of the control file.
struct Twin_Law_State {
  std::string name;
  int type = 0;
  int n_domains = 0;
  std::array<Mat3F, Max_Twin_Domains> domain{};
  std::array<Mat3F, Max_Twin_Domains> inverse{};
  std::array<Vec3F, Max_Twin_Domains> axis{};
  std::array<float, Max_Twin_Domains> angle{};
  std::array<Mat3F, Max_Twin_Domains> rotation{};
  std::array<bool, Max_Twin_Domains> matrix_given{};  // a TWIN_mat line gave the domain
  Mat3F ub{};
  bool ub_given = false;
  Mat3F ub_inverse{};
  Mat3F transformation{};
  bool transformation_given = false;
  std::string machine;
  std::string domain_symbol;
  bool domain_symbol_given = false;
  float wavelength = 0;
  int geometry = 0;
  bool complete = false;
  bool set_up = false;  // the final matrices were formed
  int n_rejected = 0;
  double rejected_sum = 0;
};

// The end of a run that could not finish; the message is already written.
struct Nubrex_Stop {
  int status = 1;
};

struct Nubrex_Run {
  std::ostream* out = &std::cout;
  std::istream* in = &std::cin;
  Reduction_Run run;
  Reflection_Table table;
  orbelin::symmetry::Spg_Record spg;
  orbelin::symmetry::Spg_Record domain_spg;
  bool domain_spg_set = false;
  orbelin::reflections::K_Group_Record kgroup;
  Twin_Law_State twin;
  Reduction_Result result;
  // The output files, written to temporary files and put in place together
  // at the end of a successful run.
  orbelin::text::Replacing_File lst, int_file, rej;
  std::string out_name, int_name, rej_name;
  std::ostream& console() { return *out; }
};

// The end of a group's line in the listing and the .int file: 22 blanks, or
// " <- Dubious reflection" for a dubious group.
inline const std::string& Dubious_Comment(int dubious) {
  static const std::string blank(22, ' ');
  static const std::string flagged = " <- Dubious reflection";
  return dubious ? flagged : blank;
}

// Writes the message on the console and ends the run.
[[noreturn]] void Stop_Run(Nubrex_Run& r, const std::string& message);

}  // namespace tools::nubrex
