#pragma once
// The records of the control model: per pattern, per phase, per phase and
// pattern and per atom, and the lists they hold (pcr_model.h gathers them
// into the model).  A refinable place is a Param_Slot: value, codeword as
// read, and the parameter number that the codeword decoding gives it; the
// places are named by Pattern_Slot, Phase_Slot and Atom_Column (slots.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/dimensions.h"
#include "engine/model/slots.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace engine::model {

using orbelin::Mat3F;
using orbelin::Mat3I;
using orbelin::Vec3F;
using orbelin::Vec3I;

// One refinable place.
struct Param_Slot {
  float value = 0.0f;
  float code = 0.0f;  // codeword (the multiplier while the model is decoded)
  int number = 0;     // parameter number, set by the codeword decoding
  friend bool operator==(const Param_Slot&, const Param_Slot&) = default;
};

// An additional scattering factor of a pattern (Nsc lines).
struct Scattering_Factor_Entry {
  std::string Name;  // at most 4 characters
  float Value1 = 0.0f;
  float Value2 = 0.0f;
  int Kind = 0;
  std::array<float, 9> Coeff{};
  std::vector<std::array<float, 2>> Table;  // (x, f) pairs, at most 59
};

// The intensity-correction curve of a pattern (filled by the run set-up).
struct Correction_Curve {
  int Count = 0;
  int Mark1 = 1;
  int Mark2 = 1;
  bool Poly = false;  // the Y column holds polynomial coefficients (Count of them)
  std::array<float, NPRC> X{};
  std::array<float, NPRC> Y{};
  Correction_Curve() {
    X.fill(1.0f);
    Y.fill(1.0f);
  }
};

// A chemical species of a pattern: its name, the flag of its control-file
// line (2: coefficients from the X-ray table, 0 or 1: given in the file),
// its record (X-ray: a1 b1 a2 b2 a3 b3 a4 b4 c f(0) Z; magnetic: the <j0>,
// <j2>, <j4>, <j6> coefficients A a B b C c D in entries 1-7, 8-14, 15-21,
// 22-28; a user table: its ordinates), the dispersion terms (for neutrons
// Dfp is the scattering length) and a user table's abscissae
// (2000 sin(theta)/lambda).  Entries are 0-based here: Coef[0] is a1.
struct Species_Record {
  std::string Name;  // 4 characters at most
  int Flag = 0;
  std::array<float, N_FORM> Coef{};
  float Dfp = 0.0f, Dfpp = 0.0f;
  int User_FF_Count = 0;
  std::array<float, N_FORM> User_FF_X{};
};

struct Pattern_Record {
  // NPATT line and weights.
  int Flag = 0;        // 1 refined, 0 excluded
  float W_PAT = 0.0f;  // weight, normalised to sum 1 over the flagged patterns
  // Run flags of the pattern.
  int Job = 0, Npr = 0, Nba = 0, Nex = 0, Nsc = 0, Nor = 0, Iwg = 0, Ilo = 0, Res = 0, Ste = 0,
      Uni = 0, Cor = 0, Anm = 0;
  bool Int = false;
  // Output flags of the pattern.
  int Ipr = 0, Ppl = 0, Ioc = 0, Ls1 = 0, Ls2 = 0, Ls3 = 0, Prf = 0, Ins = 0, Hkl = 0, Fou = 0,
      Ana = 0;
  // Instrument.
  float Lambda1 = 0.0f, Lambda2 = 0.0f;
  float Intensity1 = 0.0f, Ratio = 0.0f;  // the intensity pair (1.0, Ratio)
  float Bkpos = 0.0f, Wdt = 0.0f, Cthm = 0.0f, muR = 0.0f, muR2 = 0.0f, AsyLim = 0.0f,
        Rpolarz = 0.0f;
  int Iabscor = 0;
  float Thmin = 0.0f, Step = 0.0f, Thmax = 0.0f, PSD = 0.0f, Sent0 = 0.0f;
  float Plot_2Th1 = 0.0f, Plot_2Th2 = 0.0f;  // plot range
  // Names.
  std::string Resolution_File;  // 512
  std::string SPR_File;         // 512
  // VARY and FIX lines.
  std::string Vary_Line, Fix_Line;  // 512
  bool Vary_Given = false, Fix_Given = false;
  // Derived marks.  Pattern_Kind_Flag: the reader's mark of Debye-Scherrer
  // geometry, in which SyCos acts with cos 2theta instead of cos theta.
  int Nba_Sign = 0;  // -1 when Nba was given negative, +1 otherwise
  bool Bkg_No_Points = false, Bkg_Refined = false, Ratio_Negative = false,
       Pattern_Kind_Flag = false, Multiphase = false;
  int Scatt_Count = 0;     // |Nsc|
  float Dum3_Factor = 0.0f;
  // Background points (positions; values and codes are slots 14..) and
  // excluded regions (LowT, HighT).
  std::vector<float> Bkg_Positions;
  std::vector<std::array<float, 2>> Excluded;
  // The codeword the control file gave each background point that the run
  // set-up fixed because it lies in an excluded region (0 for the others):
  // the point is no parameter of this run, but the control file written
  // keeps its codeword for the run in which it is moved out of the region.
  std::vector<float> Bkg_Fixed_Codes;
  // The excluded region (0-based) that holds x, its limits included; -1
  // when none does.
  int Excluded_Region_Of(float x) const {
    for (std::size_t r = 0; r < Excluded.size(); ++r)
      if (Excluded[r][0] <= x && x <= Excluded[r][1]) return static_cast<int>(r);
    return -1;
  }
  // Additional scattering factors and the pattern's (x, f) pair list.
  std::vector<Scattering_Factor_Entry> Scatt;
  std::vector<std::array<float, 2>> Scatt_Pairs;
  // Single-crystal and Laue data set.
  int SXtal_Sets = 0, Inc_Spect = 0, Abs_Model = 0, Det_Eff = 0;
  float Delta_SinT_Lamb = 0.0f, Lambda_min = 0.0f, Lambda_max = 0.0f, Lambda_norm = 0.0f;
  std::vector<std::string> Intensity_Files;  // 80 characters each
  std::string Histogram_File;               // 80
  // The wavelengths of the fixed incident-spectrum histogram (Inc_Spect 2),
  // read by the run set-up; their fluxes are in the pattern's BK column.
  std::vector<float> Histogram_Lambda;
  // Global parameters: slots 1..300 (slots.h).
  std::array<Param_Slot, NGL> Global{};
  Param_Slot& slot(Pattern_Slot s) { return Global[Slot_Index(s)]; }
  const Param_Slot& slot(Pattern_Slot s) const { return Global[Slot_Index(s)]; }
  float value(Pattern_Slot s) const { return slot(s).value; }
  // The place of a number computed from the model or of a loop over all.
  Param_Slot& slot_at(int number) { return Global[static_cast<std::size_t>(number - 1)]; }
  const Param_Slot& slot_at(int number) const { return Global[static_cast<std::size_t>(number - 1)]; }
  // The j-th (1-based) background coefficient or point.
  Param_Slot& background(int j) { return slot(Pattern_Slot::Bck + (j - 1)); }
  const Param_Slot& background(int j) const { return slot(Pattern_Slot::Bck + (j - 1)); }
  // Debye-Scherrer geometry: a neutron pattern (Job 1 or 3) or an X-ray one
  // taken in transmission (Ilo 3 or -2); SyCos and SySin are then the
  // displacements perpendicular and parallel to the beam.
  bool Debye_Scherrer_Geometry() const { return Job == 1 || Job == 3 || Ilo == 3 || Ilo == -2; }
  // Pattern lines.
  int MORE = 0;
  int Add_Bkg_Count = 0;
  std::array<std::string, 10> Add_Bkg_Names{};  // 9 characters each
  float FWINDOW = 0.0f;
  // Time of flight and energy: the refined Dtt1, Dtt2 (and, for time of
  // flight or the two-pulse profile Npr 10, the thermal Dtt1t, Dtt2t) plus
  // the instrument's own terms.
  float Eff_Dtt1 = 0.0f, Eff_Dtt2 = 0.0f, Eff_Dtt1t = 0.0f, Eff_Dtt2t = 0.0f;
  void Refresh_Effective_Dtt(float dtt1_i, float dtt2_i, float dtt1t_i, float dtt2t_i) {
    if (Uni != 1 && Uni != 2) return;
    Eff_Dtt1 = value(Pattern_Slot::Dtt1) + dtt1_i;
    Eff_Dtt2 = value(Pattern_Slot::Dtt2) + dtt2_i;
    if (Uni == 1 || Npr == 10) {
      Eff_Dtt1t = value(Pattern_Slot::Dtt1t) + dtt1t_i;
      Eff_Dtt2t = value(Pattern_Slot::Dtt2t) + dtt2t_i;
    }
  }
  // The point nearest to x on the constant step, (x - Thmin) / Step + 1.5
  // truncated; an abscissa far outside the pattern (a background point or
  // excluded region of the control file, a tiny step) gives +-2e9 rather
  // than a quotient no int holds, and one that is not a number gives 1.
  int Step_Index(float x) const {
    const float i = (x - Thmin) / Step + 1.5f;
    if (std::isnan(i)) return 1;
    if (i >= 2.0e9f) return 2000000000;
    if (i <= -2.0e9f) return -2000000000;
    return static_cast<int>(i);
  }
  // The two lines of the source and their intensity pair (1.0, ratio).
  void Set_Wavelengths(float lambda1, float lambda2, float ratio) {
    Lambda1 = lambda1;
    Lambda2 = lambda2;
    Intensity1 = 1.0f;
    Ratio = ratio;
  }
  // A new first wavelength: both lines of a doublet move by one factor, so
  // that their ratio (and the separation of the second line) is kept.
  void Set_Wavelength(float lambda) {
    if (Lambda1 > 0.0f)
      Lambda2 *= lambda / Lambda1;
    else
      Lambda2 = lambda;
    Lambda1 = lambda;
  }
  float Bank_Angle = 0.0f;  // 2theta of a time-of-flight or energy bank, degrees
  // Single-crystal calculation (Cry 4), used for pattern 1.
  int itypd = 0, ipow = 0;
  Mat3F UB{};
  bool UB_Given = false;
  // Intensity-correction curve, and the data description the data readers set.
  Correction_Curve Correction;
  int NPTS = 0;
  int Const_Step = 0;
  float Cnorm = 0.0f;  // 1.0 after the reset
  float Tsamp = 0.0f;
  int Numor = 0;
  float Ymax = 0.0f;
  // Set by the run set-up: the calculation mode (0..18, 0 without Opt).
  int Calc_Mode = 0;
  // Set by the run set-up: the chemical species of the pattern (1..16 at
  // 0..15) and their count, and per atom of all phases (atom i at i - 1) its
  // scattering species and its magnetic species (0 none, negative an object
  // whose chemical data are species -j); the X-ray pattern mark, the
  // background read from the .bac file, and the column of the anomalous
  // table (1 Cr .. 5 Ag, 0 for neutrons).
  std::array<Species_Record, N_SPE> Species{};
  int Species_Count = 0;
  std::vector<std::array<int, 2>> Atom_Species;
  bool Xray_Pattern = false;
  bool Bac_Background = false;
  int Anode_Index = 0;
  // Members added later go here, after the ones the pattern calculation
  // reads, so that those keep their places in the record.
  int AsyLim_Line = 0;  // the control-file line of AsyLim, which messages name; 0 when not read
  // The control-file line of the pattern's range (Thmin, Step, Thmax),
  // which messages name; 0 when not read.
  int Range_Line = 0;
};

// Soft constraints of a phase.
struct Soft_Distance {
  std::string Label1, Label2;  // 4 characters
  int Symop = 0;
  Vec3F Translation{};
  float Distance = 0.0f, Sigma = 0.0f;
  int Atom1 = 0, Atom2 = 0;  // resolved atom numbers (run-wide)
  float Calculated = 0.0f;   // the distance of the last cycle (the restraints set it)
};
struct Soft_Angle {
  std::string Label1, Label2, Label3;
  int Symop1 = 0, Symop2 = 0;
  Vec3F Translation1{}, Translation2{};
  float Angle = 0.0f, Sigma = 0.0f;
  int Atom1 = 0, Atom2 = 0, Atom3 = 0;
  float Calculated = 0.0f;  // the angle of the last cycle (the restraints set it)
};
struct Soft_Moment {
  std::string Label;  // 2 characters
  float Moment = 0.0f, Sigma = 0.0f;
};

// One symmetry operator of a phase as the symmetry block gives it.
struct Phase_Operator {
  int Rot_Code = 0;  // signed number in the reference rotation list
  Vec3F Tr{};
  std::vector<int> Mag_Codes;     // MagMat magnetic matrix codes
  std::vector<float> Mag_Phases;
  std::vector<int> Dep_Codes;     // DepMat atomic-shift matrix codes
  std::vector<float> Dep_Phases;
  // Basis functions: per irreducible representation, N_Bas vectors.
  std::vector<std::vector<Vec3F>> Basis_Real, Basis_Imag;
};

// A lattice (anti)translation given with Isy 2.
struct Centring_Translation {
  Vec3F T{};
  float Sign = 0.0f;  // +1 translation, -1 anti-translation
};

struct Propagation_Vector {
  Vec3F K{};
  Vec3F Code{};
  Vec3I Number{};
};

// An hkl condition of the shift model: n1 h + n2 k + n3 l = n4 n + n5.
struct Shift_Condition {
  std::array<int, 5> N{};
};
// An hkl condition of the size model: three integers and five reals.
struct Size_Condition {
  std::array<int, 3> I{};
  std::array<float, 5> R{};
};

struct Further_Parameter {
  std::string Name;  // at most 9 characters (kept in 14)
};

struct Mode_Amplitude {
  std::string Name;  // 14
  Param_Slot Amplitude;
};

struct Mode_Vector_Record {
  int Nm = 0;
  std::string Atm;    // 6
  std::string Irrep;  // 12
  float Coeff = 0.0f;
  Vec3F V{};
};

struct Phase_Record {
  std::string Name;  // 164
  // COMMANDS block.
  std::vector<std::string> Commands;  // at most 20 lines of 132 characters
  bool Content_Given = false;
  int Layer_Kind = 0;  // 1, 2, 3 for LAYER_A, _B, _C
  int Supercell_Order = 0;
  bool Mag_Merge = false, Eff_Moment = false, Save_Mag_Strf = false;
  int Domain_Set = 0;  // 1..3, 0 none
  std::vector<std::string> Reflection_Files;  // per pattern (FILE_HKL), NPATT entries
  // Header.
  int Nat = 0, Dis = 0, Ang = 0, Jbt = 0, Isy = 0, Str = 0, Furth = 0, More = 0, Jvi = 0, Jdi = 0,
      Hel = 0, Sol = 0, Mom = 0, Ter = 0, N_Domains = 0, Nvk = 0;
  int Moment_Count = 0;  // soft moment constraints (third header column of a magnetic phase)
  char Minus_K = ' ';  // 'Y' when Nvk was given negative, 'N' otherwise
  float ATZ = 0.0f;
  // Bond valence.
  float BV_Max_Dist = 0.0f, BV_Max_Angle = 0.0f;
  std::string BV_Keyword;  // 3
  int N_cations = 0, N_anions = 0;
  float BV_Tolerance = 0.0f;
  std::vector<std::string> Cations, Anions;  // 4 characters, at most 16 each
  // Symmetry.
  std::string Symbol;       // 20
  std::string Symbol_Note;  // columns 21-30 of the space-group line
  int Hall_Mark = 0;        // 0 symbol or number, 1 Hall symbol, 2 operators given
  bool Mag_Symmetry_Below = false;
  orbelin::symmetry::Spg_Record Spg;
  int Nsym = 0, Cen = 0, Laue = 0, MagMat = 0, DepMat = 0, Ireps = 0, N_Bas = 0;
  std::vector<int> Basis_Imag_Flags;  // N_Bas indicators, 0 real, 1 imaginary
  std::vector<Centring_Translation> Centring;  // entry 1 the null vector
  int Mult_Int = 0;
  float Mult_Real = 0.0f;
  std::vector<std::string> Symmetry_Lines;  // operator and basis lines as written
  bool Generators = false;                  // the operator lines are generators
  std::vector<Phase_Operator> Operators;
  // A sign for each reduced operator (Reduced_Operators() of them) and one
  // more for the centre of a centrosymmetric group.
  std::vector<int> Time_Reversal;
  // The reduced operators of the phase: Nsym, but for a phase given by its
  // space-group symbol, whose Nsym counts also the products of the reduced
  // operators with a centre off the origin, or with a centre at the origin
  // that reverses time (summed as operators of their own), the reduced set
  // of its group.
  int Reduced_Operators() const { return Isy == 0 && Spg.Num_Ops > 0 ? Spg.Num_Ops : Nsym; }
  // A phase given by its symbol that sums those products (acentric, Cen 1).
  bool Sums_Centre_Products() const { return Isy == 0 && Spg.Num_Ops > 0 && Nsym > Spg.Num_Ops; }
  // Profile block.
  int Strain_Model = 0, Size_Model = 0, Ext_Model = 0, ModS = 0;
  std::string Cell_Info;  // 80
  std::array<float, 4> Shift_Axis{}, Size_Axis{}, Strain_Axis{};  // h, k, l, 1/d^2
  std::vector<Shift_Condition> Shift_Conditions;  // at most 10
  std::vector<Size_Condition> Size_Conditions;    // at most 9
  int General_Size_Count = 0;
  std::vector<Further_Parameter> Further;
  int Further_Slot_End = 0;  // 97 + Furth
  std::vector<Propagation_Vector> Vectors;
  int Chiral_Flag = 0;
  // The axis term of the Gaussian width: code 1, 2 or 3 (the axis) or 0
  // (none) and the coefficients c_1..c_3.
  int Axis_Term_Code = 0;
  Vec3F Axis_Term_Coef{};
  // Atoms.
  int Setup_Counter = 0;  // zeroed before the phase is read; used by the set-up
  Mat3F Cell_Transform{};  // M of the Jdi 2 lines (unit after the atoms)
  Vec3F Origin_Shift{};
  std::vector<int> Vek_Used, Dvek_Used;  // by propagation-vector number 0..
  // Symmetry modes.
  int NV = 0, NA = 0;
  float Max_Amplitude = 0.0f;  // 2.0 after the reset
  bool Max_Amplitude_Given = false;
  int Further_Base = 0;
  std::vector<int> Amplitude_Flags;  // L(1..max(830, NA))
  std::vector<Mode_Amplitude> Amplitudes;
  std::vector<Mode_Vector_Record> Mode_Vectors;  // NV polarisation vectors
  // Soft constraints.
  std::vector<Soft_Distance> Distances;
  std::vector<Soft_Angle> Angles;
  std::vector<Soft_Moment> Moments;
  // Conversions made in the model after the file's lines are read, each
  // marked where it is made, so that the control-file writer converts back
  // exactly what was converted (and a model that skipped a step writes the
  // values as read):
  // - the codeword step of the phase commands added -k after every k of a
  //   phase read with Nvk negative; Nvk then holds twice the vectors given;
  bool Nvk_Doubled = false;
  // - the run set-up turned the rigid-body angles (P7, P8, P15 of a group's
  //   first atom, P10 and P11 by KIND, for atoms with DEG > 0) into radians;
  bool Rigid_Angles_Radians = false;
  // - the run set-up divided the layer-axis coordinates of a layered phase
  //   by this cell length (0 when it did not divide them).
  float Layer_Length = 0.0f;
  // The control file's (low, high) limits of a, b, c, alpha, beta, gamma,
  // kept by the run set-up when it converts them for the refinement; the
  // writer puts them back on the matching limit entries.
  std::array<std::array<float, 2>, 6> Cell_Limits_Saved{};
  bool Cell_Limits_Kept = false;
  // Cell and flags the run keeps.
  orbelin::crystal::Cell_Type Cell;
  bool Cell_Stored = false;  // set by the cell constraints' first call
  bool Phase_Inactive = false;
  int Phase_Atom_Level = 0;
  bool No_Atom_Refinement = false;
  // Orientation matrix given by the phase's intensity file (rows of UB).
  Mat3F Phase_UB{};
  bool UB_Given_Flag = false;
};

struct Special_Reflection {
  int H = 0, K = 0, L = 0, Nvk = 0;
};

// Counts and sums of the integrated-intensity list of a phase in a pattern
// (the intensity-file reader and the single-crystal generator).
struct Intensity_Statistics {
  int Nobserv = 0, Nobserv_Main = 0, Nobserv_Sat = 0;
  float SumF = 0.0f, SumF_Main = 0.0f, SumF_Sat = 0.0f;
  float SumF2 = 0.0f, SumF2_Main = 0.0f, SumF2_Sat = 0.0f;
  float SumF2w = 0.0f, SumF2w_Main = 0.0f, SumF2w_Sat = 0.0f;
  float MeanVariance = 0.0f, SumR = 0.0f, SumRw = 0.0f;
  // The last agreement factors (engine/intensities/agreement.h), in per
  // cent: RF, RF2w and the chi-square over the fitted observations, RF over
  // every observation of a calculated reflection (those below Rmub sigma
  // too, a negative F^2 taken as F 0) and the count of those observations.
  float RF = 0.0f, RF2w = 0.0f, Chi2 = 0.0f, RF_All = 0.0f;
  int Observed_All = 0;
};

// A preferred-orientation axis of the multi-axial model.
struct PO_Axis {
  std::array<float, 4> Hkl_Q{};  // h, k, l and 1/d^2
};

struct Phase_Pattern_Record {
  int Contribution = 0, Irf = 0, Npr = 0, Nsp_Ref = 0, Ph_Shift = 0, Jtyp = 0;
  float Pr1 = 0.0f, Pr2 = 0.0f, Pr3 = 0.0f, Brind = 0.0f, Rmua = 0.0f, Rmub = 0.0f,
        Rmuc = 0.0f;
  // The factor of the weights of the phase's integrated intensities in the
  // pattern: Rmua, 1 when below 1e-5 (none given).
  float Intensity_Weight_Factor() const { return Rmua < 1.0e-5f ? 1.0f : Rmua; }
  float PO_Q = 0.0f;  // 1/d^2 of the direction Pr1, Pr2, Pr3
  float Current_RBragg = 0.0f;
  std::array<float, 6> Phase_Cell{};
  int Num_ScaleFact = 0, naxes = 0, N_Int_steps = 0;
  std::vector<PO_Axis> PO_Axes;  // naxes axes
  // Profile parameters: slots 1..1800 (slots.h).
  std::array<Param_Slot, MPAR> Profile{};
  Param_Slot& slot(Phase_Slot s) { return Profile[Slot_Index(s)]; }
  const Param_Slot& slot(Phase_Slot s) const { return Profile[Slot_Index(s)]; }
  float value(Phase_Slot s) const { return slot(s).value; }
  // The place of a number computed from the model (the first place of a
  // special reflection, ICOD) or of a loop over all.
  Param_Slot& slot_at(int number) { return Profile[static_cast<std::size_t>(number - 1)]; }
  const Param_Slot& slot_at(int number) const { return Profile[static_cast<std::size_t>(number - 1)]; }
  // Term t of the special reflection whose places start at number first.
  Param_Slot& special(int first, Special_Term t) { return slot_at(first + static_cast<int>(t)); }
  const Param_Slot& special(int first, Special_Term t) const {
    return slot_at(first + static_cast<int>(t));
  }
  std::vector<Special_Reflection> Special;  // Nsp_Ref reflections
  float Dlim = 0.0f;
  int Reflection_Count = 0;  // reflections of the phase in the pattern
  // Integrated intensities: the header values of the intensity file, the
  // rows of the phase in the intensity list, their statistics and the
  // chi-square of the intensity fit.
  float Int_Lambda = 0.0f;
  int Itypdata = 0, iPow = 0;
  int Nrefl_Int = 0, Nrefl_Gen = 0;
  Intensity_Statistics Int_Stats;
  float Chi2_Intens = 0.0f;
  // The cell volume of the phase in the pattern, its variance and the
  // variance of the scale factor: the run set-up's volume, then the results
  // of every cycle.
  float Cell_Volume = 0.0f, Cell_Volume_Var = 0.0f, Scale_Var = 0.0f;
  // Time of flight: the control-file lines of the values of the pulse's
  // rise and decay terms (alph0 beta0 alph1 beta1; the thermal alph0t
  // beta0t alph1t beta1t), which the set-up's messages name; 0 when not read.
  int Shape_Line = 0, Thermal_Shape_Line = 0;
  // The run read the reflections of the phase in the pattern, with their
  // intensities, from a reflection file (not generated them).
  bool Reflections_Read = false;
};

struct Atom_Record {
  std::string Label;    // 6
  std::string Typ;      // 4
  std::string Comment;  // 80, from "#" on
  // Columns 1..64 (slots.h): P the value, C the code.
  std::array<Param_Slot, NAT_P> Par{};
  float& P(Atom_Column k) { return Par[Slot_Index(k)].value; }
  float P(Atom_Column k) const { return Par[Slot_Index(k)].value; }
  float& C(Atom_Column k) { return Par[Slot_Index(k)].code; }
  float C(Atom_Column k) const { return Par[Slot_Index(k)].code; }
  // The same for a column number computed by a loop.
  float& P_at(int k) { return Par[static_cast<std::size_t>(k - 1)].value; }
  float P_at(int k) const { return Par[static_cast<std::size_t>(k - 1)].value; }
  float& C_at(int k) { return Par[static_cast<std::size_t>(k - 1)].code; }
  float C_at(int k) const { return Par[static_cast<std::size_t>(k - 1)].code; }
  Param_Slot& slot(Atom_Column k) { return Par[Slot_Index(k)]; }
  const Param_Slot& slot(Atom_Column k) const { return Par[Slot_Index(k)]; }
  Param_Slot& slot_at(int k) { return Par[static_cast<std::size_t>(k - 1)]; }
  const Param_Slot& slot_at(int k) const { return Par[static_cast<std::size_t>(k - 1)]; }
  int In = 0, Fin = 0, N_t = 0, Spc = 0, Mag = 0, Vek = 0, Nki = 0;
  std::array<int, 6> Dep{}, Dvek{};
  // Rigid-body phases keep DEG in the Vek place and KIND in the Mag place.
  int& DEG() { return Vek; }
  int& KIND() { return Mag; }
  int Site_Mult = 0;  // multiplicity of the atom's site, set by the run set-up
};

// Whether an atom type names a form-factor object: a spherical shell, a
// sphere, refinable dispersion terms, a cylinder, boxes, ellipsoids or a
// harmonic shell.
inline bool Is_Object_Typ(std::string_view typ) {
  for (const char* t : {"SPHS", "ANOM", "SPHE", "CYLI", "PARA", "ELLI", "SASH"})
    if (typ == t) return true;
  return false;
}

struct Form_Factor_Table_Record {
  std::string Key;  // "ylmp" or "klj"
  int N = 0;
  std::array<Vec3I, 12> Index{};
  std::array<float, 9> Matrix{};
};

struct Local_Frame_Record {
  bool By_Atoms = false;
  std::string Frame_Text;  // 80
  std::array<int, 6> Exponents{};
  float Angle = 0.0f;
  Vec3F Axis{};
  std::array<float, 9> Matrix{};  // the local frame's axes, by columns (the run set-up)
};

struct Linear_Restraint {
  std::string Id;  // 8
  int N = 0;       // at most 10 terms
  float Value = 0.0f, Sigma = 0.0f;
  std::array<float, 10> Coeff{};
  std::array<int, 10> Param{};
  float Calculated = 0.0f;
};

struct Content_Entry {
  std::string Symbol;  // 2
  int Number = 0;
};

struct Domain_Entry {
  Mat3I Rot{};
  Vec3F Tr{};
  std::array<float, 2> Population{};
  std::array<float, 2> Code{};
  std::array<float, 2> Number{};  // held as reals by the codeword decoding
};

struct Domain_Set {
  bool Twin = false, MagdomT = false, Pairs = false;
  bool Chirality = false;  // the chirality flag of the codeword decoding
  std::vector<Domain_Entry> Domains;  // at most 24
};

struct SPR_Point {
  float yobs = 0.0f, ycal = 0.0f, backg = 0.0f, sigma2 = 0.0f, Position = 0.0f;
  int NRef_Count = 0;
  int Slot_First = 0, Slot_Last = 0;
  std::vector<float> jLPC_x_Omega;
};

}  // namespace engine::model
