#pragma once
// The two-dimensional powder detector (Nx03): a bank of 128 detectors,
// 1.25 degrees apart in 2theta, of 128 vertical cells each, moved between
// the frames of a numor.  From the active numors of a list one call builds
// the image of every cell on a common 2theta grid (written to an image
// file) and the powder pattern of a central band of cells, each cell's
// 2theta corrected for the curvature of the diffraction cones
// (cos 2theta' = cos 2theta cos(elevation)).  Single precision throughout.
#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "orbelin/instrument/calibration.h"
#include "orbelin/instrument/numor_records.h"
#include "orbelin/patterns/pattern.h"

namespace tools::praxet {

inline constexpr int Image_Detectors = 128;
inline constexpr int Image_Cells = 128;

// Builds the image and the pattern.  `excluded[t]` leaves detector t + 1
// out; `monitor_norm` normalises every frame to that monitor (else to the
// monitor of frame 1 of the first active numor); `percentage` of the 128
// cells (100 when absent) form the band.  The calibration, when given,
// supplies the detector offsets, the cell efficiencies and the active cells;
// without it every cell is active with efficiency 1 and the detectors stand
// 1.25 degrees apart below the bank angle.  The image is written to
// `image_file`.  Failures (no numor, no active numor, numors that are not
// of this detector, frames that move the bank by more than one detector
// spacing, a zero monitor or efficiency, a grid that cannot be formed) set
// Instrm_Error and leave the pattern reset and the file untouched.
void Detector_Image_Integration(std::span<const orbelin::instrument::Powder_Numor_Type> numors,
                                int n, const std::vector<bool>& active,
                                const std::array<bool, Image_Detectors>& excluded,
                                orbelin::patterns::Diffraction_Pattern& pattern,
                                std::optional<float> monitor_norm,
                                std::optional<float> percentage,
                                const orbelin::instrument::Detector_Calibration* calibration,
                                const std::string& image_file, std::ostream& console);

// The calibration image: the dimensions 128 and 128, then for each detector
// its 128 cells, NINT(1000 x efficiency) for an active cell and 0 otherwise
// (32-bit little-endian integers).  It replaces an earlier file only once
// whole; false, with the system's reason in `reason`, when it cannot be
// written.
bool Write_Calibration_Image(const orbelin::instrument::Detector_Calibration& calibration,
                             const std::string& file, std::string* reason = nullptr);

}  // namespace tools::praxet
