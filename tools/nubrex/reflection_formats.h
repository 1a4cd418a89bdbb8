#pragma once
// The reflection files of a reduction, in ten layouts chosen by the data
// kind:
//   0  (3i4,2f8.2): h k l intensity sigma (SHELX HKLF 4), ends at 0 0 0
//   1  free form: h k l intensity sigma
//   2  two lines a reflection, "(i6,3f7.3,2f10.2,3f8.2)": numor h k l I
//      sigma gamma nu phi, then a line that is skipped
//   3  the engine's intensity layout: title, format, wavelength line, then
//      h k l I sigma code 2theta and three angles in that format
//   4  (i6,3i4,2f10.2,4f8.2): numor h k l I sigma and four angles, ends at
//      numor 0
//   5  real indices, "(i6,3f7.3,2f10.2,4f8.2)" or, when column 25 of the
//      first line is blank, "(i6,3f6.2,f8.0,f4.0,4f8.2)"
//   6  (i4,3f6.2,2f10.2,4f8.2)
//   7  Laue layout: header lines, the format line, the wavelength line and,
//      with a propagation vector, the list of vectors; then h k l [ivk] F^2
//      sigma code lambda 2theta absorption tbar in the file's format, ends
//      at 0 0 0 [0]
//   8  flipping ratios, "(i8,6f8.3,2f10.2)": numor h k l omega gamma nu R
//      sigma(R)
//   9  (i6,3f10.4,2f10.2,4f8.2)
// Fixed layouts are read through the library's edit descriptors (blanks in
// a field ignored, a field without a point takes the field's decimals).
// Indices read as reals must be integers within the run's tolerance, unless
// a propagation vector is given; the change of indexing is applied while
// reading; two-theta is computed from the cell where the layout asks for
// it; intensities and sigmas get floors.
#include <istream>
#include <ostream>
#include <string>

#include "tools/nubrex/run_record.h"

namespace tools::nubrex {

// Reads the whole file into r.table (for kind 7 the header and comment
// lines are copied to `int_copy`).  Stops the run, with the messages, when
// the kind needs a cell or a wavelength that the run lacks, when fewer than
// three reflections were read, when the Laue header lists more than 48
// vectors or a reflection names a vector the header does not hold.
void Read_Reflection_File(Nubrex_Run& r, std::istream& file, std::ostream& int_copy);

// The number of data fields of a format (repeats and groups counted).
int Format_Field_Count(const std::string& format);

}  // namespace tools::nubrex
