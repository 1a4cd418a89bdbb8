/*
 * Turns the commands of a twin law into one index matrix per domain and uses them to write the
 * twin variant of the reflection output. Read_Twin_Laws fills r.twin from the text,
 * Set_Up_Twin_Laws reports it and brings the matrices to their final form, and
 * Write_Twin_Int_Lines asks Twin_Domain_Indices about each group. They share r.twin and must run
 * in that order, since the matrices mean something different before and after the set-up. Input
 * that cannot be used ends the run through Stop_Run.
 */
#include "tools/nubrex/twin_laws.h"

#include <cmath>
#include <string>

#include "orbelin/crystal/metrics.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "tools/nubrex/geometry.h"

namespace tools::nubrex {

namespace text = orbelin::text;
namespace math = orbelin::math;
using orbelin::math::Nint;

namespace {

Mat3F identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Mat3F rows_of(const float v[9]) {
  return {{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}}};
}

std::string row_text(const Vec3F& v) {
  return text::Write_F(v[0], 10, 5) + text::Write_F(v[1], 10, 5) + text::Write_F(v[2], 10, 5);
}

void write_matrix(std::ostream& o, const Mat3F& m) {
  for (const Vec3F& row : m) o << std::string(19, ' ') << row_text(row) << '\n';
}

std::string f62(const Vec3F& v) {
  return text::Write_F(v[0], 6, 2) + text::Write_F(v[1], 6, 2) + text::Write_F(v[2], 6, 2);
}

}  // namespace

void Read_Twin_Laws(Nubrex_Run& r, std::istream& in) {
  Twin_Law_State& t = r.twin;
  std::string line;
  // Reads from column 9 of the current line, after the eight-character command, so it must be
  // called while that line is still held in the variable line.
  const auto values = [&](const std::string& item, std::span<float> v) {
    int count = 0;
    const std::string rest = line.size() > 8 ? line.substr(8) : std::string();
    if (!text::Read_List(rest, v, count))
      Stop_Run(r, " => Error reading the TWIN law file, item: " + item);
  };
  // Hands out the zero-based slot of the next domain and counts it. The limit is tested before the
  // count moves, so the slot stays inside the arrays of Max_Twin_Domains entries.
  const auto next_domain = [&]() {
    if (t.n_domains >= Max_Twin_Domains)
      Stop_Run(r, " => More than " + std::to_string(Max_Twin_Domains) +
                      " domains in the TWIN commands");
    return t.n_domains++;
  };
  while (orbelin::text::Read_Text_Line(in, line)) {
    line = text::Adjust_Left(line.substr(0, 132));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // The comparison is case-sensitive on eight characters, and a command that matches none of the
    // branches is passed over without a message.
    const std::string command = line.substr(0, 8);
    const std::string value = line.size() > 8 ? std::string(text::Trim(line.substr(8))) : "";
    if (command == "TWIN_nam") {
      t.name = value.substr(0, 80);
    } else if (command == "TWIN_typ") {
      int type[1];
      int count = 0;
      if (!text::Read_List(value, std::span<int>(type), count))
        Stop_Run(r, " => Error reading the TWIN law file, item: TWIN_typ");
      if (type[0] < 1 || type[0] > 4)
        Stop_Run(r, " => Illegal TWIN_typ: It should be 1, 2, 3 or 4!");
      t.type = type[0];
      // Domain 1 of type 4 is the reference and has no line of its own, so its slot is reserved
      // here. The first TWIN_rot or TWIN_mat then gets n = 1, which is domain 2; for this the
      // TWIN_typ line has to come before them.
      if (t.type == 4) t.n_domains = 1;
    } else if (command == "TWIN_trf") {
      float v[9];
      values("TWIN_trf", v);
      t.transformation = rows_of(v);
      t.transformation_given = true;
    } else if (command == "TWIN_rot") {
      float v[4];
      values("TWIN_rot", v);
      const int n = next_domain();
      // Axis and angle are kept as typed for the report, while the set-up works from the rotation
      // matrix built out of them.
      t.axis[static_cast<std::size_t>(n)] = {v[0], v[1], v[2]};
      t.angle[static_cast<std::size_t>(n)] = v[3];
      t.rotation[static_cast<std::size_t>(n)] =
          orbelin::crystal::Rotation_Matrix_Axis({v[0], v[1], v[2]}, v[3]);
      t.matrix_given[static_cast<std::size_t>(n)] = false;
    } else if (command == "TWIN_mat") {
      float v[9];
      values("TWIN_mat", v);
      const int n = next_domain();
      t.domain[static_cast<std::size_t>(n)] = rows_of(v);
      t.matrix_given[static_cast<std::size_t>(n)] = true;
    } else if (command == "TWIN_ubm") {
      float v[9];
      values("TWIN_ubm", v);
      t.ub = rows_of(v);
      t.ub_given = true;
    } else if (command == "TWIN_mac") {
      t.machine = value.substr(0, 6);
    } else if (command == "TWIN_spg") {
      t.domain_symbol = value.substr(0, 20);
      t.domain_symbol_given = !t.domain_symbol.empty();
    } else if (command == "TWIN_end") {
      break;
    }
  }
  // Reached after TWIN_end and at the end of the stream alike, so a missing TWIN_end is accepted.
  // Set_Up_Twin_Laws does nothing until this flag is set.
  t.complete = true;
  if (t.type == 0) Stop_Run(r, " => The TWIN commands give no TWIN_typ: it should be 1, 2, 3 or 4!");
}

// Works in place: t.domain goes in as typed and comes out as the matrices that act on (hkl), and
// t.ub is replaced by its transformed form. A second call would transform the results again, so
// call it once per reading.
void Set_Up_Twin_Laws(Nubrex_Run& r, std::ostream& o, const orbelin::crystal::Cell_Type* cell) {
  Twin_Law_State& t = r.twin;
  if (!t.complete) return;
  o << "\n    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS\n"
    << "    ------------------------------------------\n\n"
    << " => Name of the twin-law: " << text::Trim(t.name) << '\n';
  static const char* type1[] = {
      "         The domains contributing to an observation have indices      ",
      "         obtained from the input (h,k,l) by multiplying the vector    ",
      "         (hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}   ",
      "         The domains contributing to each observation are those that  ",
      "         give integer indices (hkl)n after applying the matrix P.     ",
      "         The new indices are (hkl)n.                                  "};
  static const char* type2[] = {
      "         The input indices are given w.r.t. the super-lattice. It is   ",
      "         supposed that a sub-lattice exist and the orientation of the  ",
      "         superlattice could have different orientational domains.      ",
      "         Each domain is entered as a matrix relating the superlattice  ",
      "         direct cell to the parent sub-lattice.                        "};
  static const char* type3[] = {
      "         The input indices correspond to the first domain. The orientation ",
      "         of the first domain with respect to a cartesian frame is given    ",
      "         by the user as well as for the other domains.                     ",
      "         Each domain is given by the orientation in the Cartesian frame    ",
      "         of each cell parameter a, b, c. Only the direction is needed.      "};
  static const char* type4[] = {
      "         The input indices correspond to the first domain. The orientation       ",
      "         of the n-domain (n/=1) is obtained by a rotation matrix for which       ",
      "         only the direction in the Busing-Levy cartesian frame attached to the   ",
      "         crystal and the value of the angle are given. The program calculates    ",
      "         the Cartesian vectors  z1(n)= U R(n) B h for h indices corresponding to ",
      "         all equivalent reflections plus those that have a close value of        ",
      "         d-spacing. If |z1(n)-z1(1)| < delta the corresponding indices may       ",
      "         contribute to the total intensity.                                      ",
      "          "};
  o << " => Type of the twin-law:  TWIN_typ=" << t.type << " \n";
  const auto lines = [&](auto& l) {
    for (const char* s : l) o << s << '\n';
  };
  if (t.type == 1) lines(type1);
  if (t.type == 2) lines(type2);
  if (t.type == 3) lines(type3);
  if (t.type == 4) lines(type4);
  math::Set_Tolerance_3D(0.001f);
  o << " => Epsilon for real/integer comparisons set to: " << text::Write_F(0.001f, 6, 3) << '\n'
    << " => Number of matrices describing the twin-law: " << text::Write_I(t.n_domains, 3) << '\n';
  for (int n = 0; n < t.n_domains; ++n) {
    const std::size_t k = static_cast<std::size_t>(n);
    if (t.type == 4) {
      if (n == 0) continue;
      if (t.matrix_given[k]) {
        o << " => Input matrix for domain Number: " << text::Write_I(n + 1, 3) << '\n';
        write_matrix(o, t.domain[k]);
        continue;
      }
      o << "\n => Input axis and angle for domain Number: " << text::Write_I(n + 1, 3) << '\n'
        << "            [uvw]=[" << row_text(t.axis[k]) << "]   ang=" << text::Write_F(t.angle[k], 10, 5)
        << '\n'
        << "    Rotation matrix: \n";
      write_matrix(o, t.rotation[k]);
    } else {
      o << " => Input matrix for domain Number: " << text::Write_I(n + 1, 3) << '\n';
      write_matrix(o, t.domain[k]);
    }
  }
  if (t.ub_given) {
    o << "\n\n => Input UB-Matrix:   \n";
    write_matrix(o, t.ub);
    if (t.transformation_given) {
      o << " => Transformation Matrix:   \n";
      write_matrix(o, t.transformation);
      // The transformation multiplies UB from the right. The inverse is taken after it, so that ub
      // and ub_inverse remain a matching pair.
      t.ub = math::Matrix_Product_R(t.ub, t.transformation);
      o << " => Transformed UB-Matrix:   \n";
      write_matrix(o, t.ub);
    }
    t.ub_inverse = math::Inverse3_Adjugate(t.ub);
    o << " => Inverse of UB-Matrix:   \n";
    write_matrix(o, t.ub_inverse);
  }
  o << " => Final direct and inverse matrices acting on (hkl): \n";
  if (t.type == 2 && t.n_domains > 0) {
    // The inverse is taken before the loop because its first pass turns domain[0] into the
    // identity. With M(1) the identity and M(2) = diag(0.5, 1, 1), D(2) is diag(0.5, 1, 1) and 1 0
    // 0 becomes 0.5 0 0 in domain 2.
    const Mat3F m1_inv = math::Inverse3_Adjugate(t.domain[0]);
    for (int n = 0; n < t.n_domains; ++n)
      t.domain[static_cast<std::size_t>(n)] =
          math::Matrix_Product_R(t.domain[static_cast<std::size_t>(n)], m1_inv);
  } else if (t.type == 3) {
    if (cell == nullptr) Stop_Run(r, " => Error: fow TWIN_typ=3, cell must be given!");
    // Row i of A(n) is cell axis i of domain n in the Cartesian frame: the typed direction scaled
    // to the cell length. A direction 0 0 3 for an axis of length 7 gives 0 0 7, so the typed
    // length has no influence.
    std::array<Mat3F, Max_Twin_Domains> A{};
    for (int n = 0; n < t.n_domains; ++n)
      for (std::size_t i = 0; i < 3; ++i) {
        const Vec3F& d = t.domain[static_cast<std::size_t>(n)][i];
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // Written as a negated comparison so that a NaN length is caught as well as zero, before
        // the division below.
        if (!(len > 0.0f))
          Stop_Run(r, " => Error: a direction of domain " + std::to_string(n + 1) +
                          " of TWIN_typ=3 is the zero vector");
        for (std::size_t j = 0; j < 3; ++j)
          A[static_cast<std::size_t>(n)][i][j] = d[j] / len * cell->Lengths[i];
      }
    // When the directions agree with the cell, A A^T = GD for each domain. Then GD A(n)^-T reduces
    // to A(n) and A(1)^T GR to A(1)^-1, which gives A(n) A(1)^-1. For n = 1 the A factors cancel
    // and GD GR leaves the identity up to rounding.
    const Mat3F a1t = math::Transpose_R(A[0]);
    for (int n = 0; n < t.n_domains; ++n) {
      const Mat3F an_it = math::Transpose_R(math::Inverse3_Adjugate(A[static_cast<std::size_t>(n)]));
      t.domain[static_cast<std::size_t>(n)] = math::Matrix_Product_R(
          math::Matrix_Product_R(cell->GD, an_it), math::Matrix_Product_R(a1t, cell->GR));
    }
  } else if (t.type == 4) {
    t.domain[0] = identity();
    bool rotations = false;
    // Domains given by TWIN_mat need no cell, so a null cell is an error only when at least one
    // domain was given by a rotation.
    for (int n = 1; n < t.n_domains; ++n) rotations = rotations || !t.matrix_given[static_cast<std::size_t>(n)];
    if (rotations && cell == nullptr)
      Stop_Run(r, " => Error: for TWIN_typ=4 with TWIN_rot domains, cell must be given!");
    // The transpose serves as the inverse of the rotation. In a cubic cell B is a multiple of the
    // identity and cancels: if R turns x into y, the point 0 1 0 of domain 1 has the indices 1 0 0
    // in the turned domain.
    for (int n = 1; n < t.n_domains; ++n) {
      const std::size_t k = static_cast<std::size_t>(n);
      if (t.matrix_given[k]) continue;
      // R(n) B h(n) = B h: the indices of domain n at the point of h.
      t.domain[k] = math::Matrix_Product_R(
          math::Matrix_Product_R(cell->BL_Minv, math::Transpose_R(t.rotation[k])), cell->BL_M);
    }
  }
  for (int n = 0; n < t.n_domains; ++n) {
    const std::size_t k = static_cast<std::size_t>(n);
    // The inverse leads from domain indices back to those of the observation; Twin_Domain_Indices
    // needs it for the nearest lattice point.
    t.inverse[k] = math::Inverse3_Adjugate(t.domain[k]);
    o << " => Matrices for domain Number: " << text::Write_I(n + 1, 3) << '\n';
    for (std::size_t i = 0; i < 3; ++i)
      o << std::string(9, ' ') << row_text(t.domain[k][i]) << std::string(5, ' ')
        << row_text(t.inverse[k][i]) << '\n';
  }
  t.set_up = true;
}

Domain_Indices Twin_Domain_Indices(const Nubrex_Run& r, const Vec3F& h,
                                   const std::array<float, 4>* angles, std::ostream& console) {
  const Twin_Law_State& t = r.twin;
  Domain_Indices d;
  for (int n = 0; n < t.n_domains; ++n) {
    const std::size_t k = static_cast<std::size_t>(n);
    // For types 2 to 4 the observed indices are those of domain 1 by definition, so no matrix or
    // integer test applies. Type 1 has no such reference, and its domain 1 is tested like the
    // others.
    if (t.type != 1 && n == 0) {
      d.z[0] = h;
      d.flag[0] = 1;
      continue;
    }
    d.z[k] = math::Matrix_Vector_R(t.domain[k], h);
    if (math::Integral_Vector(d.z[k])) {
      d.flag[k] = 1;
    } else if (t.type != 1 && t.ub_given && angles != nullptr) {
      // Indices such as 1.98 0 1 are rounded to the lattice point 2 0 1, which is taken back to
      // the indices of the observation. Its calculated setting angles are then compared with the
      // measured ones, and all four must agree.
      const Vec3F H{static_cast<float>(Nint(d.z[k][0])), static_cast<float>(Nint(d.z[k][1])),
                    static_cast<float>(Nint(d.z[k][2]))};
      const Vec3F v = math::Matrix_Vector_R(t.inverse[k], H);
      const Bisecting_Setting s = Bisecting_Angles(t.ub, v, t.wavelength, t.geometry, console);
      const auto& a = *angles;
      if (std::fabs(s.two_theta - a[0]) < 0.5f && std::fabs(s.omega - a[1]) < 0.5f &&
          std::fabs(s.chi - a[2]) < 0.5f && std::fabs(s.phi - a[3]) < 0.5f)
        d.flag[k] = 1;
    }
  }
  // Runs last so that an absence overrides a contribution already found, domain 1 included.
  // Domains with flag 0 are tested too.
  if (r.domain_spg_set)
    for (int n = 0; n < t.n_domains; ++n)
      if (orbelin::reflections::Is_Hkl_Absent_Real(d.z[static_cast<std::size_t>(n)], r.domain_spg))
        d.flag[static_cast<std::size_t>(n)] = -1;
  return d;
}

void Write_Twin_Int_Lines(Nubrex_Run& r) {
  Twin_Law_State& t = r.twin;
  std::ostream& o = r.int_file;
  bool first_rejection = true;
  for (const Equivalence_Group& g : r.result.groups) {
    const Reflection& x = r.table.rows[static_cast<std::size_t>(g.ini)];
    const std::array<float, 4> angles{x.two_theta, x.angle2, x.angle3, x.angle4};
    const Domain_Indices d = Twin_Domain_Indices(r, x.hkl, &angles, r.console());
    int first = -1;
    for (int n = 0; n < t.n_domains; ++n)
      if (d.flag[static_cast<std::size_t>(n)] == 1) {
        first = n;
        break;
      }
    const auto ints = [](const Vec3F& z) {
      return text::Write_I(Nint(z[0]), 4) + text::Write_I(Nint(z[1]), 4) + text::Write_I(Nint(z[2]), 4);
    };
    if (first >= 0) {
      // Contributions go out from the highest domain down, and the first contributing domain comes
      // last with the mean and sigma of the group. If domains 1 and 3 contribute, the line of
      // domain 3 with intensity -1 precedes the observation in domain 1.
      for (int n = t.n_domains - 1; n > first; --n)
        if (d.flag[static_cast<std::size_t>(n)] == 1)
          o << ints(d.z[static_cast<std::size_t>(n)]) << text::Write_F(-1.0f, 14, 4)
            << text::Write_F(0.0f, 14, 4) << text::Write_I(n + 1, 5) << '\n';
      o << ints(d.z[static_cast<std::size_t>(first)]) << text::Write_F(g.mean, 14, 4)
        << text::Write_F(g.sigma, 14, 4) << text::Write_I(first + 1, 5)
        << text::Write_F(x.two_theta, 8, 2) << text::Write_F(x.angle2, 8, 2)
        << text::Write_F(x.angle3, 8, 2) << text::Write_F(x.angle4, 8, 2)
        << Dubious_Comment(g.dubious) << '\n';
      continue;
    }
    if (first_rejection) {
      r.rej << "\n => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:\n\n";
      first_rejection = false;
    }
    r.rej << "\n => Reflection:" << f62(x.hkl) << text::Write_F(g.mean, 10, 2)
          << text::Write_F(g.sigma, 10, 2) << " has been rejected for the present TWIN LAW\n";
    for (int n = 0; n < t.n_domains; ++n) {
      r.rej << "                Domain:" << text::Write_I(n + 1, 3) << "    -> "
            << f62(d.z[static_cast<std::size_t>(n)]);
      // No flag is 1 on this path, so a nonzero flag can only be -1. A domain with flag 0 is
      // listed with its indices and no reason.
      if (d.flag[static_cast<std::size_t>(n)] != 0)
        r.rej << " Forbidden in " << text::Trim(t.domain_symbol);
      r.rej << '\n';
    }
    ++t.n_rejected;
    t.rejected_sum += g.mean;
  }
}

}  // namespace tools::nubrex
