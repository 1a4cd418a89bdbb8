#pragma once
// Numors as labelled values and the readable reports of numors in memory.
//
// The labelled reader of Nx13 numors keeps every value of the numor with its
// label in a Block_Numor_Type: section 0 the sample information of A2
// (texts), sections 1 to 4 the values of F1 to F4, sections 6 and 7 those of
// F5 and F6 (reals, labelled by the text lines of their blocks), section 8
// the counts of J1 (integers, one name).  Sections 5 and 9 stay empty.
//
// The printers write a header summary or a full report of a powder or
// single-crystal numor, or the sections of a labelled numor; they change
// nothing and report no error.
#include <iostream>
#include <string>

#include "orbelin/instrument/numor_blocks.h"
#include "orbelin/instrument/numor_records.h"

namespace orbelin::instrument {

// Clears the record and the error flag, then reads the Nx13 numor.  A file
// without lines or whose blocks are not those of an Nx13 numor (1 R, 2 A,
// 1 S, 6 F, 1 J) is an error; so is any fault of a block.
void Read_Numor_Nx13_Info(const std::string& file, Block_Numor_Type& info);
void Read_Numor_Nx13_Info(const Numor_Text& text, Block_Numor_Type& info);

void Write_PowderNumor_Info(const Powder_Numor_Type& numor, std::ostream& out = std::cout);
void Write_PowderNumor_Details(const Powder_Numor_Type& numor, std::ostream& out = std::cout);
// The scan values carry " r.l.u." in a "phi" scan and the current
// instrument's angle unit otherwise.  Rows of frame_values that a record
// lacks print as 0.
void Write_SXtalNumor_Info(const SXtal_Numor_Type& numor, std::ostream& out = std::cout);
void Write_SXtalNumor_Details(const SXtal_Numor_Type& numor, std::ostream& out = std::cout);
// The header and the sample information, then, for Nx13 and Nx02 numors,
// the sections those instruments fill.
void Write_Numor_Info(const Block_Numor_Type& info, std::ostream& out = std::cout);

}  // namespace orbelin::instrument
