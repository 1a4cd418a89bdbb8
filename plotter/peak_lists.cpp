/*
 * Writes the detected peaks, or the background points, as text files laid out for several
 * programs. For most peak layouts a parameter dialog first fills a fields structure, then a file
 * name is chosen, and a text function turns the state and the fields into the whole file as one
 * string. Save_Peaks_File ties these steps together by layout name. The text functions touch
 * neither dialogs nor files, while choose_file and write_text do the same work for both kinds of
 * list.
 */
#include "plotter/peak_lists.h"

#include <algorithm>
#include <fstream>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

// At most n characters; a shorter text is returned whole.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// "! Data file : " + folder + separator + name of profile 1.
std::string data_file_line(const Plotter_State& st) {
  // Index 0 is profile 1. The other helpers here also take their title, wavelength and names from
  // it.
  const Profile_File_Record& r = st.records[0];
  return "! Data file : " + orbelin::text::Trim_Right_String(r.file_path) + st.config.dir_sep + orbelin::text::Trim_Right_String(r.file_name);
}

std::string instrument_of_first(const Plotter_State& st) { return orbelin::text::Trim_Right_String(st.patterns[0].instrument); }

// Profile 1's file name with its extension replaced.
std::string with_extension(std::string_view name, const char* extension) {
  // Only the part after the last dot is replaced: "a.b.dat" with ".ito" gives "a.b.ito". A name
  // without a dot simply gets the extension added.
  std::string n = orbelin::text::Trim_Right_String(name);
  if (const std::size_t dot = n.rfind('.'); dot != std::string::npos) n.resize(dot);
  return n + extension;
}

// Date_Stamp ends in a blank, which is trimmed off here.
std::string now_stamp() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return orbelin::text::Trim_Right_String(Date_Stamp(local));
}

// The wavelength preset of a program by the peak type of the last search.
float preset_wavelength(const Plotter_State& st, bool ito) {
  // The ito flag selects different numbers for peak types 3 and 4 only. For a type other than 2, 3
  // or 4 the preset is the pattern's own first conversion value.
  switch (st.Peak_Type) {
    case 2: return 1.540599f;
    case 3: return ito ? 0.71354f : 0.70926f;
    case 4: return ito ? 1.79278f : 1.78892f;
    default: return st.patterns[0].conversion[0];
  }
}

struct Save_Target {
  const char* default_name;
  const char* title;
  const char* filter;
  bool change_folder;
};

// The file dialog and the question before overwriting: the chosen name, or
// blank (message "Cancelled").
std::string choose_file(const std::string& default_name, const char* title, const char* filter,
                        bool change_folder, std::string& message) {
  guikit::File_Request request;
  request.mode = guikit::File_Mode::Save;
  request.title = title;
  request.filter = filter;
  request.initial = default_name;
  request.change_folder = change_folder;
  const guikit::File_Choice choice = guikit::Select_File(request);
  // The path is cut at 200 characters, and a name that is blank after trimming is treated like a
  // cancelled selector.
  const std::string name = choice.ok ? orbelin::text::Trim_Right_String(choice.path.substr(0, 200)) : std::string();
  if (name.empty()) {
    message = "Cancelled";
    return {};
  }
  if (guikit::File_Exists(name)) {
    guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Question, 2,
                        "The file exist,\rDo you want overwrite it?", "Over Write this file?");
    // Any answer but Yes counts as a cancel, so an existing file is replaced only on an explicit
    // Yes.
    if (guikit::Last_Button() != guikit::Button_Yes) {
      message = "Cancelled";
      return {};
    }
  }
  return name;
}

// Binary mode keeps the line feeds as they are in the text. The stream is closed before its state
// is tested, so that an error while flushing the last buffer also returns false.
bool write_text(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// One row per peak: position in w1.d1, then intensity and background, which share w2.d2. The text
// in before goes in front of each of the three columns; Treor_Text uses it for two extra blanks,
// the other callers leave it empty.
std::string peak_rows(const Plotter_State& st, int w1, int d1, int w2, int d2, const char* before = "") {
  std::string text;
  for (const Detected_Peak& p : st.Detected_Peaks)
    text += before + Write_F(p.position, w1, d1) + before + Write_F(p.intensity, w2, d2) + before +
            Write_F(p.background, w2, d2) + "\n";
  return text;
}

// The dialogs: each loaded, preset, shown modally; false after Cancel.
bool ask_trovik(const Plotter_State& st, Trovik_Fields& f) {
  const Diffraction_Pattern& p = st.patterns[0];
  // Starts from fresh fields, so nothing remains from an earlier use of f; the title then supplies
  // what it can.
  f = Trovik_Fields{};
  Trovik_Title_Presets(p.title, f);
  f.k_range = "   0.0  0.5    0.0  0.5    0.0  0.5 ";
  f.points = "      100         100         100 ";
  f.wavelength = orbelin::text::Trim_Right_String(Write_F(p.conversion[0], 14, 5));
  // The tolerance depends on the scattering variable: 0.300 for 2theta, 2000.00 for TOF. For
  // another variable it stays empty, and the dialog field is not written.
  const std::string var = orbelin::text::Trim_Right_String(p.scat_var);
  if (var == "2theta") f.tolerance = "  0.300 ";
  if (var == "TOF") f.tolerance = " 2000.00 ";
  guikit::Dialog_Load(Trovik_Dialog);
  guikit::Put_Text(1565, f.title);
  guikit::Put_Text(1566, f.lattice);
  guikit::Put_Text(1567, f.cell);
  if (!f.tolerance.empty()) guikit::Put_Text(1568, f.tolerance);
  guikit::Put_Text(1569, f.k_range);
  guikit::Put_Text(1570, f.points);
  guikit::Put_Text(1575, f.wavelength);
  const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  // Button 1 is OK. The fields must be read here, before Dialog_Unload; on Cancel f holds the
  // presets and the caller drops it.
  if (button == 1) {
    f.title = cut(guikit::Get_Text(1565), 80);
    f.lattice = cut(guikit::Get_Text(1566), 80);
    f.cell = cut(guikit::Get_Text(1567), 80);
    f.tolerance = cut(guikit::Get_Text(1568), 80);
    f.k_range = cut(guikit::Get_Text(1569), 80);
    f.points = cut(guikit::Get_Text(1570), 80);
    f.wavelength = cut(guikit::Get_Text(1575), 80);
    // Gives the position of the chosen button in its group, 1 to 3, which Trovik_Text uses to
    // index its output keywords.
    f.output = guikit::Get_Radio(1571);
    f.commensurate = guikit::Get_Check(1574);
  }
  guikit::Dialog_Unload(Trovik_Dialog);
  return button == 1;
}

bool ask_ondrel(const Plotter_State& st, Ondrel_Fields& f) {
  f = Ondrel_Fields{};
  const std::string var = orbelin::text::Trim_Right_String(st.patterns[0].scat_var);
  guikit::Dialog_Load(Ondrel_Dialog);
  guikit::Put_Text(1386, orbelin::text::Trim_Right_String(st.patterns[0].title));
  // Proposes the full number of peaks. The user may change it, so Ondrel_Text compares it with the
  // list again.
  guikit::Put_Integer(1384, static_cast<long>(st.Detected_Peaks.size()));
  // Control numbers are not positions here: 1021 is the second button of the group and 1022 the
  // fourth.
  if (var == "2theta") guikit::Put_Radio(1021);
  if (var == "TOF") guikit::Put_Radio(1022);
  // The first four systems, cubic to orthorhombic, start checked; monoclinic and triclinic start
  // unchecked.
  for (int i = 0; i < 6; ++i) guikit::Put_Check(1360 + i, i < 4);
  // Field numbers with their presets, for example 25 for the three cell edges, 90 to 125 for the
  // angle and 0 to 2500 for the volume. The numbers must agree with the captions in
  // Define_Peak_List_Dialogs.
  const std::pair<int, float> reals[] = {{1366, 25}, {1367, 25}, {1368, 25}, {1369, 90}, {1370, 125},
                                         {1371, 0},  {1372, 2500}, {1373, preset_wavelength(st, false)},
                                         {1374, 0},  {1375, 0},  {1376, 0},  {1377, 0.03f}, {1378, 10}};
  for (const auto& [field, value] : reals) guikit::Put_Real(field, value);
  guikit::Put_Integer(1379, 0);
  guikit::Put_Check(1380, false);
  guikit::Put_Check(1381, true);
  guikit::Put_Check(1593, false);
  const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  if (button == 1) {
    auto real = [](int field) { return static_cast<float>(guikit::Get_Real(field)); };
    f.title = cut(guikit::Get_Text(1386), 30);
    f.lines = static_cast<int>(guikit::Get_Integer(1384));
    // The group's own order: Theta Bragg, 2-theta, d-spacing, Q (0 none).
    f.spacing = guikit::Get_Radio(1020);
    // Checks become 1 or 0 because the file lists them as integers, in the order of the check
    // boxes.
    for (int i = 0; i < 6; ++i) f.symmetry[static_cast<std::size_t>(i)] = guikit::Get_Check(1360 + i) ? 1 : 0;
    // The fields run angle limits first, then volumes, while Ondrel_Text writes the volumes first;
    // the names keep them apart, not the order.
    f.amax = real(1366), f.bmax = real(1367), f.cmax = real(1368), f.bemin = real(1369), f.bemax = real(1370);
    f.volmin = real(1371), f.volmax = real(1372), f.wavelength = real(1373), f.weight = real(1374);
    f.density = real(1375), f.density_error = real(1376), f.eps = real(1377), f.fom = real(1378);
    f.impurities = static_cast<int>(guikit::Get_Integer(1379));
    f.zero_search = guikit::Get_Check(1380) ? 1 : 0;
    f.zero_refinement = guikit::Get_Check(1381) ? 1 : 0;
    f.ondrel06 = guikit::Get_Check(1593) ? 1 : 0;
  }
  guikit::Dialog_Unload(Ondrel_Dialog);
  return button == 1;
}

// Unlike the other three, this function does not reset f first; on OK each field it uses is set,
// and on Cancel the caller discards f.
bool ask_ito(const Plotter_State& st, Ito_Fields& f) {
  guikit::Dialog_Load(Ito_Dialog);
  guikit::Put_Text(1594, orbelin::text::Trim_Right_String(st.patterns[0].title));
  guikit::Put_Real(1598, preset_wavelength(st, true));
  guikit::Put_Real(1602, 0.0);
  const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  if (button == 1) {
    f.title = cut(guikit::Get_Text(1594), 30);
    // The title makes up the first line of the file, so a blank one is replaced by a fixed text.
    if (orbelin::text::Trim_Right_String(f.title).empty()) f.title = "ITO input parameters";
    f.wavelength = static_cast<float>(guikit::Get_Real(1598));
    f.zero = static_cast<float>(guikit::Get_Real(1602));
  }
  guikit::Dialog_Unload(Ito_Dialog);
  return button == 1;
}

// The spacing button, limits and figure of merit start from fixed values whatever the pattern
// holds; only the title and the wavelength come from the state.
bool ask_treor(const Plotter_State& st, Treor_Fields& f) {
  f = Treor_Fields{};
  guikit::Dialog_Load(Treor_Dialog);
  guikit::Put_Text(1603, orbelin::text::Trim_Right_String(st.patterns[0].title));
  guikit::Put_Radio(1605);
  guikit::Put_Real(1607, 20.0);
  guikit::Put_Real(1608, 1500.0);
  guikit::Put_Real(1609, 125.0);
  guikit::Put_Real(1611, preset_wavelength(st, false));
  guikit::Put_Real(1610, 0.0);
  guikit::Put_Real(1613, 10.0);
  const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  if (button == 1) {
    f.title = cut(guikit::Get_Text(1603), 30);
    // As for Ito, the first line of the file is not left blank.
    if (orbelin::text::Trim_Right_String(f.title).empty()) f.title = "Treor input parameters";
    // The position in the group: 1 for theta, 2 for 2theta, 3 for d-spacing. Treor_Text adds one
    // to it.
    f.spacing = guikit::Get_Radio(1604);
    f.cell_edge = static_cast<float>(guikit::Get_Real(1607));
    f.volume = static_cast<float>(guikit::Get_Real(1608));
    f.beta = static_cast<float>(guikit::Get_Real(1609));
    f.wavelength = static_cast<float>(guikit::Get_Real(1611));
    f.zero = static_cast<float>(guikit::Get_Real(1610));
    f.fom = static_cast<float>(guikit::Get_Real(1613));
  }
  guikit::Dialog_Unload(Treor_Dialog);
  return button == 1;
}

}  // namespace

// tm_mon counts from 0 and tm_year from 1900, so month 0 of year 100 is written as 1 and 2000.
std::string Date_Stamp(const std::tm& t) {
  return Write_I(t.tm_mday, 2) + "/" + Write_I(t.tm_mon + 1, 2) + "/" + Write_I(t.tm_year + 1900, 4) +
         " at " + Write_I(t.tm_hour, 2) + ":" + Write_I(t.tm_min, 2) + ":" + Write_I(t.tm_sec, 2) + " ";
}

// Reads the lattice and the cell out of a title such as "Fe CELL: 5 5 6 SPGR: P". There j is 3 and
// i is 15, so the cell is the 15 - 3 - 5 = 7 characters after "CELL:", the lattice is " P" and the
// title that remains is "Fe".
void Trovik_Title_Presets(std::string_view title, Trovik_Fields& f) {
  std::string t = cut(orbelin::text::Trim_Right_String(title), 200);
  // Padding to a fixed length lets a piece near the end of a short title be taken at its full
  // width, here blanks, without a check on the title's own length.
  t.resize(200, ' ');
  const std::size_t i = t.find("SPGR:"), j = t.find("CELL:");
  // Without the tag the lattice is " P"; with it, up to 80 characters after the tag are taken.
  f.lattice = i != std::string::npos ? orbelin::text::Trim_Right_String(cut(std::string_view(t).substr(i + 5), 80)) : " P";
  if (j != std::string::npos) {
    // With no "SPGR:" to end the cell, 60 characters are taken. A length of zero or less gives an
    // empty cell instead of a wrapped, huge count in the cast below.
    const long length = i != std::string::npos ? static_cast<long>(i) - static_cast<long>(j) - 5 : 60;
    f.cell = length > 0 ? t.substr(j + 5, static_cast<std::size_t>(length)) : std::string();
    f.title = orbelin::text::Trim_Right_String(t.substr(0, j));
  } else {
    // Without "CELL:" a sample cell is offered for editing, and the title keeps its whole text.
    f.cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
    f.title = orbelin::text::Trim_Right_String(t);
  }
}

// Builds the keyword lines from f and the peak list from st. The tolerance keyword follows the
// variable of pattern 1, while the list keyword follows Present_XSpace, the abscissa in which the
// peaks are listed.
std::string Trovik_Text(const Plotter_State& st, const Trovik_Fields& f, const std::string& stamp) {
  std::string text = "! Input file for TROVIK\n! created by Drevant:" + orbelin::text::Trim_Right_String(stamp) + "\n" +
                     data_file_line(st) + "\nTITLE " + orbelin::text::Trim_Right_String(f.title) + "\nSPGR    " + orbelin::text::Trim_Right_String(f.lattice) +
                     "\nCELL    " + orbelin::text::Trim_Right_String(f.cell) + "\n";
  // The range check guards the array index below: 0, when no button is chosen, writes no output
  // keyword.
  if (f.output >= 1 && f.output <= 3) {
    static const char* const outputs[] = {"SHORT-OUTPUT", "LONG-OUTPUT", "NO-OUTPUT"};
    text += std::string(outputs[f.output - 1]) + "\n";
  }
  if (f.commensurate) text += "K_COMMENSURATE\n";
  const std::string var = orbelin::text::Trim_Right_String(st.patterns[0].scat_var);
  // The wavelength and tolerance share one line, CWTOL for 2theta or TOFTOL for TOF; another
  // variable writes neither.
  if (var == "2theta") text += "CWTOL " + orbelin::text::Trim_Right_String(f.wavelength) + "  " + orbelin::text::Trim_Right_String(f.tolerance) + "\n";
  if (var == "TOF") text += "TOFTOL " + orbelin::text::Trim_Right_String(f.wavelength) + "  " + orbelin::text::Trim_Right_String(f.tolerance) + "\n";
  text += "K_RANGE " + orbelin::text::Trim_Right_String(f.k_range) + "\nK_DIV   " + orbelin::text::Trim_Right_String(f.points) +
          "\n! peak_position  peak_intensity  peak_background\n";
  const std::string space = orbelin::text::Trim_Right_String(st.Present_XSpace);
  // A space shown as "----" is treated as 2theta. A name outside this chain gives a null pointer,
  // and the line with the keyword and the peak count is then left out.
  const char* keyword = space == "2theta" || space == "----" ? "2THETA_LIST  "
                        : space == "TOF"                      ? "TOF_LIST  "
                        : space == "d-space"                  ? "D_LIST  "
                        : space == "q-space"                  ? "Q_LIST  "
                        : space == "s-space"                  ? "D*_LIST  "
                                                              : nullptr;
  if (keyword != nullptr)
    text += keyword + Write_I(static_cast<long long>(st.Detected_Peaks.size()), 5) + "\n";
  return text + peak_rows(st, 15, 5, 15, 5);
}

// Writes a commented heading, four parameter lines and the peaks. Each parameter line is padded to
// 54 characters before its "!" remark, so a changed field width needs a matching change in the run
// of blanks after it.
std::string Ondrel_Text(const Plotter_State& st, const Ondrel_Fields& f, const std::string& stamp) {
  const float wave = st.patterns[0].conversion[0];
  // The heading lists two wavelengths and their ratio. By default both are the pattern's own value
  // with ratio 1; peak types 2 to 4 put in a fixed pair with ratio 0.5.
  float l1 = wave, l2 = wave, ratio = 1.0f;
  if (st.Peak_Type == 2) l1 = 1.540599f, l2 = 1.54439f, ratio = 0.5f;
  if (st.Peak_Type == 3) l1 = 0.70926f, l2 = 0.71354f, ratio = 0.5f;
  if (st.Peak_Type == 4) l1 = 1.78892f, l2 = 1.79285f, ratio = 0.5f;
  // The count never exceeds the list: 12 peaks with 20 asked for gives 12. It limits the number
  // announced in the parameter line, not the rows that peak_rows writes.
  const int n = std::min(static_cast<int>(st.Detected_Peaks.size()), f.lines);
  // Each number takes a blank and three places, so the count, the spacing kind and six symmetry
  // flags fill 32 characters, and 22 blanks bring the remark to its column.
  std::string line7 = " " + Write_I(n, 3) + " " + Write_I(f.spacing, 3);
  for (int s : f.symmetry) line7 += " " + Write_I(s, 3);
  // Nine characters in total, the leading blank included; the padding after the next lines counts
  // on this.
  auto f83 = [](float v) { return " " + Write_F(v, 8, 3); };
  std::string text = "# Input file for WONDREL06\n# created by Drevant:" + orbelin::text::Trim_Right_String(stamp) + "\n! DATA FILE: " +
                     orbelin::text::Trim_Right_String(st.records[0].file_name) + "\n! INSTRM: " + instrument_of_first(st) +
                     "\n! WAVE:  " + Write_F(l1, 8, 5) + " " + Write_F(l2, 8, 5) + " " + Write_F(ratio, 8, 5) +
                     "\n " + orbelin::text::Trim_Right_String(f.title) + "\n" + line7 + std::string(22, ' ') +
                     "! N,ITYPE,JC,JT,JH,JO,JM,JTR\n";
  // Three edges of 6, two volumes of 9 and two angles of 6 make 48 characters, with 6 blanks to
  // follow.
  text += Write_F(f.amax, 6, 1) + Write_F(f.bmax, 6, 1) + Write_F(f.cmax, 6, 1) + Write_F(f.volmin, 9, 1) +
          Write_F(f.volmax, 9, 1) + Write_F(f.bemin, 6, 1) + Write_F(f.bemax, 6, 1) + std::string(6, ' ') +
          "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX\n";
  text += " " + Write_F(f.wavelength, 8, 5) + f83(f.weight) + f83(f.density) + f83(f.density_error) +
          std::string(18, ' ') + "! WAVE,POIMOL,DENS,DELDEN\n";
  // Two values of 9 and five integers of 4 make 38 characters, with 16 blanks to follow. The last
  // integer, under ISUP, is the constant 2.
  text += f83(f.eps) + f83(f.fom) + Write_I(f.impurities, 4) + Write_I(f.zero_search, 4) +
          Write_I(f.zero_refinement, 4) + Write_I(f.ondrel06, 4) + Write_I(2, 4) + std::string(16, ' ') +
          "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, ONDREL06_OPTION, ISUP\n";
  return text + peak_rows(st, 14, 5, 16, 3);
}

// The parameter lines have no separators: a value is found by its column, so each width must stay
// as it is, even for the constants.
std::string Ito_Text(const Plotter_State& st, const Ito_Fields& f) {
  std::string text = orbelin::text::Trim_Right_String(f.title) + "\n";
  // A wavelength below 0.001 counts as not given and the whole parameter line shrinks to "9".
  // Otherwise the wavelength stands in columns 21 to 30, after 20 characters of constants.
  if (f.wavelength < 0.001f)
    text += "9\n";
  else
    text += Write_I(0, 1) + "0 " + Write_I(4, 1) + Write_I(0, 2) + Write_I(0, 2) + Write_I(0, 2) +
            Write_F(3.0, 5, 2) + Write_F(4.5, 5, 2) + Write_F(f.wavelength, 10, 5) + Write_I(0, 2) +
            Write_I(0, 1) + Write_I(0, 1) + Write_I(3, 2) + Write_I(6, 2) + Write_I(6, 2) + Write_I(6, 2) +
            Write_I(0, 2) + "\n";
  // Four values 10 wide; only the zero shift comes from the dialog.
  text += Write_F(f.zero, 10, 5) + Write_F(4.0, 10, 5) + Write_F(14.0, 10, 5) + Write_F(0.0, 10, 5) + "\n";
  // Positions alone go into this layout, one to a line, without intensity or background.
  for (const Detected_Peak& p : st.Detected_Peaks) text += Write_F(p.position, 10, 5) + "\n";
  // The 0.0 line closes the list of positions, and END closes the file.
  return text + "0.0 \nEND\n";
}

std::string Treor_Text(const Plotter_State& st, const Treor_Fields& f) {
  // A line holding a single blank separates the peak rows from the keywords that follow.
  std::string text = orbelin::text::Trim_Right_String(f.title) + "\n" + peak_rows(st, 12, 5, 12, 5, "  ") + " \n";
  // The button position is raised by one: the preset 2Theta is position 2 and is written as
  // CHOICE=3.
  text += "  CHOICE=" + Write_I(f.spacing + 1, 1) + ",\n  WAVE=" + Write_F(f.wavelength, 8, 5) + ",\n";
  // MONO is left out for an angle of zero or below, as MERIT is further down for a figure of merit
  // up to 0.001.
  if (f.beta > 0) text += "  MONO=" + Write_F(f.beta, 6, 2) + ",\n";
  text += "  VOL=" + Write_F(f.volume, 7, 0) + ",\n";
  // An edge of 0.001 or less is taken as not given and replaced by 20, the same value the dialog
  // starts with.
  text += "  CEM=" + Write_F(f.cell_edge <= 0.001f ? 20.0f : f.cell_edge, 5, 0) + ",\n";
  if (f.fom > 0.001f) text += "  MERIT=" + Write_F(f.fom, 5, 0) + ",\n";
  return text + "  END*\n";
}

// Registers the four dialogs together; Save_Peaks_File relies on this when it looks up just one of
// them. The control numbers must match those used in the ask functions above.
void Define_Peak_List_Dialogs() {
  using guikit::Control;
  // The group is named by the number of its first button, which is the number passed to Get_Radio.
  // The position of a button within its group becomes the value read, so the order of the calls
  // matters.
  auto radio = [](int id, const char* label, int group, int container = 0) {
    guikit::Control_Spec c{id, Control::Radio, label, container};
    c.radio_group = group;
    return c;
  };
  // Shared by the four dialogs; the ask functions accept button 1 and treat any other result as a
  // cancel.
  const guikit::Control_Spec ok{1, Control::Push_Button, "OK"}, cancel{2, Control::Push_Button, "Cancel"};
  {
    guikit::Dialog_Spec d{Trovik_Dialog, "Input parameters for TROVIK", 0, 0, {}};
    d.controls = {{1565, Control::Text, "Title"},
                  {1566, Control::Text, "Lattice Type"},
                  {1567, Control::Text, "Cell Parameters"},
                  {1568, Control::Text, "Tolerance (TOF/2theta)"},
                  {1569, Control::Text, "K range (kxmin,kxmax, ...)"},
                  {1570, Control::Text, "Number of Points (Na* Nb* Nc*)"},
                  {1575, Control::Text, "Wavelength (CW) / Dtt1(TOF)"},
                  radio(1571, "Short Output", 1571),
                  radio(1572, "Long Output", 1571),
                  radio(1573, "No output of intermediate calculations", 1571),
                  {1574, Control::Check, "Search only special k-vectors"},
                  ok,
                  cancel};
    guikit::Define_Dialog(d);
  }
  {
    guikit::Dialog_Spec d{Ondrel_Dialog, "Input parameters for ONDREL", 0, 0, {}};
    // Positions count in this list: the loop further down reaches entries 5 and 7, the 2-theta and
    // Q buttons, by index, so a control inserted before them would move the row marks. The order
    // of the four radio buttons also fixes the value stored in spacing.
    d.controls = {{1385, Control::Group, "Title"},
                  {1386, Control::Text, "", 1385},
                  {1384, Control::Spin, "# of lines used"},
                  {1387, Control::Group, "Spacing Data:"},
                  radio(1020, "Theta Bragg", 1020, 1387),
                  radio(1021, "2-theta angle", 1020, 1387),
                  radio(1023, "d-spacing", 1020, 1387),
                  radio(1022, "Q specified", 1020, 1387),
                  {1388, Control::Group, "Tested Crystal Symmetry:"}};
    // In the order of the control numbers 1360 to 1365 and of the symmetry flags in the file.
    const char* symmetry[] = {"Cubic", "Tetragonal", "Hexagonal", "Orthorhombic", "Monoclinic", "Triclinic"};
    // Two spacing kinds a row, three symmetries a row, two numbers a row.
    for (int k : {5, 7}) d.controls[static_cast<std::size_t>(k)].same_row = true;
    for (int i = 0; i < 6; ++i) {
      d.controls.push_back({1360 + i, Control::Check, symmetry[i], 1388});
      d.controls.back().same_row = i % 3 != 0;
    }
    const std::pair<int, const char*> reals[] = {
        {1366, ": Amax (A)"},         {1367, ": Bmax (A)"},          {1368, ": Cmax (A)"},
        {1369, ": BEmin (o)"},        {1370, ": BEmax (o)"},         {1371, ": VOLmin (A3)"},
        {1372, ": VOLmax (A3)"},      {1373, ": Wavelength (A)"},    {1374, ": Mol. weight (g)"},
        {1375, ": Density (g/cm3)"},  {1376, ": Density error"},     {1377, ": Data absolute error (EPS)"},
        {1378, ": Lower figure of merit (FOM)"}};
    // An odd k joins the row of the control before it. With 13 entries the last one, the figure of
    // merit, begins a row, which the impurity count then completes.
    for (std::size_t k = 0; k < std::size(reals); ++k) {
      d.controls.push_back({reals[k].first, Control::Real, reals[k].second});
      d.controls.back().same_row = k % 2 == 1;
    }
    d.controls.push_back({1379, Control::Integer, ": # Max. impurity lines (eg. 3 or -3)"});
    d.controls.back().same_row = true;
    d.controls.push_back({1380, Control::Check, "A priori search of zero shift"});
    d.controls.push_back({1381, Control::Check, "Zero shift refinement"});
    d.controls.back().same_row = true;
    d.controls.push_back({1593, Control::Check, "OndREL06 option"});
    d.controls.push_back(ok);
    d.controls.push_back(cancel);
    guikit::Define_Dialog(d);
  }
  {
    guikit::Dialog_Spec d{Ito_Dialog, "Input parameters for ITO", 0, 0, {}};
    d.controls = {{1595, Control::Group, "Title"},
                  {1594, Control::Text, "", 1595},
                  {1596, Control::Group, "Experimental Parameters"},
                  {1598, Control::Real, "Wavelength (A):", 1596},
                  {1602, Control::Real, "zero shift:", 1596},
                  ok,
                  cancel};
    guikit::Define_Dialog(d);
  }
  guikit::Dialog_Spec d{Treor_Dialog, "Input paramaters for TREOR", 0, 0, {}};
  // The three radio buttons must stay in the order theta, 2Theta, d, because Treor_Text computes
  // CHOICE from the position.
  d.controls = {{1612, Control::Group, "Title"},
                {1603, Control::Text, "", 1612},
                {1614, Control::Group, "Spacing data type"},
                radio(1604, "Theta Bragg (\u00ba)", 1604, 1614),
                radio(1605, "2Theta angle (\u00ba)", 1604, 1614),
                radio(1606, "d- spacing (A)", 1604, 1614),
                {1607, Control::Real, "Cell edge max (A):"},
                {1608, Control::Real, "Vol_max (A**3):"},
                {1609, Control::Real, "Beta_max (\u00ba):"},
                {1611, Control::Real, "Wavelength (A):"},
                {1610, Control::Real, "Zero shift:"},
                {1615, Control::Group, "Stop condition"},
                {1613, Control::Real, "F.O.M.:", 1615},
                ok,
                cancel};
  guikit::Define_Dialog(d);
}

// On success status is 0 and message holds the file name; in the other cases status stays -1 and
// message holds the reason, "Cancelled" included. chosen_file may be null.
void Save_Peaks_File(Plotter_State& st, std::string_view layout, int& status, std::string& message,
                     std::string* chosen_file) {
  status = -1;
  // A single blank stands for no file, and it remains after a cancel or a failure.
  if (chosen_file) *chosen_file = " ";
  if (st.Detected_Peaks.empty()) {
    message = "No peaks has been selected";
    return;
  }
  const std::string kind = orbelin::text::Trim_Right_String(layout);
  // Unknown layouts are turned away before a dialog opens. The last else below depends on this
  // test, since it takes whatever is left to be TreorFormat.
  if (kind != "FreeFormat" && kind != "trovikFormat" && kind != "OndrelFormat" && kind != "ItoFormat" &&
      kind != "TreorFormat") {
    message = "File format unknow!";
    return;
  }
  // One lookup stands for the four dialogs, which are defined in one call, so they are registered
  // once.
  if (guikit::Dialog_Description(Trovik_Dialog) == nullptr) Define_Peak_List_Dialogs();
  const std::string first_name = st.records[0].file_name;
  std::string text, name;
  const char* failure = "Unable to write peaks data file!";
  // The free layout has no parameters to ask for and goes straight to the file name.
  if (kind == "FreeFormat") {
    name = choose_file("peak.aps", "Save Peaks Data File", "Peaks data file (*.*)|*.*|", true, message);
    text = data_file_line(st) + "\n! Format    : " + instrument_of_first(st) +
           "\n! peak_position   peak_intensity    peak_background\n" + peak_rows(st, 15, 5, 15, 5);
  } else if (kind == "trovikFormat") {
    Trovik_Fields f;
    // Cancel in the parameter dialog ends the call before a file name is asked for.
    if (!ask_trovik(st, f)) return void(message = "Cancelled");
    name = choose_file("trovik.sat", "Save Satellites Data File", "trovik data file (*.sat)|*.sat|", true,
                       message);
    text = Trovik_Text(st, f, now_stamp());
    failure = "Unable to write Satellites data file!";
  } else if (kind == "OndrelFormat") {
    Ondrel_Fields f;
    if (!ask_ondrel(st, f)) return void(message = "Cancelled");
    // The name offered is profile 1's file with the extension of this layout; the Ito and Treor
    // branches do the same with theirs.
    name = choose_file(with_extension(first_name, ".odr"), "Ondrel06 Data File",
                       "Ondrel06 data file (*.odr)|*.odr;*.odr04;*.odr06|", true, message);
    text = Ondrel_Text(st, f, now_stamp());
  } else if (kind == "ItoFormat") {
    Ito_Fields f;
    if (!ask_ito(st, f)) return void(message = "Cancelled");
    name = choose_file(with_extension(first_name, ".ito"), "Ito15 Data File", "Ito 15 data file (*.ito)|*.ito|",
                       false, message);
    text = Ito_Text(st, f);
  } else {
    Treor_Fields f;
    if (!ask_treor(st, f)) return void(message = "Cancelled");
    name = choose_file(with_extension(first_name, ".inp"), "Treor90 Data File",
                       "Treor90 data file (*.inp)|*.inp|", false, message);
    text = Treor_Text(st, f);
  }
  // choose_file has already put "Cancelled" into message. The text was built in vain in that case,
  // but nothing has been written.
  if (name.empty()) return;
  if (!write_text(name, text)) {
    message = failure;
    return;
  }
  // For FreeFormat the caller still gets the blank name here and finds the file in message.
  if (chosen_file && kind != "FreeFormat") *chosen_file = name;
  status = 0;
  message = name;
}

// Follows the same contract for status and message as Save_Peaks_File, but has a single layout and
// no parameter dialog.
void Save_Background_File(Plotter_State& st, int& status, std::string& message) {
  status = -1;
  if (st.Background_Points.empty()) {
    message = "No background points has been selected";
    return;
  }
  const std::string name = choose_file("background.bgr", "Save Background Points Data File",
                                       "Background points data file (*.bgr)|*.bgr|", false, message);
  // The reason is already in message, set by choose_file.
  if (name.empty()) return;
  std::string text = data_file_line(st) + "\n! Format    : " + instrument_of_first(st) +
                     "\n! Position      Background_value\n";
  // Position and value in two columns of 15 with five decimals, the widths that the free peak
  // layout uses.
  for (const guikit::Point& p : st.Background_Points) text += Write_F(p.x, 15, 5) + Write_F(p.y, 15, 5) + "\n";
  if (!write_text(name, text)) {
    message = "Unable to write background points data file!";
    return;
  }
  status = 0;
  message = name;
}

}  // namespace plotter
