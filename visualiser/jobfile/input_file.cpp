/*
 * Reads a visualiser job into the state. READ_INPUT_FILE prints the banner, clears the mode and
 * error flags and hands over to Read_Job, which loads the structure and then looks up each keyword
 * in the same array of lines. Because of that lookup the keywords may mostly stand in any order in
 * the file, but the order of steps in Read_Job matters: later steps use the cell, resolution,
 * wavelength and geometry stored by earlier ones. Fail shows a message, sets Error_Flag and
 * returns false, which ends the job and keeps what was already stored.
 */
#include "visualiser/jobfile/input_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "guikit/guikit.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/structurefactors/list_tables.h"
#include "orbelin/structurefactors/single_reflection.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "visualiser/jobfile/ed_file.h"
#include "visualiser/reciprocal/reciprocal_space.h"

namespace visualiser::jobfile {

namespace text = orbelin::text;
namespace refl = orbelin::reflections;
namespace sf = orbelin::structurefactors;
using reciprocal::Angle_Record;
using state::Quendra_State;

namespace {

constexpr std::size_t Data_Line_Length = 80;

// The numbers of a text as GETNUM reads them.
struct Numbers {
  // Both arrays are indexed by position on the line: in "1 1 0 100.0 5.0" the indices are
  // integers[0..2] and the intensity is reals[3]. Only the first count places are meaningful.
  std::array<float, 12> reals{};
  std::array<int, 12> integers{};
  int count = 0;
};

Numbers Numbers_Of(std::string_view line) {
  Numbers n;
  text::GETNUM(line, n.reals, n.integers, n.count);
  return n;
}

// The first line from `start` on whose first word begins with the keyword
// (case ignored; blank lines and lines beginning with "!" or "#" are passed
// over): its index, and the text after that word in `rest`; -1 when none.
int Find_Key(const std::vector<std::string>& lines, int start, std::string_view keyword,
             std::string& rest) {
  const std::string key = text::Lower_Case(keyword);
  for (int i = std::max(start, 0); i < static_cast<int>(lines.size()); ++i) {
    std::string line(text::Trim_Right(text::Adjust_Left(lines[static_cast<std::size_t>(i)])));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    std::string tail = line;
    const std::string word = text::Lower_Case(text::Cut_First_Word(tail));
    if (word.compare(0, key.size(), key) != 0) continue;
    rest = std::string(text::Trim_Right(text::Adjust_Left(tail)));
    return i;
  }
  // Key_Text does not look at the returned index, so an absent keyword has to leave the text
  // empty.
  rest.clear();
  return -1;
}

// The numbers after a keyword; count 0 when the keyword is absent.
Numbers Key_Numbers(const std::vector<std::string>& lines, std::string_view keyword) {
  std::string rest;
  if (Find_Key(lines, 0, keyword, rest) < 0) return {};
  return Numbers_Of(rest);
}

// An absent keyword and one with nothing after it both give an empty string, which Read_Job takes
// to mean that no file was named. The length is counted in bytes.
std::string Key_Text(const std::vector<std::string>& lines, std::string_view keyword,
                     std::size_t length) {
  std::string rest;
  Find_Key(lines, 0, keyword, rest);
  if (rest.size() > length) rest.resize(length);
  // The cut can leave blanks at the new end, so the text is trimmed once more.
  return std::string(text::Trim_Right(rest));
}

// The result is false in every case, so a caller can report and leave in one statement.
bool Fail(Quendra_State& st, const std::string& message) {
  orbelin::messages::Error_Message_Box(message);
  st.Recip.Error_Flag = true;
  return false;
}

// The lines of a data file named by the job, cut to 80 characters; a
// missing or empty file fails with the job reader's messages.
bool Data_File_Lines(Quendra_State& st, const std::string& name, const std::string& missing,
                     std::vector<std::string>& lines) {
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined gives false instead of an
  // exception and is reported like a missing file.
  if (!std::filesystem::is_regular_file(name, ec)) return Fail(st, missing);
  const int n = text::Count_File_Lines(name);
  if (n < 1) return Fail(st, "No lines could be read for " + name);
  text::Read_File_Lines(name, n, lines);
  for (auto& line : lines)
    if (line.size() > Data_Line_Length) line.resize(Data_Line_Length);
  return true;
}

constexpr char Missing_Reflections[] = "Reflection file not found. Please check it!";

// The extra cells of the 3-D display; the first CELL line is the crystal's.
bool Read_Cells(Quendra_State& st, const std::vector<std::string>& lines) {
  auto& rs = st.Recip;
  rs.N_Display_Cells = 0;
  int start = 0;
  for (;;) {
    std::string rest;
    const int found = Find_Key(lines, start, "CELL", rest);
    if (found < 0) break;
    std::array<float, 12> values{}, sigmas{};
    int count = 0;
    text::Values_Sigma_From_Line(rest, values, sigmas, count);
    if (count != 6)
      return Fail(st, "The number of items for defining the Cell Parameters is wrong");
    ++rs.N_Display_Cells;
    // The first line is checked for six numbers and counted, but its cell is not built here:
    // Display_Cells[0] was filled by Read_Structure_File. The second line found goes to index 1,
    // the third to index 2.
    if (rs.N_Display_Cells > 1)
      orbelin::crystal::Build_Crystal_Cell({values[0], values[1], values[2]},
                                           {values[3], values[4], values[5]},
                                           rs.Display_Cells[rs.N_Display_Cells - 1]);
    // Once the display cells are full the search stops, so further CELL lines are neither used nor
    // checked.
    if (found == static_cast<int>(lines.size()) - 1 ||
        rs.N_Display_Cells == reciprocal::Max_Display_Cells)
      break;
    start = found + 1;
  }
  return true;
}

// The area-detector block that follows a line "psd_data".
void Read_Detector(Quendra_State& st, const std::vector<std::string>& lines) {
  std::size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::string line = text::Lower_Case(text::Trim_Right(text::Adjust_Left(lines[i])));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // The whole line has to equal the keyword, unlike the prefix match of Find_Key: "psd_data 3"
    // does not open the block.
    if (line == "psd_data") break;
  }
  // Without a block the detector values already in the state stay as they are.
  if (i == lines.size()) return;
  // The defaults are stored as soon as the block is found, and the lines after it replace single
  // values.
  st.Psd_Name = "Nx12";
  st.Psd = {0.0f, 0.0f, 764.0f, 0.0f, 2.5f, 1.5625f, 640, 256, 3};
  auto pixels = [&](const std::string& line) {
    // "nh_nv_pixels" is 12 characters long, so its numbers start at position 12. A line that ends
    // there yields no numbers, and the counts go back to 640 by 256.
    const Numbers n = Numbers_Of(line.size() > 12 ? std::string_view(line).substr(12) : "");
    if (n.count >= 2) {
      st.Psd.nx = n.integers[0];
      st.Psd.nz = n.integers[1];
    } else {
      st.Psd.nx = 640;
      st.Psd.nz = 256;
    }
  };
  for (++i; i < lines.size(); ++i) {
    // The keyword is matched on the lower-case copy, but the instrument name is cut from this one,
    // so it keeps its case.
    const std::string left = text::Adjust_Left(lines[i]);
    const std::string line = text::Lower_Case(left);
    if (line.rfind("name_inst", 0) == 0) {
      std::string name = text::Adjust_Left(left.size() > 9 ? left.substr(9) : "");
      name = std::string(text::Trim_Right(name));
      // "D19-banana-detector" becomes "D19-banana-d".
      if (name.size() > 12) name.resize(12);
      st.Psd_Name = name;
    } else if (line.rfind("nh_nv_pixels", 0) == 0 || line.rfind("pixel_mm_hv ", 0) == 0) {
      pixels(left);
    }
  }
}

// The caller gets in last_count how many numbers the last line held. Read_Job takes that one line
// as the sign of the file's form when it decides whether to keep these reflections.
bool Read_Reflections(Quendra_State& st, int& last_count) {
  auto& rs = st.Recip;
  std::vector<std::string> lines;
  if (!Data_File_Lines(st, st.Hkl_File, Missing_Reflections, lines)) return false;
  // There is one record for each line, so Ref[i] belongs to line i even when that line turns out
  // not to hold a reflection.
  refl::Allocate_Refl_Set(rs.Obs_Reflections, static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Numbers n = Numbers_Of(lines[i]);
    auto& r = rs.Obs_Reflections.Ref[i];
    // Five numbers are h k l Fo SFo; six put Fc before SFo. With another count the line sets no
    // indices or intensities, and its record still stays in the list.
    if (n.count == 5 || n.count == 6) {
      r.H = {n.integers[0], n.integers[1], n.integers[2]};
      r.Fo = n.reals[3];
      r.Fc = n.count == 6 ? n.reals[4] : 0.0f;
      r.SFo = n.count == 6 ? n.reals[5] : n.reals[4];
    }
    // This needs the crystal's cell, so the structure has to be read before the reflections.
    r.S = refl::Hkl_Sin_Theta_Lambda_Int(r.H, rs.Display_Cells[0]);
    last_count = n.count;
  }
  return true;
}

// Calculated intensities of the job's reflections, or of the reflections
// generated up to sin(theta)/lambda = 1/d_min.
void Calculated_Intensities(Quendra_State& st, bool from_file) {
  auto& rs = st.Recip;
  const std::string& radiation = st.Radiation_Code;
  // The wavelength is passed on for X-rays only; other radiations go without one.
  const std::optional<float> lambda =
      radiation == "XRA" ? std::optional<float>(rs.Wavelength) : std::nullopt;
  if (from_file) {
    sf::Set_Form_Factors(st.Atoms, radiation, lambda);
    for (auto& r : rs.Obs_Reflections.Ref) {
      float sf2 = 0.0f;
      // The call takes s squared and gives back the squared structure factor, so Fc is stored as
      // it comes, unlike in the generated list below.
      sf::Calc_StrFactors("S", radiation, r.H, r.S * r.S, st.Atoms, st.SpG, sf2);
      r.Fc = sf2;
    }
    return;
  }
  // A D_Min of 0.8 gives a limit of 1.25. D_Min is used as a divisor, so it must not be zero.
  const float s_max = 1.0f / rs.D_Min;
  const orbelin::crystal::Cell_Type& cell = rs.Display_Cells[0];
  int n = refl::Estimate_Reflection_Count(s_max, cell.Volume, std::nullopt, st.SpG.Multiplicity);
  // The lower bound of 1 keeps a zero operator count or centre code from turning the whole
  // estimate into zero.
  n *= std::max(st.SpG.Num_Ops, 1) * std::max(st.SpG.Centre_Code, 1);
  refl::Generate_Refl_Set(cell, st.SpG, 0.0001f, s_max, n, rs.Obs_Reflections);
  // The work arrays depend on the reflection list, so they come after its generation and before
  // the sums that use them.
  sf::Allocate_SF_Work_Arrays(rs.Obs_Reflections, st.Atoms, st.SpG, radiation, lambda);
  sf::Init_StrFactors(st.Atoms, st.SpG, rs.Obs_Reflections, radiation, lambda);
  // The list sums leave |F|: the display shows intensities.
  for (auto& r : rs.Obs_Reflections.Ref) r.Fc = r.Fc * r.Fc;
}

bool Read_Observed_Spots(Quendra_State& st) {
  std::vector<std::string> lines;
  if (!Data_File_Lines(st, st.Obs_File, Missing_Reflections, lines)) return false;
  guikit::Busy_Cursor(true);
  // Spots are gathered apart from the state and moved in only when at least one was found, so a
  // failing file leaves the earlier spots in place.
  std::vector<state::Obs_Spot> spots;
  for (const auto& line : lines) {
    const Numbers n = Numbers_Of(line);
    // Headings, blank lines and lines with too few or too many numbers are passed over without a
    // message.
    if (n.count != 4) continue;
    spots.push_back({n.reals[0], n.reals[1], n.reals[2], 0.0f, 0.0f, 0.0f, n.reals[3]});
  }
  // The cursor is set back before the check for an empty list, so the failing exit does not leave
  // it busy.
  guikit::Busy_Cursor(false);
  if (spots.empty())
    return Fail(st, "No valid reflections information could be read for " + st.Obs_File);
  st.Obs_Refl = std::move(spots);
  st.Recip.Measured_Count = static_cast<int>(st.Obs_Refl.size());
  return true;
}

bool Read_Ed_File(Quendra_State& st, std::ostream& console) {
  std::error_code ec;
  orbelin::text::Text_Input in;
  // The stream is opened only for a regular file, so the single is_open test below covers a
  // missing file, a directory and a failed open.
  if (std::filesystem::is_regular_file(st.ED_File, ec)) in.open(st.ED_File);
  if (!in.is_open()) return Fail(st, "Electron diffraction file not found. Please check it!");
  READ_INPUT_ED(in, st, console);
  console << " => List of processed Electron Diffraction reciprocal experimental planes\n"
          << "   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type\n";
  const auto& rs = st.Recip;
  for (int i = 0; i < rs.N_Ed_Planes; ++i) {
    const auto& p = rs.Ed_Planes[i];
    char line[96];
    std::snprintf(line, sizeof line, "%13.4f%13.4f%13.4f%13.4f          %c\n", p.u1_module,
                  p.u2_module, p.angle_u1u2, p.ref_angle, p.cent_type);
    console << line;
  }
  st.Recip.Ed_Mode = true;
  // This replaces the DIFGEOM code, so Read_Job has to read DIFGEOM before it calls here.
  // Read_Angles runs later and sees 5.
  st.Recip.Diff_Geometry = 5;
  return true;
}

struct Geometry_Layout {
  const char* name;
  int numbers;
  std::array<int, 6> slots;  // 1-based slots of the ten-real record
};

// The DIFGEOM code is the index, 0 to 4. For code 4 the line "-10 5 33.5 0.1 -0.2" fills gamma,
// nu, omega, det_x and det_z through slots 1, 2, 3, 6 and 7; chi and phi stay zero. Slots beyond
// the stated number of values are not read.
constexpr std::array<Geometry_Layout, 5> Geometries = {{
    {"bisecting geometry", 3, {3, 4, 5}},
    {"4C+0D", 4, {1, 3, 4, 5}},
    {"4C+2D", 6, {1, 3, 4, 5, 6, 7}},
    {"NB+0D", 3, {1, 2, 3}},
    {"NB+2D", 5, {1, 2, 3, 6, 7}},
}};

// Slot k (from 1) of a measured-angle record: gamma, nu, omega, chi, phi,
// the two detector coordinates, then the reciprocal vector.
float& Slot(Angle_Record& r, int k) {
  switch (k) {
    case 1:
      return r.gamma;
    case 2:
      return r.nu;
    case 3:
      return r.omega;
    case 4:
      return r.chi;
    case 5:
      return r.phi;
    case 6:
      return r.det_x;
    case 7:
      return r.det_z;
    default:
      // Slots 8 to 10 are the three components of the vector; the clamp keeps other values of k
      // inside the array.
      return r.recip_vec[static_cast<std::size_t>(std::clamp(k - 8, 0, 2))];
  }
}

bool Read_Angles(Quendra_State& st, const std::string& name) {
  auto& rs = st.Recip;
  std::vector<std::string> lines;
  if (!Data_File_Lines(st, name, Missing_Reflections, lines)) return false;
  rs.Angle_Records.assign(lines.size(), Angle_Record{});
  // This replaces the count left by Read_Observed_Spots when a job names both files.
  rs.Measured_Count = static_cast<int>(lines.size());
  // A job without a DIFGEOM line arrives here with -1 and fails, unless an electron-diffraction
  // file has set the code to 5.
  if (rs.Diff_Geometry < 0 || rs.Diff_Geometry > 5)
    return Fail(st, "Diffractometer Geometry not known!");
  // Code 5 has no layout: the records keep their initial values, one for each line, and the
  // numbers in the file are not looked at.
  if (rs.Diff_Geometry < 5) {
    const Geometry_Layout& g = Geometries[static_cast<std::size_t>(rs.Diff_Geometry)];
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Numbers n = Numbers_Of(lines[i]);
      // The count has to match on each line, so a blank line or a heading fails the file.
      if (n.count != g.numbers)
        return Fail(st, std::string("Error reading the angles for (") + g.name + ")");
      for (int k = 0; k < g.numbers; ++k)
        Slot(rs.Angle_Records[i], g.slots[static_cast<std::size_t>(k)]) =
            n.reals[static_cast<std::size_t>(k)];
    }
  }
  // Angle_Mode is set only after all lines were accepted; a failure on the way leaves it cleared.
  rs.Angle_Mode = true;
  return true;
}

bool Read_Job(Quendra_State& st, std::ostream& console) {
  auto& rs = st.Recip;
  const std::string file_name(text::Trim_Right(text::Adjust_Left(st.Input_File)));
  if (file_name.empty()) {
    // An empty name sets the flag without a message box.
    rs.Error_Flag = true;
    return false;
  }
  text::File_Lines file;
  // One call fills the cell, space group and atoms and also gives back the lines of the file,
  // which the keyword searches below use.
  orbelin::formats::Read_Structure_File(file_name, rs.Display_Cells[0], st.SpG, st.Atoms, "QRL",
                                        std::nullopt, nullptr, &file);
  const std::vector<std::string>& lines = file.lines;
  // A job file that is missing or empty gives nothing to show.
  const auto& error = orbelin::formats::Format_Error;
  if (lines.empty())
    return Fail(st, error.flag ? std::string(text::Trim_Right(error.message))
                               : "The file " + file_name + " contains nothing");
  // Nor does one that is not text, or whose structure could not be read:
  // its keywords would be taken from a part of it, over the previous job.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (std::any_of(lines[i].begin(), lines[i].end(), [](char c) {
          // The cast matters where char is signed: bytes from 128 up, as in accented letters,
          // would be negative there and count as control characters.
          const auto u = static_cast<unsigned char>(c);
          // Tabs are allowed as separators and carriage returns as part of Windows line ends.
          return (u < 32 && c != '\t' && c != '\r') || u == 127;
        }))
      return Fail(st, "The file " + file_name + " is not a text file: line " + std::to_string(i + 1) +
                          " holds characters that are not text");
  // The structure error is reported after the character check, so a binary file is named as such
  // and not by the structure error it causes.
  if (error.flag) return Fail(st, std::string(text::Trim_Right(error.message)));

  st.Title = Key_Text(lines, "TITLE", 80);
  if (!Read_Cells(st, lines)) return false;
  if (text::Trim_Right(st.SpG.Laue_Class).empty()) st.Laue_Class = Key_Text(lines, "LAUE", 5);
  st.Radiation_Text = text::Lower_Case(Key_Text(lines, "RADIATION", 10));

  rs.D_Min = 1.0f;
  st.D_Max = 50.0f;
  Numbers n = Key_Numbers(lines, "D_MIN");
  // A D_MIN line without a number counts as absent, so DMIN still gets its turn.
  if (n.count < 1) n = Key_Numbers(lines, "DMIN");
  if (n.count >= 1) rs.D_Min = n.reals[0];
  // The limits follow the resolution: a D_Min of 0.8 gives -1.25 to 1.25 on each axis.
  for (auto& axis : rs.Xyz_Limits) axis = {-1.0f / rs.D_Min, 1.0f / rs.D_Min};

  rs.Wavelength = 1.54056f;
  // WAVE accepts exactly one number and fails on more. LAMBDA is tried when WAVE is absent or
  // holds no number, and it takes the first number and ignores the rest.
  n = Key_Numbers(lines, "WAVE");
  if (n.count == 1) {
    rs.Wavelength = n.reals[0];
  } else if (n.count > 1) {
    return Fail(st, "Error reading the Wavelength");
  } else {
    n = Key_Numbers(lines, "LAMBDA");
    if (n.count >= 1) rs.Wavelength = n.reals[0];
  }

  Read_Detector(st, lines);

  st.Hkl_File = Key_Text(lines, "HKLFIL", 80);
  int last_count = -1;
  if (!st.Hkl_File.empty() && !Read_Reflections(st, last_count)) return false;

  // Without atoms nothing can be calculated, so the list stays as the reflection file gave it,
  // with its own Fc values.
  if (st.Atoms.Count > 0) {
    const std::string& r = st.Radiation_Text;
    st.Radiation_Code = r.find("neu") != std::string::npos    ? "NUC"
                        : r.find("elec") != std::string::npos ? "ELE"
                                                              : "XRA";
    // A file whose last line has five numbers keeps its reflections and receives Fc. In the other
    // cases, six numbers or no file, the list is replaced by a generated one.
    Calculated_Intensities(st, !st.Hkl_File.empty() && last_count == 5);
  }

  st.Obs_File = Key_Text(lines, "REFFIL", 80);
  if (!st.Obs_File.empty() && !Read_Observed_Spots(st)) return false;

  rs.Det_Distance = 0.0f;
  n = Key_Numbers(lines, "DETSAMP");
  if (n.count > 1) return Fail(st, "Error reading the Distance between Detector and Sample");
  if (n.count == 1) rs.Det_Distance = n.reals[0];

  // Each job starts at -1, so a geometry from an earlier job is not carried over.
  rs.Diff_Geometry = -1;
  n = Key_Numbers(lines, "DIFGEOM");
  if (n.count > 1) return Fail(st, "Error reading the Diffractometer Geometry");
  if (n.count == 1) rs.Diff_Geometry = n.integers[0];

  st.ED_File = Key_Text(lines, "ELDFIL", 80);
  if (!st.ED_File.empty() && !Read_Ed_File(st, console)) return false;

  const std::string angle_file = Key_Text(lines, "ANGFIL", 80);
  if (!angle_file.empty()) {
    // The angle file takes over the name of the reflection file; by now the reflections have been
    // read, so only the stored name changes.
    st.Hkl_File = angle_file;
    if (!Read_Angles(st, angle_file)) return false;
  }
  return true;
}

}  // namespace

void READ_INPUT_FILE(Quendra_State& st, std::ostream& console) {
  const std::string dashes(49, '-');
  console << '\n'
          << dashes << '\n'
          << "-----  Output screen of the program Quendra  -----\n"
          << dashes << "\n\n";
  // The flags are cleared first because the steps of the job only ever set them; a second job on
  // the same state would otherwise inherit them.
  st.Recip.Error_Flag = false;
  st.Recip.Angle_Mode = false;
  st.Recip.Ed_Mode = false;
  // The returned bool is dropped: callers learn of a failure from Recip.Error_Flag.
  Read_Job(st, console);
}

}  // namespace visualiser::jobfile
