#include "orbelin/instrument/current_instrument.h"

#include <cmath>
#include <vector>

#include "orbelin/instrument/numor_support.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/patterns/line_source.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

using support::Fail;

namespace {

constexpr Mat3F identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

std::string cut(std::string_view text, std::size_t length) {
  return support::Field_Text(text::Adjust_Left(text), length);
}

// Reals of the value part, all on the keyword line.
bool line_reals(std::string_view text, std::span<float> values) {
  int count = 0;
  return text::Read_List(text, values, count);
}

// The next item of the text as an integer.
bool next_integer(std::string_view text, std::size_t& pos, int& value) {
  std::string_view item;
  return text::Next_List_Item(text, pos, item) && text::Parse_Integer(item, value);
}

// One motor from the lines after the cursor: a name (a word, or a text in
// double quotes) and three reals, which may run on over further lines.
bool read_motor(patterns::Line_Source& source, std::string& name, float& low, float& high,
                float& offset) {
  std::string_view line;
  do {
    if (!source.next(line)) return false;
  } while (text::Trim_Right(line).empty());
  std::string rest = text::Adjust_Left(line);
  if (!rest.empty() && rest[0] == '"') {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string::npos) return false;
    name = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
  } else {
    const std::size_t end = rest.find_first_of(" ,\t");
    name = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end);
  }
  name = support::Field_Text(name, 12);
  float v[3] = {0, 0, 0};
  std::size_t pos = 0;
  int n = 0;
  // A comma right after the name separates it from the values.
  rest = text::Adjust_Left(rest);
  if (!rest.empty() && rest[0] == ',') rest.erase(0, 1);
  std::string_view item;
  while (n < 3 && text::Next_List_Item(rest, pos, item)) {
    if (!text::Parse_Real(item, v[n])) return false;
    ++n;
  }
  if (n < 3) {
    patterns::Read_Fault fault;
    if (!patterns::Read_Free_Values(
            source, std::span<float>(v + n, static_cast<std::size_t>(3 - n)), fault))
      return false;
  }
  low = v[0];
  high = v[1];
  offset = v[2];
  return true;
}

}  // namespace

void Reset_Current_Instrm() {
  Current_Instrm = Current_Instrm_Type{};
  Current_UB = Current_UB_Type{};
  Instrm_Set = false;
}

void Set_Current_Instrm_UB(float wave, const Mat3F& ub, const Mat3F* setting) {
  Current_UB.setting = identity;
  Mat3F m = ub;
  if (setting) {
    m = math::Matrix_Product_R(*setting, ub);
    Current_UB.setting = *setting;
  }
  if (std::fabs(math::Det3_R(m)) < 0.00001f) {
    Fail("Singular UB or Setting Matrix");
    return;
  }
  Current_UB.wave = wave;
  Current_UB.ub = m;
  Current_UB.ub_set = true;
  Current_UB.ub_inv = math::Inverse3_Adjugate(m);
}

void Read_Current_Instrm(const std::string& file_name) {
  const std::string file(text::Trim_Right(file_name));
  patterns::Line_Source source;
  if (!source.load(file)) {
    Fail("Error opening the file: " + file);
    return;
  }
  Current_Instrm_Type& c = Current_Instrm;
  c = Current_Instrm_Type{};
  c.wave_min = c.wave_max = 0.5f;
  c.setting = identity;
  bool ub_read = false, setting_read = false, alphas_read = false, wave_read = false;
  int n_ang = 0, n_disp = 0, nh = 32, nv = 32;
  float wave = 0;
  Mat3F ub{};
  const auto error = [&](const char* what) { Fail("Error in file: " + file + what); };

  std::string_view raw;
  while (source.next(raw)) {
    const std::string line = text::Adjust_Left(raw);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    const std::string key = text::Upper_Case(line.substr(0, blank));
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (key == "INFO") {
      c.info = cut(value, 80);
    } else if (key == "NAME") {
      c.name = cut(value, 12);
    } else if (key == "BLFR") {
      c.bl_frame = cut(value, 6);
    } else if (key == "DIST_UNITS") {
      c.dist_units = cut(value, 4);
    } else if (key == "ANGL_UNITS") {
      c.angl_units = cut(value, 4);
    } else if (key == "GEOM") {
      // The code, then the geometry name (its own 15 characters).
      const std::string g = text::Adjust_Left(value);
      std::size_t pos = 0;
      if (!next_integer(g, pos, c.igeom)) return error(", reading the geometry code");
      const std::size_t space = g.find(' ');
      c.geom = space == std::string::npos ? std::string() : cut(g.substr(space + 1), 15);
    } else if (key == "DET_TYPE") {
      c.det_type = cut(value, 30);
      c.ipsd = 2;
      const std::size_t at = value.find("ipsd");
      if (at != std::string::npos) {
        std::size_t pos = 0;
        if (!next_integer(std::string_view(value).substr(at + 4), pos, c.ipsd))
          return error(", reading the type of detector (ipsd)");
      }
    } else if (key == "DIST_DET") {
      if (!line_reals(value, std::span<float>(&c.dist_det, 1)))
        return error(", reading the distance sample-detector");
    } else if (key == "WAVE") {
      float w = 0;
      if (!line_reals(value, std::span<float>(&w, 1))) return error(", reading the wavelength");
      c.wave_min = c.wave_max = wave = w;
      wave_read = true;
    } else if (key == "WAVE_LIMITS") {
      float w[2];
      if (!line_reals(value, w)) return error(", reading the wavelength limits");
      c.wave_min = w[0];
      c.wave_max = w[1];
    } else if (key == "DIM_XY") {
      float s[2];
      std::size_t pos = 0;
      std::string_view item;
      bool ok = true;
      for (float& x : s)
        ok = ok && text::Next_List_Item(value, pos, item) && text::Parse_Real(item, x);
      ok =
          ok && next_integer(value, pos, c.horiz_pixels) && next_integer(value, pos, c.vert_pixels);
      if (!ok) return error(", reading the dimensions of the detector");
      c.horiz_size = s[0];
      c.vert_size = s[1];
      nh = c.horiz_pixels;
      nv = c.vert_pixels;
    } else if (key == "GAPS_DET") {
      float g[2];
      if (!line_reals(value, g))
        return error(", reading the gaps between anodes and between cathodes");
      c.anode_gap = g[0];
      c.cathode_gap = g[1];
    } else if (key == "UBMAT") {
      patterns::Read_Fault fault;
      for (auto& row : ub)
        if (!patterns::Read_Free_Values(source, row, fault))
          return error(", reading the UB-matrix");
      ub_read = true;
    } else if (key == "SETTING") {
      float v[9];
      if (!line_reals(value, v)) return error(", reading the setting vectors");
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) c.setting[i][j] = v[3 * j + i];
      setting_read = true;
    } else if (key == "NUM_ANG") {
      // A count refused leaves the record's count as it was: the record
      // holds no more than its 15 motors.
      std::size_t pos = 0;
      int n = 0;
      if (!next_integer(value, pos, n)) return error(", reading the number of angular motors");
      if (n > Max_Angular_Motors) return error(", Number of angular motors above 15!");
      c.num_ang = n_ang = n;
    } else if (key == "NUM_DISP") {
      std::size_t pos = 0;
      int n = 0;
      if (!next_integer(value, pos, n)) return error(", reading the number of displacement motors");
      if (n > Max_Displacement_Motors) return error(", Number of displacement motors above 10!");
      c.num_disp = n_disp = n;
    } else if (key == "ANG_LIMITS") {
      if (n_ang == 0) return error(", Number of angular motors missing!");
      for (int k = 0; k < n_ang; ++k) {
        const auto u = static_cast<std::size_t>(k);
        if (!read_motor(source, c.ang_names[u], c.ang_limits[u][0], c.ang_limits[u][1],
                        c.ang_offsets[u]))
          return error(", reading the angular limits");
      }
    } else if (key == "DISP_LIMITS") {
      if (n_disp == 0) return error(", Number of displacement motors missing!");
      for (int k = 0; k < n_disp; ++k) {
        const auto u = static_cast<std::size_t>(k);
        if (!read_motor(source, c.disp_names[u], c.disp_limits[u][0], c.disp_limits[u][1],
                        c.disp_offsets[u]))
          return error(", reading the displacement limits");
      }
    } else if (key == "DET_OFF") {
      if (!line_reals(value, c.det_offsets)) return error(", reading the detector offsets");
    } else if (key == "DET_ALPHAS") {
      // Read value by value, so that the array is sized only by what the
      // file holds.
      const int h = nh > 0 ? nh : 0, v = nv > 0 ? nv : 0;
      std::vector<float> values;
      patterns::Read_Fault fault;
      for (int j = 0; j < v; ++j) {
        patterns::Free_Value_Reader row(source);
        for (int i = 0; i < h; ++i) {
          float x = 0;
          if (!row.next(x, fault)) return error(", reading the efficiency of 2D-detector");
          values.push_back(x);
        }
      }
      c.det_alphas.resize(h, v);
      c.det_alphas.values() = std::move(values);
      alphas_read = true;
    }
  }
  // A DIM_XY after the table would leave efficiencies of another detector.
  if (alphas_read &&
      (c.det_alphas.rows() != (nh > 0 ? nh : 0) || c.det_alphas.cols() != (nv > 0 ? nv : 0)))
    return error(", reading the efficiency of 2D-detector (DIM_XY after DET_ALPHAS)");
  if (ub_read) {
    if (!wave_read) return error(", reading the wavelength");
    Set_Current_Instrm_UB(wave, ub, setting_read ? &c.setting : nullptr);
  }
  if (!alphas_read && c.geom.find("Laue") == std::string::npos) c.det_alphas.resize(nh, nv, 1.0f);
  Instrm_Set = true;
}

}  // namespace orbelin::instrument
