#pragma once
// The lines of a phase's profile block that hold refinable places, each
// described once: the name the messages give it, the names of its fields as
// its "!" header gives them, and its places in their order.  The reader
// (profile_block.cpp) reads a values line into the places, then a codes line
// into the same places; the writer (write_profile.cpp) writes both lines from
// them.  The round trip of the control files guards this one table.
//
// The sets whose length depends on a model (the strain, size and shift
// coefficient tables) are runs of places from a named first place; the
// reader and the writer choose them by the same model numbers.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "engine/run/slots.h"

namespace engine::control::detail {

struct Place_Line {
  std::string_view name;    // "the width line"
  std::string_view fields;  // "U V W X Y GauSiz LorSiz Size-Model"
  std::array<run::Phase_Slot, 8> places{};
  std::size_t count = 0;
  // The places a line must give; those after them may be left out (the
  // axial-divergence pair of older files).  0: every place.
  std::size_t required = 0;
  std::span<const run::Phase_Slot> slots() const { return {places.data(), count}; }
};

namespace lines {

using S = run::Phase_Slot;

// Powder patterns.
inline constexpr Place_Line Scale_CW{"the scale line", "Scale Shape1 Bov Str1 Str2 Str3 Strain-Model",
                                     {S::Scale, S::Shape1, S::Bov, S::Str1, S::Str2, S::Str3}, 6};
inline constexpr Place_Line Scale_TOF{"the scale line", "Scale Extinc Bov Str1 Str2 Str3 Strain-Model",
                                      {S::Scale, S::Extinc, S::Bov, S::Str1, S::Str2, S::Str3}, 6};
inline constexpr Place_Line Width_CW{"the width line", "U V W X Y GauSiz LorSiz Size-Model",
                                     {S::U, S::V, S::W, S::X, S::Y, S::GauSiz, S::LorSiz}, 7};
inline constexpr Place_Line Sigma_TOF{"the sigma line", "Sig-2 Sig-1 Sig-0 Xt Yt Z1 Z0 Size-Model",
                                      {S::Sig2, S::Sig1, S::Sig0, S::Xt, S::Yt, S::Z1, S::Z0}, 7};
inline constexpr Place_Line Right_Widths{"the right-side widths", "Ur Vr Wr Etar0 Xr",
                                         {S::Ur, S::Vr, S::Wr, S::Etar0, S::Xr}, 5};
inline constexpr Place_Line Gamma_TOF{"the gamma line", "Gam-2 Gam-1 Gam-0 LStr LSiz",
                                      {S::Gam2, S::Gam1, S::Gam0, S::LStr, S::LSiz}, 5};
inline constexpr Place_Line Cell{"the cell", "a b c alpha beta gamma",
                                 {S::Cell_A, S::Cell_B, S::Cell_C, S::Cell_D, S::Cell_E, S::Cell_F}, 6};
inline constexpr Place_Line Orientation_Asymmetry_Axial{
    "the orientation and asymmetry line", "Pref1 Pref2 Asy1 Asy2 Asy3 Asy4 S_L D_L",
    {S::Pref1, S::Pref2, S::Asy1, S::Asy2, S::Asy3, S::Asy4, S::S_L, S::D_L}, 8, 6};
inline constexpr Place_Line Orientation_Asymmetry{"the orientation and asymmetry line",
                                                  "Pref1 Pref2 Asy1 Asy2 Asy3 Asy4",
                                                  {S::Pref1, S::Pref2, S::Asy1, S::Asy2, S::Asy3, S::Asy4}, 6};
inline constexpr Place_Line Orientation_Shape_TOF{"the orientation and shape line",
                                                  "Pref1 Pref2 alph0 beta0 alph1 beta1",
                                                  {S::Pref1, S::Pref2, S::Alph0, S::Beta0, S::Alph1, S::Beta1}, 6};
inline constexpr Place_Line Thermal_Shape_TOF{"the thermal shape line", "alph0t beta0t alph1t beta1t",
                                              {S::Alph0t, S::Beta0t, S::Alph1t, S::Beta1t}, 4};
inline constexpr Place_Line Phase_Shifts{"the phase shifts", "Zero_ph SyCos_ph SySin_ph",
                                         {S::Zero_ph, S::SyCos_ph, S::SySin_ph}, 3};
inline constexpr Place_Line Lambda2_Widths{"the lambda(2) widths", "U2 V2 W2", {S::U2, S::V2, S::W2}, 3};
inline constexpr Place_Line Shape{"the additional shape line", "Shp1 code Shp2 code", {S::Shp1, S::Shp2}, 2};
inline constexpr Place_Line Shift{"the shift line", "Shift1 Shift2 Shift3 ModS",
                                  {S::Shift1, S::Shift2, S::Shift3}, 3};
inline constexpr Place_Line Lorentzian_Strain{"the Lorentzian strain", "value code", {S::LorStr}, 1};

// Integrated intensities: the first six scale factors (Sc1..Sc6, or the
// scale and the first domain fractions), the extinction line and the
// x-Lambda/2 line.
constexpr S Scale_Place(std::size_t i) { return run::Place_Number<S>(run::Integrated_Scale_Numbers[i]); }
inline constexpr Place_Line Scales{"the scale factors", "Sc1 Sc2 Sc3 Sc4 Sc5 Sc6",
                                   {Scale_Place(0), Scale_Place(1), Scale_Place(2), Scale_Place(3),
                                    Scale_Place(4), Scale_Place(5)},
                                   6};
inline constexpr Place_Line Extinction{"the extinction parameters",
                                       "Ext1 Ext2 Ext3 Ext4 Ext5 Ext6 Ext7 Ext-Model",
                                       {S::Ext1, S::Ext1 + 1, S::Ext1 + 2, S::Ext1 + 3, S::Ext1 + 4,
                                        S::Ext1 + 5, S::Ext1 + 6},
                                       7};
inline constexpr Place_Line X_Lambda2{"the x-Lambda/2 line", "x-Lambda/2",
                                      {S::X_Lambda2, S::X_Lambda2 + 1, S::X_Lambda2 + 2, S::X_Lambda2 + 3,
                                       S::X_Lambda2 + 4},
                                      5};

}  // namespace lines

}  // namespace engine::control::detail
