#pragma once
// Detector calibration files of the multi-detector powder instruments Nx01,
// Nx03, Nx05 and Nx13: the angular position of each detector, the relative
// efficiency of each cell and which cells are usable.
//
// File layouts:
//   Nx01  line 1 a title, line 2 the 25 positions, line 3 the 25 efficiencies
//   Nx03  sections after the lines holding "angles" (128 positions, up to
//         six a line), "zones" (four integers a b c d a line, one line per
//         detector pair) and "efficiencies" (per detector 21 lines of six
//         values and one of two; even detectors are stored reversed)
//   Nx05  after "angles": lines "detector position" (nine); after "effic":
//         lines "detector cell efficiency"; blank and "#" lines skipped
//   Nx13  a first line holding the cell count in parentheses, then the
//         positions and the efficiencies in free format; an efficiency e > 0
//         is stored as 1/e, e <= 0 marks the cell inactive
// Failures go to Instrm_Error.
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/instrument/numor_records.h"

namespace orbelin::instrument {

struct Detector_Calibration {
  std::string instrument;            // "Nx01", "Nx03", "Nx05" or "Nx13"
  int n_detectors = 0;               // Nx13: the cells of its one detector
  int n_cells = 0;                   // cells per detector
  std::vector<float> positions;      // one per detector
  Column_Array<float> efficiencies;  // n_cells x n_detectors
  Column_Array<bool> active;         // n_cells x n_detectors
};

// The state of the calibration module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Calibration_Module_State {
  // True once the last reader read its file completely.
  bool Calibration_Read = false;
  // The cells (0-based) of the last Nx13 calibration in ascending order of
  // position; the summed Nx02/Nx13 conversion reads it.
  std::vector<int> Cell_Order;
};
inline Calibration_Module_State Calibration_Module;
inline bool& Calibration_Read = Calibration_Module.Calibration_Read;
inline std::vector<int>& Cell_Order = Calibration_Module.Cell_Order;
// Clears Calibration_Read and Cell_Order.
void Reset_Calibration_State();

// Resets the record and the error state, then reads the file with the
// reader of the instrument (compared without regard to case, trailing blanks
// ignored); another name gives " Problems reading Calibration File for
// <name> Instrument".
void Read_Calibration_File(const std::string& file, std::string_view instrument,
                           Detector_Calibration& calibration);
// The same on the content of a file held in memory; `file` names it.
void Read_Calibration_Text(std::string content, std::string file, std::string_view instrument,
                           Detector_Calibration& calibration);
void Read_Calibration_Nx01(const std::string& file, Detector_Calibration& calibration);
void Read_Calibration_Nx03(const std::string& file, Detector_Calibration& calibration);
void Read_Calibration_Nx05(const std::string& file, Detector_Calibration& calibration);
void Read_Calibration_Nx13(const std::string& file, Detector_Calibration& calibration);

}  // namespace orbelin::instrument
