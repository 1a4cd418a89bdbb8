/*
 * Writes to the listing what a pattern's resolution file gave and, for one kind of time-of-flight
 * pattern, also changes the stored data. Write_Resolution_Report prints the common heading and
 * then picks one section: the two table codes are tested first, then the time-of-flight unit, and
 * the U, V, W coefficients are what remains. The sections read the Resolution_Data that
 * Read_Resolution_File filled, so the report has to follow the reading. On the way through
 * tof_report, tof_lists_report clears the coefficients that a d-spacing list replaces, and
 * copy_to_reader then carries the result into rc.Resolution.
 */
#include <string>

#include "engine/data/data_messages.h"
#include "engine/data/resolution.h"
#include "engine/model/flag_codes.h"
#include "engine/run/run_context.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::data {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// The numbers are joined without a separator, so the width itself has to leave the blanks between
// them: at width 14 with 5 decimals, 145 prints as five blanks and 145.00000.
std::string values(std::initializer_list<float> v, int width, int decimals) {
  std::string s;
  for (float x : v) s += Write_F(x, width, decimals);
  return s;
}

// The three constants of the energy polynomial sit in the time-of-flight fields Zero_i, Dtt1_i and
// Dtt2_i. The flag table changes only the wording of the formula line, not the values printed.
void energy_lines(Run_Context& rc, const Resolution_Data& R, bool table) {
  Listing_Line(rc, " => The resolution function is for Energy Dispersive mode");
  Listing_Line(rc, " =>    Zero-inst: " + Write_F(R.Zero_i, 10, 5));
  Listing_Line(rc, " |");
  Listing_Line(rc, " =>    StE1-inst: " + Write_F(R.Dtt1_i, 10, 5));
  Listing_Line(rc, table ? "  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2"
                         : "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2");
  Listing_Line(rc, " =>    StE2-inst: " + Write_F(R.Dtt2_i, 10, 5));
  Listing_Line(rc, " |");
}

// The d-spacing lists of a time-of-flight file, one line per row.
void list_rows(Run_Context& rc, const Resolution_Data& R, std::initializer_list<int> cols) {
  for (const auto& row : R.Table) {
    // The widths 19 and 16 set the rows under the headings of tof_lists_report. The order of cols
    // is the order of printing, so it has to match the heading the caller wrote.
    std::string s = Write_F(row[col_x], 19, 5);
    for (int c : cols) s += Write_F(row[static_cast<std::size_t>(c)], 16, 6);
    Listing_Line(rc, s);
  }
}

// The table of widths by position (Res 4 and 8).
void table_report(Run_Context& rc, const model::Pattern_Record& pat, const Resolution_Data& R) {
  if (pat.Uni == model::uni::Energy) energy_lines(rc, R, true);
  Listing_Line(rc, "");
  // This heading and the extra columns in the loop below test different Res codes. They agree
  // because the caller lets in only the two table codes; a third one would get the long heading
  // over short rows.
  Listing_Line(
      rc, pat.Res == model::res::Width_Table
              ? "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW"
              : "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)");
  Listing_Line(rc, "");
  for (const auto& row : R.Table) {
    // G is printed as the table holds it, as a width. It is squared only when Resolution_Widths_CW
    // interpolates it for a reflection, so these figures are not the GGI values.
    std::string s =
        Write_F(row[col_x], 15, 4) + Write_F(row[col_G], 15, 6) + Write_F(row[col_L], 15, 6);
    if (pat.Res == model::res::Width_Table_Asymmetry) s += Write_F(row[col_SL], 14, 6) + Write_F(row[col_DL], 12, 6);
    Listing_Line(rc, s);
  }
  Listing_Line(rc, " ");
}

// The d-spacing lists of a time-of-flight file (Res 5): the coefficients
// they replace are put to zero.
void tof_lists_report(Run_Context& rc, Resolution_Data& R) {
  const bool ab = R.Given.AlfBet_List, sg = R.Given.SigGam_List;
  // Both lambdas clear the pattern's own data through R, not a copy for printing, so whatever uses
  // these fields after the report finds 0.
  auto zero_sg = [&] {
    R.Sig2_i = R.Sig1_i = R.Sig0_i = R.Gamma2_i = R.Gamma1_i = R.Gamma0_i = 0.0f;
  };
  auto zero_ab = [&] { R.Alpha0_i = R.Beta0_i = R.Alpha1_i = R.Beta1_i = 0.0f; };
  // Without a list the coefficients stay in force and their values are printed. With one list only
  // the pair it covers is cleared: a sigma and gamma list leaves the alpha and beta coefficients
  // as read.
  if (!ab && !sg) {
    Listing_Line(rc, "");
    Listing_Line(rc, "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
    Listing_Line(rc, values({R.Alpha0_i, R.Beta0_i, R.Alpha1_i, R.Beta1_i}, 14, 5));
    Listing_Line(rc, "");
  } else if (sg && !ab) {
    zero_sg();
    Listing_Line(rc, "");
    Listing_Line(rc, "      Variation of Sigma and Gamma FWHM parameters with d-spacing:");
    Listing_Line(rc, "          d-spacing          Sigma            Gamma");
    list_rows(rc, R, {col_G, col_L});
    Listing_Line(rc, " ");
    Listing_Line(
        rc, "  The instrumental coefficients: sig_i and gamma_i have been put to zero! ");
    Listing_Line(rc,
                 "  The calculation of the instrumental Sigma and Gamma are done by "
                 "interpolating the above  values for each reflection");
  } else if (ab && !sg) {
    zero_ab();
    Listing_Line(rc, "      Variation of alpha and beta decay parameters with d-spacing:");
    Listing_Line(rc, "          d-spacing          Alpha            Beta");
    list_rows(rc, R, {col_alpha, col_beta});
    Listing_Line(rc, " ");
    Listing_Line(rc,
                 "  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i "
                 "have been put to zero! ");
    Listing_Line(rc,
                 "  The calculation of the instrumental Alpha and Beta are done by "
                 "interpolating the above  values for each reflection");
  } else {
    zero_sg();
    zero_ab();
    Listing_Line(rc,
                 "      Variation of sigma, gamma, alpha, beta and shift parameters with "
                 "d-spacing:");
    Listing_Line(rc,
                 "          d-spacing           Sigma          Gamma           Alpha      "
                 "     Beta       Shift(us)");
    list_rows(rc, R, {col_G, col_L, col_alpha, col_beta, col_shift});
    Listing_Line(rc, " ");
    Listing_Line(rc,
                 "  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have "
                 "been put to zero! ");
    Listing_Line(rc,
                 "  The calculation of the instrumental parameters are done by "
                 "interpolating the above  values for each reflection");
  }
}

// The control-file reader's copy of the coefficients follows.
void copy_to_reader(Run_Context& rc, int n, const Resolution_Data& R) {
  // Pattern numbers start at 1 and the vector at 0. When rc.Resolution has no entry for pattern n,
  // nothing is copied.
  if (static_cast<int>(rc.Resolution.size()) >= n) {
    run::Resolution_File_Values& v = rc.Resolution[static_cast<std::size_t>(n - 1)];
    v.sig2 = R.Sig2_i;
    v.sig1 = R.Sig1_i;
    v.sig0 = R.Sig0_i;
    v.gam2 = R.Gamma2_i;
    v.gam1 = R.Gamma1_i;
    v.gam0 = R.Gamma0_i;
    v.alpha0 = R.Alpha0_i;
    v.beta0 = R.Beta0_i;
    v.alpha1 = R.Alpha1_i;
    v.beta1 = R.Beta1_i;
  }
}

// The coefficients of a time-of-flight file (Res 5), and its d-spacing
// lists for the pulse shapes other than code 7.
void tof_report(Run_Context& rc, int n, const model::Pattern_Record& pat, Resolution_Data& R) {
  Listing_Line(rc, "");
  Listing_Line(rc, "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i");
  // The coefficients are printed here before tof_lists_report may clear them, so the listing shows
  // what the file gave even when a list takes over. A second report of the same pattern would show
  // the cleared values as 0.
  Listing_Line(rc, values({R.Dtt1_i, R.Dtt2_i, R.TwoThetaBank, R.Zero_i}, 14, 5));
  Listing_Line(rc, "");
  Listing_Line(rc, "        Sig2_i        Sig1_i        Sig0_i");
  Listing_Line(rc, values({R.Sig2_i, R.Sig1_i, R.Sig0_i}, 14, 5));
  Listing_Line(rc, "");
  Listing_Line(rc, "      Gamma2_i      Gamma1_i      Gamma0_i");
  Listing_Line(rc, values({R.Gamma2_i, R.Gamma1_i, R.Gamma0_i}, 14, 5));
  // Only a heading is written here, with no numbers under it. Without lists, tof_lists_report
  // follows with its own heading and the four values, the last of them being the one called
  // Kappa_i here.
  if (pat.Npr == model::npr::TOF_Moderator) {
    Listing_Line(rc, "");
    Listing_Line(rc, "      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i");
  }
  // For code 7 the lists are not printed and clear nothing, and rc.Resolution keeps the
  // coefficients that the reading left there.
  if (pat.Npr != model::npr::TCH_Pseudo_Voigt) {
    tof_lists_report(rc, R);
    // This has to come after tof_lists_report; copied earlier, the coefficients would reach the
    // control-file reader with their old values although a list replaces them.
    copy_to_reader(rc, n, R);
  }
}

// The coefficients of a two-pulse time-of-flight file (Res 6).
void tof_two_pulse_report(Run_Context& rc, const Resolution_Data& R) {
  // Unlike the Res 5 report, this one takes R as const: it clears no coefficient and leaves
  // rc.Resolution alone, even when the file also holds d-spacing lists.
  Listing_Line(rc, "");
  Listing_Line(rc, "        Dtt1_i  TwoThetaBank");
  Listing_Line(rc, values({R.Dtt1_i, R.TwoThetaBank}, 14, 5));
  Listing_Line(rc, "");
  Listing_Line(rc, "       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i");
  Listing_Line(rc, values({R.Dtt1t_i, R.Dtt2t_i, R.xcross_i, R.wcross_i}, 14, 5));
  Listing_Line(rc, "");
  Listing_Line(rc, "        Sig2_i        Sig1_i        Sig0_i");
  Listing_Line(rc, values({R.Sig2_i, R.Sig1_i, R.Sig0_i}, 14, 5));
  Listing_Line(rc, "");
  Listing_Line(rc, "      Gamma2_i      Gamma1_i      Gamma0_i");
  Listing_Line(rc, values({R.Gamma2_i, R.Gamma1_i, R.Gamma0_i}, 14, 5));
  Listing_Line(rc, "");
  Listing_Line(rc, "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
  Listing_Line(rc, values({R.Alpha0_i, R.Beta0_i, R.Alpha1_i, R.Beta1_i}, 14, 5));
  Listing_Line(rc, "");
  Listing_Line(rc, "     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i");
  Listing_Line(rc, values({R.Alpha0t_i, R.Beta0t_i, R.Alpha1t_i, R.Beta1t_i}, 14, 5));
  Listing_Line(rc, "");
}

// The coefficients of the other files: U, V, W, X, Y, Z of both lines.
void coefficient_report(Run_Context& rc, const model::Pattern_Record& pat, const Resolution_Data& R) {
  if (pat.Uni == model::uni::Energy) {
    energy_lines(rc, R, false);
    Listing_Line(rc, "    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
    Listing_Line(rc, "    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
    if (pat.Npr == model::npr::TCH_Pseudo_Voigt) Listing_Line(rc, "    Strains affect U and Sizes affect W in energy space");
  }
  const auto& a = R.UVWXYZ[0];
  const auto& b = R.UVWXYZ[1];
  // For this code the fourth value is headed Eta-inst and the fifth X-inst, and the sixth is not
  // printed. The other codes print all six, with X, Y and Z from the fourth on.
  if (pat.Res == model::res::Pseudo_Voigt) {
    Listing_Line(rc, "");
    Listing_Line(rc, "   U-inst    V-inst     W-inst     Eta-inst    X-inst   ");
    Listing_Line(rc, values({a[0], a[1], a[2], a[3], a[4]}, 11, 5));
    Listing_Line(rc, values({b[0], b[1], b[2], b[3], b[4]}, 11, 5));
  } else {
    Listing_Line(rc, "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst");
    Listing_Line(rc, values({a[0], a[1], a[2], a[3], a[4], a[5]}, 11, 5));
    Listing_Line(rc, values({b[0], b[1], b[2], b[3], b[4], b[5]}, 11, 5));
  }
}

}  // namespace

void Write_Resolution_Report(Run_Context& rc, int n) {
  const model::Pattern_Record& pat = rc.Model.pattern(n);
  // The reference is not const because the Res 5 section may clear coefficients in it.
  Resolution_Data& R = Pattern_Resolution(rc, n);
  Listing_Line(rc, " => Instrumental Resolution read from file: " +
                       std::string(Trim_Right(pat.Resolution_File)));
  Listing_Line(rc, " => Title of data: " + R.Title);
  // The bank and its lines are named only when the file serves several patterns; otherwise the
  // file name above already tells where the data came from.
  if (R.Shared)
    Listing_Line(rc, " => Bank " + std::to_string(R.Bank) + " of the file, lines " + std::to_string(R.First_Line) +
                         " to " + std::to_string(R.Last_Line) + ", for pattern " + std::to_string(n));
  Listing_Line(rc, "");
  Listing_Line(rc, " => The resolution function is IRESOL:" + Write_I(pat.Res, 4) +
                       " for profile function #" + Write_I(pat.Npr, 4));
  Listing_Line(rc, "    Input resolution parameters:");
  // The table codes go first whatever the unit is. An energy pattern with a table therefore gets
  // its energy lines from table_report and does not reach coefficient_report.
  if (pat.Res == model::res::Width_Table || pat.Res == model::res::Width_Table_Asymmetry) {
    table_report(rc, pat, R);
    return;
  }
  // Other Res codes of a time-of-flight pattern add no coefficients here, only the range if there
  // is one. The return below keeps them out of the U, V, W section.
  if (pat.Uni == model::uni::Time_Of_Flight) {
    if (pat.Res == model::res::TOF_Analytic)
      tof_report(rc, n, pat, R);
    else if (pat.Res == model::res::TOF_Epithermal_Thermal)
      tof_two_pulse_report(rc, R);
    // Without this mark TOF_Range still holds its initial zeros, which would print as a range from
    // 0 to 0.
    if (R.Given.Range) {
      Listing_Line(rc, "");
      Listing_Line(rc, "  => Time of flight limited to the range: [" +
                           Write_F(R.TOF_Range[0], 12, 2) + " , " + Write_F(R.TOF_Range[1], 12, 2) +
                           "] microseconds");
    }
    return;
  }
  coefficient_report(rc, pat, R);
}

}  // namespace engine::data
