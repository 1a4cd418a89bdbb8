// The listing block of a pattern of single-crystal or Laue intensities.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/model/flag_codes.h"
#include "engine/setup/setup_internal.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::setup::detail {

namespace {

using orbelin::text::Write_Formatted;
using model::Pattern_Record;
using model::Pattern_Slot;

// Six values (6F12.5) and their codes (6F12.2) of places first..first+5.
void six_and_codes(Run_Context& rc, const Pattern_Record& p, Pattern_Slot first, int count = 6) {
  // Both rows grow in the same loop, so the code of place i stands under its value in a field of
  // the same 12 columns: six places give 72 characters, the four exponential coefficients of the
  // absorption give 48. The caller picks first so that count consecutive slots belong to its
  // block.
  std::string values, codes;
  for (int i = 0; i < count; ++i) {
    values += orbelin::text::Write_F(p.slot(first + i).value, 12, 5);
    codes += orbelin::text::Write_F(p.slot(first + i).code, 12, 2);
  }
  put(rc, listing, values);
  put(rc, listing, codes);
}

// The fixed histogram of pattern n: every line not starting with "!", "XY"
// or "TIT" is a point "wavelength flux".  A file that cannot be read, a line
// that holds no two numbers and more points than a pattern holds stop the
// run, naming the file (and the line).
void read_histogram(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  // Trailing blanks are removed once here, and the same trimmed name serves as the path and in the
  // messages.
  const std::string name = orbelin::text::Trim_Right_String(p.Histogram_File);
  orbelin::text::Text_Input in(run::Run_Path(rc, name));
  if (!in) stop(rc, " The incident-spectrum histogram file cannot be opened: " + name);
  p.Histogram_Lambda.clear();
  // The fluxes go into column n of BK, so the limit is the smaller of MaxPOINT and the rows BK
  // has. With MaxPOINT at 500 and 300 rows, the 301st point stops the run.
  const int capacity = std::min<int>(rc.Dims.MaxPOINT, static_cast<int>(rc.Arrays.BK.rows));
  std::string line;
  // The counter rises with each line read, blank and comment lines included, so the number in a
  // message is the position of the line in the file.
  for (int number = 1; orbelin::text::Read_Text_Line(in, line); ++number) {
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos) continue;
    // Leading blanks and tabs go first, so an indented "!" or "TIT" line is skipped too. The
    // comparison is case-sensitive: "xy" is taken as a point and stops the run.
    const std::string t = line.substr(at);
    if (t[0] == '!' || t.rfind("XY", 0) == 0 || t.rfind("TIT", 0) == 0) continue;
    std::istringstream s(t);
    float lambda = 0.0f, flux = 0.0f;
    // Two numbers are enough; whatever follows them on the line is ignored.
    if (!(s >> lambda >> flux))
      stop(rc, " Error reading the histogram file " + name + ", line " + std::to_string(number) +
                   ": a wavelength and a flux are expected");
    // The test comes before the point is stored, so exactly capacity points are accepted and the
    // write to BK stays within its rows.
    if (static_cast<int>(p.Histogram_Lambda.size()) >= capacity)
      stop(rc, " The histogram file " + name + " holds more than " + std::to_string(capacity) +
                   " points (line " + std::to_string(number) + ")");
    p.Histogram_Lambda.push_back(lambda);
    // After push_back the size is the 1-based number of the point, so the first flux goes to row 1
    // and row i belongs to Histogram_Lambda[i - 1]. Writing the flux first would shift this
    // pairing by one.
    rc.Arrays.BK(p.Histogram_Lambda.size(), static_cast<std::size_t>(n)) = flux;
  }
  if (p.Histogram_Lambda.empty()) stop(rc, " The histogram file " + name + " holds no point");
  // The limits are the first and last points in file order, with no sorting; a file running from
  // 0.8 to 3.2 gives Lambda_norm 2.0. The test for an empty list must stay ahead of front() and
  // back().
  p.Lambda_min = p.Histogram_Lambda.front();
  p.Lambda_max = p.Histogram_Lambda.back();
  p.Lambda_norm = 0.5f * (p.Lambda_min + p.Lambda_max);
}

}  // namespace

// Besides listing the conditions, this changes the pattern: Inc_Spect 2 loads the histogram and
// its limits, and a value above 2 derives the wavelength limits from the listed points.
void Integrated_Pattern_Conditions(Run_Context& rc, int n) {
  Pattern_Record& p = rc.Model.pattern(n);
  putf(rc, listing, "(/,A,I4)",
       {" => Number of Integrated intensity files to be read: ", static_cast<int>(p.Intensity_Files.size())});
  for (std::size_t k = 0; k < p.Intensity_Files.size(); ++k)
    put(rc, listing, Write_Formatted("(A,I4)", {"      -> File #", static_cast<int>(k + 1)}) + ":" +
                         orbelin::text::Trim_Right_String(p.Intensity_Files[k]));
  putf(rc, listing, "(/,A,2F9.5,A)",
       {" => Calculated intensities to be generated in the sinTheta/Lambda range: ", p.Thmin, p.Thmax,
        " reciprocal angstroms"});
  putf(rc, listing, "(A,F9.5,A)",
       {" => The width for indexing is Delta(sinTheta/Lambda): ", p.Delta_SinT_Lamb, " reciprocal angstroms"});
  // The incident spectrum.
  if (p.Inc_Spect == 0) {
    putf(rc, listing, "(/,A)", {" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths"});
  } else if (p.Inc_Spect == 1) {
    putf(rc, listing, "(/,A)", {" => Modelling of incident spectrum with exponential of Chebychev polynomials"});
    put(rc, listing, "           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
    putf(rc, listing, "(3F20.5)", {p.Lambda_min, p.Lambda_max, p.Lambda_norm});
    put(rc, listing, " -> Chebychev coefficients and refinement codes:  ");
    // Ten rows of six cover 60 consecutive slots; the last row starts at Laue_Flux + 54.
    for (int line = 0; line < 10; ++line) six_and_codes(rc, p, Pattern_Slot::Laue_Flux + 6 * line);
  } else if (p.Inc_Spect == 2) {
    // The file is read before anything is listed, because the point count and the limits printed
    // below are set by that call.
    read_histogram(rc, n);
    putf(rc, listing, "(/,A)", {" => Modelling of incident spectrum with FIXED Histogram"});
    put(rc, listing, "    The histogram is stored in file: " + orbelin::text::Trim_Right_String(p.Histogram_File));
    putf(rc, listing, "(A,I5,2(A,F10.5),A)",
         {"    It contains ", static_cast<int>(p.Histogram_Lambda.size()), " points between Lambda_min =",
          p.Lambda_min, " and lambda_max =", p.Lambda_max, " angstroms"});
  } else if (p.Inc_Spect > 2) {
    putf(rc, listing, "(/,A)", {"=> Histogram coefficients for interpolating the incident spectrum "});
    put(rc, listing, "    Wavelength       Flux             Code ");
    // In this branch Inc_Spect is itself the number of points. It is capped by the stored
    // wavelengths, so 12 points asked for with 10 positions give 10 rows.
    const int count = std::min<int>(p.Inc_Spect, static_cast<int>(p.Bkg_Positions.size()));
    for (int i = 1; i <= count; ++i) {
      // Flux and code of point i come from the slots starting at Bck, its wavelength from the same
      // place in Bkg_Positions.
      const model::Param_Slot& f = p.slot(Pattern_Slot::Bck + (i - 1));
      putf(rc, listing, "(2F15.5,F15.2)", {p.Bkg_Positions[static_cast<std::size_t>(i - 1)], f.value, f.code});
    }
    // With no point the limits keep their former values, and front() is not called on an empty
    // list.
    if (count > 0) {
      p.Lambda_min = p.Bkg_Positions.front();
      p.Lambda_max = p.Bkg_Positions[static_cast<std::size_t>(count - 1)];
      p.Lambda_norm = 0.5f * (p.Lambda_min + p.Lambda_max);
    }
  }
  // The absorption correction.
  if (p.Abs_Model == 0) {
    putf(rc, listing, "(/,A)", {" => No absorption correction (Transmission factor A=1)"});
  } else if (p.Abs_Model == 1) {
    put(rc, listing, "!");
    put(rc, listing, " => Coefficients for modelling the absorption correction");
    put(rc, listing, " -> A, B, C, D coefficients (exponential) and codes");
    // The 28 slots are consecutive: places 0 to 3 hold A to D, 4 to 15 the horizontal coefficients
    // and 16 to 27 the vertical ones.
    six_and_codes(rc, p, Pattern_Slot::Laue_Abs, 4);
    put(rc, listing, " -> Absorption Chebychev coefficients for horizontal variable ");
    six_and_codes(rc, p, Pattern_Slot::Laue_Abs + 4);
    six_and_codes(rc, p, Pattern_Slot::Laue_Abs + 10);
    put(rc, listing, " -> Absorption Chebychev coefficients for vertical variable ");
    six_and_codes(rc, p, Pattern_Slot::Laue_Abs + 16);
    six_and_codes(rc, p, Pattern_Slot::Laue_Abs + 22);
    put(rc, listing, " ");
  } else if (p.Abs_Model == 2) {
    putf(rc, listing, "(/,A)", {" =>  Absorption Coefficients for pseudo-spherical correction "});
    // This model reads the first six of the same slots, so their meaning depends on Abs_Model.
    six_and_codes(rc, p, Pattern_Slot::Laue_Abs);
  }
  // The detector efficiency.
  if (p.Det_Eff == 0) {
    putf(rc, listing, "(/,A)", {" => No Efficiency correction (just use 1/cos(Nu))"});
  } else if (p.Det_Eff == 1) {
    putf(rc, listing, "(/,A)", {" => Detector Efficiency correction coefficients and codes"});
    if (p.Job == model::job::X_Ray || p.Job == model::job::X_Ray_Calculation) put(rc, listing, " -> The First coefficient is the synchrotron polarisation: rho ");
    six_and_codes(rc, p, Pattern_Slot::Laue_DEff);
    six_and_codes(rc, p, Pattern_Slot::Laue_DEff + 6);
  }
}

}  // namespace engine::setup::detail
