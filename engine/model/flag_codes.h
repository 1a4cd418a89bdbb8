#pragma once
// The codes of the control model's flags, named.  The records of
// pcr_model.h keep the flags as int, with the numbers the control file
// holds (the reader refuses the numbers it does not know); the code compares
// them with these names.  Each name's value is the file's number.  A flag
// whose sign carries a second meaning names the signed values it is compared
// with, or is compared through std::abs with the positive code.
namespace engine::model {

// Job of a pattern: radiation and kind of job.
namespace job {
enum Code : int {
  X_Ray = 0,                     // X-ray pattern
  Neutron = 1,                   // constant-wavelength neutron pattern
  Neutron_TOF = -1,              // time-of-flight neutron pattern
  X_Ray_Calculation = 2,         // calculated X-ray pattern
  Neutron_Calculation = 3,       // calculated constant-wavelength neutron pattern
  Neutron_TOF_Calculation = -3,  // calculated time-of-flight neutron pattern
  Electron = 4,                  // electron pattern
  Electron_Calculation = -4,     // calculated electron pattern
};
// A negative Job of X-rays or neutrons marks time-of-flight data.
inline bool Is_TOF(int job) { return job < 0; }
// X-ray or neutron data (|Job| 0 or 1): no calculated pattern, no electrons.
inline bool Is_X_Ray_Or_Neutron_Data(int job) { return job >= Neutron_TOF && job <= Neutron; }
// A calculated pattern: |Job| 2 or more, other than the electron data 4.
inline bool Is_Calculation(int job) { return !Is_X_Ray_Or_Neutron_Data(job) && job != Electron; }
}  // namespace job

// Npr: the profile function of a pattern, or of a phase in a pattern.
namespace npr {
enum Code : int {
  Gaussian = 0,                 // Gaussian
  Lorentzian = 1,               // Lorentzian
  Modified_Lorentzian = 2,      // modified Lorentzian
  Intermediate_Lorentzian = 3,  // intermediate Lorentzian
  Tripled_Pseudo_Voigt = 4,     // pseudo-Voigt with two side components
  Pseudo_Voigt = 5,             // pseudo-Voigt of one width
  Pearson_VII = 6,              // Pearson VII
  TCH_Pseudo_Voigt = 7,         // pseudo-Voigt of Gaussian and Lorentzian widths, axial divergence
  Numerical = 8,                // numerical profile from a shape file
  TOF_Back_To_Back = 9,         // time of flight: back-to-back exponentials and pseudo-Voigt
  TOF_Epithermal_Thermal = 10,  // time of flight: epithermal and thermal regimes joined
  Split_Pseudo_Voigt = 11,      // pseudo-Voigt with a left and a right width
  Axial_Pseudo_Voigt = 12,      // pseudo-Voigt of one width, axial divergence
  TOF_Moderator = 13,           // time of flight: moderator pulse and pseudo-Voigt
};
}  // namespace npr

// Jbt of a phase: the structure model.
namespace jbt {
enum Code : int {
  Nuclear = 0,                       // atoms
  Magnetic = 1,                      // magnetic moments along the cell axes
  Magnetic_Spherical = -1,           // magnetic moments in spherical form
  Profile_Matching = 2,              // profile matching, fixed scale: intensities refined
  Profile_Matching_F2 = -2,          // the same, the file giving F^2
  Profile_Matching_Scaled = 3,       // profile matching, variable scale: intensities from a file
  Profile_Matching_Scaled_F2 = -3,   // the same, the file giving F^2
  Rigid_Body = 4,                    // free atoms and rigid-body groups
  Cone = 5,                          // magnetic moments on cones
  Symmetry_Modes = 6,                // atoms displaced by symmetry modes
  Nuclear_Magnetic = 10,             // atoms and magnetic moments with form factors
  Nuclear_Magnetic_Spherical = -10,  // the same, moments in spherical form
  Modulated = 15,                    // magnetic moments and displacive waves
  Modulated_Spherical = -15,         // the same, moments in spherical form
};
}  // namespace jbt

// Uni of a pattern: the scattering variable.
namespace uni {
enum Code : int {
  Two_Theta = 0,       // 2theta in degrees
  Time_Of_Flight = 1,  // time of flight in microseconds
  Energy = 2,          // energy in keV
  Q = 3,               // Q
  Inverse_D = 4,       // 1/d
  Laue = 10,           // Laue or multiphase single-crystal data
};
}  // namespace uni

// Cry of the run: the run mode (a negative value titles the same mode
// differently; it is compared through std::abs).
namespace cry {
enum Code : int {
  Refinement = 0,                  // refinement or calculation of powder profiles
  Integrated = 1,                  // refinement on single-crystal or integrated intensities
  Monte_Carlo = 2,                 // Monte Carlo search (-2 a grid search)
  Annealing = 3,                   // simulated annealing on integrated intensities
  Single_Crystal_Calculation = 4,  // calculation of single-crystal intensities
};
}  // namespace cry

// Irf of a phase in a pattern: where its reflections come from.
namespace irf {
enum Code : int {
  Generate = 0,               // generated from the cell and the space group
  Satellites_Only = -1,       // generated, satellites only
  Reflection_List = 1,        // read from a reflection file
  Intensity_List = 2,         // read with their intensities (or F^2)
  Structure_Factor_List = 3,  // read with a fixed structure-factor contribution
  Integrated = 4,             // integrated intensities
  Integrated_Stored = -4,     // integrated intensities, stored contributions added
};
}  // namespace irf

// Nba of a pattern: the background.  The model keeps |Nba| in Nba and its
// sign in Nba_Sign; 2 or more given positive is a number of points.
namespace nba {
enum Code : int {
  Polynomial = 0,         // polynomial of six coefficients
  Background_File = 1,    // given positive: read from a file
  Debye_Polynomial = -1,  // polynomial with Debye-like terms
  Fourier_Filter = -2,    // Fourier filtering of the residual
  Polynomial_12 = -3,     // polynomial of twelve coefficients
  Fourier_Cosine = -4,    // Fourier cosine series of eighteen coefficients
  Chebyshev = -5,         // Chebyshev polynomials, twenty-four coefficients
};
// The signed Nba the control file gave, from the model's |Nba| and sign.
inline int File_Value(int nba, int nba_sign) { return nba_sign < 0 ? -nba : nba; }
}  // namespace nba

// Nor of a pattern: the preferred-orientation function.
namespace nor {
enum Code : int {
  Rietveld_Toraya = 0,           // exponential function
  Modified_March = 1,            // modified March function
  March_Dollase_Multiaxial = 2,  // March-Dollase, several axes
  March_Dollase_Numeric = 3,     // March-Dollase, several axes, cones integrated
};
}  // namespace nor

// Isy of a phase: how its symmetry is given.
namespace isy {
enum Code : int {
  Space_Group = 0,       // by the space-group symbol
  Operators = 1,         // by numeric operators
  Operators_Text = -1,   // by operators in x,y,z form
  Shubnikov = 2,         // by magnetic (Shubnikov) operators
  Basis_Functions = -2,  // by the basis functions of representations
};
}  // namespace isy

// Ilo of a pattern: the geometry of the Lorentz-polarisation correction.
namespace ilo {
enum Code : int {
  Bragg_Brentano = 0,            // Bragg-Brentano or Debye-Scherrer
  Flat_Plate_PSD = 1,            // flat plate with a position-sensitive detector
  No_Lorentz_Polarisation = -1,  // no Lorentz-polarisation correction
  Transmission = 2,              // transmission (Stoe)
  Synchrotron = 3,               // the synchrotron polarisation correction
  Debye_Scherrer = -2,           // Debye-Scherrer
  Transmission_Flat_Plate = 4,   // flat plate in transmission, at the angle PSD
  Layered = 5,                   // layered sample, the phases absorbing in turn
  Layered_Inclined = 6,          // layered sample at the incidence Sent0 / 2
};
}  // namespace ilo

// Iwg of a pattern: the weighting.
namespace iwg {
enum Code : int {
  Least_Squares = 0,       // 1/variance
  Maximum_Likelihood = 1,  // maximum likelihood (modelled variances)
  Unit = 2,                // unit weights
  Weight_File = 3,         // variances corrected from the weight file
};
}  // namespace iwg

// Ias of the run: when the reflections are ordered.
namespace ias {
enum Code : int {
  First_Cycle = 0,  // at the first cycle only
  Every_Cycle = 1,  // at every cycle
};
}  // namespace ias

// Str of a phase: the strain and size formulation.
namespace str {
enum Code : int {
  Models = 0,               // the selected strain and size models
  General_Strain = 1,       // general strain (quartic form)
  General_Size = 2,         // general size (quadratic form)
  General_Size_Strain = 3,  // general size and strain
  Spherical_Harmonics = 4,  // strain by spherical harmonics
};
}  // namespace str

// Cor of a pattern: the intensity-correction curve.
namespace cor {
enum Code : int {
  None = 0,       // no correction
  Table = 1,      // a table, linearly interpolated
  Empirical = 2,  // an empirical function (the coefficients of the .cor file)
};
}  // namespace cor

// Res of a pattern: the instrumental resolution file and its form.
namespace res {
enum Code : int {
  None = 0,                    // no resolution file
  Tan_Cos = 1,                 // HG^2 quadratic in tan(theta), HL in tan(theta) and 1/cos(theta)
  Tan_Quadratic = 2,           // HG^2 quadratic in tan(theta), HL quadratic in 2theta
  Quadratic = 3,               // HG^2 and HL quadratic in 2theta
  Pseudo_Voigt = -1,           // H and eta of a pseudo-Voigt
  Width_Table = 4,             // a table of widths
  TOF_Analytic = 5,            // time of flight, analytic
  TOF_Epithermal_Thermal = 6,  // time of flight, epithermal and thermal regimes
  Width_Table_Asymmetry = 8,   // a table of widths and axial-divergence ratios
};
}  // namespace res

}  // namespace engine::model
