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
// - no value that single precision cannot hold: an intensity beyond its
//   range, or a standard deviation whose square is, is refused naming the
//   line and field (never stored as inf); so is a data line written as
//   numbers that cannot be read (nan, a NUL byte), which neither ends the
//   data nor passes as a header line.
// - x increases: a step not above 0 or a last x before the first is refused
//   (range lines, GSAS coefficient 2, UXD _STEPSIZE); a header count (GSAS
//   NCHAN) is checked against the lines left before anything is allocated;
//   with the library's rules a file that holds more values than its count
//   says (a comma inside a number reads as two) is refused (free format),
//   and with either rules (counting conditions, DMC: the intensities past
//   the count would be taken for standard deviations).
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
  // rule, GSAS ESD, ALT and FXYE range cut); the points it leaves out are
  // counted in Read_Info (range_below, range_above).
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
  int bank = 0;   // bank number of the BANK line read (GSAS, free format, multi-bank)
  int numor = 0;  // run number (Nx02 with the engine's rules, multi-bank)
  bool temperature_read = false;  // a temperature value was read into t_sample
  // Header lines in file order, as read (for a caller's listing).
  std::vector<std::string> header;
  // GSAS: the items of the BANK line.  With the engine's rules `bintyp` and
  // `coefficients` are also read on entry: a BANK line without them keeps
  // these (the previous bank's of the same file; a caller starting a new
  // file clears `bintyp`).
  int nrec = 0;
  std::string bintyp;  // "CONS" is read as "CONST"
  std::array<float, 4> coefficients{};
  std::string data_type;
  // Nx02 with the engine's rules: number of sets, the twelve values of the
  // parameter record and the text after the point count.
  int sets = 0;
  std::array<float, 12> parameters{};
  std::string point_text;
  // Multi-bank with the engine's rules: the intensity factor, the
  // instrument name and the RALF binning of the file, set by the header and
  // read by the banks that follow (pass the same record for the banks of one
  // file).
  float intensity_factor = 1000.0f;
  std::string instrument;
  bool ralf = false;
  // GSAS and multi-bank: the file's header (the lines before its first BANK
  // line) says that the intensities were multiplied by the bin widths.  Set
  // by the read of the first bank; with the engine's rules a continued bank
  // takes it from here (pass the same record for the banks of one file).
  bool y_times_bin_width = false;
  // GSAS and multi-bank, when the intensities were divided by the bin
  // widths (divided_by_bin_width): the narrowest and the widest bin.
  double bin_width_min = 0.0, bin_width_max = 0.0;
  // GSAS ALT with RALF binning: the triplets are bin edges (each point is
  // its bin's centre), and the last one, which closes the bin of the last
  // point, is no point of its own: its x and its line.
  double ralf_edge_x = 0.0, ralf_last_x = 0.0;
  int ralf_edge_line = 0;
  // Free format with the engine's rules: the numbers after the counts its
  // range line gives (up to the first item that is not a number), the line
  // of the first of them and the line of the range line.
  long long surplus_counts = 0;
  int surplus_line = 0, range_line = 0;
  // GSAS with the engine's rules: the banks read from the file so far, and
  // for a continued bank the lines passed over before its BANK line (not
  // blank, not comments) with the first of them.
  int banks = 0, bank_line = 0;  // bank_line: the line of the BANK line read
  int skipped_lines = 0, first_skipped_line = 0;
  // X-Y-sigma, multi-bank and GSAS with the engine's rules: the points of
  // the file (the bank) that the time-of-flight range (Read_Options
  // tof_low, tof_high) left out, below it and above it.
  int range_below = 0, range_above = 0;
  // GSAS STD with the engine's rules: the points whose count was 0 (below
  // 1e-5), read as a count of 1 with the variance 1/counter: the x of each,
  // in order, and the largest weight (1/variance) they took.
  std::vector<float> zero_x;
  float zero_weight = 0.0f;
  // Figures the engine lists or derives its variance scale from: the
  // number of items of the GSAS BANK line and its NCHAN; whether the file
  // held usable standard deviations (counting conditions, DMC, X-Y-sigma,
  // multi-bank); the monitor ratio m1/m2 of Nx01 (1 when m2 < 1); the mean
  // counting time of the variable-time layout; the INTER line of an
  // X-Y-sigma heading with its x and intensity factors.
  int bank_items = 0, nchan = 0;
  bool deviations_read = false;
  float monitor_ratio = 1.0f;
  float mean_time = 0.0f;
  bool inter_line = false;
  float x_factor = 1.0f, y_factor = 1.0f;
  // X-Y-sigma with the engine's rules: the points whose count was negative
  // or whose sigma was not above 0 as read (before their weighting), and
  // the first of them (its line, x, count and sigma as in the file).
  int questionable_points = 0;
  int first_questionable_line = 0;
  float first_questionable_x = 0.0f, first_questionable_y = 0.0f, first_questionable_sigma = 0.0f;
  // CSV, UDF and JCP with the engine's rules: the keyword lines of the
  // header in file order (the keyword, whether its value was read, the
  // values read or the text, the line), for the caller's listing.
  struct Keyword_Line {
    std::string key;
    bool read = false;
    std::array<float, 2> values{};
    std::string text;
    int line = 0;
  };
  std::vector<Keyword_Line> keywords;
  // CSV and JCP with the engine's rules: the intensities read, the data
  // lines (JCP) that could not be read whole, and the first line at which
  // the data ended early or could not be read, with what it held.
  int points_read = 0;
  int unread_lines = 0;
  int first_unread_line = 0;
  std::string first_unread_field, first_unread_text;
  // What a file says that does not agree with what was read, the points
  // being kept as read (UXD: an angle column that leaves the positions of
  // its header, more points than its count states): the line, field and
  // text concerned, and what is wrong.
  struct Warning {
    int line = 0;
    std::string field, text, what;
  };
  std::vector<Warning> warnings;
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
// parameter! ".  Read_Info: bank (BANK line), temperature_read,
// range_line, surplus_counts and surplus_line.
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

// --------------------------------------------------- NLS, Nx01 and old Nx01
// Read_Pattern_NLS: a range line (first x, step, last x, free format), then
// pairs of lines: ten intensities (10F8.0) and their ten standard
// deviations.
// Library rules: the first line is the title, lines beginning with "!"
// before the range line are comments; deviations (10F8.0) below 1e-5 count
// as 1; messages " Error in  Intensity file, check your instr parameter!",
// " Error in (NLS) Intensity file, check your instr parameter!1" (intensity
// line) and "...!2" (deviation line).
// Engine rules: the first line is the range line; one pair of lines more
// than the full groups of ten is read (also when the count is a multiple of
// ten); deviations (10F8.1) below 1e-5 take the previous point's value (1
// for the first point); intensities below 1e-5 after the first become 1.
void Read_Pattern_NLS(Line_Source& source, Diffraction_Pattern& pattern,
                      const Read_Options& options = {}, Read_Info* info = nullptr);

// Read_Pattern_Nx01: title; step (16X,F8.3); first x (F8.3); two monitors
// (2F8.0); records of ten (contributions, intensity) pairs (10(I2,F6.0)),
// at most 18/step of them, until the end marker; the marker record and the
// record before it are not points.  monitor = first monitor; variance =
// |y|·m1/m2/contributions (m1/m2 = 1 when m2 < 1).  A marker in the first
// or second record leaves no point: error.
// Library rules: the marker is a first intensity of -1000.
// Engine rules: the marker is a first intensity below 0.001; "TSAMP" in the
// title gives t_sample; intensities not above 1e-5 become 1.
// Read_Info: counters (contributions, 0 taken as 1), temperature_read.
void Read_Pattern_Nx01(Line_Source& source, Diffraction_Pattern& pattern,
                       const Read_Options& options = {}, Read_Info* info = nullptr);

// Read_Pattern_Old_Nx01: first x, step, last x free format (over lines if
// need be), then the (contributions, intensity) pairs of every point
// (10(I2,F6.0)); variance |y|/contributions.
// Library rules: title " No title: data format -> old Nx01".
// Engine rules (the engine's format 1): the title is not touched;
// intensities not above 1e-5 become 1.  Read_Info: counters.
void Read_Pattern_Old_Nx01(Line_Source& source, Diffraction_Pattern& pattern,
                           const Read_Options& options = {}, Read_Info* info = nullptr);

// ------------------------------------------------------------ Nx02 and Nx13
// Read_Pattern_Nx02: three header lines, the counting-conditions record,
// the number of points (I4), (contributions, intensity) pairs (10(I2,F8.0))
// and one more item after the data; variance |y|/contributions.
// Library rules: title = line 2 and line 3 joined by a blank; record 4
// (F13.0,10X,F8.3,45X,4F9.3): monitor, first x, step, set-point
// temperature, (unused), sample temperature; the item after the data is any
// word.
// Engine rules (the engine's format 3): line 1 (I5) the number of sets,
// line 2 (1X,A18,A10,A) with the title from column 30, line 3 an integer
// and the run number; record 4 (F13.0,F9.0,1X,10(F8.3,1X)) with first x =
// value 3, step = value 9, t_sample = value 12; the text after the point
// count; the closing record (I10) is the bank number; intensities not above
// 1e-5 become 1.  Read_Info: counters, sets, numor, parameters, point_text,
// bank.
void Read_Pattern_Nx02(Line_Source& source, Diffraction_Pattern& pattern,
                       const Read_Options& options = {}, Read_Info* info = nullptr);

// ------------------------------------- counting conditions, DMC, time variable
// Read_Pattern_Lx03: title, two text lines, comment lines ("!"), the
// conditions line (points, sample and set-point temperature, variance flag,
// normalisation monitor M_n, monitor M: norm_monitor = M_n, monitor = M),
// the range line and the intensities, free format; with the flag the
// standard deviations follow, otherwise variance = |y|·M_n/M (1 when either
// monitor is not above 1).  A number left on the line of the last value of
// a block, or a line of numbers after the blocks, means more values than
// the count: refused, naming that line.  Reads what
// Write_Pattern_Numor_Format writes.
// Library rules: a comment line begins with "!" after its blanks; a
// variance below 1e-6 from a deviation becomes 1.
// Engine rules (the engine's format 5): "!" in column 1; the title is not
// touched; the engine's floor (1e-5).
void Read_Pattern_Lx03(Line_Source& source, Diffraction_Pattern& pattern,
                       const Read_Options& options = {}, Read_Info* info = nullptr);

// Read_Pattern_DMC: title, text, a range line, at least 20 points
// (n = integer part of (last - first)/step + 1.005), intensities (10F8.0);
// standard deviations in the same form follow when the next line that is
// not blank holds them (library: when it reads as ten numbers; engine:
// whenever there is such a line), otherwise variances from the counts.  A
// line of numbers after them means more values than the range gives:
// refused, naming that line.
// Library rules: the range on line 3; messages name the line ("(first
// line)", "(second line)", "(third line)", "(intensities)", "(sigmas)").
// Engine rules (the engine's format 8): the range after three text lines,
// "TSAMP" in the title.
void Read_Pattern_DMC(Line_Source& source, Diffraction_Pattern& pattern,
                      const Read_Options& options = {}, Read_Info* info = nullptr);

// Read_Pattern_Time_Variable: title, three text lines, a range line, then
// pairs (counting time, counts) five a line (5(F6.0,F10.0)); the counts are
// normalised to the mean counting time, variances from them.  A counting
// time below 1e-6 (engine: not above 1e-6) fails with " Zero time in *.DAT ".
// Engine rules (the engine's format 11): "TSAMP" in the title.
void Read_Pattern_Time_Variable(Line_Source& source, Diffraction_Pattern& pattern,
                                const Read_Options& options = {}, Read_Info* info = nullptr);

// --------------------------------------------------------------------- GSAS
// Read_Pattern_GSAS: one bank of a GSAS raw file.  The BANK line (for the
// first bank: within the first seven lines, comment lines beginning with
// "#" not counted) gives IBANK, NCHAN, NREC, BINTYP, four coefficients and
// the data type (STD when absent).  STD (CONST): ten (counter, intensity)
// pairs a line (10(I2,F6.0)), or ten intensities (10F8.0) for time of
// flight, variance |y|/counter; ESD (CONST): five (intensity, deviation)
// pairs a line (10F8.0); time-of-flight STD and ESD banks may also be SLOG,
// their times t_i = t_0 (1 + r)^i (i from 0, t_0 coefficient 1, r
// coefficient 3; constant_step false); ALT (RALF or CONST): four (x/32, intensity,
// deviation) triples a line; RALF takes them as the edges of the bins: each
// point is its bin's centre, its values divided by the bin width (times
// 1000), and the last edge is no point; FXYE (CONST, or SLOG for time of flight): one record a point with x,
// intensity and deviation, blank-separated, exactly three numbers, x
// increasing (x over 100 for constant wavelength); SLOG asks for
// coefficient 1 (first time of flight) above 0, coefficient 2 (last) above
// it and coefficient 3 (the bin ratio) above 0.  x_min and step are
// coefficient 1 and 2 over 100 (constant wavelength) or as written (time of
// flight); for ALT CONST and FXYE they are taken from the x read (the mean
// step).  When the lines before the first BANK line say "Y multiplied by
// the bin widths", y and sigma of every data type but RALF are divided by
// the bin widths (Divide_By_Bin_Widths of the x of the points) and
// divided_by_bin_width is set.  Other data types and binnings fail naming
// them.  Lines are read as records of 80 columns (FXYE records whole).
// Library rules: tof_text absent is constant wavelength bank 1; "TOF" with
// a fourth character chooses time of flight and the bank (the integer from
// the fourth character, 1 when it is not one); banks are found by number;
// the title is line 1; every word of the BANK line up to coefficient 4 must
// be there.  ALT fields (4(F8.0,F7.0,F5.0)).
// Engine rules: tof_text is ignored, options.time_of_flight chooses; banks
// in file order (options.continued: the next line that is neither blank nor
// a comment must be the BANK line); a BANK line of four items or fewer keeps
// the previous bank's BINTYP and coefficients (Read_Info in/out); a
// continued bank takes y_times_bin_width from Read_Info; intensities not
// above 1e-5 of STD data become 1; ALT fields (4(F8.0,F7.4,F5.4)); a
// deviation of ESD, ALT and FXYE data whose square is at most 1e-6 gives a
// variance of 0 (Stated_Variance); ESD, ALT and FXYE points outside the time-of-flight range are cut (after the
// division by the bin widths).  Read_Info: bank, nrec, bintyp,
// coefficients, data_type, y_times_bin_width, bin_width_min and _max,
// ralf_edge_x, ralf_edge_line and ralf_last_x (RALF, the last point before
// the range cut), counters (STD), header (lines up to the BANK line).
void Read_Pattern_GSAS(Line_Source& source, Diffraction_Pattern& pattern,
                       std::string_view tof_text = {}, const Read_Options& options = {},
                       Read_Info* info = nullptr);

// ---------------------------------------------------------------------- UXD
// Read_Pattern_Socabim: the header keywords "_START" (library also
// "_2THETA", engine "2THETA " instead), "_STEPSIZE", "_STEPTIME",
// "_STEPCOUNT", "_WL1", "_WL2", "_WLRATIO" (library), then a data keyword:
// "_COUNTS", "_CPS", "_2THETACOUNTS" or "_2THETACPS".  Data lines hold the
// values blank-separated or split by the separator of the first data line
// (tab, ";" or ","); the angle column is read and not kept; a line that
// begins with a word ends the data (one that is neither a keyword "_..." nor
// a comment ";..." is refused when a data line follows it), while a word, an empty field or two
// numbers in one field after a number of the line ("33.09<TAB>x30",
// "11.03<TAB>2,8", an angle without its count) are refused.  As many points as the file holds (not fewer
// than "_STEPCOUNT"); x from _START and _STEPSIZE (library: from the angle
// column when the header lacks them).  Counts per second need "_STEPTIME".
// Library rules: the record's range, count, wavelengths and title are reset
// first; counts per second stay so, variance |y|/step time.
// Engine rules: the record's x_min and step on entry stand for the header's
// when it lacks them; "TSAMP" on any header line; "_2THETACPS" intensities
// are multiplied by the step time, "_CPS" ones are not; variance = y with
// the floor; messages " Error on Socabim UXD Intensity file, check your
// instr parameter! ".  Read_Info: header, temperature_read, and warnings
// for the first angle of the angle column more than half a step away from
// its point's position (a data line missing or repeated before it) and for
// more points than "_STEPCOUNT".
void Read_Pattern_Socabim(Line_Source& source, Diffraction_Pattern& pattern,
                          const Read_Options& options = {}, Read_Info* info = nullptr);

// --------------------------------------------------------------- CSV and UDF
// Read_Pattern_CSV: keyword lines ("Title 1", "K-Alpha1 wavelength",
// "K-Alpha2 wavelength", "Ratio K-Alpha2/K-Alpha1", "Data angle range",
// "Scan step size", "No. of points") up to "[Scan points]", a column-title
// line, then one "x,y" line (or "x y") a point, exactly two numbers (a third
// field makes the line one that cannot be read); x is kept per point.
// Library rules: range, count, wavelengths and title reset first; a range
// or step the header lacks comes from the points.
// Engine rules: the record's x_min, x_max, step and n_points on entry stand
// for missing header values; messages end in "end of file!"; a wavelength,
// ratio, step or count that cannot be read is passed over; the data end at
// the end of the file or at a last line that cannot be read, n_points being
// the points read before it (at least one).  Read_Info: keywords, points_read
// and, when the data ended early, the line and field where they did.
// Both rules read the point lines that follow the stated count too, so that
// no point is dropped, refuse a line that cannot be read when a line that is
// not blank follows it, and refuse a point whose x is not above the one
// before (a repeated line), naming its line.
void Read_Pattern_CSV(Line_Source& source, Diffraction_Pattern& pattern,
                      const Read_Options& options = {}, Read_Info* info = nullptr);
// Read_Pattern_UDF: comma-terminated keyword lines ("LabdaAlpha1,",
// "LabdaAlpha2,", "RatioAlpha21,", "DataAngleRange,", "ScanStepSize,") up to
// "RawScan", then eight intensities a line (7(F8.0,1X),F8.0).  The number of
// points is the integer part of (last - first)/step + 1.2, taken when the
// header is complete.
// Library rules: line 1 is the title; range, wavelengths reset first.
// Engine rules: the record's range and step on entry stand for missing
// header values; the title is not touched; a keyword value that cannot be
// read is passed over.  Read_Info: keywords (with "SampleIdent," and its
// text).
void Read_Pattern_UDF(Line_Source& source, Diffraction_Pattern& pattern,
                      const Read_Options& options = {}, Read_Info* info = nullptr);

// ---------------------------------------------------------------------- "##"
// Read_Pattern_JCP: "##" keyword lines ("##$WAVELENGTH ALPHA1=",
// "##$WAVELENGTH ALPHA2=", "##$INTENSITY RATIO ALPHA2/ALPHA1=",
// "## FIRSTX=", "## LASTX= ", "## DELTAX=", "## NPOINTS="), a data block
// after "## XYDATA= X++<Y..Y>" of lines (F9.3,1X,5F11.3) with one x and five
// intensities (NPOINTS points), and "## END=".
// Library rules: line 1 is the title; range, count and wavelengths reset
// first; a step the header lacks comes from the x of the data lines.
// Engine rules: "## TITLE=" gives the title; the record's values on entry
// stand for missing header values; a keyword value that cannot be read is
// passed over; a data line that cannot be read whole keeps the values read
// before its faulty field, the intensities it does not give stay 0 and an
// x it does not give follows from the line before it (from x_min for the
// first line).  Read_Info: keywords, points_read (intensities read),
// unread_lines and the first of them.
void Read_Pattern_JCP(Line_Source& source, Diffraction_Pattern& pattern,
                      const Read_Options& options = {}, Read_Info* info = nullptr);

// -------------------------------------------------------------------- XRDML
// Read_Pattern_XRDML: the first 2Theta scan of an XRDML file: the start and
// end of the <positions axis="2Theta" ...> block and the counts of the
// <intensities unit="counts"> (schema 1) or <counts unit="counts"> (schema
// 2) element that follows, on one line or over several, blank-separated (a
// lone "," or "84,9" is refused as a count that is no number); step =
// (end - start)/(n - 1), 0 for one count; constant_step true.
// Library rules: the wavelength tags kAlpha1, kAlpha2, ratioKAlpha2KAlpha1
// and kBeta (conversion 0, 1, 2, 3), each found on its own, wherever it
// stands before the data; range, wavelengths and title reset first.
// Engine rules: no wavelengths; the engine's messages for each missing tag.
void Read_Pattern_XRDML(Line_Source& source, Diffraction_Pattern& pattern,
                        const Read_Options& options = {}, Read_Info* info = nullptr);

// ---------------------------------------------------- multi-bank (engine)
// Read_Multi_Bank: one bank of a multi-bank time-of-flight file, as the
// engine reads them pattern after pattern (Read_ISIS_Banks of
// read_pattern_file.h reads all banks with the library's rules).  Without
// options.continued the header is read first: the title (with "T=" ... "K"
// a temperature), then up to the first BANK line "fac_y" (intensity factor,
// 1000 by default), "Instrument:", "Run number :", "TEMP2" and "TSAMP"
// lines; a RALF in that BANK line makes every bank of the file counts per
// unit of time of flight, and so does (without RALF) a header line saying
// "Y multiplied by the bin widths" (y_times_bin_width: intensities and
// variances divided by the bin widths of Divide_By_Bin_Widths, x
// increasing, divided_by_bin_width set).  Then the bank's lines (x, y,
// sigma, "fff") up to the next BANK line, which is consumed; comment lines
// are skipped, lines outside the time-of-flight range and lines of zeros
// dropped; intensities and deviations are multiplied by the factor (a
// product, a squared deviation or a value per bin width beyond single
// precision is refused, naming the line and the point);
// intensities below 1e-5 become 1e-5 (with the variance of their deviation),
// variances below 1e-5 the factor; no usable deviation at all: variances
// from the counts.  Read_Info (in/out, the same record for the banks of one file):
// intensity_factor, instrument, ralf, y_times_bin_width, numor,
// temperature_read, header, counters (max(1, y/variance)).
void Read_Multi_Bank(Line_Source& source, Diffraction_Pattern& pattern,
                     const Read_Options& options = {}, Read_Info* info = nullptr);

}  // namespace orbelin::patterns
