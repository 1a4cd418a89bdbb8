// The instrument file and the detector calibration files: the first byte
// chooses the file kind, the rest is the file.  Whatever the file, the
// readers must not crash; the current instrument's motor counts never pass
// its 15 and 10 motors (a negative count is allowed: its limits are not
// read), its efficiency table matches its pixel counts (32 x 32 without
// them), and a calibration read without error holds one position per
// detector and a full table.
// Links: orbelin_instrument
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "orbelin/instrument/calibration.h"
#include "orbelin/instrument/current_instrument.h"

using namespace orbelin::instrument;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

// One scratch file for the instrument reader, which reads a path.
const std::string& scratch() {
  static const std::string path = [] {
    std::string t = (std::filesystem::temp_directory_path() / "instrument-fuzz-XXXXXX").string();
    const int fd = mkstemp(t.data());
    if (fd >= 0) close(fd);
    return t;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
  const int which = data[0] % 5;
  Init_Err_Instrm();
  if (which == 0) {
    {
      std::ofstream out(scratch(), std::ios::binary | std::ios::trunc);
      out << content;
    }
    Reset_Current_Instrm();
    Read_Current_Instrm(scratch());
    check(Instrm_Error.message.size() <= 150, "message length");
    const Current_Instrm_Type& c = Current_Instrm;
    // A negative count is allowed (its limits are then not read); one above
    // the record's motors never stays in the record.
    check(c.num_ang <= Max_Angular_Motors, "angular motors");
    check(c.num_disp <= Max_Displacement_Motors, "displacement motors");
    // The table has the pixel counts of DIM_XY, or 32 x 32 without one.
    const bool sized =
        c.horiz_pixels == 0 && c.vert_pixels == 0
            ? c.det_alphas.rows() == 32 && c.det_alphas.cols() == 32
            : c.det_alphas.rows() == c.horiz_pixels && c.det_alphas.cols() == c.vert_pixels;
    if (!Instrm_Error.flag && !c.det_alphas.empty()) check(sized, "efficiency table");
    return 0;
  }
  static const char* const names[] = {"Nx01", "Nx03", "Nx05", "Nx13"};
  Detector_Calibration cal;
  Read_Calibration_Text(content, "fuzz", names[which - 1], cal);
  check(Instrm_Error.message.size() <= 150, "message length");
  if (!Instrm_Error.flag) {
    check(static_cast<int>(cal.positions.size()) == cal.n_detectors, "positions");
    check(cal.efficiencies.rows() == cal.n_cells && cal.efficiencies.cols() == cal.n_detectors,
          "efficiencies");
  }
  return 0;
}
