/*
 * Sets up the rigid-body groups of one phase: a label numbered 1 opens a group, the labels after
 * it join, and members are placed from internal coordinates, group angles and origin.
 * Setup_Rigid_Body_Groups discards the phase's old groups and passes its atoms in order to
 * Group_Setup::atom; finish then makes generated groups standard and writes the report. Phases go
 * in ascending order, since each numbers its groups from the count the one before left. Groups
 * live in Rigid_Body_State, while new places and angles go back to the model's atom slots. The
 * rotation and TLS functions work from that stored state.
 */
#include "engine/rigid_bodies/groups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/refine/cycle_state.h"
#include "engine/rigid_bodies/masses.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/orientation.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::rigid_bodies {

using model::Atom_Column;
using run::Run_Context;

// Arrays only grow here, so the counts of phases already set up survive a later call. The size of
// Setup_Done stands for all three phase arrays, which must therefore be resized together; new
// entries start at 0.
void Rigid_Body_State::fit(int phases, int atoms) {
  if (static_cast<int>(Setup_Done.size()) < phases) {
    Setup_Done.resize(static_cast<std::size_t>(phases), 0);
    Groups_After_Phase.resize(static_cast<std::size_t>(phases), 0);
    Phase_Molecule_Groups.resize(static_cast<std::size_t>(phases), 0);
  }
  if (static_cast<int>(Atoms.size()) < atoms) Atoms.resize(static_cast<std::size_t>(atoms));
}

Rigid_Body_State& State(Run_Context& rc) { return rc.State<Rigid_Body_State>(); }

// The symbol is what stands before the first digit, cut or padded to two characters; the number is
// the first run of digits, and what follows it is ignored. "C12A" gives "C " and 12, "Na1" gives
// "Na" and 1, "CAB3" gives "CA" and 3.
void Split_Atom_Label(std::string_view label, std::string& symbol, int& number) {
  while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
  std::size_t j = 0;
  while (j < label.size() && (label[j] < '0' || label[j] > '9')) ++j;
  // A label without digits gets number 0, which the set-up takes as the mark of a free atom.
  if (j == label.size()) {
    symbol = std::string(label.substr(0, 2));
    symbol.resize(2, ' ');
    number = 0;
    return;
  }
  symbol = std::string(label.substr(0, std::min<std::size_t>(j, 2)));
  symbol.resize(2, ' ');
  number = 0;
  for (std::size_t k = j; k < label.size() && label[k] >= '0' && label[k] <= '9'; ++k)
    number = number * 10 + (label[k] - '0');
}

P6_Code Decode_P6(float p6) {
  P6_Code c;
  c.Kind = static_cast<int>(p6);  // truncation towards zero
  c.Option = orbelin::math::Nint(100.0f * std::abs(p6 - static_cast<float>(c.Kind)));
  return c;
}

namespace {

Mat3F mul(const Mat3F& a, const Mat3F& b) {
  Mat3F c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k) s += a[i][k] * b[k][j];
      c[i][j] = s;
    }
  return c;
}

Vec3F mul(const Mat3F& a, const Vec3F& v) {
  return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2], a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
          a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}

Mat3F transpose(const Mat3F& a) {
  Mat3F t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

// Slots are numbered from 1. The set-up reads the fractional place from 1; for a generated group's
// first atom, 1, 9 and 12 are the three points of its frame, and 12 otherwise holds the group's
// origin.
Vec3F slots(const model::Atom_Record& a, int first) {
  return {a.P_at(first), a.P_at(first + 1), a.P_at(first + 2)};
}

void put_slots(model::Atom_Record& a, int first, const Vec3F& v) {
  for (int k = 0; k < 3; ++k) a.P_at(first + k) = v[static_cast<std::size_t>(k)];
}

std::string two_digits(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%2d", n);
  return b;
}

// Callers count on this not returning: the code after a failed check uses the values as if the
// check had passed. The lines may be empty, when the box text says enough.
[[noreturn]] void stop(Run_Context& rc, const std::vector<std::string>& lines, std::string_view box) {
  for (const std::string& l : lines) run::Write_Msg(rc, l);
  run::Stop_Warning_Box(rc, box, 1);
  run::Stop_Program(rc, 1);  // not reached: the box stops the run
}

std::string padded6(std::string s) {
  s.resize(6, ' ');
  return s;
}

// Where a message names an atom: its label, number and phase.
std::string atom_name(const model::PCR_Model& m, int a, int phase) {
  return "atom " + orbelin::text::Trim_Right_String(m.atom(a).Label) + " (atom " + std::to_string(a) + ") of phase " +
         std::to_string(phase);
}

// The internal spherical coordinates of a group atom from its slots 9-11.
void internal_coordinates(const model::Atom_Record& at, RB_Atom& ra) {
  // Whatever the KIND, the result is spherical (distance, Theta, Phi in radians), the one form
  // place_member and the report work with. Cylindrical values go through a Cartesian vector first.
  const float p9 = at.P(Atom_Column::Ix), p10 = at.P(Atom_Column::Iy), p11 = at.P(Atom_Column::Iz);
  using namespace orbelin::math;
  switch (const_cast<model::Atom_Record&>(at).KIND()) {
    case 0:
      ra.Int_R = p9;
      ra.Int_Theta = p10;
      ra.Int_Phi = p11;
      break;
    case 1:
      Vector_To_Spherical(Vec3F{p9, p10, p11}, ra.Int_R, ra.Int_Theta, ra.Int_Phi);
      break;
    case 2: {
      Vec3F c{};
      Vector_From_Cylindrical(p9, p10, p11, c);
      Vector_To_Spherical(c, ra.Int_R, ra.Int_Theta, ra.Int_Phi);
      break;
    }
    // KIND 3 reads nothing from the slots: the three internal coordinates stay as the atom's
    // record already holds them.
    default:
      break;
  }
}

// A line to the screen and the listing.
void both(Run_Context& rc, const std::string& line) {
  run::Write_Msg(rc, line);
  // The listing may have no stream, in which case the line goes to the screen alone.
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line << '\n';
}

std::string f(double v, int w, int d) { return orbelin::text::Write_F(v, w, d); }

// The TLS block of a reported TLS group: the tensors (L in degrees^2, S in
// degrees x A) to the listing and the screen, and the principal axes of T
// (x 100, A^2) and L (degrees^2) to the listing, and in the last cycle to
// the summary.
void tls_report(Run_Context& rc, const RB_Group& g, int gn, const Vec3F& c, bool last_cycle) {
  std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel);
  // 3282.8064 is 57.29578 squared. L is stored in radians^2 and takes the factor twice, S in
  // radians x A and takes it once: an L element of 0.001 prints as 3.28.
  constexpr double deg2 = 3282.8064, deg = 57.29578;  // L and S in degrees
  const auto& t = g.TLS_T;
  const auto& l = g.TLS_L;
  const auto& s = g.TLS_S;
  auto T = [&](int k) { return f(t[static_cast<std::size_t>(k)], 6, 4) + " "; };
  auto L = [&](int k) { return f(l[static_cast<std::size_t>(k)] * deg2, 6, 2) + " "; };
  auto S = [&](int k) { return f(s[static_cast<std::size_t>(k)] * deg, 6, 4) + " "; };
  // Rows of S: S11 S12 S13 / S21 S22 S23 / S31 S32 S33 from the stored order
  // S11 S22 S33 S12 S13 S23 S21 S31 S32.
  const std::string s1 = S(0) + S(3) + S(4), s2 = S(6) + S(1) + S(5), s3 = S(7) + S(8) + S(2);
  std::string centre;
  for (float v : c) centre += f(v, 6, 3);
  if (out)
    *out << " ==> TLS option: coord. of centre of mass:" << centre << '\n'
         << "    |" << T(0) << T(3) << T(4) << "|    |" << L(0) << L(3) << L(4) << "|    |" << s1 << "|\n"
         << " T= |       " << T(1) << T(5) << "| L= |       " << L(1) << L(5) << "| S= |" << s2 << "|\n"
         << "    |              " << T(2) << "|    |              " << L(2) << "|    |" << s3 << "|\n";
  centre.clear();
  for (float v : c) centre += f(v, 7, 3);
  run::Write_Msg(rc, " ==> TLS option: coord. of centre of mass:" + centre);
  run::Write_Msg(rc, "   |" + T(0) + T(3) + T(4) + "|   |" + L(0) + L(3) + L(4) + "|   |" + s1 + "|");
  run::Write_Msg(rc, " T=|       " + T(1) + T(5) + "| L=|       " + L(1) + L(5) + "| S=|" + s2 + "|");
  run::Write_Msg(rc, "   |              " + T(2) + "|   |              " + L(2) + "|   |" + s3 + "|");
  // Outside the last cycle sum stays null. The equal keys 1, 1 in the call below ask for a copy on
  // the second stream, and the null pointer is what suppresses it.
  std::fstream* sum = last_cycle ? run::Channel_Stream(rc, run::Summary_Channel) : nullptr;
  if (out) Write_TL_Eigen_Report(g.Symbol, t, l, gn, *out, sum, 1, 1);
}

// The second pass of the set-up: the free atoms' Uij turned into betas, and
// the report of the groups whose kind is negative.
void setup_report(Run_Context& rc, int phase, int n, int o, int first_group, int last_group) {
  model::PCR_Model& m = rc.Model;
  Rigid_Body_State& st = State(rc);
  const model::Phase_Record& ph = m.phase(phase);
  // A takes Cartesian vectors to fractional ones; P below goes the other way. A serves positions
  // and the beta conversion, P the distances in A.
  const Mat3F A = ph.Cell.Orth_Cr_cel;
  std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel);
  bool reported = false;
  // The phase heading is written when at least one group of the phase has a negative kind, the
  // request for a report.
  for (int g = first_group + 1; g <= last_group; ++g) reported = reported || st.group(g).Kind < 0;
  if (reported) {
    run::Write_Msg(rc, " ");
    run::Write_Msg(rc, "==========> Phase " + two_digits(phase));
    if (out) *out << "\n ==========> Phase " << two_digits(phase) << '\n';
  }
  const Mat3F P = ph.Cell.Cr_Orth_cel;
  // Centre_Of_Mass is a Cartesian offset from the group's origin, so it is made fractional before
  // the origin is added.
  auto centre_of_mass = [&](const RB_Group& g) {
    const Vec3F d = mul(A, g.Centre_Of_Mass);
    return Vec3F{g.Origin[0] + d[0], g.Origin[1] + d[1], g.Origin[2] + d[2]};
  };
  for (int g = first_group + 1; g <= last_group; ++g) {
    const RB_Group& grp = st.group(g);
    // Generated is set in finish, which has to run its loop before this report. Option 1 is the
    // request for the mass.
    if (!grp.Generated || grp.Option != 1 || !out) continue;
    const Vec3F c = centre_of_mass(grp);
    *out << "\n => Mass of RBG no.: " << two_digits(g) << " is " << f(grp.Mass, 8, 1) << " atomic units\n"
         << " => Fractional coordinates of the Center of Mass:" << f(c[0], 9, 4) << f(c[1], 9, 4) << f(c[2], 9, 4)
         << "\n\n";
  }
  const bool last_cycle = rc.State<refine::Cycle_State>().Cycle == m.NCY;
  for (int i = o + 1; i <= o + n; ++i) {
    model::Atom_Record& at = m.atom(i);
    const RB_Atom& ra = st.atom(i);
    // Free atoms end in one of the continue statements of this block, so the code after it can
    // rely on the atom having a group.
    if (ra.Label_Number == 0) {
      if (at.P(Atom_Column::Rx) < 0.0f)
        both(rc, " " + padded6(at.Label) + f(at.P_at(1), 6, 3) + f(at.P_at(2), 6, 3) + f(at.P_at(3), 6, 3) +
                     "  Biso:" + f(at.P_at(4), 6, 3));
      double sum = 0.0;
      for (int k = 13; k <= 18; ++k) sum += std::abs(at.P_at(k));
      // All six tensor slots zero means there is nothing to convert, and the thermal-type code is
      // left as it is.
      if (sum < 1e-7) continue;
      const int tc = orbelin::math::Nint(at.P_at(7));
      if (tc == 1) {
        // U (Cartesian, A^2) to beta = 2 pi^2 A U A' with fractional = A Cartesian.
        const double U[3][3] = {{at.P_at(13), at.P_at(16), at.P_at(17)},
                                {at.P_at(16), at.P_at(14), at.P_at(18)},
                                {at.P_at(17), at.P_at(18), at.P_at(15)}};
        const int pq[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
        // U was copied out whole before this loop, because the betas overwrite slots 13 to 18 one
        // by one. The factor is 2 pi^2: in a cubic cell of 5 A, U11 = 0.01 gives 19.7392 x 0.01 /
        // 25 = 0.0079.
        for (int b = 0; b < 6; ++b) {
          double v = 0.0;
          for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) v += static_cast<double>(A[pq[b][0]][r]) * U[r][c] * A[pq[b][1]][c];
          at.P_at(13 + b) = static_cast<float>(19.739208802178716 * v);
        }
        m.Dum = 1;
      } else if (tc != 0) {
        run::Write_Msg(rc, "Error in converting atomic temperature factors");
        stop(rc, {" => The " + atom_name(m, i, phase) + " has the thermal-type code " + std::to_string(tc)},
             " The thermal-type code (P7) of a free atom must be 0 (Betaij) or 1 (Uij)");
      }
      if (at.P_at(8) < 0.0f) {
        std::string betas = " Betaij: ";
        for (int k = 13; k <= 18; ++k) betas += f(at.P_at(k), 10, 5);
        const std::string converting = std::string("==> Converting ") + (tc == 1 ? "Uij" : "   ") +
                                       " factors into Betaij factors";
        if (out) *out << converting << '\n' << betas << '\n';
        if (tc != 0) run::Write_Msg(rc, converting);
        run::Write_Msg(rc, betas);
      }
      // The code must become 0 once the slots hold betas; left at 1, the next set-up would convert
      // the same values a second time.
      at.P_at(7) = 0.0f;
      continue;
    }
    const RB_Group& g = st.group(ra.Group);
    if (std::abs(g.Kind) == 4) continue;  // listed as molecules when they are placed
    // The group's heading is printed with its first atom, so it stands above the lines of the
    // members that follow.
    if (ra.Label_Number == 1 && g.Kind < 0) {
      const int k = std::abs(g.Kind);
      if (k == 1 || k == 3 || k == 5) {
        run::Write_Msg(rc, " ");
        both(rc, " ==> Standard option : rigid-body group " + ra.Label_Symbol + " Nr " + two_digits(ra.Group));
        // By now a generated group has kind 1 or -1, like a standard one; the Generated flag is
        // what still tells them apart.
        if (g.Generated) both(rc, " ==> Generating spherical coordinates");
      } else if (k == 2) {
        // With a single reference atom its label fills both places of the line.
        const int r2 = g.Ref_Atom2 != 0 ? g.Ref_Atom2 : g.Ref_Atom1;
        both(rc, " ==> Satellite group " + ra.Label_Symbol + " Nr " + two_digits(ra.Group) + "  -> reference atoms : (" +
                     padded6(m.atom(g.Ref_Atom1).Label) + "," + padded6(m.atom(r2).Label) + ") of group Nr " +
                     two_digits(g.Ref_Group));
      }
      both(rc, " " + g.Symbol + " :" + f(g.Origin[0], 6, 3) + f(g.Origin[1], 6, 3) + f(g.Origin[2], 6, 3) +
                   "    Theta :" + f(g.Theta, 6, 3) + "  Phi :" + f(g.Phi, 6, 3) + "  Chi :" + f(g.Chi, 6, 3));
      if (k == 5) tls_report(rc, g, ra.Group, centre_of_mass(g), last_cycle);
      if (k != 2) both(rc, " Nr   X     Y     Z     Biso      D     Alpha     Rz");
    }
    if (g.Kind >= 0) continue;
    const std::string head = " " + orbelin::text::Write_I(ra.Label_Number, 2) + f(at.P_at(1), 6, 3) +
                             f(at.P_at(2), 6, 3) + f(at.P_at(3), 6, 3) + f(at.P_at(4), 8, 3);
    if (std::abs(g.Kind) != 2) {
      both(rc, head + f(ra.Int_R, 8, 3) + f(ra.Int_Theta, 8, 3) + f(ra.Int_Phi, 8, 3));
      continue;
    }
    // A satellite atom: its distance to the first reference atom and, with
    // a second one, the angle at the first.
    auto distance = [&](const Vec3F& a, const Vec3F& b) {
      // The difference is fractional, so it needs P to become a length in A; a plain norm would be
      // wrong in any cell other than a unit cube.
      return orbelin::math::Length_Transformed(P, Vec3F{a[0] - b[0], a[1] - b[1], a[2] - b[2]});
    };
    auto zero_line = [&](int a1, int a2) {
      both(rc, " **** The distance (" + m.atom(a1).Label + ")-(" + m.atom(a2).Label + ") is zero ****");
    };
    const Vec3F x = slots(at, 1);
    const int n1 = st.atom(g.Ref_Atom1).Label_Number;
    const float d1 = distance(x, g.Ref_Point1);
    if (d1 < 1e-6f) zero_line(i, g.Ref_Atom1);
    const std::string short_line = head + " D(" + orbelin::text::Write_I(ra.Label_Number, 2) + "-" +
                                   orbelin::text::Write_I(n1, 2) + ") :" + f(d1, 6, 3) +
                                   "                      RZ:" + f(ra.Int_Phi, 6, 3);
    // One reference atom gives a distance but no angle, so the line ends here.
    if (g.Ref_Atom2 == 0) {
      both(rc, short_line);
      continue;
    }
    const float d12 = distance(g.Ref_Point1, g.Ref_Point2);
    if (d12 < 1e-6f) {
      run::Write_Msg(rc, " *** PB of distance in the main chain ***");
      zero_line(g.Ref_Atom2, g.Ref_Atom1);
    }
    const float d2 = distance(x, g.Ref_Point2);
    if (d2 < 1e-6f) zero_line(i, g.Ref_Atom2);
    float alpha = 0.0f;
    // The cosine rule gives the angle at the first reference atom: three equal distances give 0.5
    // and so 60 degrees. Distances near zero are kept out of the divisor, and the clamp holds a
    // nearly straight arrangement inside the range of the arc cosine when rounding yields, say,
    // 1.0000001.
    if (d12 >= 1e-6f && d1 >= 1e-6f)
      alpha = orbelin::math::Acos_Deg(std::clamp((d1 * d1 + d12 * d12 - d2 * d2) / (2.0f * d12 * d1), -1.0f, 1.0f));
    // Alpha is 0 both when it could not be computed and when the two directions coincide; either
    // way the line without an angle is written.
    if (std::abs(alpha) > 1e-7f)
      both(rc, head + " D(" + orbelin::text::Write_I(ra.Label_Number, 2) + "-" + orbelin::text::Write_I(n1, 2) +
                   ") :" + f(d1, 6, 3) + " (" + orbelin::text::Write_I(ra.Label_Number, 2) + "-" +
                   orbelin::text::Write_I(n1, 2) + "-" +
                   orbelin::text::Write_I(st.atom(g.Ref_Atom2).Label_Number, 2) + ") :" + f(alpha, 8, 3) +
                   " RZ:" + f(ra.Int_Phi, 6, 3));
    else
      both(rc, short_line);
  }
}

}  // namespace

// Rot is a turn by Chi about z, then by Theta about y, then by Phi about z, all in radians; zero
// angles give the unit matrix. The angles must be set before the call, and all six matrices are
// rewritten, so anything parked in Rot or Rot_Chi is lost. The derivatives are of the full product
// and must change with it.
void Set_Group_Rotations(RB_Group& g) {
  const float st = std::sin(g.Theta), ct = std::cos(g.Theta), sp = std::sin(g.Phi), cp = std::cos(g.Phi),
              sc = std::sin(g.Chi), cc = std::cos(g.Chi);
  g.Rot_ThetaPhi = {{{ct * cp, -sp, st * cp}, {ct * sp, cp, st * sp}, {-st, 0.0f, ct}}};
  g.Rot_Chi = {{{cc, -sc, 0.0f}, {sc, cc, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  g.Rot = mul(g.Rot_ThetaPhi, g.Rot_Chi);
  g.dRot_dTheta = {{{-st * cp * cc, st * cp * sc, ct * cp},
                    {-st * sp * cc, st * sp * sc, ct * sp},
                    {-ct * cc, ct * sc, -st}}};
  // Phi is the last turn, about the fixed z axis, so it leaves the z components alone and the
  // bottom row is zero.
  g.dRot_dPhi = {{{-ct * sp * cc - cp * sc, ct * sp * sc - cp * cc, -st * sp},
                  {ct * cp * cc - sp * sc, -sp * cc - ct * cp * sc, st * cp},
                  {0.0f, 0.0f, 0.0f}}};
  // Chi turns about the group's own z axis, the third column of Rot, which therefore does not
  // change with it.
  g.dRot_dChi = {{{-ct * cp * sc - sp * cc, -ct * cp * cc + sp * sc, 0.0f},
                  {-ct * sp * sc + cp * cc, -cp * sc - ct * sp * cc, 0.0f},
                  {st * sc, st * cc, 0.0f}}};
}

// The Cartesian tensor at r is U = T + W S + (W S)' + W L W', returned as U11 U22 U33 U12 U13 U23.
// L and S must be in radians, and r must be taken from the centre of mass, as TLS_Group_Of gives
// it.
std::array<double, 6> TLS_U(const RB_Group& g, const orbelin::Vec3& r) {
  const double x = r[0], y = r[1], z = r[2];
  // W times a small rotation vector gives that rotation's cross product with r, the shift of the
  // atom. With L33 = 0.001 alone and r = (2, 0, 0), W[1][2] is 2 and U22 becomes 0.004.
  const double W[3][3] = {{0, z, -y}, {-z, 0, x}, {y, -x, 0}};
  const auto& t = g.TLS_T;
  const auto& l = g.TLS_L;
  const auto& s = g.TLS_S;
  const double T[3][3] = {{t[0], t[3], t[4]}, {t[3], t[1], t[5]}, {t[4], t[5], t[2]}};
  const double L[3][3] = {{l[0], l[3], l[4]}, {l[3], l[1], l[5]}, {l[4], l[5], l[2]}};
  const double S[3][3] = {{s[0], s[3], s[4]}, {s[6], s[1], s[5]}, {s[7], s[8], s[2]}};
  double U[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double v = T[i][j];
      for (int k = 0; k < 3; ++k) {
        v += W[i][k] * S[k][j] + S[k][i] * W[j][k];
        for (int m = 0; m < 3; ++m) v += W[i][k] * L[k][m] * W[j][m];
      }
      U[i][j] = v;
    }
  return {U[0][0], U[1][1], U[2][2], U[0][1], U[0][2], U[1][2]};
}

// Returns the number of the TLS group that moves the atom, or 0 for none, in which case r is left
// untouched. An atom belongs either through its own group of kind 5 or through a satellite whose
// main group has kind 5.
int TLS_Group_Of(const Rigid_Body_State& s, int atom, orbelin::Vec3& r) {
  const RB_Atom& ra = s.atom(atom);
  if (ra.Label_Number == 0 || ra.Group == 0) return 0;
  const RB_Group& g = s.group(ra.Group);
  int G = 0;
  if (std::abs(g.Kind) == 5)
    G = ra.Group;
  else if (std::abs(g.Kind) == 2 && g.Ref_Group > 0 && std::abs(s.group(g.Ref_Group).Kind) == 5)
    G = g.Ref_Group;
  if (G == 0) return 0;
  const RB_Group& tg = s.group(G);
  for (int k = 0; k < 3; ++k) {
    const auto K = static_cast<std::size_t>(k);
    double v = static_cast<double>(ra.Rel_Cart[K]) - tg.Centre_Of_Mass[K];
    // A satellite atom's Rel_Cart starts at the reference atom, not at the main group's origin, so
    // the reference atom's own offset is added. Reference at 1.5, satellite atom 1.0 further and
    // centre at 0.5 along x give 2.0.
    if (G != ra.Group) v += s.atom(g.Ref_Atom1).Rel_Cart[K];
    r[K] = v;
  }
  return G;
}

namespace {

// The set-up of the groups of one phase (Setup_Rigid_Body_Groups): the
// phase's frame, the groups counted so far and the TLS blocks handed out.
struct Group_Setup {
  Run_Context& rc;
  model::PCR_Model& m;
  Rigid_Body_State& st;
  // The phase has n atoms, numbered o + 1 to o + n in the model's common list.
  const int phase, n, o;
  const Mat3F P, A;                 // fractional to Cartesian, and back
  const int phase_group_start;      // groups of the earlier phases
  const int molecule_group_start;   // Z-matrix groups of the earlier phases
  model::Phase_Pattern_Record& pp;
  // Both the count so far and the number of the group being filled. Members are initialised in
  // declaration order, so phase_group_start has to stay declared above it.
  int group_count = phase_group_start;
  // The last slot already given out; the next block begins one after it.
  int tls_cursor = TLS_Slot_Base;
  int molecule_groups = 0;

  // A TLS group: its 21 values from the phase's next TLS block, S22 set to
  // -(S11 + S33).
  void tls_block(RB_Group& g) {
    g.Has_TLS = true;
    // A block takes slots cursor + 1 to cursor + 21, so the last one that fits starts from a
    // cursor of exactly MPAR - 21.
    if (tls_cursor > model::MPAR - 21) {
      char b[160];
      std::snprintf(b, sizeof b, "==> Dimension of MPAR = %d too low ! Dimension required : %d", model::MPAR,
                    tls_cursor + 21);
      stop(rc, {b}, "Dimension out of range with TLS option");
    }
    g.TLS_Block = tls_cursor + 1;
    // T takes the first six slots of the block, L the next six and S the last nine, with S22
    // second among them.
    for (int j = 0; j < 6; ++j) g.TLS_T[static_cast<std::size_t>(j)] = pp.slot_at(tls_cursor + 1 + j).value;
    for (int j = 0; j < 6; ++j) g.TLS_L[static_cast<std::size_t>(j)] = pp.slot_at(tls_cursor + 7 + j).value;
    for (int j = 0; j < 9; ++j) g.TLS_S[static_cast<std::size_t>(j)] = pp.slot_at(tls_cursor + 13 + j).value;
    // The trace of S cannot be found from the displacements, so it is held at zero: S11 = 0.002
    // and S33 = 0.001 give S22 = -0.003. The value goes back to slot cursor + 14, keeping the
    // model equal to the group.
    g.TLS_S[1] = -(g.TLS_S[0] + g.TLS_S[2]);
    pp.slot_at(tls_cursor + 14).value = g.TLS_S[1];
    tls_cursor += 21;
  }

  // A group generated on three points: its frame and the angles of that
  // frame, written back to the first atom.
  void three_point_frame(model::Atom_Record& at, RB_Group& g, float& theta, float& phi, float& chi) {
    Mat3F F{};
    orbelin::geometry::Frame_Orientation_Angles(slots(at, 1), slots(at, 9), slots(at, 12), P, phi, theta, chi, &F);
    at.P(Atom_Column::ThRGB) = theta;
    at.P(Atom_Column::PhRGB) = phi;
    at.P(Atom_Column::ChRGB) = chi;
    // The stored code now says standard group, so a later set-up uses the angles just written
    // instead of generating again. The sign keeps the report request; the kind 3 and the option
    // live on in g for this pass.
    at.P(Atom_Column::Rx) = at.P(Atom_Column::Rx) >= 0.0f ? 1.0f : -1.0f;
    g.Rot = F;  // kept for the members' internal coordinates below
  }

  // A satellite group (first atom i, group number gn): its main group and
  // reference atoms, checked; its origin on the first reference atom and
  // its Theta and Phi those of the main group or of the direction from the
  // second reference atom to the first.
  void satellite_frame(int i, int gn, model::Atom_Record& at, RB_Group& g, float& theta, float& phi, Vec3F& origin) {
    // For a satellite the decimals of P6 are the number of its main group, not an option: 2.03
    // follows group 3.
    g.Ref_Group = g.Option;
    const float p16 = at.P_at(16);
    // Slot 16 packs both reference atoms: 7.12 means atom 7 and atom 12, and 7 alone means no
    // second one. Rounding is needed since the float remainder may fall just short of 0.12.
    g.Ref_Atom1 = static_cast<int>(p16);
    g.Ref_Atom2 = orbelin::math::Nint(100.0f * (p16 - static_cast<float>(g.Ref_Atom1)));
    // Groups are recounted from the labels, a number 1 opening each, to prove that the first
    // reference atom really lies in the group named by P6.
    int count = phase_group_start, found = 0;
    for (int j = o + 1; j <= o + n; ++j) {
      std::string sy;
      int num = 0;
      Split_Atom_Label(m.atom(j).Label, sy, num);
      if (num == 1) ++count;
      if (count == g.Ref_Group && j == g.Ref_Atom1) {
        found = j;
        break;
      }
    }
    if (found == 0 || g.Ref_Atom2 < 0 || g.Ref_Atom2 > static_cast<int>(m.Atoms.size()))
      stop(rc,
           {" => The satellite group No" + two_digits(gn) + " has not a reference group",
            "   or the reference group is not correct", " => Satellite group of " + atom_name(m, i, phase)},
           " Satellite group without ref. group");
    // At this point count is the number of the group found. It must be lower than the satellite's
    // own, because the main group's angles and atom places are read below.
    if (count >= gn) stop(rc, {" => Satellite group of " + atom_name(m, i, phase)}, "Put Main Group before its satellites");
    // A reference atom of a Z-matrix group of this set-up: place that
    // group now (its atoms are all read), not at the end of the phase.
    for (const int ref : {g.Ref_Atom1, g.Ref_Atom2}) {
      // Skips a missing second reference (0), atoms not yet reached and groups of earlier phases;
      // for the rest, the group is already known.
      if (ref <= o || ref >= i || st.atom(ref).Group <= phase_group_start) continue;
      const int rg = st.atom(ref).Group;
      if (std::abs(st.group(rg).Kind) != 4) continue;
      for (std::size_t q = static_cast<std::size_t>(molecule_group_start); q < st.Molecule_Group_List.size(); ++q)
        if (st.Molecule_Group_List[q].First_Atom == st.group(rg).First_Atom) Place_Zmatrix_Group(rc, phase, q, nullptr);
    }
    g.Ref_Point1 = slots(m.atom(g.Ref_Atom1), 1);
    // The first atom's origin slots follow the reference atom too, so the model and g.Origin
    // agree.
    put_slots(at, 12, g.Ref_Point1);
    origin = g.Ref_Point1;
    // Without a second reference atom there is no direction to define, so the satellite turns with
    // its main group. Chi is not touched in either case and stays the satellite's own.
    if (g.Ref_Atom2 == 0) {
      theta = st.group(g.Ref_Group).Theta;
      phi = st.group(g.Ref_Group).Phi;
    } else {
      g.Ref_Point2 = slots(m.atom(g.Ref_Atom2), 1);
      Vec3F d{};
      // The satellite's z axis points from the second reference atom to the first. The difference
      // goes through P because the angles are Cartesian; the length r is not kept.
      for (int q = 0; q < 3; ++q) d[static_cast<std::size_t>(q)] = g.Ref_Point1[static_cast<std::size_t>(q)] - g.Ref_Point2[static_cast<std::size_t>(q)];
      float r = 0.0f;
      orbelin::math::Vector_To_Spherical(mul(P, d), r, theta, phi);
    }
    at.P(Atom_Column::ThRGB) = theta;
    at.P(Atom_Column::PhRGB) = phi;
  }

  // A new group at atom i (label number 1): its kind and option from P6,
  // its frame by kind, its rotations and origin.
  void start_group(int i) {
    model::Atom_Record& at = m.atom(i);
    RB_Atom& ra = st.atom(i);
    if (++group_count > Max_Groups) {
      char b[64];
      std::snprintf(b, sizeof b, "  Number of groups greater than maximum: %3d", Max_Groups);
      stop(rc, {}, b);
    }
    // Groups was cut back to the earlier phases' count, so the new last entry is group number gn,
    // and st.group(gn) finds it.
    st.Groups.emplace_back();
    RB_Group& g = st.Groups.back();
    const int gn = group_count;
    g.Symbol = ra.Label_Symbol;
    g.First_Atom = i;
    // Dropping the sign makes the kind positive, which keeps the group out of the report.
    if (std::abs(m.Cry) >= model::cry::Monte_Carlo) at.P(Atom_Column::Rx) = std::abs(at.P(Atom_Column::Rx));
    const P6_Code code = Decode_P6(at.P(Atom_Column::Rx));
    int k = code.Kind;
    g.Option = code.Option;
    // A kind of 0 counts as standard, while the option already decoded is kept: P6 = 0.01 gives
    // kind 1 with Option 1.
    if (k == 0) {
      at.P(Atom_Column::Rx) = 1.0f;
      k = 1;
    }
    g.Kind = k;
    if (std::abs(k) > 5)
      stop(rc, {" => Group No" + two_digits(gn) + " unknown option", " => Group of " + atom_name(m, i, phase)},
           " abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
    if (std::abs(k) == 4) {
      // The entry starts with no atoms; zmatrix_member counts them in, this first one included.
      st.Molecule_Group_List.push_back({i, 0});
      ++molecule_groups;
    }
    float theta = at.P(Atom_Column::ThRGB), phi = at.P(Atom_Column::PhRGB), chi = at.P(Atom_Column::ChRGB);
    Vec3F origin = slots(at, 12);
    switch (std::abs(k)) {
      case 5: tls_block(g); break;
      case 3: three_point_frame(at, g, theta, phi, chi); break;
      case 2: satellite_frame(i, gn, at, g, theta, phi, origin); break;
      default: break;
    }
    g.Theta = theta;
    g.Phi = phi;
    g.Chi = chi;
    // Taken before Set_Group_Rotations, which overwrites the frame that three_point_frame left in
    // Rot.
    const Mat3F frame = g.Rot;
    Set_Group_Rotations(g);
    if (std::abs(k) == 3) g.Rot_Chi = frame;  // the frame of the three points, until the group is placed
    g.Origin = origin;
  }

  // An atom of a Z-matrix group: placed with its whole Z-matrix afterwards,
  // and no mass.  From the fourth atom on, an atom is built on three
  // distinct atoms before it.
  void zmatrix_member(int i, const model::Atom_Record& at) {
    // Count is the number of atoms before this one. The fifth atom has k = 4 and may refer to 1 to
    // 4, numbered within the group: 1, 2, 4 passes, while 4, 2, 4 or a 5 stops the run.
    const int k = st.Molecule_Group_List.back().Count;
    if (k >= 3) {
      int r[3];
      for (int q = 0; q < 3; ++q) r[q] = orbelin::math::Nint(at.P_at(6 + q));
      const bool earlier = r[0] >= 1 && r[0] <= k && r[1] >= 1 && r[1] <= k && r[2] >= 1 && r[2] <= k;
      if (!earlier || r[0] == r[1] || r[0] == r[2] || r[1] == r[2])
        stop(rc, {" => The " + atom_name(m, i, phase) + " is built on atoms " + std::to_string(r[0]) + " " +
                      std::to_string(r[1]) + " " + std::to_string(r[2]) + " of its Z-matrix group",
                  "    they must be three distinct atoms before it (1 to " + std::to_string(k) + ")"},
             " Wrong Z-matrix reference atoms");
    }
    ++st.Molecule_Group_List.back().Count;
  }

  // A member's place: its internal coordinates (those of a generated
  // group from the three points' frame F, kept in Rot_Chi until the last
  // member) turned by the group's rotation from the group's origin.
  void place_member(model::Atom_Record& at, RB_Atom& ra, const RB_Group& g) {
    Vec3F v{};
    // A generated group runs backwards: the member's given place yields its internal coordinates.
    // The transpose serves as the inverse because the frame is a rotation.
    if (std::abs(g.Kind) == 3) {
      const Vec3F origin = g.Origin;
      Vec3F d{};
      const Vec3F x = slots(at, 1);
      for (int q = 0; q < 3; ++q) d[static_cast<std::size_t>(q)] = x[static_cast<std::size_t>(q)] - origin[static_cast<std::size_t>(q)];
      const Vec3F u = mul(transpose(g.Rot_Chi), mul(P, d));
      orbelin::math::Vector_To_Spherical(u, ra.Int_R, ra.Int_Theta, ra.Int_Phi);
      // Stored as KIND 0 in the slots, these coordinates let a later set-up place the atom as a
      // member of a standard group.
      at.P(Atom_Column::Ix) = ra.Int_R;
      at.P(Atom_Column::Iy) = ra.Int_Theta;
      at.P(Atom_Column::Iz) = ra.Int_Phi;
      at.KIND() = 0;
      const float s = std::sin(ra.Int_Theta);
      v = {ra.Int_R * s * std::cos(ra.Int_Phi), ra.Int_R * s * std::sin(ra.Int_Phi), ra.Int_R * std::cos(ra.Int_Theta)};
      ra.Rel_Cart = mul(g.Rot_Chi, v);
    } else {
      internal_coordinates(at, ra);
      // A turn by Chi about z only adds to the azimuth, so Chi goes into the angle and
      // Rot_ThetaPhi does the rest; using Rot here would apply Chi twice. With Phi = 0, Chi =
      // pi/2, Theta = pi/2 and distance 1, v is (0, 1, 0).
      const float s = std::sin(ra.Int_Theta), a = ra.Int_Phi + g.Chi;
      v = {ra.Int_R * s * std::cos(a), ra.Int_R * s * std::sin(a), ra.Int_R * std::cos(ra.Int_Theta)};
      ra.Rel_Cart = mul(g.Rot_ThetaPhi, v);
    }
    // Rel_Cart is an offset in A from the group's origin: 1 A along a in a cubic cell of 5 A moves
    // the fractional x from 0.1 to 0.3.
    const Vec3F dx = mul(A, ra.Rel_Cart);
    for (int q = 0; q < 3; ++q) at.P_at(1 + q) = g.Origin[static_cast<std::size_t>(q)] + dx[static_cast<std::size_t>(q)];
  }

  // Mass and centre of mass (IPG 1), a satellite's atoms counted in its
  // main group from the main group's origin.
  void add_mass(int i, const model::Atom_Record& at, const RB_Atom& ra, const RB_Group& g) {
    const int q = std::abs(g.Kind) == 2 ? g.Ref_Group : group_count;
    RB_Group& mg = st.group(q);
    // The kind is tested besides the option because a satellite's Option is a group number: a
    // satellite of group 1 also has Option 1 without asking for a mass.
    if (mg.Option != 1 || std::abs(mg.Kind) == 2) return;
    std::string sym = at.Typ.substr(0, std::min<std::size_t>(2, at.Typ.size()));
    float mu = 0.0f;
    if (Element_Mass_Lookup(sym, mu) != 0) {
      std::string typ = at.Typ;
      typ.resize(4, ' ');
      stop(rc, {" => Undefined atom : " + typ + " in centre of mass calculations", " => The " + atom_name(m, i, phase)},
           " Problem with IPG=1 option");
    }
    // Positions must share one origin before they are averaged, so a satellite atom is shifted by
    // its reference atom's offset in the main group.
    Vec3F r = ra.Rel_Cart;
    if (q != group_count) {
      const Vec3F base = st.atom(g.Ref_Atom1).Rel_Cart;
      for (int c = 0; c < 3; ++c) r[static_cast<std::size_t>(c)] += base[static_cast<std::size_t>(c)];
    }
    // The centre is a running mean, so the old mass must be used before it is replaced: 12 at x =
    // 0 followed by 16 at x = 1.2 gives 19.2 / 28 = 0.686.
    const float total = mg.Mass + mu;
    for (int c = 0; c < 3; ++c) {
      const auto C = static_cast<std::size_t>(c);
      mg.Centre_Of_Mass[C] = (mg.Centre_Of_Mass[C] * mg.Mass + r[C] * mu) / total;
    }
    mg.Mass = total;
  }

  // Atom i of the phase: a free atom keeps its place; a group atom starts
  // its group or joins the current one, and is placed in it.
  void atom(int i) {
    model::Atom_Record& at = m.atom(i);
    RB_Atom& ra = st.atom(i);
    Split_Atom_Label(at.Label, ra.Label_Symbol, ra.Label_Number);
    ra.Group = 0;
    // A free atom belongs to group 0, and its Rel_Cart is its Cartesian place from the cell
    // origin, not an offset within a group.
    if (ra.Label_Number == 0) {
      ra.Rel_Cart = mul(P, slots(at, 1));
      return;
    }
    if (at.KIND() < 0 || at.KIND() > 3)
      stop(rc, {" => Unknown KIND " + std::to_string(at.KIND()) + " of " + atom_name(m, i, phase)},
           " KIND must be 0, 1, 2 or 3");
    // This has to come before the two checks below, which compare with the group just opened.
    if (ra.Label_Number == 1) start_group(i);
    // No group of this phase is open yet, so a label numbered 2 or higher would otherwise join the
    // last group of the phase before.
    if (group_count == phase_group_start)
      stop(rc, {" => The " + atom_name(m, i, phase) + " comes before the first atom of a group"},
           " A group member before the first atom of its group");
    RB_Group& g = st.group(group_count);
    ra.Group = group_count;
    if (ra.Label_Symbol != g.Symbol)
      stop(rc, {" =>PB : Atoms in a group must have the same label i.e, \"" + g.Symbol + "\"",
                " => The " + atom_name(m, i, phase) + " has the letters \"" +
                    orbelin::text::Trim_Right_String(ra.Label_Symbol) + "\", but the group it follows, started by the " +
                    atom_name(m, g.First_Atom, phase) + ", has \"" + orbelin::text::Trim_Right_String(g.Symbol) +
                    "\": the atoms of one group carry the letters of its first atom's label and the numbers after it "
                    "(a label numbered 1 starts the next group)"},
           "  Atoms in a group must have the same label");
    // Z-matrix atoms leave here, so they get no place from place_member and add no mass.
    if (std::abs(g.Kind) == 4) {
      zmatrix_member(i, at);
      return;
    }
    place_member(at, ra, g);
    add_mass(i, at, ra, g);
  }

  // Generated groups are standard groups from now on: their matrices from
  // the frame's angles.  Then the phase's counts and its report.
  void finish() {
    // This waits until all members are placed, since place_member needs kind 3 and the frame in
    // Rot_Chi until then. The sign of the kind is kept, as the report depends on it.
    for (int gq = phase_group_start + 1; gq <= group_count; ++gq) {
      RB_Group& g = st.group(gq);
      g.Generated = std::abs(g.Kind) == 3;
      if (g.Generated) {
        Set_Group_Rotations(g);
        g.Kind = g.Kind > 0 ? 1 : -1;
      }
    }
    const auto H = static_cast<std::size_t>(phase - 1);
    // The next phase starts its numbering from this count, so it must be stored even when the
    // phase has no groups.
    st.Groups_After_Phase[H] = group_count;
    st.Phase_Molecule_Groups[H] = molecule_groups;
    setup_report(rc, phase, n, o, phase_group_start, group_count);
  }
};

}  // namespace

void Setup_Rigid_Body_Groups(Run_Context& rc, int pattern, int phase, int n, int o) {
  model::PCR_Model& m = rc.Model;
  Rigid_Body_State& st = State(rc);
  // Must come before the phase arrays are indexed, as they may still be shorter than the number of
  // phases.
  st.fit(m.Nph, static_cast<int>(m.Atoms.size()));
  model::Phase_Record& ph = m.phase(phase);
  const auto H = static_cast<std::size_t>(phase - 1);
  st.Setup_Done[H] = 1;
  if (n > Max_Phase_Atoms) {
    char b[64];
    std::snprintf(b, sizeof b, " Number of atoms greater than the maximum:%3d", Max_Phase_Atoms);
    stop(rc, {}, b);
  }
  // A volume of 0 marks a cell not built yet; the matrices handed to Group_Setup below come from
  // it.
  if (ph.Cell.Volume <= 0.0f) {
    // The run's cell of the phase (x along a), as the other calculations build it.
    const auto& c = m.phase_pattern(phase, pattern).Phase_Cell;
    orbelin::crystal::Build_Crystal_Cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, ph.Cell, 'A');
  }
  const int phase_group_start = phase == 1 ? 0 : st.Groups_After_Phase[H - 1];
  // Groups of this phase are rebuilt from scratch: drop any of an older set-up.
  st.Groups.resize(static_cast<std::size_t>(phase_group_start));
  int molecule_group_start = 0;
  for (std::size_t q = 0; q < H; ++q) molecule_group_start += st.Phase_Molecule_Groups[q];
  st.Molecule_Group_List.resize(static_cast<std::size_t>(molecule_group_start));
  Group_Setup setup{rc,
                    m,
                    st,
                    phase,
                    n,
                    o,
                    ph.Cell.Cr_Orth_cel,
                    ph.Cell.Orth_Cr_cel,
                    phase_group_start,
                    molecule_group_start,
                    m.phase_pattern(phase, pattern)};
  // Ascending order matters: members join the group opened last, and a satellite reads the places
  // its reference atoms have already been given.
  for (int i = o + 1; i <= o + n; ++i) setup.atom(i);
  setup.finish();
}

}  // namespace engine::rigid_bodies
