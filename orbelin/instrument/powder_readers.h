#pragma once
// Readers of the numors of the powder instruments Nx01, Nx02 (three block
// layouts), Nx03, Nx05 and Nx13 into a powder numor record.
//
// Layout of the record per instrument (frame_values rows, 0-based):
//   Nx01  frames of one I block: rows 0 time (s), 1 monitor, 2 angle of
//         cell 1; n_angles + 2 rows; counts n_pixels x n_frames
//   Nx02  one frame; layout 1 (1 2 1 2 2 0 0 blocks): rows 0 time, 1
//         monitor, 2 value 3, then the angles, n_angles + 4 rows; layouts 2
//         (1 2 1 1 2 0 0) and 3 (1 2 1 2 1 0 0): counts only
//   Nx03  one F and one I block per frame: n_angles + 3 rows
//   Nx05  nine banks of 64 cells (the nine columns of counts); a 9 x 9 table
//         of F1 values
//   Nx13  one frame of the cells of the J block
// With header_only the readers stop before the counts.  Failures go to
// Instrm_Error and end the read at the first fault; the record keeps what
// was filled before it.
#include <string>
#include <string_view>

#include "orbelin/instrument/numor_blocks.h"
#include "orbelin/instrument/numor_records.h"

namespace orbelin::instrument {

// Resets the record and the error state, then reads the numor file of the
// powder instrument (the name compared without regard to case and leading
// blanks).  A blank file name or instrument reads nothing and is no error; a
// name part holding ".Z" is refused as compressed; another instrument
// gives " Not Implemented for the Powder Instrument name: <name>".
void Read_Powder_Numor(const std::string& file_name, std::string_view instrument,
                       Powder_Numor_Type& numor, bool header_only = false);

// The per-instrument readers, from a file and from lines in memory (whose
// `file` names them in messages).
void Read_Numor_Nx01(const std::string& path, Powder_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx02(const std::string& path, Powder_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx03(const std::string& path, Powder_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx05(const std::string& path, Powder_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx13(const std::string& path, Powder_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx01(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx02(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx03(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx05(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only = false);
void Read_Numor_Nx13(const Numor_Text& text, Powder_Numor_Type& numor, bool header_only = false);

}  // namespace orbelin::instrument
