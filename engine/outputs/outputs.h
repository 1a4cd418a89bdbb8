#pragma once
// The end-of-run writers of the engine: the profile file of a pattern (the
// older fixed-column layout and the current tab-separated layout in its two
// forms), the observed-calculated table of the listing, the calculated
// pattern of a sequential run, the structure-viewer file of a phase, the
// structure-report and powder-profile CIFs, the plotter's graphics file, the
// plot files .pl1 and .pl2, the IGOR file, the SHELX instruction file, and
// the Fourier filter of the background.  Final_Output (final_output.h) and
// the cycles call them.
//
// Every writer reads the final model and work arrays and changes nothing in
// them, with one exception: the current layout of form -3 sets the
// pattern's Prf to 3 when the pattern holds more reflections than points.
#include <array>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/profile/pattern_pass.h"
#include "engine/run/run_context.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/work_directory.h"

namespace engine::outputs {

using run::Run_Context;

// ---- Profile file (.prf) ----------------------------------------------------

// The first line of every profile layout: the run title (from its fifth
// character when it begins with "COMM"), two blanks, and the cell and space
// group of phase 1.
std::string Profile_Title_Line(const Run_Context& rc);

// Older layout of pattern p (1..NPATT): nk propagation vectors in all, nref
// reflections, the pattern's zero and its largest intensity (which chooses
// the decimals).  A pattern with reflections of phase 16, whose codes do not
// fit the layout's 10-column fields, is written in the current layout of
// form 3 instead.
void Write_Cell_Header_File(Run_Context& rc, std::ostream& out, int p, int nk, int nref,
                            float zero, float ymax);

// Current layout of pattern p in the form Prf selects (3 or -3; any other
// Prf writes nothing); bkmin is the pattern's smallest background.
void Write_Obs_Calc_Listing(Run_Context& rc, std::ostream& out, int p, int nref, int nk,
                            float bkmin, float ymax);

// The scale of the current layout's intensity fields for a largest
// intensity ymax: b = 10^-m (m >= 0 the smallest with ymax b < 10^6), the
// reduced maximum A = ymax b and the decimals it gives.
struct Profile_Scale {
  double b = 1.0;
  double A = 0.0;
  int decimals = 4;
};
Profile_Scale Current_Layout_Scale(float ymax);

// Decimals of the older layout's F7.d intensity fields for ymax.
int Older_Layout_Decimals(float ymax);

// The position at which every plot file marks reflection j of pattern p:
// its position with the instrumental shifts of the pattern's scattering
// variable (2theta: zero, the two geometric terms and a phase's own shifts;
// time of flight: the zeros and Dtt2 d^2; energy: zero and Dtt2 / d^2).
float Reflection_Tick_Position(Run_Context& rc, int p, int j);

// ---- IGOR text file (Prf 2) -----------------------------------------------

// A text without the characters that would end or split a quoted IGOR
// command: the double quote, the backslash and the semicolon.
std::string IGOR_Text(std::string_view text);
// The pattern p with n reflections in IGOR's text form: waves of the profile
// (observed, calculated and difference for |Job| 0 or 1, calculated alone
// otherwise), of the reflection ticks of each phase and of the excluded
// regions, then the commands that draw and label the graph, dated `now`.
void Write_IGOR_File(Run_Context& rc, std::ostream& out, int p, int n,
                     const orbelin::text::Clock_Reading& now);

// ---- Grace project file (Prf 7) ------------------------------------------

// code ".agr", or code "_" p ".agr" when the run has several patterns.
std::string Grace_File_Name(const Run_Context& rc, int p);
// "    Date: DD/MM/CCYY  Time: hh:mm:ss.sss" of a clock reading.
std::string Run_Stamp(const orbelin::text::Clock_Reading& now);
// Pattern p (its first N points, n reflections, ymax its largest count) as
// one Grace graph: observed, calculated, the difference a quarter of ymax
// below zero (points of excluded regions left out of the three curves and
// counted with no difference) and the reflection ticks of each phase, dated
// `now`.  A double quote of the title, which would end Grace's string, is
// left out.
void Write_Grace_File(Run_Context& rc, std::ostream& out, int p, int n, float ymax, int N,
                      const orbelin::text::Clock_Reading& now);
// The same into its file; false, with a message line, when it cannot be
// written.
bool Write_Grace_File(Run_Context& rc, int p, int n, float ymax, int N);

// ---- Plot files .pl1 and .pl2 ---------------------------------------------

// The two file names of pattern p: code, "_" and the pattern number when the
// run has several, ".pl1" or ".pl2".
std::string PL_File_Name(const Run_Context& rc, int p, int which);
// The point and marker files of pattern p in the layout its Prf selects
// (4 free form, 5 integers, 6 reals), nref reflections, ymin the smallest
// background and ymax the largest intensity.  Layout 4 writes nothing for
// flat data (ymax not above ymin) and removes the files of an earlier run.
// False, with a message line, when a file cannot be written.
bool Write_PL_Files(Run_Context& rc, int p, int nref, float ymin, float ymax);

// ---- Observed-calculated table of the listing -------------------------------

// The page-by-page table of x, Yobs, Ycal and variance of pattern p.
void Write_Obs_Calc_Short(Run_Context& rc, std::ostream& out, int p);

// ---- Calculated-pattern file (.calc) ---------------------------------------

// The file name: the pattern's data-file name followed by ".calc".
std::string Calc_File_Name(const Run_Context& rc, int p);
// Writes the calculated profile of pattern p over the plot range of the
// control file; false (with a message line) when the file cannot be written.
bool Write_Calc_File(Run_Context& rc, int p, float ymax);

// ---- Profile-points file (.spr) --------------------------------------------

// The points of pattern n (its first n_points) that lie on reflections of
// the phases refined by profile matching, each with its observed and
// calculated values and the contribution of every reflection of the last
// such phase there, for a search against the profile points.  Written at
// the end of a refinement (Cry 0) for a pattern whose Ipr is -1, before the
// background joins the calculated profile; the name is
// run::Points_File_Name's, which the set-up has checked.  The profile of a
// reflection at a point is `profile`'s.  False, with a message, when the
// file cannot be written.
bool Write_SPR_File(Run_Context& rc, int n, int n_points,
                    const profile::Reflection_Profile& profile = profile::Reflection_Profile_At);

// ---- Structure-viewer file (.jqz) -----------------------------------------

// The lines of a viewer file are search::Write_Viewer_File's
// (engine/search/viewer_file.h).
// The name of phase p's own viewer file: the code, the phase number, ".jqz".
std::string Viewer_File_Name(const Run_Context& rc, int p);

// ---- Symmetry-mode structures ----------------------------------------------

// The structures of the symmetry-mode phase p at the end of the run: the
// single-mode (or single-representation) and final structures in the
// listing and summary with propagated uncertainties, code_p.qrl with the
// final structure and the bond-valence instructions, the viewer files
// code_p_mode_m.jqz or code_p_Irrep_L.jqz (arrows for flag 1 or 2; n atoms
// bound the largest arrow), and the final positions into the phase's atoms.
void Write_Mode_Structures(Run_Context& rc, int p, int n);
// An irreducible-representation label as a file-name part: letters,
// digits, "+", "_" and "-" kept, anything else "_".
std::string Mode_File_Name(std::string_view irrep);


// ---- Magnetic CIF in P1 -----------------------------------------------------

// The magnetic CIF of phase n (atoms atom_offset + 1 .. atom_offset + Nat)
// in P1 in its magnetic cell, code + n + ".mcif": the nuclear cell times
// N_i = max over the listed vectors of round(1 / k_i) (1 for k_i = 0), the
// phase's operators (and the inversion for Cen 2) and the lattice's
// centring and cell translations applied to every atom, a copy translated
// by T carrying the moment times (-1)^round(2 k.T) of the first vector,
// atoms on one place (modulo whole cells) kept once, each labelled
// label_copy.  Not written, with the reason in the listing, for a
// multiplier above 4, a vector whose 2k is not a reciprocal-lattice vector
// (the signs would not describe the copies) or a helix phase.  Returns
// whether the file was written.
bool Write_MCIF_P1(Run_Context& rc, int n, int atom_offset);
std::string MCIF_P1_Name(const Run_Context& rc, int n);

// ---- Magnetic structure-factor lists ----------------------------------------

// The reflection list of phase `phase` of pattern p (the reflection-list
// file of the phase, channel 16): the observed (BSFA, as the reflection
// tables leave it) and calculated F^2 of its reflections with F^2 >= 0.001,
// reflections at one position (within 0.001) whose F^2 agree within 0.1 %
// one row (the largest first) with their multiplicities summed and the F^2
// of one of them (the mean), RF2 over the rows inside the
// pattern's range and outside its excluded regions, and for a phase with
// propagation vectors the vectors and the real indices.  With the phase's
// SAVE_MAG_STRF command and p = 1 also code_phN.mstf: per reflection M(h)
// (Mhv) and its interaction vector M - (M.e) e on the unit cell axes.  A
// reflection-list file that cannot be opened stops the run.
void Write_Magnetic_SF_List(Run_Context& rc, int p, int phase);

// ---- Structure-report CIF --------------------------------------------------

// The data-block names of the phases: the first 30 characters of each
// phase name without surrounding blanks, inner blanks made "_", made unique
// (without regard to case, "global" included) by a suffix "_2", "_3", ...
std::vector<std::string> CIF_Block_Names(const Run_Context& rc);

// The structure-report CIF of the first nph phases with the values of
// pattern p: the global block, one data block per phase (one block of
// unknowns when there is no phase) and the closing lines.
void Write_Structure_CIF(Run_Context& rc, std::ostream& out, int nph, int p);
// The same into the file (relative names in the working folder); false,
// with a message line, when it cannot be written.
bool Write_Structure_CIF(Run_Context& rc, const std::string& file, int nph, int p);

// The cell of phase k with the values of pattern p and its uncertainties
// (from the covariance of the metric coefficients when the cell is refined,
// else none).
void Phase_Cell_With_Sigma(Run_Context& rc, int k, int p, std::array<float, 6>& cell,
                           std::array<float, 6>& sigma);

// ---- QRL phase file and its distance and bond-valence report -------------

// code "_" p: the stem of the phase's .qrl, .dis, _dis.cif and _sum.bvs.
std::string QRL_Phase_Stem(const Run_Context& rc, int p);
// "ORBL_Restraints_" p ".tpcr": the restraints file of phase p.
std::string Restraints_File_Name(const Run_Context& rc, int p);
// The QRL text of phase p: title, cell and atoms with their uncertainties
// (the bond-valence species for a BVS phase), the space group and the
// distance instructions of Jdi 3.  False, after the two lines that say so,
// when the group is unknown.
bool Write_QRL_Phase_Text(Run_Context& rc, std::ostream& out, int p);
// The QRL file of phase p that an earlier run wrote (by either writer): its
// first lines hold "!" and the title line with the phase's name, whole.
orbelin::text::Own_Output_Test QRL_Phase_File_Test(const Run_Context& rc, int p);
// The QRL file (not for a symmetry-mode phase, whose file the mode writer
// made), read back by the library's structure reader, and the report S.dis:
// banner, the file's lines, the sample temperature, the cell, group and atom
// reports, and for Jdi 3 the distances and angles with the restraints file
// (S_dis.cif too when Rpa is -1); for a BVS phase the bond-valence sums and
// S_sum.bvs.  Failures are reported in the listing and the run window.
void Write_QRL_Phase_File(Run_Context& rc, int p);
// The report S.dis an earlier run wrote: its banner lines whole.
orbelin::text::Own_Output_Test Distance_File_Test();

// ---- Polyhedra-drawing input file (.sch) ---------------------------------

// The lattice letter of a space-group symbol: its first character that is
// neither a blank nor "-" (P for none).
char Lattice_Letter(std::string_view symbol);
// The "DUPL" lines of a lattice's centring (none for P and unusual letters).
std::vector<std::string> Centring_Duplication_Lines(char letter);
// The element and number parts of an atom label (Fe1: Fe and "1 ", O12: O
// and 12, a label without digits: its two characters and " 1").
std::pair<std::string, std::string> Element_And_Number(std::string_view label);
// Phase p in the format its Jvi selects: 1 atoms with labels, operators and
// duplication lines; 2 fixed drawing parameters and atoms by element.
void Write_Polyhedra_File(Run_Context& rc, std::ostream& out, int p);
// The same into code p ".sch", opened as a run file (a failure stops the run).
void Write_Polyhedra_File(Run_Context& rc, int p);

// ---- Atom-coordinate file (.atm) ----------------------------------------

// label "_" n, in a field of eight characters that a longer name widens (so
// that the names of one atom never collide).
std::string Atom_Position_Name(std::string_view label, int n);
// Title, cell and group; for the magnetic and supercell forms (|Jbt| 1, 5,
// 10, 15) the propagation vectors, and for |Jbt| 15 the supercell and the
// transformation; then per atom (offset + 1 .. offset + Nat) the positions
// its operators give (In..Fin when both are set, ordinary phases only),
// reduced into the cell in the setting of the phase's transformation,
// images within 2e-4 of an earlier one (or, ordinary phases, of one moved by
// a centring vector) left out.  Ordinary phases: one named position per
// line, |Jdi| 2 adding the inversion images (Cen 2) and the centring images;
// magnetic phases: each position with the moment the operator gives it
// (ATOM and MK_P records for Jdi -1); |Jbt| 15: every cell of the supercell
// with the displacive modulation.  The phase's operators are not changed.
void Write_Atom_Coordinates_File(Run_Context& rc, std::ostream& out, int p, int offset);
// The same into code p ".atm".
void Write_Atom_Coordinates_File(Run_Context& rc, int p, int offset);
// The displacement (fractions of the cell) of atom i by its displacive waves
// under operator s in the cell (l1, l2, l3) of the supercell.
orbelin::Vec3F Displacive_Modulation_Shift(const Run_Context& rc, int p, int i, int s, int l1, int l2, int l3);

// ---- Powder-profile CIF ----------------------------------------------------

// The name part of pattern p's data-file stem (blank when it has none).
std::string Profile_CIF_Stem(const Run_Context& rc, int p);
// The file name in the working folder: the stem (the code when blank), "_"
// and the pattern number when the run has several patterns, "_prof.cif".
std::string Profile_CIF_Name(const Run_Context& rc, int p);
// One data block of pattern p: instrument and specimen items to fill in,
// radiation, agreement factors, the points outside the excluded regions
// (observed with its uncertainty, calculated, background) and the
// reflections of every phase.
void Write_Profile_CIF(Run_Context& rc, std::ostream& out, int p);
// The same into the file; false, with a message line, when it cannot be
// written.
bool Write_Profile_CIF(Run_Context& rc, const std::string& file, int p);

// ---- Plotter graphics file (.pgf) ------------------------------------------

// The two forms: four curves of the simulated difference on the 2theta axis,
// three of the measured difference on the 1/d axis.
enum class Graphics_Form { Two_Theta, Reciprocal };
struct Graphics_Limits {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
// One curve: its number, file-name and title texts, its size and colour
// lines, style (0 markers, 1 line) and points.
struct Graphics_Curve {
  int number = 1;
  std::string file_text, title, size_line, colour_line;
  int style = 0;
  std::vector<float> x, y;
};
// code "_" p q ".pgf", each pattern number with all its digits.
std::string Graphics_File_Name(const Run_Context& rc, int p, int q);
// The header (dated `now`), the curve blocks and the end line.
void Write_Graphics_File(const Run_Context& rc, std::ostream& out, Graphics_Form form,
                         const Graphics_Limits& limits, const std::vector<Graphics_Curve>& curves,
                         const orbelin::text::Clock_Reading& now);
// The same into the file, dated now; false, with a message line, when it
// cannot be written.
bool Write_Graphics_File(Run_Context& rc, const std::string& file, Graphics_Form form,
                         const Graphics_Limits& limits, const std::vector<Graphics_Curve>& curves);
// The curves of the two forms, P and Q the data-file names of the anomalous
// and the reference pattern.
std::vector<Graphics_Curve> Two_Theta_Graphics_Curves(const std::string& P, const std::string& Q,
                                                      const std::vector<float>& x,
                                                      const std::vector<float>& yobs,
                                                      const std::vector<float>& ycal,
                                                      const std::vector<float>& ynonres,
                                                      const std::vector<float>& difference);
std::vector<Graphics_Curve> Reciprocal_Graphics_Curves(const std::string& P, const std::string& Q,
                                                       const std::vector<float>& x,
                                                       const std::vector<float>& observed,
                                                       const std::vector<float>& calculated,
                                                       const std::vector<float>& residual);

// ---- Anomalous-difference patterns ----------------------------------------

// The N values of y (given at ascending x) linearly interpolated on the grid
// start + k step, k = 0 .. N-1, walking the source once; a grid point
// beyond either end of x (by rounding) takes the end value.
std::vector<float> Resample_On_Grid(std::span<const float> x, std::span<const float> y, double start,
                                    double step, int N);
// The seed of the simulated difference's own generator (a test sets it; by
// default each simulation draws a fresh seed).  The run's generator is not
// touched.
struct Anomalous_Noise {
  bool Seeded = false;
  unsigned Seed = 0;
};
// The simulated difference of pattern p against the reference q on p's
// first np points, on the scale where p's largest net observed count is 100:
// net observed and calculated counts of p, the non-resonant pattern
// calculated with q's structure factors, and its Poisson simulation.
struct Simulated_Difference {
  std::vector<float> x, yobs, ycal, ycal_nonres, ysim_nonres;
};
Simulated_Difference Simulate_Non_Resonant(Run_Context& rc, int p, int q, int np);
// code "_" p q ".prf", each number with all its digits.
std::string Anomalous_Profile_File_Name(const Run_Context& rc, int p, int q);
// The older profile layout of pattern p holding the two differences.
void Write_Anomalous_Profile(Run_Context& rc, std::ostream& out, int p, int nk, int nref,
                             const std::vector<float>& observed, const std::vector<float>& calculated);
// That file as an earlier run wrote it: its title line and the line of its
// layout code and zero.
orbelin::text::Own_Output_Test Anomalous_Profile_Test();
// The measured difference of p against q on the common 1/d grid (graphics
// file) and the simulated difference (profile and graphics files); false,
// with a message line, when a file cannot be written.
bool Write_PGF_File(Run_Context& rc, int p, int q, int np, int nq);
bool Write_PRF_File(Run_Context& rc, int p, int q, int np);
// Every pattern with Anm 1 or 2 against the last active pattern with Anm -1
// (nothing without one); called while the calculated profiles still exclude
// the background.
void Write_Anomalous_Differences(Run_Context& rc);

// ---- SHELX instruction file (.ins) ----------------------------------------

// The code and ".ins".
std::string SHELX_File_Name(const Run_Context& rc);
// The atom names of the file: each label cut to the four characters that
// SHELX reads, made unique (without regard to case) by a number in place of
// its last characters.
std::vector<std::string> SHELX_Atom_Names(const std::vector<std::string>& labels);
// Phase 1 with the wavelength of pattern p.  The species are listed in the
// order of their first appearance and each atom line names its entry; the
// cell content is rounded to the nearest integer; HKLF, which ends what
// SHELX reads, follows the atoms.
void Write_SHELX_Ins(Run_Context& rc, std::ostream& out, int p);
// The same into the file; false, with a message line, when it cannot be
// written.
bool Write_SHELX_Ins(Run_Context& rc, int p);

// ---- Charge-flipping, density-analysis and Fourier-program inputs --------

// text with every "old" that begins within its non-blank part replaced by
// "new" (the length of old without trailing blanks removed), cut to the
// length of text.
std::string Replace_Substring(const std::string& text, std::string_view old_text, std::string_view new_text);
// "composition" and the cell content of phase 1 by species of pattern p, in
// the order of their first appearance, each count to the nearest integer;
// the commented example line when phase 1 has no atoms.
std::string Composition_Line(const Run_Context& rc, int p);
// The names: code ".spf", "edma.input", the map "superflip.xplor" (the
// names the outside programs and the users' scripts know), and the
// pattern's Fourier reflection file.
std::string Superflip_File_Name(const Run_Context& rc);
std::string EDMA_File_Name(const Run_Context& rc);
std::string Charge_Flipping_Map_Name(const Run_Context& rc);
std::string Fourier_Reflection_File_Name(const Run_Context& rc, int p);
// The files' lines (phase 1, pattern p) and their writers; a writer returns
// false, with a message line, when its file cannot be written.
std::vector<std::string> Superflip_Input_Lines(const Run_Context& rc, int p);
std::vector<std::string> EDMA_Input_Lines(const Run_Context& rc, int p);
std::vector<std::string> Fourier_Template_Lines(const Run_Context& rc, int p);
bool Write_Superflip_Input(Run_Context& rc, int p);
bool Write_EDMA_Input(Run_Context& rc, int p);
// code ".inp", the template of the console Fourier program.
bool Write_Fourier_Template(Run_Context& rc, int p);

}  // namespace engine::outputs
