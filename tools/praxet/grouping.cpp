/*
 * Sorts the numors read by one command into groups and writes one pattern file a group.
 * Write_Groups collects numbers, sample temperatures and set points in list order, so that index i
 * means the same numor in each vector; Group_Numors turns the temperatures into group numbers and
 * Output_File_Names makes the names from them. Each group is then converted, shifted and written
 * in turn, while the single-crystal instruments leave for one grid over the whole list. Library
 * errors come back through the shared Instrm_Error and Pattern_Error, and failures are gathered in
 * run.failed.
 */
#include "tools/praxet/grouping.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/calibration.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/powder_patterns.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/patterns/pattern_writers.h"
#include "orbelin/text/console_messages.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"
#include "tools/praxet/detector_image.h"
#include "tools/praxet/reciprocal_grid.h"

namespace tools::praxet {

namespace instrument = orbelin::instrument;
namespace patterns = orbelin::patterns;
namespace text = orbelin::text;
using instrument::Instrm_Error;

// The order of the tests is the precedence: without add mode neither block size nor width is
// looked at, so a block size kept from an earlier command does no harm, and a block size wins over
// a width.
Numor_Groups Group_Numors(const Retrieval_Settings& s, const std::vector<float>& T) {
  Numor_Groups g;
  const int k = static_cast<int>(T.size());
  g.group.assign(T.size(), 1);
  if (!s.add_mode) {
    for (int i = 0; i < k; ++i) g.group[static_cast<std::size_t>(i)] = i + 1;
    g.count = k;
  } else if (s.block_size >= 1) {
    const int N = s.block_size;
    // Integer division here and in the count: seven numors with N = 3 get groups 1 1 1 2 2 2 3 and
    // count 2, so loops up to count stop before the short block.
    for (int i = 0; i < k; ++i) g.group[static_cast<std::size_t>(i)] = i / N + 1;
    g.count = k / N;
  } else if (s.temperature_width > 0 && k > 0) {
    // Windows of width 2 dT from Tmin - dT, each closed below and open
    // above, so that every temperature lies in exactly one.
    const double dT = s.temperature_width;
    const double tmin = *std::min_element(T.begin(), T.end());
    std::vector<long long> window(T.size());
    std::set<long long> used;
    for (std::size_t i = 0; i < T.size(); ++i) {
      // Tmin lies at the centre of window 0, so no index is negative. With dT = 1, temperatures
      // 10, 16.5 and 10.9 give 0.5, 3.75 and 0.95, hence windows 0, 3 and 0.
      window[i] = static_cast<long long>(std::floor((T[i] - tmin + dT) / (2 * dT)));
      used.insert(window[i]);
    }
    std::map<long long, int> number;
    // The set runs in ascending order, so group numbers rise with temperature and skip empty
    // windows: windows 0 and 3 become groups 1 and 2.
    for (long long w : used) number.emplace(w, static_cast<int>(number.size()) + 1);
    for (std::size_t i = 0; i < T.size(); ++i) g.group[i] = number[window[i]];
    g.count = static_cast<int>(number.size());
  } else {
    // The groups were all set to 1 at the start. An empty list in add mode without blocks also
    // ends here, with one group that has no numor.
    g.count = 1;
  }
  return g;
}

std::vector<std::string> Output_File_Names(const Retrieval_Settings& s, const Numor_Groups& groups,
                                           const std::vector<int>& numbers,
                                           const std::vector<float>& setpoints) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  const std::string code(text::Trim(s.code));
  std::string stem = code;
  for (int g = 1; g <= groups.count; ++g) {
    // Stays -1 for a group without numors; the set points and numbers must not be indexed then.
    int first = -1;
    for (std::size_t i = 0; i < groups.group.size(); ++i)
      if (groups.group[i] == g) {
        first = static_cast<int>(i);
        break;
      }
    if (s.temperature_label) {
      if (first >= 0)
        stem = code + "_" + text::Write_I(orbelin::math::Nint(setpoints[static_cast<std::size_t>(first)]), 4, 4);
    } else if (s.add_mode) {
      stem = code + "_" + text::Write_I(g, 4, 4);
    } else if (first >= 0) {
      stem = code + "_" + text::Write_I(numbers[static_cast<std::size_t>(first)], 6, 6);
    }
    std::string name = stem;
    // Set points 299.6 and 300.4 both round to 0300, so the second group becomes 0300_0002. Names
    // are compared before the detector and the extension are added, as these are the same for the
    // whole command.
    if (taken.count(name) != 0) name += "_" + text::Write_I(g, 4, 4);
    taken.insert(name);
    if (s.detector >= 1) name += "_Det_" + text::Write_I(s.detector, 3, 3);
    // Write_Groups picks the writer, and the test for an earlier output, by these same two
    // settings; change them together.
    if (!s.format_given || s.format_code == 1)
      name += ".xys";
    else if (s.format_code == 0 || s.format_code == 2)
      name += ".dat";
    names.push_back(name);
  }
  return names;
}

namespace {

std::string free_form(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The single-crystal path: the grid of every numor of the list.
void write_grid(Praxet_Run& run, Numor_List& list) {
  const Retrieval_Settings& s = run.settings;
  run.console() << " => Now we have to construct I(qh,qk,ql)\n";
  if (list.sxtal_numors.empty()) {
    Error_Message(run, " Number of Numors in the List was zero!");
    run.failed = true;
    return;
  }
  const auto& first = list.sxtal_numors.front();
  // The wavelength read with the UB matrix counts only when the matrix itself was read; otherwise
  // the first numor's value stands for the whole list.
  const float wave = s.ub_read && s.ub_wavelength_read ? s.ub_wavelength : first.wavelength;
  instrument::Init_Err_Instrm();
  instrument::Set_Current_Instrm_UB(wave, s.ub_read ? s.ub : first.ub);
  if (Instrm_Error.flag) {
    Error_Message(run, Instrm_Error.message);
    run.failed = true;
    return;
  }
  const std::string inst = text::Upper_Case(text::Trim(s.instrument));
  if (inst == "NX12")
    instrument::Set_Diffractometer_Params(760.0f, 2.5f, 1.56f, 640, 256, 3);
  else
    instrument::Set_Diffractometer_Params(488.0f, 2.0f, 2.0f, 32, 32, 2);
  int status = 0;
  if (!Reciprocal_Grid_Of_Numors(list.sxtal_numors, list.size(), status, *run.in, run.console(),
                                 run.work_folder))
    run.failed = true;
}

}  // namespace

// A failed conversion, backup or write marks the run as failed and goes on with the next group; an
// instrument without a branch here ends the call.
void Write_Groups(Praxet_Run& run, Numor_List& list) {
  const Retrieval_Settings& s = run.settings;
  const int k = list.size();
  std::vector<float> sample_t, setpoints;
  std::vector<int> numbers;
  for (int i = 0; i < k; ++i) {
    numbers.push_back(list.numor(i));
    if (list.powder) {
      sample_t.push_back(list.powder_numors[static_cast<std::size_t>(i)].temp_sample);
      setpoints.push_back(list.powder_numors[static_cast<std::size_t>(i)].temp_setpoint);
    } else {
      sample_t.push_back(list.sxtal_numors[static_cast<std::size_t>(i)].temp_sample);
      setpoints.push_back(list.sxtal_numors[static_cast<std::size_t>(i)].temp_setpoint);
    }
  }
  const Numor_Groups groups = Group_Numors(s, sample_t);
  run.console() << " => CPU-time for copying-reading data: "
                << text::Write_F(Seconds_Since(run.command_start), 8, 2) << " seconds\n";
  const std::string code(text::Trim(s.code));
  if (groups.count >= 6) {
    const std::string list_name = run.output_path(code + ".buf");
    // Commands that share a code add to the same open list; another code first puts the old list
    // in place. After a failed opening the pointer is dropped, so names are not listed and a later
    // command tries again.
    if (!run.list_file || run.list_file_name != list_name) {
      Close_List_File(run);
      run.list_file = std::make_unique<orbelin::text::Replacing_File>(list_name);
      run.list_file_name = list_name;
      if (!run.list_file->is_open()) {
        Error_Message(run, "Cannot write the list file " + list_name + ": " + run.list_file->reason());
        run.failed = true;
        run.list_file.reset();
      }
    }
  }
  const std::vector<std::string> names = Output_File_Names(s, groups, numbers, setpoints);
  const std::string inst = text::Upper_Case(text::Trim(s.instrument));
  if (inst == "NX07" || inst == "NX08" || inst == "NX12") {
    write_grid(run, list);
    return;
  }
  // The default of -1 falls below the limit and means no normalisation.
  const std::optional<float> norm =
      s.normalisation > 0.01f ? std::optional<float>(s.normalisation) : std::nullopt;
  patterns::Diffraction_Pattern pattern;
  for (int g = 1; g <= groups.count; ++g) {
    const std::string& name = names[static_cast<std::size_t>(g - 1)];
    std::vector<bool> active(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) active[static_cast<std::size_t>(i)] = groups.group[static_cast<std::size_t>(i)] == g;
    // The calibration of the group, when one is given and can be read.
    instrument::Detector_Calibration cal;
    bool calibrated = false;
    if (!s.calibration_file.empty()) {
      // Read afresh for each group. A failed reading fails the run, but the conversion is still
      // called, with a null calibration.
      instrument::Read_Calibration_File(s.calibration_file, inst, cal);
      calibrated = !Instrm_Error.flag;
      if (!calibrated) {
        Error_Message(run, Instrm_Error.message);
        run.failed = true;
      }
    }
    const instrument::Detector_Calibration* c = calibrated ? &cal : nullptr;
    if (inst == "NX02" || inst == "NX13") {
      if (calibrated) run.console() << " => Calibration file: " << s.calibration_file << '\n';
      // Here norm only decides whether to normalise; the value passed is the signed one. Angular
      // positions take precedence over the permutation, and both need a calibration.
      instrument::Powder_Numors_to_Pattern(
          list.powder_numors, k, active, pattern,
          norm ? std::optional<float>(s.signed_normalisation) : std::nullopt, std::nullopt, c,
          calibrated && s.angular_positions,
          calibrated && !s.angular_positions && s.permutation);
    } else if (inst == "NX01") {
      instrument::Powder_Numors_to_Pattern(list.powder_numors, k, active, pattern, norm,
                                           std::nullopt, c);
    } else if (inst == "NX05") {
      instrument::Powder_Numors_to_Pattern(
          list.powder_numors, k, active, pattern, norm,
          s.detector >= 1 ? std::optional<int>(s.detector) : std::nullopt, c);
    } else if (inst == "NX03") {
      std::string reason;
      if (calibrated && !Write_Calibration_Image(cal, run.output_path("calib_nx03.bin"), &reason)) {
        Error_Message(run, "Cannot write the calibration image calib_nx03.bin: " + reason);
        run.failed = true;
      }
      // Every group replaces "nx03.bin": the file holds the last group's image.
      Detector_Image_Integration(list.powder_numors, k, active, s.excluded_detectors, pattern, norm,
                                 s.percentage, c, run.output_path("nx03.bin"), run.console());
    } else {
      text::Console_Info_Message(run.console(), "Not yet implemented");
      run.failed = true;
      return;
    }
    // Leaving before the file steps keeps an existing file of this name untouched.
    if (Instrm_Error.flag) {
      Error_Message(run, Instrm_Error.message);
      run.console() << " => No file written for " << name << '\n';
      run.failed = true;
      continue;
    }
    run.console() << " => Writing file: " << name << '\n';
    // The limits move with the points, so that the range still matches the shifted x values.
    for (float& x : pattern.x) x += s.zero_shift;
    pattern.x_min += s.zero_shift;
    pattern.x_max += s.zero_shift;
    run.console() << " => Zero_Shift: " << free_form(s.zero_shift) << '\n';
    patterns::Init_Err_Pattern();
    const std::string path = run.output_path(name);
    // A pattern file of the user's under this name is kept as NAME.bak: an
    // earlier run's file is told by the whole lines of its form's heading
    // (the XYS file names itself on its fourth line; the numor form opens
    // with the pattern's title over its column heading; the plain form's
    // first line is the range and the title).
    const std::string title(text::Trim_Right(pattern.title));
    // Each test mirrors the heading of the writer chosen below. If a writer's heading changes, its
    // test must follow, or the program's own earlier files would be taken for the user's.
    text::Own_Output_Test own;
    if (s.format_given && s.format_code == 0)
      own = text::Line_Layouts_Test({" {14} {14} {14}  " + text::Layout_Literal(title)}, 1);
    else if (s.format_given && s.format_code == 2)
      own = text::Whole_Lines_Test(
          {title, "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor"}, 3);
    else
      own = text::Whole_Lines_Test({"XYDATA", "FILE: " + std::string(text::Trim_Right(path))}, 4);
    const text::Kept_File kept = text::Keep_User_File(path, own);
    if (kept.action != text::Keep_Action::None) run.console() << kept.message(name) << '\n';
    // This must come before the writers: when the old file could not be kept, the group is skipped
    // rather than written over it.
    if (kept.action == text::Keep_Action::Failed) {
      run.failed = true;
      continue;
    }
    if (s.format_given && s.format_code == 0) {
      patterns::Write_Pattern_Plain(path, pattern);
    } else if (s.format_given && s.format_code == 2) {
      patterns::Write_Pattern_Numor_Format(path, pattern);
    } else {
      // The excluded cells are passed to this writer alone; the other two forms get the pattern
      // without them being named.
      patterns::Write_Pattern_XYS(path, pattern, s.excluded_cells);
    }
    if (patterns::Pattern_Error.flag) {
      Error_Message(run, patterns::Pattern_Error.message);
      run.failed = true;
    } else if (run.list_file) {
      *run.list_file << name << '\n';  // only the files written
    }
  }
}

}  // namespace tools::praxet
