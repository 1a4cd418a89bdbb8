// Reading one pattern file by layout key: the choice of the parser and the
// completion of the record's descriptive texts.
#include "orbelin/patterns/read_pattern_file.h"

#include <filesystem>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns {

// The later of the two separators decides, so "C:/a\b.dat" gives "C:/a\" and "b.dat", and a path
// ending in a separator gives an empty name. `path` must not be a view of the string passed as
// `folder`, which is assigned before the name is cut from the path.
void Split_File_Name(std::string_view path, std::string& folder, std::string& name) {
  const std::string_view p = text::Trim_Right(path);
  const std::size_t k = p.find_last_of("/\\");
  if (k == std::string_view::npos) {
    folder = ".\\";
    name = std::string(p);
  } else {
    folder = std::string(p.substr(0, k + 1));
    name = std::string(p.substr(k + 1));
  }
}

namespace {

// One value for each way of reading and completing a record, not for each key: several keys can
// share one. gsas and gsas_tof use the same parser and code but differ in kind, axis and bank
// argument.
enum class Layout {
  nx02,
  nls,
  lx03,
  nx01,
  old_nx01,
  dmc,
  socabim,
  xysigma,
  gsas,
  gsas_tof,
  panalytical,
  time_variable,
  free_format
};

// What a layout adds to the record independently of the data. `code` goes into the instrument text
// and `tof` selects the axis name and legend. `constant_step` can only switch the record's flag
// on; false leaves what the reader set.
struct Row {
  Layout layout;
  int code;
  const char* kind;
  bool tof;
  bool constant_step;
};

constexpr const char* cw_neutrons = "neutrons_cw";
constexpr const char* cw_xrays = "xrays_cw";

Row row_of(Layout l) {
  switch (l) {
    case Layout::nx02:
      return {l, 3, cw_neutrons, false, true};
    case Layout::nls:
      return {l, 4, cw_xrays, false, true};
    case Layout::lx03:
      return {l, 5, cw_neutrons, false, true};
    case Layout::nx01:
      return {l, 6, cw_neutrons, false, true};
    case Layout::old_nx01:
      return {l, 1, cw_neutrons, false, true};
    case Layout::dmc:
      return {l, 8, cw_neutrons, false, true};
    case Layout::socabim:
      return {l, 9, cw_xrays, false, true};
    case Layout::xysigma:
      return {l, 10, "unknown", false, false};
    case Layout::gsas:
      return {l, 12, "constant_wavelength", false, false};
    case Layout::gsas_tof:
      return {l, 12, "neutrons_tof", true, false};
    case Layout::panalytical:
      return {l, 13, cw_xrays, false, false};
    case Layout::time_variable:
      return {l, 11, cw_xrays, false, false};
    // Takes in free_format, whose branch in Read_Pattern_File writes its texts itself, so this row
    // does little more than select that branch.
    default:
      return {Layout::free_format, 0, "unknown", false, true};
  }
}

// Compares whole names, so the key must arrive in upper case, cut, trimmed and without a GSASTOF
// bank character. "NLS2" matches nothing and becomes free format, whereas "TIMEVARIABLEX" is found
// because the cut at 12 characters has already removed its X.
Layout layout_of(const std::string& key) {
  struct Name {
    const char* name;
    Layout layout;
  };
  static const Name names[] = {
      {"NX02", Layout::nx02},
      {"NX13", Layout::nx02},
      {"NLS", Layout::nls},
      {"LX03", Layout::lx03},
      {"NX01", Layout::nx01},
      {"NX03", Layout::nx01},
      {"LX01", Layout::nx01},
      {"LX04", Layout::nx01},
      {"NX01OLD", Layout::old_nx01},
      {"NX03OLD", Layout::old_nx01},
      {"OLDNX01", Layout::old_nx01},
      {"OLDNX03", Layout::old_nx01},
      {"DMC", Layout::dmc},
      {"HRPT", Layout::dmc},
      {"SOCABIM", Layout::socabim},
      {"XYSIGMA", Layout::xysigma},
      {"GSAS", Layout::gsas},
      {"GSASTOF", Layout::gsas_tof},
      {"PANALYTICAL", Layout::panalytical},
      {"TIMEVARIABLE", Layout::time_variable},
  };
  for (const auto& n : names)
    if (key == n.name) return n.layout;
  return Layout::free_format;
}

// Seven characters for codes of up to three digits, so the key starts in the same column: 9 gives
// "  9  - " and 12 gives " 12  - ".
std::string code_text(int code) { return text::Write_I(code, 3) + "  - "; }

// Overwrites all four texts unconditionally, so whether a reader's own legends survive depends on
// whether this runs before or after the reader.
void angle_texts(Diffraction_Pattern& p, const Row& row) {
  p.kind = row.kind;
  p.scat_var = row.tof ? "TOF" : "2theta";
  p.x_legend = row.tof ? "TOF(micro-seconds)" : "2theta(degrees)";
  p.y_legend = "Intensity (arb. units)";
}

// A scattering angle 2theta cannot exceed 180 degrees, so a larger x is taken as a time of flight:
// a last x of 2000 is TOF, one of exactly 180 is not. Only the last point is looked at, and a
// record without points, or with fewer x values than n_points, gives false.
bool last_x_is_tof(const Diffraction_Pattern& p) {
  return p.n_points > 0 && static_cast<std::size_t>(p.n_points) <= p.x.size() &&
         p.x[static_cast<std::size_t>(p.n_points - 1)] > 180.0f;
}

}  // namespace

// Opens the file, stores its names, reduces the key to a table row and hands the source to one
// reader. The XYSIGMA, PANALYTICAL and free-format branches complete the record themselves and
// return; the others break out to complete() at the end.
void Read_Pattern_File(std::string_view file_name, Diffraction_Pattern& pattern,
                       std::optional<std::string_view> key) {
  Init_Err_Pattern();
  std::string name;
  Line_Source source;
  // Returns before the record is touched, so a file that cannot be opened leaves the earlier names
  // and data in place.
  if (!detail::Open_Pattern_File(file_name, " Error opening the file: ", source, name)) return;
  std::string folder, base;
  Split_File_Name(name, folder, base);
  Set_Text(pattern.file_name, base, Diffraction_Pattern::file_name_length);
  Set_Text(pattern.file_path, folder, Diffraction_Pattern::file_name_length);

  // The key in upper case, 12 characters; GSASTOF with a bank character.
  std::string key_text = key ? text::Upper_Case(*key) : std::string("DEFAULT");
  // Trimmed after the cut, so that blanks ending the first 12 characters go too. The "DEFAULT"
  // used when there is no key is not in the name table and so leads to the free format.
  key_text = std::string(text::Trim_Right(key_text.substr(0, 12)));
  std::string tof_text;
  if (key_text.rfind("GSASTOF", 0) == 0) {
    // Only the eighth character selects the bank: "gsastof3" gives "TOF3", plain "GSASTOF" gives
    // "TOF " with a blank. The rest of the key is then dropped so that the table lookup matches.
    tof_text = key_text.size() > 7 ? std::string("TOF") + key_text[7] : std::string("TOF ");
    key_text = "GSASTOF";
  }
  const Row row = row_of(layout_of(key_text));
  // Uses the key as the caller wrote it, not the upper-case copy, so "nls" gives "  4  - nls".
  const std::string instrument = code_text(row.code) + std::string(key ? *key : std::string_view());
  const auto complete = [&]() {
    angle_texts(pattern, row);
    Set_Text(pattern.instrument, instrument, Diffraction_Pattern::instrument_length);
    if (row.constant_step) pattern.constant_step = true;
  };
  switch (row.layout) {
    case Layout::nx02:
      Read_Pattern_Nx02(source, pattern);
      break;
    case Layout::nls:
      Read_Pattern_NLS(source, pattern);
      break;
    case Layout::lx03:
      Read_Pattern_Lx03(source, pattern);
      break;
    case Layout::nx01:
      Read_Pattern_Nx01(source, pattern);
      break;
    case Layout::old_nx01:
      Read_Pattern_Old_Nx01(source, pattern);
      break;
    case Layout::dmc:
      Read_Pattern_DMC(source, pattern);
      break;
    case Layout::socabim:
      Read_Pattern_Socabim(source, pattern);
      break;
    case Layout::gsas:
      Read_Pattern_GSAS(source, pattern);
      break;
    case Layout::gsas_tof:
      Read_Pattern_GSAS(source, pattern, tof_text);
      break;
    case Layout::time_variable:
      Read_Pattern_Time_Variable(source, pattern);
      break;
    case Layout::xysigma:
      Read_Pattern_XYSigma(source, pattern);
      pattern.kind = row.kind;
      Set_Text(pattern.instrument, instrument, Diffraction_Pattern::instrument_length);
      // The axis is guessed only when the reader left it empty and there are points to judge by.
      // complete() is avoided here because it would put 2theta over whatever the reader found.
      if (pattern.scat_var.empty() && pattern.n_points > 0)
        pattern.scat_var = last_x_is_tof(pattern) ? "TOF" : "2theta";
      return;
    case Layout::panalytical: {
      // Runs before the reader, unlike in the other layouts, so texts the reader sets afterwards
      // stand. It also means the instrument is filled in even when the extension is refused below.
      complete();
      const std::size_t dot = base.rfind('.');
      std::string extension =
          dot == std::string::npos ? std::string() : text::Upper_Case(base.substr(dot));
      // The dot is included, so ".XRDML" just fits in six characters and a longer extension
      // beginning that way is accepted too. The search runs on the bare name, so a dot in a folder
      // name plays no part.
      extension = extension.substr(0, 6);
      if (extension == ".CSV") {
        Read_Pattern_CSV(source, pattern);
      } else if (extension == ".UDF") {
        Read_Pattern_UDF(source, pattern);
      } else if (extension == ".JCP") {
        Read_Pattern_JCP(source, pattern);
      } else if (extension == ".XRDML") {
        Read_Pattern_XRDML(source, pattern);
      } else {
        Pattern_Error.set(" The file " + name +
                          " has no extension of the PANALYTICAL layout (.csv, .udf, .jcp, .xrdml)");
        Pattern_Error_Where.file = name;
        Pattern_Error_Where.field = "extension";
        Pattern_Error_Where.text = extension;
      }
      return;
    }
    case Layout::free_format: {
      Read_Pattern_Free_Format(source, pattern);
      // The texts below are written only for a successful read; a failed one leaves kind and
      // instrument as they were.
      if (Pattern_Error.flag) return;
      pattern.kind = "unknown";
      pattern.instrument = "  0  - Free format";
      pattern.constant_step = true;
      if (pattern.y_legend.empty()) pattern.y_legend = "Intensity (arb. units)";
      // An x legend may come from the reader or still be in the record from before the call.
      // Either way it is kept and the axis is not guessed: with "d (A)" present, x values up to
      // 2000 still give 2theta if scat_var is empty.
      if (pattern.x_legend.empty()) {
        const bool tof = last_x_is_tof(pattern);
        pattern.scat_var = tof ? "TOF" : "2theta";
        pattern.x_legend = tof ? "TOF(micro-seconds)" : "2theta(degrees)";
      } else if (pattern.scat_var.empty()) {
        pattern.scat_var = "2theta";
      }
      return;
    }
  }
  // Reached after the reader has run, whether or not it reported an error, so a failed read in
  // these layouts still receives its kind, legends and instrument.
  complete();
}

}  // namespace orbelin::patterns
