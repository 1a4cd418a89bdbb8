#pragma once
// The pattern-file parsers: one parser per format, used by the library
// (Read_Pattern_File, the plotter, the data-retrieval program) and by the
// refinement engine's data input alike.
//
// Every parser reads from a Line_Source positioned at the first line of its
// data (line_source.h), fills a Diffraction_Pattern (pattern.h) and leaves
// the cursor after the last line it used.  It clears Pattern_Error (and
// Pattern_Error_Where) on entry and reports a failure there: the message
// text is the format's own, the place (file, 1-based line, field, offending
// text) is in Pattern_Error_Where.  After a failure the record keeps what
// was read before it; no parser throws.
//
// What every parser guarantees on success:
// - n_points points in x, y, sigma (variances), and the other arrays of
//   Allocate_Diffraction_Pattern, each exactly n_points long;
// - x holds the x of every point (also for constant-step data: x_min + i·step),
//   x_min, x_max, step, y_min, y_max are set;
// - no silently shortened pattern: a value that is not a number, a file
//   that ends before the count its header gives, or a header value that is
//   not a number is an error; a format's own end of data (a BANK line, a
//   zero line, an end marker, a text line in UXD data) ends the data.
// - no variance <= 0 from counts: where a variance is taken from a count it
//   is |count| with 1 for counts not above 1e-5 (Count_Variance).
//
// Rules.  Where the engine's rules for a format differ from the library's,
// Read_Options::rules chooses them; each parser's comment lists what
// changes.  With the engine's rules the messages are the engine's, and the
// record's x_min, step and n_points on entry are taken as the control file's
// values where a format lets the file leave them out (UXD, csv, UDF, "##").
// What the engine derives from the points afterwards (Cnorm, Ymax, point
// thinning, the extrapolated x past the last point, listing lines, the
// "DATT " record) is the engine's; Read_Info carries the extra values it
// needs.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/pattern.h"

namespace orbelin::patterns {

enum class Pattern_Rules { library, engine };

struct Read_Options {
  Pattern_Rules rules = Pattern_Rules::library;
  // Engine: MaxPOINT, the largest number of points a pattern holds (0: no
  // limit).  More points fail with " Too many points " (field "points").
  int max_points = 0;
  // Engine: the time-of-flight range of the pattern's resolution file; each
  // bound acts only when it is above 1.0 (X-Y-sigma and multi-bank point
  // rule, GSAS ESD and ALT range cut).
  float tof_low = 0, tof_high = 0;
  // Engine: the source goes on where the previous pattern of the same file
  // stopped (GSAS: the next line is the next BANK line; multi-bank: the
  // header has been read and the previous bank consumed this bank's BANK
  // line).
  bool continued = false;
  // Engine GSAS: a time-of-flight pattern (Job < 0).
  bool time_of_flight = false;
};

// Extra values a parser found, for callers that need more than the record
// (the engine's listing and its per-point counter numbers).  Only the
// fields a parser names are written.
struct Read_Info {
  // Per point: the counter number or number of contributions summed into
  // the point (GSAS STD, Nx01, old Nx01, Nx02), after 0 became 1.
  std::vector<int> counters;
  int bank = 0;      // bank number of the BANK line read (GSAS, free format, multi-bank)
  int numor = 0;     // run number (Nx02 with the engine's rules, multi-bank)
  bool temperature_read = false;  // a temperature value was read into t_sample
  // Header lines in file order, as read (for a caller's listing).
  std::vector<std::string> header;
  // GSAS: the items of the BANK line.  With the engine's rules `bintyp` and
  // `coefficients` are also read on entry: a BANK line without them keeps
  // these (the previous bank's of the same file; a caller starting a new
  // file clears `bintyp`).
  int nrec = 0;
  std::string bintyp;
  std::array<float, 4> coefficients{};
  std::string data_type;
  // Nx02 with the engine's rules: number of sets, the twelve values of the
  // parameter record and the text after the point count.
  int sets = 0;
  std::array<float, 12> parameters{};
  std::string point_text;
  // Multi-bank: the intensity factor and the instrument name of the file.
  float intensity_factor = 1000.0f;
  std::string instrument;
};

// ---------------------------------------------------------------- free format
// Read_Pattern_Free_Format: a header, a range line (first x, step, last x)
// or a BANK line, then the intensities in free format.  sigma = variance of
// the counts.
// Library rules: comment lines ("!" or "#" after the leading blanks) carry
// the keywords "Legend_X", "Legend_Y", "Scattering variable:", "TSAMP" and
// "TITLE"; the range line is the first line whose first three words are
// numbers (the rest of the line is the title); at most seven other header
// lines ("End of file *.dat", "Number of Comment lines was exceeded" ...);
// n = nearest integer of (last - first)/step + 1, more than ten points.
// Engine rules: comment lines are skipped; each other line is read free
// format as first x, step, last x, at most eight lines are tried; "TSAMP" on
// the range line; n = integer part of (last - first)/step + 1.5; messages
// " End of file *.DAT " and " Error on Intensity file, check your instr
// parameter! ".  Read_Info: bank (BANK line), temperature_read.
void Read_Pattern_Free_Format(Line_Source& source, Diffraction_Pattern& pattern,
                              const Read_Options& options = {}, Read_Info* info = nullptr);

// ------------------------------------------------------------------ XYSIGMA
// Read_Pattern_XYSigma: one point a line (x, y, optional standard deviation
// and calculated intensity), with an optional header whose first line begins
// with "XYDATA"; an "INTER" line of that header scales x and y and may ask
// for a constant step.  Uses the free-format reader of text/free_format.h
// for the data lines (its report lines are in FreeFormat_Error after a
// rejected line).
// Library rules: line 1 is the title; after "XYDATA" the five header lines
// carry "TITLE" (at the start of a line), "Scattering variable:",
// "Legend_X", "Legend_Y", "TEMP" (sample and set-point temperature) and
// "INTER"; without "XYDATA" the lines before the first line of two numbers
// are title, legend and comment lines.  Data lines "ffff"; from the 11th
// point on a line of zeros ends the data; a variance below 1e-6 becomes 1;
// no usable standard deviation at all: variances from the counts.  INTER
// code 0 keeps the points (constant_step false), 2 keeps them
// (constant_step true), 1 and others put them on the step StepIn (at most
// one point per line of the file).
// Engine rules: the first line and the next five are comments ("TSAMP" in
// lines 2-6) unless line 1 begins with "XYDATA" (then "INTER" and "TEMP");
// the data start at the first line of two numbers; data lines "fff"; lines
// outside the time-of-flight range and lines of zeros are dropped wherever
// they stand; intensities below 1e-5 become 1e-5 with variance 1; a
// variance below 1e-5 becomes 1; every INTER code other than 0 regrids
// (values at least 1); messages " Error reading a profile DATA file:" (the
// free-format reader's report lines follow in FreeFormat_Error) and
// " Error on Intensity file, check your instr parameter! ".  Read_Info:
// header (the lines before the data), temperature_read, bank and numor (1
// after a TEMP line).
void Read_Pattern_XYSigma(Line_Source& source, Diffraction_Pattern& pattern,
                          const Read_Options& options = {}, Read_Info* info = nullptr);

}  // namespace orbelin::patterns
