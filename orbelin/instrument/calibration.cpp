/*
 * Reads detector calibration files into a Detector_Calibration record, with one reader for each
 * instrument. The entry points that take an instrument name wrap a file or a text in a Line_Source
 * and go through dispatch, which resets the record and the error state before choosing the reader;
 * the four named after an instrument call their reader directly. A reader clears Calibration_Read
 * at its start and sets it as its last step, so an early return leaves it false. The Nx13 reader
 * also fills the shared Cell_Order, which the other readers leave alone.
 */
#include "orbelin/instrument/calibration.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "orbelin/instrument/numor_support.h"
#include "orbelin/math/sorting.h"
#include "orbelin/patterns/line_source.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

using support::Fail;

// Both names are references into Calibration_Module, so this clears the shared instance itself and
// not a copy.
void Reset_Calibration_State() {
  Calibration_Read = false;
  Cell_Order.clear();
}

namespace {

// The numbers of a line (blank-separated); false when a word is no number.
bool numbers(std::string_view line, std::vector<float>& values) {
  std::array<float, 300> reals{};
  std::array<int, 300> integers{};
  int count = 0;
  text::GETNUM(line, reals, integers, count);
  values.assign(reals.begin(), reals.begin() + count);
  // GETNUM reports a bad word through the shared String_Error, so the flag has to be read here,
  // before another text call can change it.
  return !text::String_Error.flag;
}

// The first line holding the word (case-sensitive), or -1.
int line_with(const std::vector<std::string>& lines, std::string_view word) {
  // The word may stand anywhere in a line, inside a longer word too: "effic" also finds
  // "efficiencies". The first match from the top of the file wins, so a title holding the word
  // would count as the section line.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(word) != std::string::npos) return static_cast<int>(i);
  return -1;
}

// Cells that the file does not mention keep these values: efficiency 1 and the given active flag.
// Nx03 starts with its cells inactive because its zone lines switch cells on; Nx01 and Nx05 start
// active and have cells switched off by a negative efficiency.
void defaults(Detector_Calibration& cal, const char* name, int detectors, int cells, bool active) {
  cal.instrument = name;
  cal.n_detectors = detectors;
  cal.n_cells = cells;
  cal.positions.assign(static_cast<std::size_t>(detectors), 0.0f);
  cal.efficiencies.resize(cells, detectors, 1.0f);
  cal.active.resize(cells, detectors, active);
}

// Empties the arrays but leaves the instrument name and the counts in place. After a failed Nx03
// read n_detectors is still 128 while positions is empty, so test Calibration_Read before looping
// over the counts.
void release(Detector_Calibration& cal) {
  cal.positions.clear();
  cal.efficiencies.clear();
  cal.active.clear();
}

// Has to run after the efficiencies are stored. The negative value itself stays in the record, and
// an efficiency of exactly 0 does not switch a cell off here, unlike in the Nx13 reader.
void negative_inactive(Detector_Calibration& cal) {
  for (int d = 0; d < cal.n_detectors; ++d)
    for (int c = 0; c < cal.n_cells; ++c)
      if (cal.efficiencies(c, d) < 0) cal.active(c, d) = false;
}

// The lines of the file, or false with the reader's message.
bool file_lines(const patterns::Line_Source& source, std::vector<std::string>& lines,
                const std::string& message) {
  lines.clear();
  for (int i = 1; i <= source.line_count(); ++i) lines.emplace_back(source.line(i));
  if (lines.empty()) return Fail(message);
  return true;
}

// The start of every reader (dispatch has cleared Instrm_Error).
void start(Detector_Calibration& cal) {
  Calibration_Read = false;
  cal = Detector_Calibration{};
}

void read_nx01(const patterns::Line_Source& source, Detector_Calibration& cal) {
  start(cal);
  std::vector<std::string> lines;
  if (!file_lines(source, lines, " Problems reading Calibration File for Nx01 Instrument")) return;
  defaults(cal, "Nx01", 25, 1, true);
  std::vector<float> v;
  // Exactly 25 numbers are required, so a longer line is refused as well as a shorter one.
  if (lines.size() < 2 || !numbers(lines[1], v) || v.size() != 25) {
    Fail(" Problems reading Positions of Detectors for Nx01 Instrument");
    return;
  }
  cal.positions = v;
  if (lines.size() < 3 || !numbers(lines[2], v) || v.size() != 25) {
    Fail(" Problems reading Efficiency values for Detectors of Nx01 Instrument");
    return;
  }
  for (int d = 0; d < 25; ++d) cal.efficiencies(0, d) = v[static_cast<std::size_t>(d)];
  negative_inactive(cal);
  Calibration_Read = true;
}

void read_nx03(const patterns::Line_Source& source, Detector_Calibration& cal) {
  start(cal);
  std::vector<std::string> lines;
  if (!file_lines(source, lines, " Problems reading Calibration File for Nx03 Instrument")) return;
  defaults(cal, "Nx03", 128, 128, false);
  const auto fail = [&](const char* message) {
    release(cal);
    Fail(message);
  };
  std::vector<float> v;
  // Positions: up to six numbers a line until 128 are filled.
  int at = line_with(lines, "angles");
  if (at < 0) return fail(" Problems reading Angles positions for Detectors in Nx03 Instrument");
  std::size_t filled = 0;
  // 128 positions at six a line take 21 full lines and two values of a 22nd; further values there
  // are dropped. A blank line inside the section is an error, not a separator.
  for (std::size_t i = static_cast<std::size_t>(at) + 1; i < lines.size() && filled < 128; ++i) {
    if (!numbers(lines[i], v) || v.empty())
      return fail(" Problems reading Angles positions for Detectors in Nx03 Instrument");
    for (std::size_t k = 0; k < v.size() && k < 6 && filled < 128; ++k)
      cal.positions[filled++] = v[k];
  }
  // Active zones: one line of four integers per pair of detectors.
  at = line_with(lines, "zones");
  if (at < 0) return fail(" Problems reading Zones values for Detectors in Nx03 Instrument");
  int detector = 0;
  for (std::size_t i = static_cast<std::size_t>(at) + 1; i < lines.size() && detector < 128; ++i) {
    // The numbers arrive as floats, so whole values are checked before the casts. The first two
    // must lie in the range of the first detector of the pair, 1 to 128, and the last two in that
    // of the second, 129 to 256.
    bool ok = numbers(lines[i], v) && v.size() == 4;
    for (std::size_t k = 0; ok && k < 4; ++k) ok = v[k] == std::trunc(v[k]);
    if (!ok || !(v[0] > 0 && v[1] <= 128 && v[2] >= 129 && v[3] <= 256))
      return fail(" Problems reading active zones for Detectors in Nx03 Instrument");
    const int a = static_cast<int>(v[0]), b = static_cast<int>(v[1]);
    const int c = static_cast<int>(v[2]), d = static_cast<int>(v[3]);
    for (int cell = a; cell <= b; ++cell) cal.active(cell - 1, detector) = true;
    // The second detector is numbered from its far end: 257 - n turns 256 into cell 1 and 129 into
    // cell 128. For c = 129 and d = 192 the active cells are 65 to 128.
    for (int cell = 257 - d; cell <= 257 - c; ++cell) cal.active(cell - 1, detector + 1) = true;
    detector += 2;
  }
  // Efficiencies: per detector 21 lines of six values and a line of two.
  at = line_with(lines, "efficiencies");
  if (at < 0) return fail(" Problems reading Efficiencies values for Detectors in Nx03 Instrument");
  // Collects the values of one detector until a line of two closes it: 21 * 6 + 2 = 128. Places
  // the file does not fill stay at 1.
  std::array<float, 128> buffer;
  buffer.fill(1.0f);
  std::size_t in_buffer = 0;
  detector = 0;
  for (std::size_t i = static_cast<std::size_t>(at) + 1; i < lines.size(); ++i) {
    if (!numbers(lines[i], v))
      return fail(" Problems reading Efficiencies values for Detectors in Nx03 Instrument");
    // A blank line ends the section. Detectors not reached by then keep efficiency 1 from
    // defaults.
    if (v.empty()) break;
    if (v.size() != 6 && v.size() != 2)
      return fail(" Problems reading Efficiencies values for Detectors in Nx03 Instrument");
    for (float x : v)
      if (in_buffer < 128) buffer[in_buffer++] = x;
    if (v.size() == 2) {
      // Detectors beyond 128 are read but not stored. The index starts at 0, so odd indices are
      // the reversed ones: cell 0 of detector index 1 takes buffer[127].
      if (detector < 128)
        for (int cell = 0; cell < 128; ++cell)
          cal.efficiencies(cell, detector) = detector % 2 == 0
                                                 ? buffer[static_cast<std::size_t>(cell)]
                                                 : buffer[static_cast<std::size_t>(127 - cell)];
      ++detector;
      // Without this refill a short block would inherit values of the detector before it.
      buffer.fill(1.0f);
      in_buffer = 0;
    }
  }
  negative_inactive(cal);
  Calibration_Read = true;
}

void read_nx05(const patterns::Line_Source& source, Detector_Calibration& cal) {
  start(cal);
  std::vector<std::string> lines;
  if (!file_lines(source, lines, " Problems reading Calibration File for Nx05 Instrument")) return;
  defaults(cal, "Nx05", 9, 64, true);
  const char* positions = " Problems reading Angles positions for Detectors in Nx05 Instrument";
  const char* efficiencies =
      " Problems reading Efficiencies values for Detectors in Nx05 Instrument";
  const auto fail = [&](const char* message) {
    release(cal);
    Fail(message);
  };
  // Data lines of a section: blank and "#" lines are passed over.
  const auto data_line = [](const std::string& line, std::string& out) {
    // Only the first 80 characters of a line count. The cut comes before the adjustment, so
    // leading blanks use up part of the 80.
    out =
        text::Adjust_Left(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 80)));
    return !out.empty() && out[0] != '#';
  };
  std::vector<float> v;
  std::string line;
  int at = line_with(lines, "angles");
  if (at < 0) return fail(positions);
  std::size_t filled = 0;
  for (std::size_t i = static_cast<std::size_t>(at) + 1; i < lines.size() && filled < 9; ++i) {
    if (!data_line(lines[i], line)) continue;
    if (!numbers(line, v) || v.size() != 2) return fail(positions);
    // Positions go in by order of the lines; the first number, the detector, must be present but
    // does not choose the place.
    cal.positions[filled++] = v[1];
  }
  at = line_with(lines, "effic");
  if (at < 0) return fail(efficiencies);
  // This section runs to the end of the file, so any later line that is neither blank nor a "#"
  // line must be a triple too.
  for (std::size_t i = static_cast<std::size_t>(at) + 1; i < lines.size(); ++i) {
    if (!data_line(lines[i], line)) continue;
    if (!numbers(line, v) || v.size() != 3) return fail(efficiencies);
    // The detector and the cell must name a cell of the record.
    if (v[0] != std::trunc(v[0]) || v[1] != std::trunc(v[1]) || v[0] < 1 || v[0] > 9 || v[1] < 1 ||
        v[1] > 64)
      return fail(efficiencies);
    // The line gives detector then cell, counted from 1, while the array takes cell then detector,
    // counted from 0: "2 64 0.9" sets efficiencies(63, 1). A repeated pair overwrites the earlier
    // value.
    cal.efficiencies(static_cast<int>(v[1]) - 1, static_cast<int>(v[0]) - 1) = v[2];
  }
  negative_inactive(cal);
  Calibration_Read = true;
}

void read_nx13(patterns::Line_Source& source, bool opened, Detector_Calibration& cal) {
  start(cal);
  const std::string file(text::Trim_Right(source.file_name()));
  if (!opened) {
    Fail(" Problems reading Calibration File: " + file + ", for Nx13 Instrument");
    return;
  }
  const std::string points =
      " Problem reading the number of points of the Nx13 detector in calibration file: " + file;
  std::string_view first;
  // Reading the count line moves the source past it, so the free-format reads below start at the
  // positions.
  if (!source.next(first)) {
    Fail(points);
    return;
  }
  first = first.substr(0, 160);
  // The count is the text between the first "(" and the first ")", for example 40 in "cells (40)".
  // The npos and order tests must come before the substr, whose length would otherwise wrap
  // around.
  const std::size_t open = first.find('('), close = first.find(')');
  int n = 0;
  if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
      !text::Parse_Integer(text::Adjust_Left(first.substr(open + 1, close - open - 1)), n) ||
      n <= 0) {
    Fail(points);
    return;
  }
  // Every value takes at least two characters: a count beyond what the file
  // holds is refused before anything is sized by it.
  const std::string positions_message =
      " Problem reading cell positions of Nx13 detector in calibration file: " + file;
  // With six bytes left a count of 3 passes and a count of 4 is refused.
  if (static_cast<std::size_t>(n) > source.remaining_bytes() / 2) {
    Fail(positions_message);
    return;
  }
  cal.instrument = "Nx13";
  cal.n_detectors = n;
  cal.n_cells = 1;
  // Zeros until the sort below: if a value read fails in between, Cell_Order has n entries but
  // gives no order.
  Cell_Order.assign(static_cast<std::size_t>(n), 0);
  cal.positions.assign(static_cast<std::size_t>(n), 0.0f);
  cal.efficiencies.resize(1, n, 1.0f);
  cal.active.resize(1, n, true);
  patterns::Read_Fault fault;
  if (!patterns::Read_Free_Values(source, cal.positions, fault)) {
    Fail(positions_message);
    return;
  }
  std::vector<float> e(static_cast<std::size_t>(n));
  if (!patterns::Read_Free_Values(source, e, fault)) {
    Fail(" Problem reading efficiencies of Nx13 detector in calibration file: " + file);
    return;
  }
  // The positions stay in file order; only the indices are sorted. Cell_Order[0] is then the cell
  // with the lowest position.
  math::Sort_Index_R(cal.positions, n, Cell_Order);
  for (int c = 0; c < n; ++c) {
    const float v = e[static_cast<std::size_t>(c)];
    // A stored 0.8 becomes 1.25. Zero and negative values are kept as they are, which avoids the
    // division by zero, and the cell goes inactive.
    cal.efficiencies(0, c) = v > 0 ? 1.0f / v : v;
    if (v <= 0) cal.active(0, c) = false;
  }
  Calibration_Read = true;
}

void dispatch(patterns::Line_Source& source, bool opened, std::string_view instrument,
              Detector_Calibration& cal) {
  cal = Detector_Calibration{};
  Init_Err_Instrm();
  // Trailing blanks and case do not matter, so "nx05  " selects Nx05; leading blanks are kept and
  // would prevent a match.
  const std::string name = text::Upper_Case(text::Trim_Right(instrument));
  if (name == "NX01")
    read_nx01(source, cal);
  else if (name == "NX03")
    read_nx03(source, cal);
  else if (name == "NX05")
    read_nx05(source, cal);
  else if (name == "NX13")
    read_nx13(source, opened, cal);
  else
    Fail(" Problems reading Calibration File for " + std::string(text::Trim_Right(instrument)) +
         " Instrument");
}

patterns::Line_Source load(const std::string& file, bool& opened) {
  patterns::Line_Source source;
  opened = source.load(std::string(text::Trim_Right(file)));
  // A file that cannot be loaded becomes an empty source that keeps its name. The line-based
  // readers then report it as having no lines, and Nx13 can still name the file in its message.
  if (!opened) source = patterns::Line_Source(std::string(), std::string(text::Trim_Right(file)));
  return source;
}

}  // namespace

void Read_Calibration_File(const std::string& file, std::string_view instrument,
                           Detector_Calibration& calibration) {
  bool opened = false;
  patterns::Line_Source source = load(file, opened);
  dispatch(source, opened, instrument, calibration);
}

void Read_Calibration_Text(std::string content, std::string file, std::string_view instrument,
                           Detector_Calibration& calibration) {
  patterns::Line_Source source(std::move(content), std::move(file));
  // Text in memory counts as opened, so an empty Nx13 text fails on the number of points and not
  // on opening the file.
  dispatch(source, true, instrument, calibration);
}

void Read_Calibration_Nx01(const std::string& file, Detector_Calibration& calibration) {
  bool opened = false;
  read_nx01(load(file, opened), calibration);
}
void Read_Calibration_Nx03(const std::string& file, Detector_Calibration& calibration) {
  bool opened = false;
  read_nx03(load(file, opened), calibration);
}
void Read_Calibration_Nx05(const std::string& file, Detector_Calibration& calibration) {
  bool opened = false;
  read_nx05(load(file, opened), calibration);
}
void Read_Calibration_Nx13(const std::string& file, Detector_Calibration& calibration) {
  bool opened = false;
  // The Nx13 reader advances the source and takes it by non-const reference, so it needs a named
  // object; the other three accept the temporary from load.
  patterns::Line_Source source = load(file, opened);
  read_nx13(source, opened, calibration);
}

}  // namespace orbelin::instrument
