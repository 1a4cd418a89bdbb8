#pragma once
// The job of the session as a Fourier input file, the file Ombrix reads:
// written as a fixed sequence of commented sections, and read back from the
// directives that the input editor knows.
#include <istream>

#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

// Asks for the file name (and for the reflection file when the job has
// none) and writes the job; sets cancelled or the error flag.
void Write_Fourier_Input(Gombrix& g);
// Writes the job to an open stream.
void Write_Fourier_Lines(const Fourier_Map& job, std::ostream& out);
// Reads the opened input file into the job; a malformed line ends the
// reading with an error box naming the file (the job's input_file), the line
// and the directive, and sets the error flag.
void Read_Fourier_Input(Gombrix& g, std::istream& in);

// The "Form" list of the job's columns.
std::string Column_List(const std::array<int, 9>& columns);

}  // namespace fourier::gombrix
