#pragma once
// Powder numors into one diffraction pattern (2theta in degrees, intensity,
// variance and contribution count per point):
//   Nx02, Nx13  the active numors summed cell by cell, one point a cell;
//   Nx01, Nx05  a cubic spline through each cell (Nx01) or bank (Nx05) of
//               each active numor, evaluated on an equidistant 2theta grid
//               over the covered range; a grid point is the mean of the
//               splines that cover it (variance |sum w s| / count^2; a point
//               covered by none has y 0, variance 1, count 0).
// An optional calibration supplies cell positions, efficiencies and active
// flags.  Failures go to Instrm_Error; a pattern that cannot be allocated
// reports in Pattern_Error.  Every operation resets its output pattern.
#include <optional>
#include <span>
#include <vector>

#include "orbelin/instrument/calibration.h"
#include "orbelin/instrument/numor_records.h"
#include "orbelin/patterns/pattern.h"

namespace orbelin::instrument {

// The entry point.  The list holds n records (list positions 0..n-1), active
// one flag per record.  The instrument of the first active numor (leading
// blanks removed, first four characters, any case) selects the combination;
// norm_value normalises (>= 0: to that monitor; < 0: to |value| seconds of
// counting time for the summed instruments), bank (1..9) keeps one Nx05
// bank.  The flags choose calibrated positions or the sorted cell order of
// the summed conversion (only with a calibration; positions win).  Whatever
// the combination did, the title ends with " Numors added from <first> to
// <last>".
void Powder_Numors_to_Pattern(std::span<const Powder_Numor_Type> numors, int n,
                              const std::vector<bool>& active,
                              patterns::Diffraction_Pattern& pattern,
                              std::optional<float> norm_value = std::nullopt,
                              std::optional<int> bank = std::nullopt,
                              const Detector_Calibration* calibration = nullptr,
                              bool calib_positions = false, bool calib_order = false);

// The active numors summed into one record (the first active numor's fields,
// counts of its first frame summed cell by cell, divided by the efficiency
// when calibrated; cells marked inactive are left out).  `variance`, when
// given, receives the variance of each summed cell: the sum of c (or of c/e^2
// when calibrated).
void Sum_Numors_Nx02_Nx13(std::span<const Powder_Numor_Type> numors, int n,
                          const std::vector<bool>& active, Powder_Numor_Type& summed,
                          const Detector_Calibration* calibration = nullptr,
                          std::vector<float>* variance = nullptr);

// A summed record into a pattern of one point a cell; `variance` from the
// sum (the counts themselves when absent).
void Summed_Numor_to_Pattern(const Powder_Numor_Type& summed,
                             patterns::Diffraction_Pattern& pattern,
                             std::optional<float> norm_value = std::nullopt,
                             const Detector_Calibration* calibration = nullptr,
                             bool calib_positions = false, bool calib_order = false,
                             const std::vector<float>* variance = nullptr);

void Merge_Numors_Nx01(std::span<const Powder_Numor_Type> numors, int n,
                       const std::vector<bool>& active, patterns::Diffraction_Pattern& pattern,
                       std::optional<float> norm_value = std::nullopt,
                       const Detector_Calibration* calibration = nullptr);

void Merge_Numors_Nx05(std::span<const Powder_Numor_Type> numors, int n,
                       const std::vector<bool>& active, patterns::Diffraction_Pattern& pattern,
                       std::optional<float> norm_value = std::nullopt,
                       std::optional<int> bank = std::nullopt,
                       const Detector_Calibration* calibration = nullptr);

}  // namespace orbelin::instrument
