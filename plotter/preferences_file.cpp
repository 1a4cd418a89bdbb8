#include "plotter/preferences_file.h"

#include <climits>
#include <fstream>
#include <sstream>
#include <functional>
#include <initializer_list>
#include <variant>
#include <vector>

#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

// The lines of the file with a cursor that can step back.
class Line_Reader {
 public:
  explicit Line_Reader(std::ifstream& in) {
    std::string line;
    while (orbelin::text::Read_Text_Line(in, line)) {
      lines_.push_back(line);
    }
  }
  bool next(std::string& line) {
    if (at_ >= lines_.size()) return false;
    line = lines_[at_++];
    return true;
  }
  void back() { --at_; }

 private:
  std::vector<std::string> lines_;
  std::size_t at_ = 0;
};

// The fields of a value line, each an integer of its width or a logical
// of three columns; read in order until one fails.
struct Field {
  enum Kind { Int, Logical } kind;
  int width;
  std::variant<int*, bool*> target;
};

bool read_fields(std::string_view line, std::initializer_list<Field> fields) {
  std::size_t at = 0;
  for (const Field& f : fields) {
    const std::string_view text =
        at < line.size() ? line.substr(at, static_cast<std::size_t>(f.width)) : std::string_view{};
    at += static_cast<std::size_t>(f.width);
    if (f.kind == Field::Int) {
      long long v = 0;
      if (!orbelin::text::Read_I(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
      *std::get<int*>(f.target) = static_cast<int>(v);
    } else {
      const std::string t = orbelin::text::Upper_Case(orbelin::text::Trim(text));
      if (t.empty() || t == "F" || t == ".FALSE." || t == "FALSE") {
        *std::get<bool*>(f.target) = false;
      } else if (t == "T" || t == ".TRUE." || t == "TRUE") {
        *std::get<bool*>(f.target) = true;
      } else {
        return false;
      }
    }
  }
  return true;
}

Field I(int width, int& v) { return {Field::Int, width, &v}; }
Field L(bool& v) { return {Field::Logical, 3, &v}; }

std::string I_(int width, int v) { return orbelin::text::Write_I(v, width); }
std::string L_(bool v) { return v ? "  T" : "  F"; }
std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}
std::string cut(std::string_view text, std::size_t width) {
  return std::string(Trim_Right(text.substr(0, width)));
}

}  // namespace

void Read_Preferences_File(std::string_view path, Plotter_Preferences& p, int& status,
                           std::string& message) {
  status = -1;
  orbelin::text::Text_Input in{std::string(Trim_Right(path))};
  if (!in.is_open()) {
    message = "Unable to read setting file";
    return;
  }
  Line_Reader r(in);
  std::string line;
  // A checked title or text line: false with the message at the end of file.
  auto title = [&](const char* failure) {
    if (r.next(line)) return true;
    message = failure;
    return false;
  };
  auto checked = [&](const char* failure, std::initializer_list<Field> fields) {
    if (r.next(line) && read_fields(line, fields)) return true;
    message = failure;
    return false;
  };
  auto unchecked = [&](std::initializer_list<Field> fields) {
    if (r.next(line)) read_fields(line, fields);
  };
  auto text = [&](std::string& field, std::size_t width) {
    if (r.next(line)) field = cut(line, width);
  };
  if (!title("Error reading line 1 of header") || !title("Error reading line 2 of header") ||
      !title("Error reading line 1 of main window preferences values") ||
      !checked("Error reading main window preferences values",
               {I(5, p.default_window_width), I(5, p.default_window_height),
                I(10, p.window_background), I(10, p.window_foreground), L(p.confirm_exit)}) ||
      !title("Error reading title section environment"))
    return;
  unchecked({L(p.save_context), L(p.internal_editor)});
  text(p.suite_folder, 512);
  for (std::string* f : {&p.text_editor, &p.web_browser, &p.pdf_reader, &p.cif_viewer, &p.ps_viewer})
    text(*f, 200);
  const char* const environment = "Error reading enviroment preferences values";
  if (!title(environment)) return;
  p.archiver = cut(line, 200);
  // The engine and the console-prefix lines, either of which may be
  // missing: the lines before the profile-data title (a line with "<").
  // Two lines are the engine and the prefix whatever they name; a single
  // one is the engine when it names it ("qvrn"), else the prefix.  A blank
  // line keeps the value in memory.
  std::vector<std::string> optional;
  while (optional.size() < 2) {
    if (!title(environment)) return;
    if (line.substr(0, 100).find('<') != std::string::npos) {
      r.back();
      break;
    }
    optional.push_back(line);
  }
  auto take = [](std::string& field, const std::string& text) {
    if (!Trim_Right(text).empty()) field = cut(text, 30);
  };
  if (optional.size() == 2) {
    take(p.engine_executable, optional[0]);
    take(p.console_prefix, optional[1]);
  } else if (optional.size() == 1) {
    take(optional[0].substr(0, 100).find("qvrn") != std::string::npos ? p.engine_executable : p.console_prefix,
         optional[0]);
  }
  if (!title("Error reading title section profiles data")) return;
  for (Profile_Style& s : p.profile_styles)
    if (!checked("Error reading setting of profiles data",
                 {I(10, s.line_colour), I(10, s.line_style), I(10, s.line_width),
                  I(10, s.marker_colour), I(10, s.marker_type), I(10, s.marker_size),
                  L(s.match_colour)}))
      return;
  if (!title("Error reading title section graphic 2D")) return;
  text(p.title_single, 50);
  text(p.title_multi, 50);
  unchecked({I(10, p.graph2d_background), I(10, p.graph2d_foreground), I(10, p.excluded_colour),
             L(p.show_excluded)});
  for (Text_Style* t : {&p.title_text, &p.label_x, &p.label_y})
    unchecked({I(10, t->colour), I(10, t->position), I(10, t->font), I(10, t->style), I(10, t->size)});
  unchecked({I(10, p.legend.position), I(10, p.legend.font), I(10, p.legend.style), I(10, p.legend.size)});
  unchecked({I(10, p.scale_x.colour), I(10, p.scale_x.format), I(10, p.scale_x.font),
             I(10, p.scale_x.style), I(10, p.scale_x.size)});
  if (!checked("Error reading graphic 2D preferences values",
               {I(10, p.scale_y.colour), I(10, p.scale_y.format), I(10, p.scale_y.font),
                I(10, p.scale_y.style), I(10, p.scale_y.size)}))
    return;
  r.next(line);  // the title of the profile-file curves
  for (Curve_Style* c : {&p.ycalc_style, &p.ydiff_style})
    unchecked({I(10, c->colour), I(10, c->line_style), I(10, c->line_width), I(10, c->marker_type),
               I(10, c->marker_size)});
  unchecked({I(10, p.reflections_colour), I(10, p.reflections_width), L(p.live_reflections)});
  if (!checked("Error reading PRF preferences values",
               {I(10, p.excluded_colour), L(p.show_excluded), L(p.ignore_excluded_sides),
                L(p.excluded_match_foreground), L(p.hide_negative)}))
    return;
  r.next(line);  // the title of the contour section
  text(p.contour_title, 120);
  unchecked({I(10, p.contour_background), I(10, p.contour_foreground), I(10, p.contour_min_colour),
             I(10, p.contour_max_colour)});
  unchecked({I(10, p.contour_type), I(10, p.contour_granularity), I(10, p.contour_levels)});
  {
    auto& c = p.contour_fill_colours;
    if (!checked("Error reading graphic 2D contour preferences values",
                 {I(10, c[0]),  I(10, c[1]),  I(10, c[2]),  I(10, c[3]),  I(10, c[4]),
                  I(10, c[5]),  I(10, c[6]),  I(10, c[7]),  I(10, c[8]),  I(10, c[9]),
                  I(10, c[10]), I(10, c[11]), I(10, c[12]), I(10, c[13]), I(10, c[14]),
                  I(10, c[15]), I(10, c[16]), I(10, c[17]), I(10, c[18]), I(10, c[19])}))
      return;
  }
  r.next(line);  // the title of the 3-D section
  text(p.graph3d_title, 50);
  if (!checked("Error reading graphic 3D preferences values", {I(10, p.graph3d_background)})) return;
  r.next(line);  // the title of the surface section
  text(p.surface_title, 50);
  unchecked({I(10, p.surface_background), I(10, p.surface_lattice_colour), I(10, p.surface_min_colour),
             I(10, p.surface_max_colour)});
  if (!checked("Error reading graphic 3D Surface preferences values", {I(10, p.surface_type)})) return;
  r.next(line);  // the title of the quick-view section
  unchecked({I(10, p.qv_background), I(10, p.qv_foreground)});
  unchecked({L(p.qv_option)});
  if (!checked("Error reading QuickView preferences values", {I(10, p.qv_colour)})) return;
  status = 0;
}

std::string Preferences_Write_Path(const Plotter_Config& c, const Plotter_Preferences& p,
                                   std::string_view location) {
  const std::string name(Trim_Right(c.prefs_file));
  if (c.os_kind == "WIND") {
    std::string folder = location == "local"     ? guikit::Current_Folder()
                         : !Trim_Right(p.suite_folder).empty() ? std::string(Trim_Right(p.suite_folder))
                                                               : std::string(Trim_Right(c.start_dir));
    return folder + c.dir_sep + name;
  }
  return guikit::Settings_File_Path(true, "", name, c.dir_sep, true);
}

void Write_Preferences_File(const Plotter_Config& c, const Plotter_Preferences& p,
                            std::string_view location, int& status, std::string& message) {
  status = -1;
  // The file is replaced only once the new text is whole on disk.
  const std::string path = Preferences_Write_Path(c, p, location);
  std::ostringstream out;
  auto line = [&](const std::string& text) { out << text << '\n'; };
  line("<<<<< Preferences setting file (do not edit and modify) >>>>>");
  line(cut(c.program_title, 30) + " " + cut(c.version_text, 30) + " " + cut(c.version_date, 30));
  line("<-- Main window Preferences -->");
  line(I_(5, p.default_window_width) + I_(5, p.default_window_height) + I_(10, p.window_background) +
       I_(10, p.window_foreground) + L_(p.confirm_exit));
  line("<-- Environment Preferences -->");
  line(L_(p.save_context) + L_(p.internal_editor));
  line(cut(p.suite_folder, 512));
  for (const std::string* f : {&p.text_editor, &p.web_browser, &p.pdf_reader, &p.cif_viewer,
                               &p.ps_viewer, &p.archiver})
    line(padded(*f, 200));
  line(cut(p.engine_executable, 30));
  line(cut(p.console_prefix, 30));
  line("<-- Profile Data Preferences -->");
  for (const Profile_Style& s : p.profile_styles)
    line(I_(10, s.line_colour) + I_(10, s.line_style) + I_(10, s.line_width) + I_(10, s.marker_colour) +
         I_(10, s.marker_type) + I_(10, s.marker_size) + L_(s.match_colour));
  line("<-- Graph 2D Preferences -->");
  line(padded(p.title_single, 50));
  line(padded(p.title_multi, 50));
  line(I_(10, p.graph2d_background) + I_(10, p.graph2d_foreground) + I_(10, p.excluded_colour) +
       L_(p.show_excluded));
  for (const Text_Style* t : {&p.title_text, &p.label_x, &p.label_y})
    line(I_(10, t->colour) + I_(10, t->position) + I_(10, t->font) + I_(10, t->style) + I_(10, t->size));
  line(I_(10, p.legend.position) + I_(10, p.legend.font) + I_(10, p.legend.style) + I_(10, p.legend.size));
  for (const Scale_Style* s : {&p.scale_x, &p.scale_y})
    line(I_(10, s->colour) + I_(10, s->format) + I_(10, s->font) + I_(10, s->style) + I_(10, s->size));
  line("<-- Preferences Profile PRF-->");
  for (const Curve_Style* s : {&p.ycalc_style, &p.ydiff_style})
    line(I_(10, s->colour) + I_(10, s->line_style) + I_(10, s->line_width) + I_(10, s->marker_type) +
         I_(10, s->marker_size));
  line(I_(10, p.reflections_colour) + I_(10, p.reflections_width) + L_(p.live_reflections));
  line(I_(10, p.excluded_colour) + L_(p.show_excluded) + L_(p.ignore_excluded_sides) +
       L_(p.excluded_match_foreground) + L_(p.hide_negative));
  line("<-- Graph 2D Contour Preferences -->");
  line(padded(p.contour_title, 120));
  line(I_(10, p.contour_background) + I_(10, p.contour_foreground) + I_(10, p.contour_min_colour) +
       I_(10, p.contour_max_colour));
  line(I_(10, p.contour_type) + I_(10, p.contour_granularity) + I_(10, p.contour_levels));
  std::string fill;
  for (int c2 : p.contour_fill_colours) fill += I_(10, c2);
  line(fill);
  line("<-- Graph 3D Preferences -->");
  line(padded(p.graph3d_title, 50));
  line(I_(10, p.graph3d_background));
  line("<-- Graph 3D Surface Preferences -->");
  line(padded(p.surface_title, 50));
  line(I_(10, p.surface_background) + I_(10, p.surface_lattice_colour) + I_(10, p.surface_min_colour) +
       I_(10, p.surface_max_colour));
  line(I_(10, p.surface_type));
  line("<-- QuickView PRF Preferences -->");
  line(I_(10, p.qv_background) + I_(10, p.qv_foreground));
  line(L_(p.qv_option));
  line(I_(10, p.qv_colour));
  std::string reason;
  if (orbelin::text::Replace_File(path, out.str(), reason) != orbelin::text::Replace_Outcome::Done) {
    message = "The settings file " + path + " could not be written: " + reason;
    return;
  }
  status = 0;
}

}  // namespace plotter
