/*
 * Reads an Nx13 numor into labelled sections and prints numors as text reports. The reader checks
 * the block counts, then takes the blocks in turn through one reused Numor_Block and stops at the
 * first that fails. The printers share small helpers for titles, fixed-width numbers and sample
 * conditions, so a change in a helper shows in several reports. The single-crystal reports also
 * read the angle unit from the global Current_Instrm, which must be set before they are called.
 * Write_Numor_Info prints what the reader stored, and also labelled records filled in by other
 * means.
 */
#include "orbelin/instrument/numor_info.h"

#include <cmath>

#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/numor_support.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

using support::Fail;
using text::Trim_Right;
using text::Write_F;
using text::Write_I;

namespace {

constexpr std::size_t long_text = 1024;
constexpr std::size_t name_length = 40;
constexpr std::size_t value_length = 80;

// Sections of the labelled record (0-based) filled from F1 ... F6.
constexpr int f_sections[] = {1, 2, 3, 4, 6, 7};

std::string cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, std::min(length, text.size())));
}

}  // namespace

// The record is rebuilt from nothing, so a caller may reuse it. When a block cannot be read, the
// parts filled before it stay in place; test Instrm_Error.flag before using info.
void Read_Numor_Nx13_Info(const Numor_Text& text, Block_Numor_Type& info) {
  info = Block_Numor_Type{};
  Instrm_Error.flag = false;
  const std::string name(Trim_Right(text.file));
  if (text.lines.empty()) {
    Fail(" Problems trying to read the numor for Nx13 Instrument in file " + name);
    return;
  }
  // Checked before any block is read, so that the numbered blocks asked for below (two A, six F)
  // are known to exist.
  if (Count_Blocks(text.lines) != Block_Counts{1, 2, 1, 6, 0, 1, 0}) {
    Fail("This numor: " + name + " does not correspond with Nx13 Format");
    return;
  }
  const Block_Positions pos = Locate_Blocks(text.lines);
  Numor_Block b;
  if (!Read_Numor_Block(text, pos, Block_R, 1, b)) return;
  info.numor = b.header[0];
  if (!Read_Numor_Block(text, pos, Block_A, 1, b, long_text)) return;
  if (b.n_chars > 0) {
    info.instrument = support::Field_Text(Text_Columns(b.chars, 1, 4), 4);
    info.experiment_name = support::Field_Text(Text_Columns(b.chars, 5, 14), 10);
    // Columns 15 to 32 are 18 characters, the length of a date such as "01-Jan-15 00:00:00".
    info.date = support::Field_Text(Text_Columns(b.chars, 15, 32), 20);
  }
  if (!Read_Numor_Block(text, pos, Block_A, 2, b, long_text)) return;
  Info_Section& sample = info.sections[0];
  // Up to 80 characters count as a plain title, which is also listed as the first of four sample
  // items. Longer text is a list of items separated by tabs, and info.title then stays blank.
  if (b.n_chars > 0 && b.n_chars <= 80) {
    info.title = support::Field_Text(b.chars, value_length);
    sample.n_items = 4;
    sample.item_names = {"Name", "Local Contact", "Experimentalist", "Proposal Number"};
    sample.texts = {info.title, "", "", ""};
  } else if (b.n_chars > 80) {
    // Rounds up to whole lines of 80 characters and takes one item for each: 81 characters give
    // 160 / 80 = 2, and 160 give 239 / 80 = 2.
    const int m = (b.n_chars + 79) / 80;
    sample.n_items = m;
    std::string rest = b.chars;
    for (int i = 0; i < m; ++i) {
      std::string item;
      const std::size_t tab = rest.find('\t');
      if (tab != std::string::npos) {
        item = cut(rest.substr(0, tab), value_length);
        rest = rest.substr(tab + 1);
      }
      const std::size_t colon = item.find(':');
      if (colon == std::string::npos) {
        // Both branches add one name and one text, so the two lists stay in step and as long as
        // n_items.
        sample.item_names.emplace_back();
        sample.texts.push_back(std::string(Trim_Right(item)));
      } else {
        // The first colon splits the item; later colons and the blanks after the first stay in the
        // text. "Time: 10:30" gives the name "Time" and the text " 10:30".
        sample.item_names.push_back(
            std::string(Trim_Right(cut(item.substr(0, colon), name_length))));
        sample.texts.push_back(std::string(Trim_Right(item.substr(colon + 1))));
      }
    }
  }
  for (int k = 0; k < 6; ++k) {
    if (!Read_Numor_Block(text, pos, Block_F, k + 1, b)) return;
    // An empty block is no fault: its section keeps n_items at 0 and the next block is read.
    if (b.n_values <= 0) continue;
    Info_Section& s = info.sections[static_cast<std::size_t>(f_sections[k])];
    s.n_items = b.n_values;
    // Sized by the values before any label is placed, so a value without a label has a blank name.
    // Write_Numor_Info leaves such values out.
    s.item_names.assign(static_cast<std::size_t>(b.n_values), std::string());
    // Text lines 2 ... t label the values, five 16-column names a line;
    // names beyond the values are not kept.
    for (std::size_t j = 1; j < b.text.size(); ++j)
      for (std::size_t f = 0; f < 5; ++f) {
        // The second name (f = 1) of the second label line (j = 2) is item 5 * 1 + 1 = 6, taken
        // from columns 17 to 32.
        const std::size_t item = 5 * (j - 1) + f;
        // Leaves the inner loop only; any further label line stops here at its first name.
        if (item >= s.item_names.size()) break;
        s.item_names[item] = std::string(Trim_Right(
            Text_Columns(b.text[j], static_cast<int>(16 * f + 1), static_cast<int>(16 * f + 16))));
      }
    s.reals = b.rvalues;
  }
  if (!Read_Numor_Block(text, pos, Block_J, 1, b)) return;
  if (b.n_values > 0) {
    Info_Section& counts = info.sections[8];
    counts.n_items = b.n_values;
    // One name stands for the whole list of counts. Its leading blank reaches the report, because
    // the printer trims on the right only.
    counts.item_names = {" N. of Counts"};
    counts.ints = b.ivalues;
  }
}

void Read_Numor_Nx13_Info(const std::string& file, Block_Numor_Type& info) {
  Numor_Text text;
  const std::string name(Trim_Right(file));
  // The result of the load is not tested here. A file that gives no lines is reported by the
  // overload called below, which first clears the error flag and takes the name for its message
  // from text.file.
  Load_Numor_Text(name, text);
  text.file = name;
  Read_Numor_Nx13_Info(text, info);
}

namespace {

const std::string dash_line = " " + std::string(75, '-');

// A text field at its whole fixed length: cut, or blank-padded on the right.
std::string padded(std::string_view t, std::size_t length) {
  std::string s(t.substr(0, std::min(length, t.size())));
  s.resize(length, ' ');
  return s;
}

void header(std::ostream& out, std::string_view title, int numor, std::string_view instrument) {
  out << dash_line << '\n'
      << title << Write_I(numor, 6) << " of instrument " << Trim_Right(instrument) << '\n'
      << dash_line << "\n \n";
}

// With full set the texts print at their whole fixed lengths, trailing blanks included, as the
// detailed reports need; otherwise they are trimmed.
void text_lines(std::ostream& out, const std::string& header_text, const std::string& title,
                const std::string& instrument, const std::string& scan_type, bool full) {
  auto field = [&](const std::string& t, std::size_t length) {
    return full ? padded(t, length) : std::string(Trim_Right(t));
  };
  out << "         HEADER: " << field(header_text, Numor_Header_Length) << '\n'
      << "          TITLE: " << field(title, Numor_Title_Length) << '\n'
      << "      INTRUMENT: " << field(instrument, Numor_Instrument_Length) << '\n'
      << "      SCAN_TYPE: " << field(scan_type, Numor_Scan_Type_Length) << '\n';
}

// The value is right-aligned in 14 columns with 3 decimals: -2 prints as eight blanks and
// "-2.000". The unit follows at once, so it must bring its own leading blank.
void line_f(std::ostream& out, std::string_view label, float value, std::string_view unit = {}) {
  out << label << Write_F(value, 14, 3) << unit << '\n';
}

// A template because powder and single-crystal numors are separate types that share these field
// names.
template <class Record>
void conditions(std::ostream& out, const Record& n, bool voltmeter) {
  line_f(out, "    Temp-SETPNT: ", n.temp_setpoint, " Kelvin");
  line_f(out, "    Temp-REGUL.: ", n.temp_regulation, " Kelvin");
  line_f(out, "    Temp-SAMPLE: ", n.temp_sample, " Kelvin");
  if (voltmeter) line_f(out, "      VOLTMETER: ", n.voltmeter);
  line_f(out, " Magnetic Field: ", n.magnetic_field);
}

const char* const angle_labels[] = {"      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ",
                                    "    ANGLE_GAMMA: ", "      ANGLE_PSI: "};
const char* const scan_labels[] = {"     SCAN_START: ", "     SCAN_STEP : ", "     SCAN_WIDTH: "};

template <class Record>
void sizes(std::ostream& out, const Record& n) {
  out << "  Calc. angl. type: " << Write_I(n.calc_angle_type, 6) << '\n'
      << "  Principal  angle: " << Write_I(n.principal_angle, 6) << '\n'
      << "  Number of frames: " << Write_I(n.n_frames, 6) << '\n'
      << "  Number of angles: " << Write_I(n.n_angles, 6) << '\n'
      << "  Number of pixels: " << Write_I(n.n_pixels, 6) << '\n';
}

// A value of the array, 0 where the array lacks it.
float value_at(const Column_Array<float>& a, int i, int j) {
  // The report loops run over n_frames and n_pixels, not over the size of the array, so an index
  // outside it has to be caught before a(i, j) is read.
  return i >= 0 && j >= 0 && i < a.rows() && j < a.cols() ? a(i, j) : 0.0f;
}

// Halves go away from zero: 100.5 becomes 101.
long long rounded(double x) { return std::llround(x); }

// The unit is filled up to four characters, so "deg" gives " deg " and the line ends in a blank.
std::string scan_unit(const SXtal_Numor_Type& n) {
  if (Trim_Right(n.scan_type) == "phi") return " r.l.u.";
  return " " + padded(Current_Instrm.angl_units, 4);
}

void sxtal_vectors(std::ostream& out, std::string_view label, const Vec3F& v) {
  out << label;
  for (float x : v) out << Write_F(x, 8, 3);
  out << '\n';
}

void ub_block(std::ostream& out, const Mat3F& ub) {
  out << " \n       ORIENTATION MATRIX  UB\n"
      << " " << std::string(38, '-') << "\n \n";
  // One row of the matrix a line, each value in 12 columns with 7 decimals.
  for (const auto& row : ub) {
    out << "  ";
    for (float x : row) out << Write_F(x, 12, 7);
    out << '\n';
  }
  out << " \n";
}

}  // namespace

// The short powder form leaves out the scan width, the angles, the voltmeter and the counts.
void Write_PowderNumor_Info(const Powder_Numor_Type& n, std::ostream& out) {
  header(out, " ---  Header Information about the NUMOR: ", n.numor, n.instrument);
  text_lines(out, n.header, n.title, n.instrument, n.scan_type, false);
  line_f(out, "     SCAN_START: ", n.scan[0]);
  line_f(out, "     SCAN_STEP : ", n.scan[1]);
  line_f(out, "      MONITOR: ", n.monitor);
  line_f(out, "    TIME(seg): ", n.time);
  conditions(out, n, false);
  out << " \n";
}

void Write_PowderNumor_Details(const Powder_Numor_Type& n, std::ostream& out) {
  header(out, " ---  Information about the NUMOR: ", n.numor, n.instrument);
  text_lines(out, n.header, n.title, n.instrument, n.scan_type, true);
  // Runs in step with angle_labels, so the order of the labels must follow that of n.angles.
  for (std::size_t i = 0; i < 5; ++i) line_f(out, angle_labels[i], n.angles[i]);
  for (std::size_t i = 0; i < 3; ++i) line_f(out, scan_labels[i], n.scan[i]);
  line_f(out, "      MONITOR: ", n.monitor);
  line_f(out, "    TIME(min): ", n.time);
  conditions(out, n, true);
  out << " \n";
  sizes(out, n);
  out << " \n  Profile with all counts in detector: \n";
  for (int k = 0; k < n.n_frames; ++k)
    for (int i = 0; i < n.n_pixels; ++i) {
      out << Write_I(rounded(value_at(n.counts, i, k)), 8);
      // Ten counts a line, and the last pixel of a frame ends its line too: 25 pixels give lines
      // of 10, 10 and 5. Both conditions share one line end, so 20 pixels leave no empty line.
      if ((i + 1) % 10 == 0 || i + 1 == n.n_pixels) out << '\n';
    }
}

void Write_SXtalNumor_Info(const SXtal_Numor_Type& n, std::ostream& out) {
  header(out, " ---  Information about the NUMOR: ", n.numor, n.instrument);
  text_lines(out, n.header, n.title, n.instrument, n.scan_type, false);
  sxtal_vectors(out, "      HKL(Min.): ", n.hkl_min);
  sxtal_vectors(out, "      HKL(Max.): ", n.hkl_max);
  const std::string unit = scan_unit(n);
  for (std::size_t i = 0; i < 3; ++i) line_f(out, scan_labels[i], n.scan[i], unit);
  conditions(out, n, true);
  ub_block(out, n.ub);
}

void Write_SXtalNumor_Details(const SXtal_Numor_Type& n, std::ostream& out) {
  header(out, " ---  Information about the NUMOR: ", n.numor, n.instrument);
  text_lines(out, n.header, n.title, n.instrument, n.scan_type, true);
  out << "  COUPLING_FACT: " << Write_F(n.coupling_factor, 8, 3) << '\n';
  sxtal_vectors(out, "      HKL(Min.): ", n.hkl_min);
  sxtal_vectors(out, "      HKL(Max.): ", n.hkl_max);
  sxtal_vectors(out, "      DELTA-hkl: ", n.delta_hkl);
  const std::string angle_unit = " " + padded(Current_Instrm.angl_units, 4);
  for (std::size_t i = 0; i < 5; ++i) line_f(out, angle_labels[i], n.angles[i], angle_unit);
  const std::string unit = scan_unit(n);
  for (std::size_t i = 0; i < 3; ++i) line_f(out, scan_labels[i], n.scan[i], unit);
  line_f(out, "         PRESET: ", n.preset);
  conditions(out, n, true);
  ub_block(out, n.ub);
  sizes(out, n);
  out << " \n  Profile with all counts in detector: \n";
  for (int k = 0; k < n.n_frames; ++k) {
    // Row 2 is held back here and printed after the loop as a whole number, just before the sum of
    // the counts.
    for (int r : {0, 1, 3, 4}) out << Write_F(value_at(n.frame_values, r, k), 12, 2);
    double sum = 0;
    // Summed in double and rounded once at the end: three counts of 7.5 give 22.5, printed as 23,
    // while rounding each one first would give 24.
    for (int i = 0; i < n.n_pixels; ++i) sum += value_at(n.counts, i, k);
    out << Write_I(rounded(value_at(n.frame_values, 2, k)), 8) << Write_I(rounded(sum), 8) << '\n';
  }
}

void Write_Numor_Info(const Block_Numor_Type& info, std::ostream& out) {
  static const char* const titles[] = {"#---- Sample Information ----#",
                                       "#---- Diffractometer Optics and Reactor Parameters ----#",
                                       "#---- Monochromator Motor Parameters ----#",
                                       "#---- Diffractometer Motor Parameters ----#",
                                       "#---- Detector and DAS Parameters ----#",
                                       "#---- Data Acquisition Flags ----#",
                                       "#---- Data Acquisition Parameters ----#",
                                       "#---- Sample Status ----#",
                                       "#---- Counts Information ----#"};
  // This and the next two accessors give a blank or 0 beyond the end of a list, so a section whose
  // n_items exceeds its lists still prints.
  auto name_of = [](const Info_Section& s, std::size_t i) {
    return i < s.item_names.size() ? std::string(Trim_Right(s.item_names[i])) : std::string();
  };
  auto real_of = [](const Info_Section& s, std::size_t i) {
    return i < s.reals.size() ? static_cast<double>(s.reals[i]) : 0.0;
  };
  auto int_of = [](const Info_Section& s, std::size_t i) {
    return i < s.ints.size() ? s.ints[i] : 0;
  };
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge loop
  // bound.
  auto count_of = [](const Info_Section& s) {
    return static_cast<std::size_t>(std::max(s.n_items, 0));
  };
  // Written with at least six digits: 42 prints as 000042.
  out << "#### Numor Information ####\n"
      << "Numor: " << Write_I(info.numor, 6, 6) << '\n';
  std::string line = "Instrument: " + std::string(Trim_Right(info.instrument));
  // Filled, or cut, to 49 characters, so that "Date: " starts in column 50.
  line.resize(49, ' ');
  out << line << "Date: " << Trim_Right(info.date) << '\n'
      << "Experimental Name: " << Trim_Right(info.experiment_name) << "\n \n";
  const Info_Section& sample = info.sections[0];
  out << titles[0] << '\n';
  // Sample items print even when their name is blank, unlike those of the other sections.
  for (std::size_t i = 0; i < count_of(sample); ++i)
    out << name_of(sample, i) << ": "
        << (i < sample.texts.size() ? std::string(Trim_Right(sample.texts[i])) : std::string())
        << '\n';
  out << " \n";
  const std::string instrument(Trim_Right(info.instrument));
  // block counts from 1, so block 7 prints sections[6] under titles[6].
  auto real_section = [&](int block, int digits) {
    const Info_Section& s = info.sections[static_cast<std::size_t>(block - 1)];
    out << titles[block - 1] << '\n';
    for (std::size_t i = 0; i < count_of(s); ++i)
      if (!name_of(s, i).empty())
        out << name_of(s, i) << ": " << text::Write_G(real_of(s, i), 15, digits) << '\n';
    out << " \n";
  };
  const Info_Section& counts = info.sections[8];
  // The name must match exactly, capitals included. For any other instrument the report ends after
  // the sample information.
  if (instrument == "Nx13") {
    // Block 6 is left out because the Nx13 reader fills no flags.
    for (int block : {2, 3, 4, 5, 7, 8}) real_section(block, 8);
    // Prints how many counts there are, not the counts themselves.
    out << titles[8] << '\n' << name_of(counts, 0) << ": " << Write_I(counts.n_items, 8) << "\n \n";
  } else if (instrument == "Nx02") {
    const Info_Section& flags = info.sections[5];
    out << titles[5] << '\n';
    for (std::size_t i = 0; i < count_of(flags); ++i)
      if (!name_of(flags, i).empty())
        out << name_of(flags, i) << ": " << Write_I(int_of(flags, i), 6) << '\n';
    out << " \n";
    real_section(7, 4);
    out << titles[8] << '\n';
    // Each of the three integers has its own factor: 120000 in second place prints as 2, and 12500
    // in third place as 12.5.
    const double scale[] = {1.0, 1.0 / 60000.0, 0.001};
    for (std::size_t i = 0; i < 3; ++i)
      out << name_of(counts, i) << ": "
          << text::Write_G(static_cast<double>(int_of(counts, i)) * scale[i], 15, 4) << '\n';
    out << " \n";
  }
}

}  // namespace orbelin::instrument
