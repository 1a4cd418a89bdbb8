/*
 * Prints two texts: a table of reflections with observed and calculated structure factors, and the
 * description of the reciprocal asymmetric unit of a space group. The table comes straight from
 * the records of a Refl_Set, followed by the index limits. The description is chosen by space
 * group number or, if that is out of range, by Laue class, and is assembled in a line of fixed
 * width that outlives the call. An unknown Laue class is reported through the module's error state
 * and nothing is printed. Each report has an overload that writes to std::cout.
 */
#include "orbelin/reflections/reflection_reports.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <string>

#include "orbelin/reflections/reciprocal_asu.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::reflections {

namespace {

// Each text must fit the 110 columns that Write_Reciprocal_Asym_Unit reserves for it; longer ones
// would be cut.
constexpr std::string_view Triclinic_Text = "hkl: l >=0    hk0: h >=0    0k0: k >=0";
constexpr std::string_view Monoclinic_B_Text = "hkl: k >=0, l >=0   hk0: h >=0";
constexpr std::string_view Monoclinic_C_Text = "hkl: k >=0, l >=0   h0l: h >=0";
constexpr std::string_view Monoclinic_A_Text = "hkl: h >=0, l >=0   0kl: l >=0";
constexpr std::string_view Mmm_Text = "hkl: h >=0, k >=0, l >=0";
constexpr std::string_view Four_M_Text = "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0";
constexpr std::string_view Four_Mmm_Text = "hkl: h >=0, k >=0, l >=0 and h >=k";
constexpr std::string_view Bar3_Text = "hkl: h+k>0, l>0    hk0: h>0, k>=0";
constexpr std::string_view Bar31m_Text = "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0";
constexpr std::string_view Bar3m_Text = "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0";
constexpr std::string_view Six_M_Text = "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0";
constexpr std::string_view Six_Mmm_Text = "hkl: h >=0, k >=0, l >=0 with h >=k";
constexpr std::string_view M3_Text = "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k";
constexpr std::string_view M3m_Text = "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";

// The description line, kept from one call to the next.
std::string Description_Line(120, ' ');

// The tests go through rising upper limits, so their order matters: 62 passes 2 and 15 and stops
// at 74. Numbers above 206 all reach the last return, so the caller must check the range 1 to 230
// first.
std::string_view Text_By_Number(const Spg_Record& spg) {
  const int n = spg.Number;
  if (n <= 2) return Triclinic_Text;
  if (n <= 15) {
    switch (Monoclinic_Unique_Axis(spg)) {
      case 'c':
        return Monoclinic_C_Text;
      case 'a':
        return Monoclinic_A_Text;
      // Takes axis b and any other answer.
      default:
        return Monoclinic_B_Text;
    }
  }
  if (n <= 74) return Mmm_Text;
  if (n <= 88) return Four_M_Text;
  if (n <= 142) return Four_Mmm_Text;
  if (n <= 148) return Bar3_Text;
  // Has to precede the limit 167, which would otherwise claim these groups too.
  if (Trigonal_31m_Group(n)) return Bar31m_Text;
  if (n <= 167) return Bar3m_Text;
  if (n <= 176) return Six_M_Text;
  if (n <= 194) return Six_Mmm_Text;
  if (n <= 206) return M3_Text;
  return M3m_Text;
}

// Empty when the class is not one of the table (the symmetry module's
// names -3m1, m3 and m3m included).
std::string_view Text_By_Laue(std::string_view laue) {
  if (laue == "-1") return Triclinic_Text;
  // Without a group number the unique axis isn't looked up, and the text for axis b is used.
  if (laue == "2/m") return Monoclinic_B_Text;
  if (laue == "mmm") return Mmm_Text;
  if (laue == "4/m") return Four_M_Text;
  if (laue == "4/mmm") return Four_Mmm_Text;
  if (laue == "-3") return Bar3_Text;
  if (laue == "-3m" || laue == "-3m1") return Bar3m_Text;
  if (laue == "-31m") return Bar31m_Text;
  if (laue == "6/m") return Six_M_Text;
  if (laue == "6/mmm") return Six_Mmm_Text;
  if (laue == "m-3" || laue == "m3") return M3_Text;
  if (laue == "m-3m" || laue == "m3m") return M3m_Text;
  return {};
}

}  // namespace

void Report_Refl_Set(const Refl_Set& refl, std::ostream& out,
                     std::optional<std::string_view> mode) {
  if (mode) {
    // Only the first three characters count, in all upper or all lower case; "Nuc" gets the X-ray
    // title. A shorter mode is harmless, since substr returns what there is. The underlines of 51
    // and 49 signs match the title lengths and must change with them.
    const std::string_view head = mode->substr(0, 3);
    out << '\n' << '\n';
    if (head == "NUC" || head == "nuc")
      out << "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)" << '\n'
          << "    " << std::string(51, '=') << '\n';
    else
      out << "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)" << '\n'
          << "    " << std::string(49, '=') << '\n';
  } else {
    out << "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)" << '\n'
        << "    " << std::string(49, '=') << '\n';
  }
  // Starting from the opposite extremes lets the first record set both limits, also when all
  // indices are negative.
  Vec3I hi{INT_MIN, INT_MIN, INT_MIN}, lo{INT_MAX, INT_MAX, INT_MAX};
  for (const Refl_Record& r : refl.Ref)
    for (int i = 0; i < 3; ++i) {
      hi[i] = std::max(hi[i], r.H[i]);
      lo[i] = std::min(lo[i], r.H[i]);
    }
  out << '\n'
      << "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta" << '\n'
      << '\n';
  // Neither NRef nor the vector size alone bounds the rows. A negative NRef is raised to 0 before
  // the cast, which would otherwise make it a huge unsigned number.
  const std::size_t n = std::min(refl.Ref.size(), static_cast<std::size_t>(std::max(refl.NRef, 0)));
  for (std::size_t i = 0; i < n; ++i) {
    const Refl_Record& r = refl.Ref[i];
    // Signed difference, worked out for the row and not stored in the record.
    const float delta = r.Fo - r.Fc;
    out << text::Write_I(r.H[0], 4) << text::Write_I(r.H[1], 4) << text::Write_I(r.H[2], 4)
        << text::Write_I(r.Mult, 5) << text::Write_F(r.S, 12, 5) << text::Write_F(r.Fo, 12, 5)
        << text::Write_F(r.SFo, 12, 5) << text::Write_F(r.Fc, 12, 5) << text::Write_F(delta, 12, 5)
        << '\n';
  }
  out << " \n \n";
  out << " => Number of Reflections: " << text::Write_I(refl.NRef, 6) << '\n';
  out << " => H_max: " << text::Write_I(hi[0], 4) << "   "
      << " K_max: " << text::Write_I(hi[1], 4) << "   "
      << " L_max: " << text::Write_I(hi[2], 4) << '\n';
  out << " => H_min: " << text::Write_I(lo[0], 4) << "   "
      << " K_min: " << text::Write_I(lo[1], 4) << "   "
      << " L_min: " << text::Write_I(lo[2], 4) << '\n';
  out << " \n";
}

void Report_Refl_Set(const Refl_Set& refl, std::optional<std::string_view> mode) {
  Report_Refl_Set(refl, std::cout, mode);
}

void Write_Reciprocal_Asym_Unit(const Spg_Record& spg, std::ostream& out) {
  std::string laue = spg.Laue_Class;
  // Five columns for the class make the bracketed head 2 + 5 + 3 = 10 characters, exactly the part
  // it replaces, so the line keeps its 120 characters and the text starts at column 10.
  laue.resize(5, ' ');
  Description_Line.replace(0, 10, " [" + laue + "]  ");
  std::string_view text;
  if (spg.Number >= 1 && spg.Number <= 230) {
    text = Text_By_Number(spg);
  } else {
    // The temporary string ends with this statement, but the returned view refers to one of the
    // constants and stays valid. Trailing blanks are removed because the table compares whole
    // strings.
    text = Text_By_Laue(std::string(text::Trim_Right(spg.Laue_Class)));
    if (text.empty()) {
      // The function returns nothing, so callers learn of the failure only from Reflections_Error.
      Reflections_Error.set(" SpaceGroup Laue Wrong");
      return;
    }
  }
  std::string padded(text);
  // Blank padding overwrites the tail of a longer text left by an earlier call.
  padded.resize(110, ' ');
  Description_Line.replace(10, 110, padded);
  out << " => Reciprocal Asymmetric Unit " << '\n' << "   " << Description_Line << '\n';
}

void Write_Reciprocal_Asym_Unit(const Spg_Record& spg) {
  Write_Reciprocal_Asym_Unit(spg, std::cout);
}

}  // namespace orbelin::reflections
