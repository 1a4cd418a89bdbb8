/*
 * Reads an instrument description into the shared Current_Instrm record and, when the file holds a
 * UB matrix, sets the shared Current_UB. Read_Current_Instrm loads the file, resets the record and
 * passes each keyword line to a handler from a table; the handlers share one Instrm_Reader, and
 * some read on into the lines below their keyword. Motor counts must precede the motor limits, and
 * DIM_XY must precede DET_ALPHAS. Steps that need several keywords wait until the whole file is
 * read. The first fault ends the reading with a message through Fail.
 */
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

// Adjusting comes first so that leading blanks do not use up the allowed length.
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
  // Blank lines between motors are skipped; running out of lines is a failure, since the count
  // promised another motor.
  do {
    if (!source.next(line)) return false;
  } while (text::Trim_Right(line).empty());
  std::string rest = text::Adjust_Left(line);
  // Quotes let a name hold blanks or commas. A quote that is not closed on the same line is a
  // fault.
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
  // Values missing on the name's line are taken from the lines that follow: after a name with two
  // numbers, v + 2 and a length of 1 ask for just the third.
  if (n < 3) {
    patterns::Read_Fault fault;
    if (!patterns::Read_Free_Values(
            source, std::span<float>(v + n, static_cast<std::size_t>(3 - n)), fault))
      return false;
  }
  // The limits and the offset are assigned only once three values are there, so a failed read
  // leaves them as they were; the name has already changed by then.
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
  // The setting multiplies from the left, m = setting * ub, and the product is what gets checked,
  // inverted and stored. Without a setting, m is ub itself.
  Mat3F m = ub;
  if (setting) {
    m = math::Matrix_Product_R(*setting, ub);
    Current_UB.setting = *setting;
  }
  // The limit is absolute, not relative to the size of the matrix: a diagonal of 0.1 gives 0.001
  // and passes, a diagonal of 0.02 gives 0.000008 and is refused.
  if (std::fabs(math::Det3_R(m)) < 0.00001f) {
    Fail("Singular UB or Setting Matrix");
    return;
  }
  // The matrix and its inverse are replaced together and only after the check, so the two keep
  // belonging to each other.
  Current_UB.wave = wave;
  Current_UB.ub = m;
  Current_UB.ub_set = true;
  Current_UB.ub_inv = math::Inverse3_Adjugate(m);
}

namespace {

// The reading of one instrument file: the record, what the file has given
// so far and the sizes later keywords depend on.
struct Instrm_Reader {
  // The source, the file name and the record are held by reference, so they must outlive the
  // reader. Handlers that read further lines advance the same source as the keyword loop.
  patterns::Line_Source& source;
  const std::string& file;
  Current_Instrm_Type& c;
  bool ub_read = false, setting_read = false, alphas_read = false, wave_read = false;
  // The motor counts stay 0 until their keyword is read, which is how the limit handlers notice a
  // missing count. A file without DIM_XY is taken to have 32 by 32 pixels.
  int n_ang = 0, n_disp = 0, nh = 32, nv = 32;
  float wave = 0;
  Mat3F ub{};

  Instrm_Reader(patterns::Line_Source& source_, const std::string& file_, Current_Instrm_Type& c_)
      : source(source_), file(file_), c(c_) {}
  // Reports the fault; false.
  bool error(const char* what) const {
    Fail("Error in file: " + file + what);
    return false;
  }
};

// A text field of the record, left-adjusted and cut to its length.
template <std::string Current_Instrm_Type::*field, std::size_t length>
bool read_text(Instrm_Reader& r, const std::string& value) {
  // The field and its length are template arguments, so each text keyword gets its own function
  // with the signature the table needs.
  r.c.*field = cut(value, length);
  return true;
}

// The geometry code, then the geometry name (its own 15 characters).
bool read_geometry(Instrm_Reader& r, const std::string& value) {
  // The text is adjusted first because the name starts after the first blank; a leading blank
  // would make the code itself part of the name. A value without a blank gives an empty name.
  const std::string g = text::Adjust_Left(value);
  std::size_t pos = 0;
  if (!next_integer(g, pos, r.c.igeom)) return r.error(", reading the geometry code");
  const std::size_t space = g.find(' ');
  r.c.geom = space == std::string::npos ? std::string() : cut(g.substr(space + 1), 15);
  return true;
}

bool read_detector_type(Instrm_Reader& r, const std::string& value) {
  r.c.det_type = cut(value, 30);
  // This type holds when the value has no "ipsd". The word is matched in lower case and in the
  // whole value, even beyond the 30 characters kept in det_type; once it is there, an integer must
  // follow it.
  r.c.ipsd = 2;
  const std::size_t at = value.find("ipsd");
  if (at != std::string::npos) {
    std::size_t pos = 0;
    if (!next_integer(std::string_view(value).substr(at + 4), pos, r.c.ipsd))
      return r.error(", reading the type of detector (ipsd)");
  }
  return true;
}

bool read_detector_distance(Instrm_Reader& r, const std::string& value) {
  if (!line_reals(value, std::span<float>(&r.c.dist_det, 1)))
    return r.error(", reading the distance sample-detector");
  return true;
}

bool read_wavelength(Instrm_Reader& r, const std::string& value) {
  float w = 0;
  if (!line_reals(value, std::span<float>(&w, 1))) return r.error(", reading the wavelength");
  // One wavelength closes both limits onto itself. A later WAVE_LIMITS widens them again without
  // touching r.wave, the value that goes with the UB matrix.
  r.c.wave_min = r.c.wave_max = r.wave = w;
  r.wave_read = true;
  return true;
}

bool read_wavelength_limits(Instrm_Reader& r, const std::string& value) {
  float w[2];
  if (!line_reals(value, w)) return r.error(", reading the wavelength limits");
  // The limits do not count as a wavelength: a file with UBMAT and WAVE_LIMITS but no WAVE is
  // refused at the end.
  r.c.wave_min = w[0];
  r.c.wave_max = w[1];
  return true;
}

// The detector's sizes and its pixels across and up.
bool read_detector_dimensions(Instrm_Reader& r, const std::string& value) {
  float s[2];
  std::size_t pos = 0;
  std::string_view item;
  bool ok = true;
  // The items share one position, and the first bad one stops the rest: "300 200 64 32" gives
  // sizes 300 and 200, then 64 pixels across and 32 up.
  for (float& x : s) ok = ok && text::Next_List_Item(value, pos, item) && text::Parse_Real(item, x);
  ok =
      ok && next_integer(value, pos, r.c.horiz_pixels) && next_integer(value, pos, r.c.vert_pixels);
  if (!ok) return r.error(", reading the dimensions of the detector");
  r.c.horiz_size = s[0];
  r.c.vert_size = s[1];
  // The reader's copies size the efficiency table, whether it is read from the file or filled with
  // ones.
  r.nh = r.c.horiz_pixels;
  r.nv = r.c.vert_pixels;
  return true;
}

bool read_detector_gaps(Instrm_Reader& r, const std::string& value) {
  float g[2];
  if (!line_reals(value, g))
    return r.error(", reading the gaps between anodes and between cathodes");
  r.c.anode_gap = g[0];
  r.c.cathode_gap = g[1];
  return true;
}

// The UB matrix, on the lines after the keyword.
bool read_ub_matrix(Instrm_Reader& r, const std::string&) {
  patterns::Read_Fault fault;
  // The matrix is only collected here. It is applied after the last line, because the wavelength
  // and the setting may still follow.
  for (auto& row : r.ub)
    if (!patterns::Read_Free_Values(r.source, row, fault))
      return r.error(", reading the UB-matrix");
  r.ub_read = true;
  return true;
}

// The setting vectors e1, e2, e3 as the columns of the setting matrix.
bool read_setting(Instrm_Reader& r, const std::string& value) {
  float v[9];
  if (!line_reals(value, v)) return r.error(", reading the setting vectors");
  // Each group of three fills a column: v[3], v[4] and v[5] are e2 and go to setting[0][1],
  // setting[1][1] and setting[2][1].
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) r.c.setting[i][j] = v[3 * j + i];
  r.setting_read = true;
  return true;
}

// A count refused leaves the record's count as it was: the record holds no
// more than its 15 motors.
bool read_angular_count(Instrm_Reader& r, const std::string& value) {
  std::size_t pos = 0;
  int n = 0;
  if (!next_integer(value, pos, n)) return r.error(", reading the number of angular motors");
  if (n > Max_Angular_Motors) return r.error(", Number of angular motors above 15!");
  // The reader's copy drives the loop over the limits, so this keyword must come before
  // ANG_LIMITS.
  r.c.num_ang = r.n_ang = n;
  return true;
}

bool read_displacement_count(Instrm_Reader& r, const std::string& value) {
  std::size_t pos = 0;
  int n = 0;
  if (!next_integer(value, pos, n)) return r.error(", reading the number of displacement motors");
  // The check precedes the assignment because the count later indexes the record's motor arrays,
  // which have room for 10.
  if (n > Max_Displacement_Motors) return r.error(", Number of displacement motors above 10!");
  r.c.num_disp = r.n_disp = n;
  return true;
}

bool read_angular_limits(Instrm_Reader& r, const std::string&) {
  // A count of 0 cannot be told from a count not yet read, so ANG_LIMITS after NUM_ANG 0 is
  // refused as well.
  if (r.n_ang == 0) return r.error(", Number of angular motors missing!");
  for (int k = 0; k < r.n_ang; ++k) {
    const auto u = static_cast<std::size_t>(k);
    if (!read_motor(r.source, r.c.ang_names[u], r.c.ang_limits[u][0], r.c.ang_limits[u][1],
                    r.c.ang_offsets[u]))
      return r.error(", reading the angular limits");
  }
  return true;
}

bool read_displacement_limits(Instrm_Reader& r, const std::string&) {
  // Displacement motors follow the same rule: their count must be read, and not be 0, before their
  // limits.
  if (r.n_disp == 0) return r.error(", Number of displacement motors missing!");
  for (int k = 0; k < r.n_disp; ++k) {
    const auto u = static_cast<std::size_t>(k);
    if (!read_motor(r.source, r.c.disp_names[u], r.c.disp_limits[u][0], r.c.disp_limits[u][1],
                    r.c.disp_offsets[u]))
      return r.error(", reading the displacement limits");
  }
  return true;
}

bool read_detector_offsets(Instrm_Reader& r, const std::string& value) {
  if (!line_reals(value, r.c.det_offsets)) return r.error(", reading the detector offsets");
  return true;
}

// The efficiencies of the pixels, read value by value so that the array is
// sized only by what the file holds.
bool read_detector_alphas(Instrm_Reader& r, const std::string&) {
  // A pixel count below zero is treated as zero, which leaves the table empty.
  const int h = r.nh > 0 ? r.nh : 0, v = r.nv > 0 ? r.nv : 0;
  std::vector<float> values;
  patterns::Read_Fault fault;
  for (int j = 0; j < v; ++j) {
    patterns::Free_Value_Reader row(r.source);
    for (int i = 0; i < h; ++i) {
      float x = 0;
      if (!row.next(x, fault)) return r.error(", reading the efficiency of 2D-detector");
      // The horizontal index runs fastest, so pixel (i, j) lands at j * h + i: with h = 32, pixel
      // (3, 2) is value 67. The move into det_alphas relies on this order.
      values.push_back(x);
    }
  }
  // Resizing sets the rows and columns; the move then replaces the contents with a vector of the
  // same h * v values, so shape and data agree.
  r.c.det_alphas.resize(h, v);
  r.c.det_alphas.values() = std::move(values);
  r.alphas_read = true;
  return true;
}

struct Instrm_Keyword {
  std::string_view key;
  bool (*read)(Instrm_Reader&, const std::string& value);
};

// The keywords of an instrument file; a line with another keyword is
// passed over.
constexpr Instrm_Keyword Instrm_Keywords[] = {
    {"INFO", read_text<&Current_Instrm_Type::info, 80>},
    {"NAME", read_text<&Current_Instrm_Type::name, 12>},
    {"BLFR", read_text<&Current_Instrm_Type::bl_frame, 6>},
    {"DIST_UNITS", read_text<&Current_Instrm_Type::dist_units, 4>},
    {"ANGL_UNITS", read_text<&Current_Instrm_Type::angl_units, 4>},
    {"GEOM", read_geometry},
    {"DET_TYPE", read_detector_type},
    {"DIST_DET", read_detector_distance},
    {"WAVE", read_wavelength},
    {"WAVE_LIMITS", read_wavelength_limits},
    {"DIM_XY", read_detector_dimensions},
    {"GAPS_DET", read_detector_gaps},
    {"UBMAT", read_ub_matrix},
    {"SETTING", read_setting},
    {"NUM_ANG", read_angular_count},
    {"NUM_DISP", read_displacement_count},
    {"ANG_LIMITS", read_angular_limits},
    {"DISP_LIMITS", read_displacement_limits},
    {"DET_OFF", read_detector_offsets},
    {"DET_ALPHAS", read_detector_alphas},
};

// The keyword lines of the file; false at the first fault.
bool read_keyword_lines(Instrm_Reader& r) {
  std::string_view raw;
  // A handler may have consumed lines below its keyword, so this call goes on after that data and
  // not on the line after the keyword.
  while (r.source.next(raw)) {
    const std::string line = text::Adjust_Left(raw);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // A blank ends the keyword. The keyword is compared in upper case, while the value keeps its
    // case, which the lower-case "ipsd" search depends on.
    const std::size_t blank = line.find(' ');
    const std::string key = text::Upper_Case(line.substr(0, blank));
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    for (const Instrm_Keyword& k : Instrm_Keywords)
      if (key == k.key) {
        // The handler has already reported its fault, so false is just passed on.
        if (!k.read(r, value)) return false;
        break;
      }
  }
  return true;
}

}  // namespace

void Read_Current_Instrm(const std::string& file_name) {
  const std::string file(text::Trim_Right(file_name));
  patterns::Line_Source source;
  // Loading comes before the reset, so a file that cannot be opened leaves the current instrument
  // untouched.
  if (!source.load(file)) {
    Fail("Error opening the file: " + file);
    return;
  }
  Current_Instrm_Type& c = Current_Instrm;
  c = Current_Instrm_Type{};
  c.wave_min = c.wave_max = 0.5f;
  c.setting = identity;
  Instrm_Reader r(source, file, c);
  if (!read_keyword_lines(r)) return;
  // A DIM_XY after the table would leave efficiencies of another detector.
  if (r.alphas_read && (c.det_alphas.rows() != (r.nh > 0 ? r.nh : 0) ||
                        c.det_alphas.cols() != (r.nv > 0 ? r.nv : 0))) {
    // A later DIM_XY of the same size passes the test; a table read as 32 by 32 and followed by 64
    // by 64 pixels is refused.
    r.error(", reading the efficiency of 2D-detector (DIM_XY after DET_ALPHAS)");
    return;
  }
  if (r.ub_read) {
    // UB is stored together with its wavelength, so one without the other is an error. This can be
    // decided only here, since WAVE may stand below UBMAT.
    if (!r.wave_read) {
      r.error(", reading the wavelength");
      return;
    }
    Set_Current_Instrm_UB(r.wave, r.ub, r.setting_read ? &c.setting : nullptr);
  }
  // Without a table each pixel gets efficiency 1. A geometry name holding "Laue", matched with its
  // case, is left with an empty array instead.
  if (!r.alphas_read && c.geom.find("Laue") == std::string::npos)
    c.det_alphas.resize(r.nh, r.nv, 1.0f);
  Instrm_Set = true;
}

}  // namespace orbelin::instrument
