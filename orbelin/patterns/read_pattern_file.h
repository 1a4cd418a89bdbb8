#pragma once
// Reading pattern files by name: one pattern by layout key (the plotter's
// list of formats) and the banks of a multi-bank time-of-flight file.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/pattern.h"

namespace orbelin::patterns {

// Splits a path at its last "/" or "\": folder (with that separator) and
// name; ".\" and the whole path when it has neither.
void Split_File_Name(std::string_view path, std::string& folder, std::string& name);

// Reads one pattern from a file whose layout the key names (letter case
// does not matter, the first 12 characters count, no key or an unknown one
// is the free format):
//   Nx02, Nx13            code 3   Read_Pattern_Nx02
//   NLS                   code 4   Read_Pattern_NLS
//   Lx03                  code 5   Read_Pattern_Lx03
//   Nx01, Nx03, Lx01, Lx04                  code 6   Read_Pattern_Nx01
//   Nx01OLD, Nx03OLD, OLDNx01, OLDNx03      code 1   Read_Pattern_Old_Nx01
//   DMC, HRPT             code 8   Read_Pattern_DMC
//   SOCABIM               code 9   Read_Pattern_Socabim
//   XYSIGMA               code 10  Read_Pattern_XYSigma
//   GSAS                  code 12  Read_Pattern_GSAS, constant wavelength, bank 1
//   GSASTOF[n]            code 12  Read_Pattern_GSAS, time of flight, bank n (1
//                                  when the eighth character is not a digit)
//   PANALYTICAL           code 13  by the extension: .CSV, .UDF, .JCP, .XRDML
//                                  (upper-cased, cut at 6 characters)
//   TIMEVARIABLE          code 11  Read_Pattern_Time_Variable
//   anything else         code 0   Read_Pattern_Free_Format
// Sets file_name and file_path (Split_File_Name), then completes the record
// for the layout: kind, scat_var, legends and instrument (the code as
// " 12  - " followed by the key as given, cut at 20 characters); for the
// free format only after a successful reading.  Failures in Pattern_Error:
// " The file <name> doesn't exist", " Error opening the file: <name>",
// " The file <name> has no extension of the PANALYTICAL layout (.csv, .udf,
// .jcp, .xrdml)", or the reader's message (the record then partly filled).
void Read_Pattern_File(std::string_view file_name, Diffraction_Pattern& pattern,
                       std::optional<std::string_view> key = std::nullopt);

// The banks of an ISIS multi-bank file into patterns[0 .. n_patterns-1].
// n_patterns is, on entry, the number of patterns the caller can take (at
// most patterns.size()), on return the number of banks.  The mode is
// compared in upper case: "ISIS" reads the banks and writes kind
// "neutrons_tof", scat_var "TOF", the legends and instrument " 14  - "
// followed by the mode as given into every record; "XYSIGMA" and "GSAS"
// read nothing; without a mode only the names are set; any other mode
// fails with "Invalid Mode".  Every record of the span gets file_name and
// file_path.
void Read_Patterns_Multi(std::string_view file_name, std::span<Diffraction_Pattern> patterns,
                         int& n_patterns, std::optional<std::string_view> mode = std::nullopt);

// The ISIS banks from a source at the start of the file: the first line is
// the title, a header line holding fac_y gives the intensity factor (1000
// otherwise), each line beginning with BANK opens a bank (a RALF in the
// first one: x values are bin boundaries), followed by x, y, sigma lines
// (comments "!" and "#" and blank lines skipped) that a line of zeros
// (|x|, y, sigma below 0.1) or the next BANK line ends.  Intensities and
// standard deviations are multiplied by fac_y; without RALF, a header line
// saying "Y multiplied by the bin widths" has them divided by the bin
// widths (x increasing; divided_by_bin_width set).  Fails with " Error in
// Intensity file, wrong number of patterns !" when the file has more banks
// than n_patterns, " Error reading an ISIS profile DATA file" on a data
// line that is not three numbers, and " Error in Intensity file, no points
// in bank <g>" for a bank without data.
void Read_ISIS_Banks(Line_Source& source, std::span<Diffraction_Pattern> patterns, int& n_patterns);

}  // namespace orbelin::patterns
