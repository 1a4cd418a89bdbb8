#pragma once
// The refinable places of the control model by the control file's own names
// (the headers of its "!" lines): the global parameters of a pattern, the
// profile parameters of a phase in a pattern, the columns of an atom and the
// columns of a reflection's REFS row.  One place serves several kinds of
// data under their own names: the names of one number are aliases.
//
// Places that form a run (background coefficients, strain and size
// coefficients, further parameters) are named by their first place: the
// k-th is the first + (k - 1).  A number computed from the model (the first
// place of a special reflection, ICOD; a walker's slot) becomes a place
// through Place_Number.
#include <array>
#include <cstddef>
#include <type_traits>

namespace engine::model {

// The 300 global parameters of a pattern (Pattern_Record::slot).
enum class Pattern_Slot : int {
  Zero = 1,
  SyCos = 2,  // constant wavelength: the displacement with cos(theta) (or cos 2theta)
  Dtt1 = 2,   // time of flight and energy
  SySin = 3,  // the transparency term with sin 2theta
  Dtt2 = 3,
  Ztherm = 4,  // time of flight: the zero of the thermal part (Npr 10)
  Dtt1t = 5,
  Dtt2t = 6,
  Xcross = 7,
  Wcross = 8,
  Lambda = 9,      // constant wavelength: the refined wavelength
  TOF_2Theta = 9,  // time of flight: the bank angle; energy: 2 sin(theta) of the bank
  P0_mabs = 10,    // the microabsorption terms
  Cp_mabs = 11,
  Tau_mabs = 12,
  Lambda_rat = 13,  // the intensity ratio of the second wavelength
  Bck = 14,         // the first background coefficient or point: Bck + k - 1 the k-th
  Add_Bkg = 291,    // the scales of the ten additional background profiles
  // Laue patterns (Uni 10) hold other runs in the same table.
  Laue_DEff = 1,   // detector efficiency, 12 places
  Laue_Abs = 13,   // absorption, 28 places
  Laue_Flux = 41,  // the incident spectrum, up to the table's end
};

// The 1800 profile parameters of a phase in a pattern
// (Phase_Pattern_Record::slot).
enum class Phase_Slot : int {
  Scale = 1,
  Bov = 2,
  U = 3,  // constant wavelength and energy: the Gaussian width U V W
  V = 4,
  W = 5,
  Sig2 = 3,  // time of flight: Sig-2 Sig-1 Sig-0
  Sig1 = 4,
  Sig0 = 5,
  // The cell line a b c alpha beta gamma, which the cell constraints turn
  // into the reciprocal-metric coefficients A..F refined in their place.
  Cell_A = 6,
  Cell_B = 7,
  Cell_C = 8,
  Cell_D = 9,
  Cell_E = 10,
  Cell_F = 11,
  Pref1 = 12,
  Pref2 = 13,
  Ext1 = 13,  // integrated intensities: the seven extinction parameters Ext1..Ext7
  Asy1 = 14,
  Alph0 = 14,  // time of flight: alph0 beta0 alph1 beta1 of the moderator pulse
  X = 15,
  Xt = 15,
  Y = 16,
  Yt = 16,
  Shape1 = 17,
  Extinc = 17,  // time of flight
  Str1 = 18,    // the scale line's Str1 Str2 Str3, the first of the strain coefficients
  Str2 = 19,
  Str3 = 20,
  Strain = 18,  // the 15 anisotropic strain coefficients: Strain + k - 1 the k-th
  LorStr = 33,  // the Lorentzian strain coefficient
  GauSiz = 34,
  Z1 = 34,  // time of flight
  Asy2 = 35,
  Beta0 = 35,
  Asy3 = 36,
  Alph1 = 36,
  Asy4 = 37,
  Beta1 = 37,
  Kappa = 37,  // time of flight, Npr 13
  Shift1 = 38,  // the shift line of Sol 1
  Shift2 = 39,
  Shift3 = 40,
  S_L = 41,  // the axial divergence of codes 7 and 12
  D_L = 42,
  Shp1 = 41,  // the additional shape line
  Shp2 = 42,
  U2 = 43,  // the Gaussian width of the second wavelength
  V2 = 44,
  W2 = 45,
  Ur = 46,  // the right side of the split pseudo-Voigt (Npr 11)
  Vr = 47,
  Wr = 48,
  Etar0 = 49,
  Xr = 50,
  Gam2 = 46,  // time of flight: Gam-2 Gam-1 Gam-0 LStr LSiz
  Gam1 = 47,
  Gam0 = 48,
  LStr = 49,
  LSiz = 50,
  LorSiz = 51,
  Z0 = 51,    // time of flight
  Size = 51,  // the size coefficients: Size + k - 1 the k-th
  Alph0t = 60,  // time of flight, Npr 10: the thermal alph0t beta0t alph1t beta1t
  Beta0t = 61,
  Alph1t = 62,
  Beta1t = 63,
  Shf = 64,     // the hkl-dependent shift coefficients: the D2 set from here
  D4_Shf = 70,  // the D4 set of the shift model ModS above 100
  PO_Axes = 85,  // the multi-axial orientation: per axis its MD-r, then its fraction
  Zero_ph = 95,  // the phase's own zero and displacements
  SyCos_ph = 96,
  SySin_ph = 97,
  Further = 98,  // the further (TLS) parameters: Further + k - 1 the k-th
  X_Lambda2 = 35,  // integrated intensities: the x-Lambda/2 line (five places)
};

// The scale factors Sc1..Sc24 of a phase of integrated intensities; a phase
// of domains keeps its fractions f1..f23 in the places of Sc2..Sc24.
inline constexpr std::array<int, 24> Integrated_Scale_Numbers = {
    1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// The five places of one special reflection, from its first (ICOD).
enum class Special_Term : int { D_HG2 = 0, D_HL = 1, Shift = 2, Del_U = 3, Del_Y = 4 };
inline constexpr int Special_Term_Count = 5;

// The 64 columns of an atom (Atom_Record::P and C).
enum class Atom_Column : int {
  X = 1,
  Y = 2,
  Z = 3,
  Biso = 4,
  Occ = 5,
  // 6..12 by the phase's model: the magnetic moment (Cartesian or
  // spherical, real and imaginary parts, and its phase), or the orientation
  // and position of a rigid body.
  Rx = 6,
  Ry = 7,
  Rz = 8,
  Ix = 9,
  Iy = 10,
  Iz = 11,
  Mphas = 12,
  Rmom = 6,
  RPhi = 7,
  RThet = 8,
  Imon = 9,
  IPhi = 10,
  IThet = 11,
  Mom = 6,  // the cone model: the moment, the cone angle Phic and the phase
  Phic = 7,
  Phase = 8,
  ThRGB = 7,
  PhRGB = 8,
  Dm_In = 9,
  TheIn = 10,
  PhiIn = 11,
  X_RGB = 12,
  Y_RGB = 13,
  Z_RGB = 14,
  ChRGB = 15,
  Beta11 = 13,  // the anisotropic displacement: beta11 beta22 beta33 beta12 beta13 beta23
  Beta22 = 14,
  Beta33 = 15,
  Beta12 = 16,
  Beta13 = 17,
  Beta23 = 18,
  FF = 19,  // the form-factor parameters: FF + k - 1 the k-th
};

// The columns of a reflection's REFS row.
enum class Refs_Column : std::size_t {
  Width = 1,     // the full width H of the peak
  Position = 2,  // 2theta, time of flight or energy
  Factor = 3,    // the intensity factor (Lorentz, absorption, multiplicity, weight)
  Spacing = 4,   // sin^2(theta) (constant wavelength) or d; sin(theta)/lambda of integrated data
  Alpha = 5,     // time of flight: the rise and decay of the pulse
  Beta = 6,
};

// The number of a place (1-based), the place of a number, the place k
// after a place, and the index of a place in its 0-based table.
template <class Place>
concept Named_Place = std::is_same_v<Place, Pattern_Slot> || std::is_same_v<Place, Phase_Slot> ||
                      std::is_same_v<Place, Atom_Column>;
template <Named_Place Place>
constexpr int Slot_Number(Place s) {
  return static_cast<int>(s);
}
template <Named_Place Place>
constexpr Place Place_Number(int n) {
  return static_cast<Place>(n);
}
template <Named_Place Place>
constexpr Place operator+(Place s, int k) {
  return static_cast<Place>(static_cast<int>(s) + k);
}
template <Named_Place Place>
constexpr std::size_t Slot_Index(Place s) {
  return static_cast<std::size_t>(static_cast<int>(s) - 1);
}

}  // namespace engine::model
