/*
 * Builds a crystal cell from its lengths and angles, and stores, reads and prints the result.
 * Build_Crystal_Cell checks the parameters, then derives the reciprocal cell, the
 * crystal-to-Cartesian matrix and its inverse, the metric tensors and the Busing-Levy pair, in
 * that order because later steps use earlier ones. Failures are reported through the shared
 * Crystal_Metrics_Error, which each build clears first. The metric, reciprocal-cell and volume
 * calculators also work on bare parameters, without a Cell_Type. The binary reader takes the
 * derived fields as stored and recomputes nothing.
 */
#include "orbelin/crystal/cell.h"

#include <cmath>
#include <iostream>
#include <string>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/binary_records.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::crystal {

using math::Acos_Deg;
using math::Cos_Deg;
using math::Sin_Deg;

namespace {

constexpr const char* bad_cell = " Bad cell parameters ";

// Volume and reciprocal parameters of steps shared by the builder and the
// stand-alone calculator.
void reciprocal_parameters(const Vec3F& l, const Vec3F& ang, Vec3F& rl, Vec3F& ra, float& volume,
                           float& rec_volume) {
  const float ca = Cos_Deg(ang[0]), cb = Cos_Deg(ang[1]), cg = Cos_Deg(ang[2]);
  const float sa = Sin_Deg(ang[0]), sb = Sin_Deg(ang[1]), sg = Sin_Deg(ang[2]);
  // fabs keeps a radicand that rounding has pushed just below zero from making the volume NaN. For
  // lengths 4, 5, 6 and right angles the root is 1 and the volume 120.
  volume = l[0] * l[1] * l[2] *
           std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  rec_volume = 1.0f / volume;
  // The outputs must not share storage with the lengths: rl[0] is written before l[0] is read for
  // rl[1]. With 4, 5, 6 and right angles, rl[0] = 5 * 6 / 120 = 0.25.
  rl[0] = l[1] * l[2] * sa / volume;
  rl[1] = l[2] * l[0] * sb / volume;
  rl[2] = l[0] * l[1] * sg / volume;
  // Spherical trigonometry gives each reciprocal angle from the three direct ones. For angles 90,
  // 90, 120 the last cosine is (0 + 0.5) / 1, hence 60 degrees.
  ra[0] = Acos_Deg((cb * cg - ca) / (sb * sg));
  ra[1] = Acos_Deg((ca * cg - cb) / (sa * sg));
  ra[2] = Acos_Deg((ca * cb - cg) / (sa * sb));
}

}  // namespace

void Init_Err_Crystal_Metrics() { Crystal_Metrics_Error.clear(); }

Mat3F Crystal_To_Orthonormal_Matrix(const Vec3F& lengths, const Vec3F& angles,
                                    std::optional<char> frame) {
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float ca = Cos_Deg(angles[0]), cb = Cos_Deg(angles[1]), cg = Cos_Deg(angles[2]);
  const float sa = Sin_Deg(angles[0]), sb = Sin_Deg(angles[1]), sg = Sin_Deg(angles[2]);
  Mat3F m{};
  if (frame && (*frame == 'A' || *frame == 'a')) {
    // Cosine of the reciprocal angle alpha*. It makes the dot product of columns b and c come out
    // as b * c * cos(alpha); the matrix is upper triangular with a along x.
    const float cas = (cb * cg - ca) / (sb * sg);
    const float sas = std::sqrt(1.0f - cas * cas);
    m[0] = {a, b * cg, c * cb};
    m[1] = {0.0f, b * sg, -c * sb * cas};
    m[2] = {0.0f, 0.0f, c * sb * sas};
  } else {
    // Cosine of gamma*, which fixes a relative to b and c. For lengths 3, 3, 5 and angles 90, 90,
    // 120 it is 0.5, so column a is about (2.598, -1.5, 0) and its product with b = (0, 3, 0) is
    // -4.5 = 3 * 3 * cos(120).
    const float cgs = (ca * cb - cg) / (sa * sb);
    const float sgs = std::sqrt(1.0f - cgs * cgs);
    m[0] = {a * sb * sgs, 0.0f, 0.0f};
    m[1] = {-a * sb * cgs, b * sa, 0.0f};
    m[2] = {a * cb, b * ca, c};
  }
  return m;
}

void Build_Crystal_Cell(const Vec3F& lengths, const Vec3F& angles, Cell_Type& cell,
                        std::optional<char> frame, const Vec3F* lengths_sigma,
                        const Vec3F* angles_sigma) {
  // Cleared before the checks, so after the call the error state speaks of this build alone.
  Init_Err_Crystal_Metrics();
  // A NaN or infinite parameter would pass every later test unnoticed (NaN
  // compares false): refused, the cell left as it was.
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(lengths[i]) || !std::isfinite(angles[i])) {
      Crystal_Metrics_Error.set(std::string(bad_cell) + "(not finite)");
      return;
    }
  }
  // With only one of the two triples given, both are stored as zero.
  if (lengths_sigma && angles_sigma) {
    cell.Lengths_Sigma = *lengths_sigma;
    cell.Angles_Sigma = *angles_sigma;
  } else {
    cell.Lengths_Sigma = {};
    cell.Angles_Sigma = {};
  }
  cell.Lengths = lengths;
  // Zero and negative angles count as not given: (0, 0, 120) becomes (90, 90, 120). The steps
  // below therefore read cell.Angles, not the argument.
  for (int i = 0; i < 3; ++i) cell.Angles[i] = angles[i] < 1.0e-5f ? 90.0f : angles[i];

  reciprocal_parameters(cell.Lengths, cell.Angles, cell.Rec_Lengths, cell.Rec_Angles, cell.Volume,
                        cell.Rec_Volume);
  cell.Cr_Orth_cel = Crystal_To_Orthonormal_Matrix(cell.Lengths, cell.Angles, frame);
  // The matrix above treats a letter other than 'A' or 'a' like 'C', but the letter itself is
  // stored unchanged.
  cell.Cartesian_Frame = frame ? *frame : 'C';

  int ifail = 0;
  math::Invert_Matrix3(cell.Cr_Orth_cel, cell.Orth_Cr_cel, ifail);
  // On this exit the parameters, volumes and Cr_Orth_cel are already new while the metric tensors
  // and Busing-Levy matrices still hold their earlier values, so the error state must be checked
  // before the cell is used.
  if (ifail != 0) {
    Crystal_Metrics_Error.set(bad_cell);
    return;
  }
  cell.GD = Metric_From_Parameters(cell.Lengths, cell.Angles);
  // The same formula applied to the reciprocal parameters gives the reciprocal tensor, so these
  // must have been computed first.
  cell.GR = Metric_From_Parameters(cell.Rec_Lengths, cell.Rec_Angles);

  // Frame C already has x along a* and z along c, the axes of the Busing-Levy matrix. The rows of
  // Orth_Cr_cel are then the reciprocal basis vectors, and transposing makes them the columns of B
  // without another inversion.
  if (cell.Cartesian_Frame == 'C') {
    cell.BL_M = math::Transpose_R(cell.Orth_Cr_cel);
    cell.BL_Minv = math::Transpose_R(cell.Cr_Orth_cel);
    return;
  }
  // For other frame letters B is written out from the reciprocal parameters, since its axes need
  // not be those of Cr_Orth_cel. Column j is the j-th reciprocal vector, and the last diagonal
  // term reduces to 1/c.
  const Vec3F& rl = cell.Rec_Lengths;
  const float cbs = Cos_Deg(cell.Rec_Angles[1]), cgs = Cos_Deg(cell.Rec_Angles[2]);
  const float sbs = Sin_Deg(cell.Rec_Angles[1]), sgs = Sin_Deg(cell.Rec_Angles[2]);
  const float ca = Cos_Deg(cell.Angles[0]);
  cell.BL_M[0] = {rl[0], rl[1] * cgs, rl[2] * cbs};
  cell.BL_M[1] = {0.0f, rl[1] * sgs, -rl[2] * sbs * ca};
  cell.BL_M[2] = {0.0f, 0.0f, 1.0f / cell.Lengths[2]};
  math::Invert_Matrix3(cell.BL_M, cell.BL_Minv, ifail);
  if (ifail != 0) Crystal_Metrics_Error.set(bad_cell);
}

// Element (i, j) is the dot product of basis vectors i and j, so the tensor is symmetric with
// squared lengths on the diagonal. Lengths of 3 and 3 at 120 degrees give g[0][1] = -4.5.
Mat3F Metric_From_Parameters(const Vec3F& l, const Vec3F& angles) {
  const float ca = Cos_Deg(angles[0]), cb = Cos_Deg(angles[1]), cg = Cos_Deg(angles[2]);
  Mat3F g{};
  g[0][0] = l[0] * l[0];
  g[1][1] = l[1] * l[1];
  g[2][2] = l[2] * l[2];
  g[0][1] = g[1][0] = l[0] * l[1] * cg;
  g[0][2] = g[2][0] = l[0] * l[2] * cb;
  g[1][2] = g[2][1] = l[1] * l[2] * ca;
  return g;
}

// Unlike Build_Crystal_Cell, this replaces no small angle by 90 and does not touch the error
// state.
void Reciprocal_Cell_Parameters(const Vec3F& lengths, const Vec3F& angles, Vec3F& rec_lengths,
                                Vec3F& rec_angles, float& volume, float& rec_volume) {
  reciprocal_parameters(lengths, angles, rec_lengths, rec_angles, volume, rec_volume);
}

// Propagates the uncertainties to first order, adding six independent contributions in quadrature;
// correlations between parameters are not included.
void Volume_Sigma_From_Parameters(const Vec3F& lengths, const Vec3F& angles,
                                  const Vec3F& lengths_sigma, const Vec3F& angles_sigma,
                                  float& volume, float& volume_sigma) {
  volume = 0.0f;
  volume_sigma = 0.0f;
  const float a = lengths[0], b = lengths[1], c = lengths[2];
  const float ca = Cos_Deg(angles[0]), cb = Cos_Deg(angles[1]), cg = Cos_Deg(angles[2]);
  const float sa = Sin_Deg(angles[0]), sb = Sin_Deg(angles[1]), sg = Sin_Deg(angles[2]);
  const float q = std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
  volume = a * b * c * q;
  // Absolute values keep entries of opposite sign from cancelling. When both sums are negligible
  // the volume is already set and its uncertainty stays 0.
  const float sl = std::fabs(lengths_sigma[0]) + std::fabs(lengths_sigma[1]) +
                   std::fabs(lengths_sigma[2]);
  const float sang = std::fabs(angles_sigma[0]) + std::fabs(angles_sigma[1]) +
                     std::fabs(angles_sigma[2]);
  if (sl < 1.0e-5f && sang < 1.0e-5f) return;
  const double r = 3.14159265358979323846 / 180.0;
  const double abc = static_cast<double>(a) * b * c;
  // Each length term is the volume's derivative times the uncertainty. For 4, 5, 6 at right angles
  // and 0.01 on a, it is 0.01 * 5 * 6 = 0.3.
  const double t1 = static_cast<double>(lengths_sigma[0]) * b * c * q;
  const double t2 = static_cast<double>(lengths_sigma[1]) * a * c * q;
  const double t3 = static_cast<double>(lengths_sigma[2]) * a * b * q;
  // Derivative of the root with respect to the angle; r turns the uncertainty from degrees to
  // radians, as the derivative requires. At right angles the factor in cosines vanishes, so angle
  // uncertainties then add practically nothing.
  const double t4 = abc * (sa / q) * (ca - cb * cg) * angles_sigma[0] * r;
  const double t5 = abc * (sb / q) * (cb - ca * cg) * angles_sigma[1] * r;
  const double t6 = abc * (sg / q) * (cg - ca * cb) * angles_sigma[2] * r;
  const float sum = static_cast<float>(t1 * t1 + t2 * t2 + t3 * t3 + t4 * t4 + t5 * t5 + t6 * t6);
  volume_sigma = std::sqrt(sum);
}

namespace {

void put_vec(std::ostream& out, const Vec3F& v) {
  for (float x : v) text::binary::Put_Real32(out, x);
}
// The outer loop runs over columns, which gives the column-by-column order of the record; get_mat
// must loop the same way.
void put_mat(std::ostream& out, const Mat3F& m) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) text::binary::Put_Real32(out, m[i][j]);
}
bool get_vec(std::istream& in, Vec3F& v) {
  // Reads into a copy, so a triple cut short leaves v as it was.
  Vec3F t = v;
  for (float& x : t)
    if (!text::binary::Get_Real32(in, x)) return false;
  v = t;
  return true;
}
bool get_mat(std::istream& in, Mat3F& m) {
  Mat3F t = m;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (!text::binary::Get_Real32(in, t[i][j])) return false;
  m = t;
  return true;
}

}  // namespace

// The order of the items is the format and must match Read_Cell_Record_Bin. Six triples (72
// bytes), six matrices (216), two volumes (8) and the frame letter (1) add up to
// Cell_Record_Bytes, 297.
void Write_Cell_Record_Bin(const Cell_Type& cell, std::ostream& out) {
  put_vec(out, cell.Lengths);
  put_vec(out, cell.Angles);
  put_vec(out, cell.Lengths_Sigma);
  put_vec(out, cell.Angles_Sigma);
  put_vec(out, cell.Rec_Lengths);
  put_vec(out, cell.Rec_Angles);
  put_mat(out, cell.GD);
  put_mat(out, cell.GR);
  put_mat(out, cell.Cr_Orth_cel);
  put_mat(out, cell.Orth_Cr_cel);
  put_mat(out, cell.BL_M);
  put_mat(out, cell.BL_Minv);
  text::binary::Put_Real32(out, cell.Volume);
  text::binary::Put_Real32(out, cell.Rec_Volume);
  out.put(cell.Cartesian_Frame);
}

void Read_Cell_Record_Bin(Cell_Type& cell, std::istream& in, bool& ok) {
  // The && chain stops at the first failure, so no later item is read from a stream that is out of
  // step.
  ok = get_vec(in, cell.Lengths) && get_vec(in, cell.Angles) && get_vec(in, cell.Lengths_Sigma) &&
       get_vec(in, cell.Angles_Sigma) && get_vec(in, cell.Rec_Lengths) &&
       get_vec(in, cell.Rec_Angles) && get_mat(in, cell.GD) && get_mat(in, cell.GR) &&
       get_mat(in, cell.Cr_Orth_cel) && get_mat(in, cell.Orth_Cr_cel) && get_mat(in, cell.BL_M) &&
       get_mat(in, cell.BL_Minv) && text::binary::Get_Real32(in, cell.Volume) &&
       text::binary::Get_Real32(in, cell.Rec_Volume);
  if (!ok) return;
  char frame;
  if (!in.get(frame)) {
    ok = false;
    return;
  }
  cell.Cartesian_Frame = frame;
}

void Report_Cell_Metric(const Cell_Type& cell, std::ostream& out) {
  using text::Write_F;
  // Fixed 12-character numbers keep the columns under their headings. The reciprocal quantities
  // are passed more decimals because they are usually small.
  auto three = [](const Vec3F& v, const char* l1, const char* l2, const char* l3, int d) {
    return std::string(l1) + Write_F(v[0], 12, d) + l2 + Write_F(v[1], 12, d) + l3 +
           Write_F(v[2], 12, d);
  };
  auto row = [](const Mat3F& m, int i, int d) {
    return Write_F(m[i][0], 12, d) + Write_F(m[i][1], 12, d) + Write_F(m[i][2], 12, d);
  };
  out << "\n        Metric information:\n";
  out << "        -------------------\n\n";
  out << " => Direct cell parameters:\n\n";
  out << three(cell.Lengths, "         a = ", "      b = ", "      c = ", 4) << '\n';
  out << three(cell.Angles, "     alpha = ", "   beta = ", "  gamma = ", 3) << '\n';
  out << "                        Direct Cell Volume = " << Write_F(cell.Volume, 12, 4) << '\n';
  out << "\n => Reciprocal cell parameters:\n\n";
  out << three(cell.Rec_Lengths, "         a*= ", "      b*= ", "      c*= ", 6) << '\n';
  out << three(cell.Rec_Angles, "     alpha*= ", "   beta*= ", "  gamma*= ", 3) << '\n';
  out << "                    Reciprocal Cell Volume = " << Write_F(cell.Rec_Volume, 12, 8)
      << '\n';
  out << "\n => Direct and Reciprocal Metric Tensors:\n\n";
  out << "                   GD                                       GR\n";
  for (int i = 0; i < 3; ++i) out << row(cell.GD, i, 4) << "      " << row(cell.GR, i, 6) << '\n';
  out << '\n';
  // Tests the letter as Crystal_To_Orthonormal_Matrix does, so the text describes the frame the
  // matrix was built for.
  if (cell.Cartesian_Frame == 'A' || cell.Cartesian_Frame == 'a')
    out << " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   \n";
  else
    out << " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   \n";
  out << '\n';
  out << "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix\n";
  out << "              Cr_Orth_cel                               Orth_Cr_cel  \n";
  for (int i = 0; i < 3; ++i)
    out << row(cell.Cr_Orth_cel, i, 4) << "      " << row(cell.Orth_Cr_cel, i, 6) << '\n';
  out << '\n';
  out << "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix\n";
  out << "                BL_M                                      BL_Minv  \n";
  for (int i = 0; i < 3; ++i)
    out << row(cell.BL_M, i, 6) << "      " << row(cell.BL_Minv, i, 4) << '\n';
}

void Report_Cell_Metric(const Cell_Type& cell) { Report_Cell_Metric(cell, std::cout); }

}  // namespace orbelin::crystal
