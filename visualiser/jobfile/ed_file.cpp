/*
 * Reads a keyword file line by line into the state and does not stop at a bad value. READ_INPUT_ED
 * handles the keywords; on reciprocal_bases an inner loop hands the lines to Read_Plane until one
 * is not a plane. Only after the reading are the lengths scaled by the camera constant and the
 * planes sorted, so camera_constant may also stand after the planes. The labels live in a vector
 * parallel to Ed_Planes, and the two must be moved together.
 */
#include "visualiser/jobfile/ed_file.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "orbelin/math/sorting.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace visualiser::jobfile {

namespace text = orbelin::text;
using reciprocal::Ed_Plane;
using reciprocal::Max_Ed_Planes;

namespace {

constexpr std::size_t Record_Length = 132;

// The values of a free-format record: items separated by blanks or commas.
std::vector<std::string> Items(std::string_view line) {
  // Runs of separators count as one, so "10,, 12" gives two items and no item is ever empty.
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != ',' && line[j] != '\t') ++j;
    if (j > i) items.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return items;
}

bool Read_Real(const std::string& item, float& value) {
  const char* end = item.data() + item.size();
  auto [p, ec] = std::from_chars(item.data(), end, value);
  // The whole item must be used up: "1.5x" fails, as do "nan" and "inf", which from_chars accepts.
  // The value may have been written even when the result is false, so callers must not rely on it
  // then.
  return ec == std::errc() && p == end && std::isfinite(value);
}

bool Read_Integer(const std::string& item, int& value) {
  const char* end = item.data() + item.size();
  auto [p, ec] = std::from_chars(item.data(), end, value);
  return ec == std::errc() && p == end;
}

// The first n items of the text as reals.
bool Read_Reals(std::string_view line, int n, std::vector<float>& values) {
  const auto items = Items(line);
  if (static_cast<int>(items.size()) < n) return false;
  values.assign(static_cast<std::size_t>(n), 0.0f);
  for (int i = 0; i < n; ++i)
    if (!Read_Real(items[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)]))
      return false;
  return true;
}

std::string Default_Label(int number) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, " Input plane number: %3d", number);
  return buffer;
}

// One plane line into the record; false when it is not a plane line.
bool Read_Plane(const std::string& line, Ed_Plane& plane, float& ref_angle, std::string& label,
                int number) {
  const std::size_t bang = line.find('!');
  const std::string_view values_part =
      bang == std::string::npos ? std::string_view(line) : std::string_view(line).substr(0, bang);
  std::vector<float> v;
  char type = 'P';
  const auto items = Items(values_part);
  // Five items before any '!' mean that a reference angle and a centring follow the three plane
  // values. A fifth item that does not begin with a letter counts as P.
  if (items.size() >= 5 && Read_Reals(values_part, 4, v)) {
    const char c = items[4][0];
    type = std::isalpha(static_cast<unsigned char>(c)) ? c : 'P';
    ref_angle = v[3];
  } else if (Read_Reals(line, 4, v)) {
    ref_angle = v[3];
  } else if (Read_Reals(line, 3, v)) {
    ref_angle += 10.0f;
  } else {
    return false;
  }
  plane.ref_angle = ref_angle;
  switch (type) {
    case 'P':
    case 'p':
      plane.u1_module = v[0];
      plane.u2_module = v[1];
      plane.angle_u1u2 = v[2];
      plane.cent_type = type;
      break;
    case 'C':
    case 'c':
      // A centred cell with 3 and 4 gives u1 = 6, u2 = 5 and an angle of atan2(4, 3) = 53.13
      // degrees; the angle in the file is not used.
      plane.u1_module = 2.0f * v[0];
      plane.u2_module = std::sqrt(v[0] * v[0] + v[1] * v[1]);
      plane.angle_u1u2 = std::atan2(v[1], v[0]) * 180.0f / std::numbers::pi_v<float>;
      plane.cent_type = 'P';
      break;
    case 'L':
    case 'l':
      plane.u1_module = 2.0f * v[0];
      plane.u2_module = v[1];
      plane.angle_u1u2 = v[2];
      plane.cent_type = 'P';
      break;
    default:
      // An unknown centring: the lengths and the angle are not taken.
      plane.cent_type = type;
      break;
  }
  if (bang != std::string::npos)
    label = std::string(text::Trim_Right(std::string_view(line).substr(bang + 1)));
  else
    label = Default_Label(number);
  return true;
}

void Order_Planes(reciprocal::Reciprocal_Space& rs, std::vector<std::string>& labels) {
  const int n = rs.N_Ed_Planes;
  if (n < 2) return;
  std::vector<float> u1(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) u1[static_cast<std::size_t>(i)] = rs.Ed_Planes[i].u1_module;
  std::vector<int> order(static_cast<std::size_t>(n));
  orbelin::math::Sort_Index_R(u1, n, order);
  // The leading run of equal u1, ordered by u2.
  int run = 1;
  // Neighbours are compared, not each with the first, and the tolerance applies to lengths already
  // scaled.
  while (run < n && std::fabs(rs.Ed_Planes[order[run]].u1_module -
                              rs.Ed_Planes[order[run - 1]].u1_module) < 1.0e-5f)
    ++run;
  if (run > 1) {
    std::vector<float> u2(static_cast<std::size_t>(run));
    for (int i = 0; i < run; ++i)
      u2[static_cast<std::size_t>(i)] = rs.Ed_Planes[order[i]].u2_module;
    std::vector<int> inner(static_cast<std::size_t>(run));
    orbelin::math::Sort_Index_R(u2, run, inner);
    std::vector<int> head(order.begin(), order.begin() + run);
    // Example: order {2, 0, 1}, run 2 and inner {1, 0} give head {2, 0} and order {0, 2, 1}. The
    // copy in head is needed because order is overwritten here.
    for (int i = 0; i < run; ++i) order[static_cast<std::size_t>(i)] = head[inner[i]];
  }
  // Copies are read while the originals are overwritten; in place, a plane could be lost before
  // its turn came.
  const auto planes = rs.Ed_Planes;
  const auto old_labels = labels;
  for (int i = 0; i < n; ++i) {
    rs.Ed_Planes[i] = planes[order[i]];
    labels[static_cast<std::size_t>(i)] = old_labels[order[i]];
  }
}

}  // namespace

void READ_INPUT_ED(std::istream& in, state::Quendra_State& st, std::ostream& console) {
  reciprocal::Reciprocal_Space& rs = st.Recip;
  std::vector<std::string> labels = st.ED_Plane_Labels;
  // Room for the largest number of planes, so that Read_Plane can write to any slot; the vector is
  // cut to the real count at the end.
  labels.resize(Max_Ed_Planes);
  std::string record;
  auto next = [&](std::string& line) {
    if (!orbelin::text::Read_Text_Line(in, line)) return false;
    if (line.size() > Record_Length) line.resize(Record_Length);
    return true;
  };
  auto skipped = [](const std::string& line) {
    return line.empty() || line[0] == '!' || line[0] == '#';
  };
  bool ended = false;
  while (!ended && next(record)) {
    // Only keyword lines are put into lower case; plane lines are read below as they stand, so
    // labels keep their capitals.
    std::string line = text::Adjust_Left(text::Lower_Case(record));
    line = std::string(text::Trim_Right(line));
    if (skipped(line)) continue;
    std::string rest = line;
    const std::string key = text::Cut_First_Word(rest);
    const auto items = Items(rest);
    const bool has_value = !items.empty();
    if (key == "max_unindexed") {
      if (!has_value || !Read_Integer(items[0], st.Max_Unindexed)) {
        console << " => Error reading max_unindexed, line-> " << line << '\n';
        // The fallback is set here since a failed read can leave a partial value, such as 2 from
        // "2x".
        st.Max_Unindexed = 0;
      }
    } else if (key == "camera_constant") {
      if (!has_value || !Read_Real(items[0], st.Camera_Constant)) {
        console << " => Error reading camera_constant, line-> " << line << '\n';
        st.Camera_Constant = 1.0f;
      }
    } else if (key == "angular_tolerance") {
      if (!has_value || !Read_Real(items[0], st.Angular_Tol)) {
        console << " => Error reading angular_tolerance, line-> " << line << '\n';
        st.Angular_Tol = 3.0f;
      }
    } else if (key == "reciprocal_length_tolerance") {
      if (!has_value || !Read_Real(items[0], st.Recip_Length_Tol)) {
        console << " => Error reading reciprocal_length_tolerance, line-> " << line << '\n';
        st.Recip_Length_Tol = 0.002f;
      }
    } else if (key == "end_reciprocal_bases") {
      ended = true;
    } else if (key == "reciprocal_bases") {
      rs.N_Ed_Planes = 0;
      // So that a first plane without an angle gets -10 + 10 = 0.
      float ref_angle = -10.0f;
      std::string plane_line;
      while (rs.N_Ed_Planes < Max_Ed_Planes && next(plane_line)) {
        // A blank or comment line also ends the block. The ending line is used up, so an
        // end_reciprocal_bases here closes the block only and the keywords after it are still
        // read.
        const std::string left = text::Adjust_Left(plane_line);
        if (skipped(std::string(text::Trim_Right(left)))) break;
        const int k = rs.N_Ed_Planes;
        if (!Read_Plane(left, rs.Ed_Planes[k], ref_angle, labels[static_cast<std::size_t>(k)],
                        k + 1))
          break;
        ++rs.N_Ed_Planes;
      }
    }
  }
  // For example, a length of 10 with a constant of 1.02 becomes 10.2.
  for (int i = 0; i < rs.N_Ed_Planes; ++i) {
    rs.Ed_Planes[i].u1_module *= st.Camera_Constant;
    rs.Ed_Planes[i].u2_module *= st.Camera_Constant;
  }
  Order_Planes(rs, labels);
  for (int i = 0; i < rs.N_Ed_Planes; ++i) rs.Ed_Planes[i].active = true;
  labels.resize(static_cast<std::size_t>(rs.N_Ed_Planes));
  st.ED_Plane_Labels = labels;
}

}  // namespace visualiser::jobfile
