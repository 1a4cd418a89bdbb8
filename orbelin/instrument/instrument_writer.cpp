/*
 * Writes the current instrument to a stream, as keyword lines for reading back or as a report, and
 * replaces the wavelength and UB matrix in an existing instrument file. Both output forms draw on
 * the shared Current_Instrm and Current_UB. The update edits the file's own lines instead of
 * writing the keyword form anew, so unrelated entries survive. It checks the input first, then
 * writes the backup, then renames a temporary file over the original, and changes the state in
 * memory last.
 */
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/numor_support.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

using support::Fail;
using text::Write_F;
using text::Write_I;

namespace {

// A text field as stored: cut or blank-padded to its length.
std::string A(std::string_view text, std::size_t length) {
  std::string s(text.substr(0, length));
  s.resize(length, ' ');
  return s;
}

// A case-sensitive search anywhere in the geometry text; the answer decides between wavelength
// limits and a UB matrix in the output.
bool laue(const Current_Instrm_Type& c) { return c.geom.find("Laue") != std::string::npos; }

// The detector type without an "ipsd <n>" entry of its own: the writer adds
// the current one.
std::string det_type_text(const std::string& det_type) {
  // The entry stays in det_type when a written file is read, so without this each cycle of writing
  // and reading would append another one.
  std::string t(text::Trim_Right(det_type));
  const std::size_t at = t.find(" ipsd");
  if (at != std::string::npos) {
    // For "Flat_rect ipsd   3" the match is at 9, the blanks run to 17 and the digit to 18, so the
    // nine characters removed leave Flat_rect.
    std::size_t end = at + 5;
    while (end < t.size() && t[end] == ' ') ++end;
    while (end < t.size() &&
           (std::isdigit(static_cast<unsigned char>(t[end])) || t[end] == '-' || t[end] == '+'))
      ++end;
    t.erase(at, end - at);
  }
  return std::string(text::Trim_Right(t));
}

std::string reals(std::span<const float> v, int width, int decimals) {
  std::string s;
  for (float x : v) s += Write_F(x, width, decimals);
  return s;
}

std::string column(const Mat3F& m, int j) {
  return reals(std::array<float, 3>{m[0][j], m[1][j], m[2][j]}, 6, 1);
}

void keyword_form(std::ostream& out) {
  const Current_Instrm_Type& c = Current_Instrm;
  out << "INFO " << A(c.info, 80) << '\n';
  out << "NAME " << A(c.name, 12) << '\n';
  out << "GEOM " << Write_I(c.igeom, 3) << "  " << A(c.geom, 15) << '\n';
  out << "BLFR " << A(c.bl_frame, 6) << '\n';
  out << "DIST_UNITS " << A(c.dist_units, 4) << '\n';
  out << "ANGL_UNITS " << A(c.angl_units, 4) << '\n';
  out << "DET_TYPE " << det_type_text(c.det_type) << " ipsd " << Write_I(c.ipsd, 3) << '\n';
  out << "DIST_DET " << Write_F(c.dist_det, 8, 3) << '\n';
  out << "DIM_XY " << Write_F(c.horiz_size, 8, 3) << Write_F(c.vert_size, 8, 3)
      << Write_I(c.horiz_pixels, 5) << Write_I(c.vert_pixels, 5) << '\n';
  out << "GAPS_DET " << Write_F(c.anode_gap, 8, 4) << Write_F(c.cathode_gap, 8, 4) << '\n';
  // WAVE sets both limits when read, so the limits follow it.
  out << "WAVE " << Write_F(Current_UB.wave, 8, 5) << '\n';
  if (laue(c))
    out << "WAVE_LIMITS " << Write_F(c.wave_min, 8, 4) << Write_F(c.wave_max, 8, 4) << '\n';
  else {
    out << "UBMAT\n";
    for (const auto& row : Current_UB.ub) out << reals(row, 14, 9) << '\n';
  }
  out << "SETTING " << column(c.setting, 0) << column(c.setting, 1) << column(c.setting, 2) << '\n';
  out << "NUM_ANG  " << Write_I(c.num_ang, 4) << '\n';
  out << "NUM_DISP " << Write_I(c.num_disp, 4) << '\n';
  out << "ANG_LIMITS\n";
  // The second bound keeps the index inside the fixed arrays when num_ang is larger than they are.
  for (int i = 0; i < c.num_ang && i < Max_Angular_Motors; ++i) {
    const auto u = static_cast<std::size_t>(i);
    out << "      " << A(c.ang_names[u], 12) << Write_F(c.ang_limits[u][0], 8, 2)
        << Write_F(c.ang_limits[u][1], 8, 2) << Write_F(c.ang_offsets[u], 10, 4) << '\n';
  }
  if (c.num_disp > 0) {
    out << "DISP_LIMITS\n";
    for (int i = 0; i < c.num_disp && i < Max_Displacement_Motors; ++i) {
      const auto u = static_cast<std::size_t>(i);
      out << "      " << A(c.disp_names[u], 12) << Write_F(c.disp_limits[u][0], 8, 2)
          << Write_F(c.disp_limits[u][1], 8, 2) << Write_F(c.disp_offsets[u], 10, 4) << '\n';
    }
  }
  out << "DET_OFF " << reals(c.det_offsets, 10, 4) << '\n';
  // Laue instruments, and detectors with more than 512 pixels in either direction, get no
  // efficiency block.
  if (!laue(c) && c.vert_pixels <= 512 && c.horiz_pixels <= 512) {
    out << "DET_ALPHAS\n";
    for (int j = 0; j < c.vert_pixels; ++j) {
      // Each line runs along the horizontal pixels for one vertical pixel, 8 characters per value.
      // Positions det_alphas does not cover are written as 0, so the block has its full size even
      // when the array is smaller.
      std::string row;
      for (int i = 0; i < c.horiz_pixels; ++i)
        row += Write_F(
            i < c.det_alphas.rows() && j < c.det_alphas.cols() ? c.det_alphas(i, j) : 0.0f, 8, 4);
      out << row << '\n';
    }
  }
}

// Laid out for reading by eye: it repeats the shared state under labels, with fewer decimals for
// some values and without igeom, ipsd or the efficiencies, so it carries less than the keyword
// form.
void report_form(std::ostream& out) {
  const Current_Instrm_Type& c = Current_Instrm;
  const std::string dashes = " " + std::string(75, '-');
  const std::string unit = " " + A(c.dist_units, 4);
  out << dashes << '\n'
      << " ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---\n"
      << dashes << "\n \n";
  out << "        INFO: " << A(c.info, 80) << '\n';
  out << "        NAME: " << A(c.name, 12) << '\n';
  out << "        GEOM: " << A(c.geom, 15) << '\n';
  out << "    BL_FRAME: " << A(c.bl_frame, 6) << '\n';
  out << "  DIST_UNITS: " << A(c.dist_units, 4) << '\n';
  out << "  ANGL_UNITS: " << A(c.angl_units, 4) << '\n';
  out << "    DET_TYPE: " << A(c.det_type, 30) << '\n';
  out << "  DIST_SDETR: " << Write_F(c.dist_det, 8, 3) << unit << '\n';
  if (laue(c)) {
    out << "  LAMBDA_MIN: " << Write_F(c.wave_min, 8, 3) << " Angstroms\n";
    out << "  LAMBDA_MAX: " << Write_F(c.wave_max, 8, 3) << " Angstroms\n";
  }
  out << "  HORIZ_SIZE: " << Write_F(c.horiz_size, 8, 3) << unit << '\n';
  out << "   VERT_SIZE: " << Write_F(c.vert_size, 8, 3) << unit << '\n';
  out << "   ANODE_GAP: " << Write_F(c.anode_gap, 8, 3) << unit << '\n';
  out << " CATHODE_GAP: " << Write_F(c.cathode_gap, 8, 3) << unit << '\n';
  out << "  HORIZ_PXEL: " << Write_I(c.horiz_pixels, 5) << '\n';
  out << "   VERT_PXEL: " << Write_I(c.vert_pixels, 5) << '\n';
  out << "  NUMBER_ANG: " << Write_I(c.num_ang, 5) << '\n';
  out << "  Names of Angular Motors, Limits (Min-Max) and Offsets:   \n";
  for (int i = 0; i < c.num_ang && i < Max_Angular_Motors; ++i) {
    const auto u = static_cast<std::size_t>(i);
    out << "         " << A(c.ang_names[u], 12) << Write_F(c.ang_limits[u][0], 9, 3)
        << Write_F(c.ang_limits[u][1], 9, 3) << Write_F(c.ang_offsets[u], 9, 3) << '\n';
  }
  out << "  NUMBER_DISP: " << Write_I(c.num_disp, 5) << '\n';
  out << "  Names of Displacement Motors, Limits (Min-Max) and Offsets:   \n";
  for (int i = 0; i < c.num_disp && i < Max_Displacement_Motors; ++i) {
    const auto u = static_cast<std::size_t>(i);
    out << "         " << A(c.disp_names[u], 12) << Write_F(c.disp_limits[u][0], 9, 3)
        << Write_F(c.disp_limits[u][1], 9, 3) << Write_F(c.disp_offsets[u], 9, 3) << '\n';
  }
  out << "  DET_OFFSET: " << reals(c.det_offsets, 8, 2) << '\n';
  const char* labels[] = {"   e1_COMPNT: ", "   e2_COMPNT: ", "   e3_COMPNT: "};
  // Each e label takes one column of the setting matrix, not a row.
  for (int j = 0; j < 3; ++j)
    out << labels[j]
        << reals(std::array<float, 3>{c.setting[0][j], c.setting[1][j], c.setting[2][j]}, 8, 3)
        << '\n';
  out << " \n       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX\n"
      << dashes << "\n \n";
  for (int i = 0; i < 3; ++i)
    out << "  " << reals(Current_UB.ub[static_cast<std::size_t>(i)], 11, 6) << "        "
        << reals(Current_UB.ub_inv[static_cast<std::size_t>(i)], 11, 5) << '\n';
  out << " \n";
  if (!laue(c)) out << "  WAVELENGTH:" << Write_F(Current_UB.wave, 8, 4) << " angstroms\n";
}

// A file's lines with their ends ("\n" or "\r\n"; the last may have none).
struct Line_Piece {
  std::string text;
  std::string end;
};

// Joining text and end of the pieces in order gives the input back byte for byte, which lets the
// update leave other lines exact. The input "a\r\nb" gives a with a two-character end and b with
// none.
std::vector<Line_Piece> split_lines(const std::string& bytes) {
  std::vector<Line_Piece> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t nl = bytes.find('\n', pos);
    Line_Piece p;
    if (nl == std::string::npos) {
      p.text = bytes.substr(pos);
      pos = bytes.size();
    } else {
      p.text = bytes.substr(pos, nl - pos);
      p.end = "\n";
      pos = nl + 1;
    }
    // Moving the carriage return to the end part keeps it when the text is replaced later.
    if (!p.text.empty() && p.text.back() == '\r') {
      p.text.pop_back();
      p.end = "\r" + p.end;
    }
    lines.push_back(std::move(p));
  }
  return lines;
}

bool write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffer, so the state tested afterwards also covers errors of the last
  // write.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

void Write_Current_Instrm(std::ostream& out, bool keyword) {
  if (keyword)
    keyword_form(out);
  else
    report_form(out);
}

void Update_Current_Instrm_UB(const std::string& file_name, const Mat3F& ub, float wave) {
  Init_Err_Instrm();
  if (!Instrm_Set) {
    Fail(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
    return;
  }
  const std::string file(text::Trim_Right(file_name));
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code ec;
    Fail("Error opening the file: " + file +
         (std::filesystem::exists(file, ec) ? "" : " => ZERO lines found!"));
    return;
  }
  std::ostringstream all;
  all << in.rdbuf();
  const std::string old = all.str();
  std::vector<Line_Piece> lines = split_lines(old);
  if (lines.empty()) {
    Fail("Error opening the file: " + file + " => ZERO lines found!");
    return;
  }
  int wave_line = -1, ub_line = -1;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string t = text::Adjust_Left(lines[static_cast<std::size_t>(i)].text);
    if (t.empty() || t[0] == '!' || t[0] == '#') continue;
    // The whole first word is compared, in upper case and cut to 10 characters: wave matches,
    // while WAVE_LIMITS becomes WAVE_LIMIT and is not taken for WAVE.
    const std::string key = text::Upper_Case(t.substr(0, t.find(' '))).substr(0, 10);
    if (key == "WAVE") wave_line = i;
    if (key == "UBMAT") ub_line = i;
    // Until both are found a repeated keyword replaces the earlier match; after that, later lines
    // are not looked at.
    if (wave_line >= 0 && ub_line >= 0) break;
  }
  if (wave_line < 0) {
    Fail("Error updating the file: " + file + " => no WAVE line");
    return;
  }
  if (ub_line < 0) {
    Fail("Error updating the file: " + file + " => no UBMAT line");
    return;
  }
  if (ub_line + 3 >= static_cast<int>(lines.size())) {
    Fail("Error updating the file: " + file + " => fewer than three lines after UBMAT");
    return;
  }
  const Mat3F& setting = Current_Instrm.setting;
  // The limit is absolute: with a unit setting matrix, 0.1 on the diagonal of ub gives 1e-3 and
  // passes, 0.01 gives 1e-6 and is refused.
  if (std::fabs(math::Det3_R(math::Matrix_Product_R(setting, ub))) < 0.00001f) {
    Fail("Singular UB or Setting Matrix");
    return;
  }
  // The new value after the first blank that follows the keyword.
  std::string& w = lines[static_cast<std::size_t>(wave_line)].text;
  // Leading blanks are skipped to find the keyword; everything after its first blank goes, an old
  // value and a trailing comment alike. A line with the bare keyword gets the blank added.
  const std::size_t start = w.find_first_not_of(' ');
  const std::size_t blank = w.find(' ', start);
  w = (blank == std::string::npos ? w + " " : w.substr(0, blank + 1)) + Write_F(wave, 10, 5);
  for (int k = 0; k < 3; ++k) {
    Line_Piece& row = lines[static_cast<std::size_t>(ub_line + 1 + k)];
    row.text = reals(ub[static_cast<std::size_t>(k)], 12, 7);
    // The last line of a file may have no line end; it gets one here.
    if (row.end.empty()) row.end = "\n";
  }
  std::string updated;
  for (const Line_Piece& p : lines) updated += p.text + p.end;

  // The backup holds the bytes as read and has to succeed before the original is touched.
  if (!write_bytes(file + ".bak", old)) {
    Fail("Error opening the backup file: " + file + ".bak");
    return;
  }
  // Same folder as the target, because rename works only within one file system. mkstemp fills in
  // the X characters, so the string must be writable.
  std::string tmp = file + ".tmp-XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) {
    Fail("Error updating the file: " + file);
    return;
  }
  // A short write counts as a failure. The sync and the close stand to the left of && so that they
  // run even after an earlier failure and the descriptor is released.
  bool ok = static_cast<std::size_t>(::write(fd, updated.data(), updated.size())) == updated.size();
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok) {
    // Keep the file's own permissions.
    const auto perms = std::filesystem::status(file, ec).permissions();
    // mkstemp gives access to the owner only, which the rename would otherwise pass on to the
    // file. Failing to copy the permissions does not stop the update, as ok is left alone.
    if (!ec) std::filesystem::permissions(tmp, perms, ec);
    ok = std::rename(tmp.c_str(), file.c_str()) == 0;
  }
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    Fail("Error updating the file: " + file);
    return;
  }
  // Last, so that the orientation in memory changes only once the file has its new contents.
  Set_Current_Instrm_UB(wave, ub, &setting);
}

}  // namespace orbelin::instrument
