// The size and strain of a phase along every direction in space (.siz,
// .str) and their diagrams: the direction diagram as a solid shape on a
// 61^3 grid for viewers of density grids (.bin, .vts, .ggrid).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/reflection_setup.h"
#include "engine/physics/broadening.h"
#include "engine/physics/metric.h"
#include "engine/physics/widths.h"
#include "engine/profile/cell_sigma.h"
#include "engine/profile/microstructure.h"
#include "engine/profile/peak_functions.h"
#include "engine/model/flag_codes.h"
#include "engine/run/run_files.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/exports.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/symmetry/binary_storage.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"

namespace engine::profile {

namespace {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

// The widths, breadths and their sigmas below are computed in single precision, so the constants
// are floats too.
constexpr float kPi = 3.1415927f;
constexpr float kSqrtPiOverLn2 = 2.1289341f;
// Size of the change of kappa per unit of eta. Its sign is dropped because it only enters squared,
// in the sigmas of size and strain.
constexpr float kEtaBreadth = 0.15140873f;  // |1/pi - 1/sqrt(pi/ln 2)|
// An odd count gives 60 equal steps with a node exactly on the origin: index 30 maps to -1 + 2 *
// 30 / 60 = 0.
constexpr int kGrid = 61;

// A refined parameter's standard deviation and name, or 0 and blanks.
struct Param_Info {
  float value = 0.0f, sigma = 0.0f;
  std::string name;
};

// A parameter number of 0 means the slot is not refined, and sigma then stays 0, so the slot adds
// nothing to any propagated variance. The array test also keeps 0 and blanks when SVALX or NAMPAR
// is unallocated or too short: with lower bound 1 and 10 entries, number 10 passes (9 < 10) and 11
// does not.
Param_Info info(run::Run_Context& rc, const model::Param_Slot& s) {
  Param_Info r;
  r.value = s.value;
  auto& w = rc.Arrays;
  const auto in = [&](const auto& t) {
    return t.allocated && s.number - t.lower < static_cast<int>(t.data.size());
  };
  if (s.number > 0 && in(w.SVALX)) r.sigma = w.SVALX(s.number);
  if (s.number > 0 && in(w.NAMPAR)) r.name = w.NAMPAR(s.number);
  return r;
}

// One direction: its angles, the unit vector in the cell's orthonormal
// frame and its reciprocal-lattice components.
struct Direction {
  // Whole degrees, which also serve directly as the indices of the diagram table.
  int theta, phi;
  orbelin::Vec3F x, h;
};

// Calls f once per table entry, theta in the outer loop and phi in the inner one. Write_Size_File
// relies on this order, since it carries a value over from one direction to the next. At theta 0
// every phi gives the same vector, yet each is visited so that no table entry stays unset.
template <class F>
void for_each_direction(const orbelin::crystal::Cell_Type& cell, F&& f) {
  // Orth_Cr_cel turns Cartesian components into cell components and the metric tensor GD turns
  // those into reciprocal ones. For a cubic cell of edge 5 the vector (1, 0, 0) becomes 0.2 and
  // then 25 * 0.2 = 5 along the first reciprocal axis. The product does not depend on the
  // direction, so it is formed once.
  const orbelin::Mat3F M = orbelin::math::Matrix_Product_R(cell.GD, cell.Orth_Cr_cel);
  for (int t = 0; t < Diagram_Thetas; ++t) {
    const float st = orbelin::math::Sin_Deg(static_cast<float>(t));
    const float ct = orbelin::math::Cos_Deg(static_cast<float>(t));
    for (int ph = 0; ph < Diagram_Phis; ++ph) {
      const float fp = static_cast<float>(ph);
      const orbelin::Vec3F x{st * orbelin::math::Cos_Deg(fp), st * orbelin::math::Sin_Deg(fp), ct};
      f(Direction{t, ph, x, orbelin::math::Matrix_Vector_R(M, x)});
    }
  }
}

std::string value_sigma(const std::string& text, const Param_Info& v) {
  return text + Write_F(v.value, 10, 6) + "   +/-" + Write_F(v.sigma, 10, 6) + '\n';
}

std::string parameter_line(int i, const Param_Info& v) {
  return "             P(" + Write_I(i, 2) + ")  : " + Write_F(v.value, 12, 6) + "   +/-" +
         Write_F(v.sigma, 12, 6) + "    " + detail::Field_Text(v.name, 20) + '\n';
}

// The reciprocal components come before the Cartesian ones, in the order of the column headings
// that both writers print.
std::string direction_line(const Direction& d, float value, float sigma) {
  std::string s = Write_F(static_cast<float>(d.theta), 8, 2) + Write_F(static_cast<float>(d.phi), 8, 2) +
                  Write_F(value, 10, 4) + Write_F(sigma, 10, 4);
  for (const float v : d.h) s += Write_F(v, 8, 3);
  s += "      ";
  for (const float v : d.x) s += Write_F(v, 9, 5);
  return s + '\n';
}

// The lines common to both files up to the cell.
void write_cell_block(run::Run_Context& rc, int phase, int p, std::ostream& out) {
  Cell_Covariance covariance{};
  std::array<float, 6> cell{};
  // The call fills both arrays, but only the cell values are printed here.
  Covariance_Sigma(rc, p, covariance, cell, phase);
  out << "  \n => Unit cell parameters: \n";
  for (const float v : cell) out << Write_F(v, 10, 4);
  out << '\n';
}

// The stem is shared by the text file and its diagram files: Code "abc", kind "_size_" and phase 2
// give "abc_size_2", to which each writer adds its extension.
std::string file_stem(run::Run_Context& rc, const char* kind, int phase) {
  return rc.Code + kind + std::to_string(phase);
}

// The heading lines of the size and strain files.
constexpr const char* Size_Heading[] = {
    "  FILE containing size/correlation length (Angstroms) along any direction in space",
    "  --------------------------------------------------------------------------------"};
// Both headings are written to the files and also handed to Size_Strain_File_Test, so rewording
// one changes what that test looks for in files already on disk.
constexpr const char* Strain_Heading[] = {"  FILE containing strain along any direction in space",
                                          "  ---------------------------------------------------"};

// A file of the diagrams, its messages naming it by its path; `own` tells a
// file of the kind that an earlier run wrote.
run::Output_File open_file(run::Run_Context& rc, const std::string& name,
                           std::ios::openmode mode,
                           orbelin::text::Own_Output_Test own) {
  return run::Output_File(
      rc, name,
      run::Output_Form{}.said(" => Error opening the file: " + run::Run_Path(rc, name)).mode(mode).told_by(std::move(own)));
}

// Output is buffered, so a failed write may show only on closing. Callers must therefore check
// this result before they report success or go on to the next file.
bool close_file(run::Run_Context& rc, run::Output_File& out) {
  if (!out.close()) {
    run::Output_Not_Written(rc, " => Error writing the file: " + run::Run_Path(rc, out.name()));
    return false;
  }
  return true;
}

// The table divided by 1.05 times its largest value when that is positive.
void scale_into_sphere(Diagram_Table& table) {
  // The largest entry becomes 1 / 1.05, about 0.952, which leaves a margin inside the grid's range
  // of -1 to 1. With a top of 200 an entry of 100 becomes 100 / 210 = 0.476. A table without a
  // positive value is left as it is, which avoids a division by zero.
  const float top = *std::max_element(table.begin(), table.end());
  if (top > 0.0f)
    for (float& v : table) v /= 1.05f * top;
}

// Little-endian 32-bit items and blank-padded texts of the .bin stream.
struct Bin_Writer {
  // Only a reference is held, so the stream must outlive the writer.
  std::ostream& out;
  void bytes(const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    out.write(reinterpret_cast<const char*>(c), static_cast<std::streamsize>(n));
  }
  // Shifting an unsigned copy gives the low byte first whatever the byte order of the host: 61 is
  // written as 3D 00 00 00.
  void i(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    bytes(b, 4);
  }
  // Copies the bit pattern rather than converting the number, so that i() can fix the byte order:
  // 20.0f is 41A00000 and is written as 00 00 A0 41.
  void r(float v) {
    std::int32_t u;
    std::memcpy(&u, &v, 4);
    i(u);
  }
  // Longer texts are cut and shorter ones padded, so the field always takes n bytes and the items
  // after it keep their positions.
  void text(const std::string& s, std::size_t n) {
    std::string t = s.substr(0, n);
    t.resize(n, ' ');
    bytes(t.data(), n);
  }
};

}  // namespace

// One test serves both kinds of file: the first group holds the two possible first lines, the
// second the two underlines.
orbelin::text::Own_Output_Test Size_Strain_File_Test() {
  return orbelin::text::Line_By_Line_Test({{orbelin::text::Layout_Literal(Size_Heading[0]),
                                            orbelin::text::Layout_Literal(Strain_Heading[0])},
                                           {Size_Heading[1], Strain_Heading[1]}});
}

// Writes the text file direction by direction while filling the table, then scales the table and
// passes it on for the diagrams. Returns false as soon as any file cannot be opened or completed;
// files finished before that stay on disk.
bool Write_Size_File(run::Run_Context& rc, int phase, int p) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  const orbelin::Mat3F Q = physics::Quadratic_Metric(pp);
  const std::string stem = file_stem(rc, "_size_", phase);
  const std::string name = stem + ".siz";
  run::Output_File file = open_file(rc, name, std::ios::out | std::ios::trunc, Size_Strain_File_Test());
  if (!file.is_open()) return false;
  std::ostream& out = *file;
  for (const char* line : Size_Heading) out << line << '\n';
  write_cell_block(rc, phase, p, out);
  const Param_Info IG = info(rc, pp.slot(model::Phase_Slot::GauSiz)), Y = info(rc, pp.slot(model::Phase_Slot::Y));
  std::array<Param_Info, 9> Sz;
  // The nine slots follow one another from Size, in the same order as the derivatives in dF; the
  // variance sum pairs them by index.
  for (int i = 0; i < 9; ++i) Sz[static_cast<std::size_t>(i)] = info(rc, pp.slot(model::Phase_Slot::Size + i));
  out << " => Size parameters:  \n"
      << value_sigma("        Isotropic   Gaussian size parameter: ", IG)
      << value_sigma("        Isotropic Lorentzian size parameter: ", Y)
      << "    Anisotropic size parameters  : \n";
  for (int i = 0; i < 9; ++i) out << parameter_line(i + 1, Sz[static_cast<std::size_t>(i)]);
  out << "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc\n"
      << ' ' << std::string(92, '-') << '\n';

  // Multiplied by H / kappa, this gives the breadth beta whose inverse is the size, so the
  // wavelength enters the result only here.
  const float c = 0.008726646f / pat.Lambda1;
  const float HG = std::sqrt(std::max(0.0f, IG.value));
  // From HG = sqrt(IG), sigma(HG) = sigma(IG) / (2 HG): a value of 4 with sigma 0.4 gives HG = 2
  // and 0.1. A zero value would divide by zero, and a negative one makes the root NaN; the
  // comparison is false for both, and the sigma is 0.
  const float sHG = std::sqrt(IG.value) > 1.0e-9f ? 0.5f * IG.sigma / std::sqrt(IG.value) : 0.0f;
  // Used for leading directions with a negative broadening, before any usable value has been seen.
  float last_F = 10.0f;
  Diagram_Table table{};
  for_each_direction(rc.Model.phase(phase).Cell, [&](const Direction& d) {
    physics::Broadening_Derivs dF{};
    float F = physics::Size_Broadening(rc, p, 1, 1, d.h, phase, 1.0f, Q, &dF);
    // A negative broadening is replaced by the last non-negative one in the order of the loop:
    // after 3, a value of -1 is taken as 3.
    if (F < 0.0f) {
      F = last_F;
    } else {
      last_F = F;
    }
    const float HL = F + Y.value;
    // The sigmas add in quadrature, as for independent parameters; correlations between them are
    // not included.
    float var_HL = Y.sigma * Y.sigma;
    for (std::size_t i = 0; i < 9; ++i) var_HL += (dF[i] * Sz[i].sigma) * (dF[i] * Sz[i].sigma);
    const float sHL = std::sqrt(var_HL);
    float H = 0.0f, eta = 0.0f, sH = 0.0f, seta = 0.0f;
    // With practically no width H stays 0, and the direction gets the limiting size below. The
    // negated form lets a NaN through to the calculation instead of treating it as zero width.
    if (!(std::abs(HL) + HG < 1.0e-6f)) {
      physics::TCH_FWHM_Eta(HG, HL, H, eta);
      float dh_g, dh_l, de_g, de_l;
      // Needs the H computed by the call before it, so the two calls must keep this order.
      physics::TCH_FWHM_Eta_Derivs(HG, HL, H, dh_g, dh_l, de_g, de_l);
      sH = std::sqrt((dh_g * sHG) * (dh_g * sHG) + (dh_l * sHL) * (dh_l * sHL));
      seta = std::sqrt((de_g * sHG) * (de_g * sHG) + (de_l * sHL) * (de_l * sHL));
    }
    // A pseudo-Voigt of unit area has the height 2 kappa / H, so kappa links the full width at
    // half maximum to the integral breadth. It runs from 0.4697 for a pure Gaussian (eta 0) to
    // 0.3183 for a pure Lorentzian (eta 1).
    const float kappa = eta / kPi + (1.0f - eta) / kSqrtPiOverLn2;
    const float beta = H * c / kappa;
    // Stands for a size too large to be told from no broadening. It lies just below 1 / 1.0e-5 =
    // 100000, the largest size the branch below can give, and it also enters the table, where it
    // then sets the scale of the diagram.
    float size = 99999.0f, sigma = 0.0f;
    if (beta >= 1.0e-5f) {
      // For Lambda1 = 1.5, H = 0.1 and eta = 0, c is 0.005818, beta is 0.001239 and the size about
      // 807.
      size = 1.0f / beta;
      // The derivatives of size = kappa / (c H) with respect to H and eta, without their signs. H
      // cannot be zero here because beta has passed the limit.
      const float a = kappa / (c * H * H), b = kEtaBreadth / (c * H);
      sigma = std::sqrt(a * a * sH * sH + b * b * seta * seta);
    }
    // Theta runs fastest; Write_Diagram_Files reads the table with the same formula, so both must
    // change together.
    table[static_cast<std::size_t>(d.theta + Diagram_Thetas * d.phi)] = size;
    out << direction_line(d, size, sigma);
  });
  if (!close_file(rc, file)) return false;
  // Scaling works in place, so it has to come after the text lines, which hold the unscaled sizes.
  scale_into_sphere(table);
  return Write_Diagram_Files(rc, phase, table, stem, "size");
}

// Follows the same course as Write_Size_File, but the strain grows in proportion to the width, so
// no limiting value is needed: zero width simply gives zero strain.
bool Write_Strain_File(run::Run_Context& rc, int phase, int p) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  const orbelin::Mat3F Q = physics::Quadratic_Metric(pp);
  const std::string stem = file_stem(rc, "_strain_", phase);
  const std::string name = stem + ".str";
  run::Output_File file = open_file(rc, name, std::ios::out | std::ios::trunc, Size_Strain_File_Test());
  if (!file.is_open()) return false;
  std::ostream& out = *file;
  for (const char* line : Strain_Heading) out << line << '\n';
  write_cell_block(rc, phase, p, out);
  // The isotropic strain terms by the kind of pattern.
  Param_Info Giso, Liso;
  // For any other kind of pattern both terms keep their zeros, and C below is zero as well, so
  // every strain and sigma comes out as 0.
  if (pat.Uni == model::uni::Two_Theta) {
    Giso = info(rc, pp.slot(model::Phase_Slot::U));
    Liso = info(rc, pp.slot(model::Phase_Slot::X));
  } else if (pat.Uni == model::uni::Time_Of_Flight) {
    Giso = info(rc, pp.slot(model::Phase_Slot::V));
    const Param_Info gam1 = info(rc, pp.slot(model::Phase_Slot::Vr)), lstr = info(rc, pp.slot(model::Phase_Slot::Etar0));
    // The Lorentzian term is the sum of two slots, but the sigma and name come from one of them:
    // Etar0 when it is refined, otherwise Vr. Values of 1.5 and 0.2 give 1.7. The value must be
    // set after this line, which overwrites the whole record.
    Liso = pp.slot(model::Phase_Slot::Etar0).number > 0 ? lstr : gam1;
    Liso.value = gam1.value + lstr.value;
  }
  const Param_Info Xi = info(rc, pp.slot(model::Phase_Slot::LorStr));
  std::array<Param_Info, 15> Ps;
  for (int i = 0; i < 15; ++i) Ps[static_cast<std::size_t>(i)] = info(rc, pp.slot(model::Phase_Slot::Strain + i));
  out << " => Strain parameters:  \n"
      << value_sigma("        Isotropic   Gaussian strain: ", Giso)
      << value_sigma("        Isotropic Lorentzian strain: ", Liso)
      << value_sigma("    Anisotropic mixing parameter Xi: ", Xi)
      << "    Anisotropic strain parameters  : \n";
  for (int i = 0; i < 15; ++i) out << parameter_line(i + 1, Ps[static_cast<std::size_t>(i)]);
  out << "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc\n"
      << ' ' << std::string(92, '-') << '\n';

  // HG has to be a full width at half maximum. For time of flight the root of S is scaled by K to
  // give it; otherwise the root is used as it stands.
  const float K = pat.Uni == model::uni::Time_Of_Flight ? 2.35482f : 1.0f;
  const float C = pat.Uni == model::uni::Two_Theta ? 21.816616f : pat.Uni == model::uni::Time_Of_Flight ? 1250.0f : 0.0f;
  const float z = Xi.value, one_z = 1.0f - z;
  Diagram_Table table{};
  for_each_direction(rc.Model.phase(phase).Cell, [&](const Direction& d) {
    physics::Broadening_Derivs dT{};
    const float T = physics::STRAIN(rc, p, 1, d.h, phase, 1.0f, Q, &dT);
    // T is a squared width, so the Lorentzian share goes with its root and the Gaussian share with
    // T itself. With T = 4, Xi = 0.25, Liso = 0.5, Giso = 0 and K = 1, HL = 0.25 * 2 + 0.5 = 1, S
    // = 4 * 0.5625 = 2.25 and HG = 1.5. The absolute values keep a negative T or S from giving
    // NaN.
    const float HL = z * std::sqrt(std::abs(T)) + Liso.value;
    const float S = T * one_z * one_z + Giso.value;
    const float HG = K * std::sqrt(std::abs(S));
    // First-order propagation: var(T) from the model's parameters, then
    // HL = Xi sqrt(T) + Liso and HG = K sqrt(T (1 - Xi)^2 + Giso).
    float var_T = 0.0f;
    for (std::size_t i = 0; i < 15; ++i) var_T += (dT[i] * Ps[i].sigma) * (dT[i] * Ps[i].sigma);
    // The derivative of the root is 1 / (2 sqrt(T)), which has no finite value at T = 0; there,
    // and for negative T, this term is left out.
    const float var_root = T > 0.0f ? 0.25f * var_T / T : 0.0f;  // var(sqrt T)
    const float sHL = std::sqrt(var_root * z * z + std::abs(T) * Xi.sigma * Xi.sigma + Liso.sigma * Liso.sigma);
    float sHG = 0.0f;
    if (HG > 0.0f) {
      // Squares of the derivatives of S: (1 - Xi)^2 for T, -2 T (1 - Xi) for Xi and 1 for Giso.
      const float var_S = one_z * one_z * one_z * one_z * var_T +
                          4.0f * T * T * one_z * one_z * Xi.sigma * Xi.sigma + Giso.sigma * Giso.sigma;
      // Since HG = K sqrt(S), dHG = K dS / (2 sqrt(S)), which equals K^2 dS / (2 HG). With K = 1,
      // HG = 1.5 and a sigma of S of 0.3 this gives 0.1.
      sHG = K * K * std::sqrt(var_S) / (2.0f * HG);
    }
    float H = 0.0f, eta = 0.0f, sH = 0.0f, seta = 0.0f;
    if (!(std::abs(HG) + std::abs(HL) < 1.0e-6f)) {
      physics::TCH_FWHM_Eta(HG, HL, H, eta);
      float dh_g, dh_l, de_g, de_l;
      physics::TCH_FWHM_Eta_Derivs(HG, HL, H, dh_g, dh_l, de_g, de_l);
      sH = std::sqrt((dh_g * sHG) * (dh_g * sHG) + (dh_l * sHL) * (dh_l * sHL));
      seta = std::sqrt((de_g * sHG) * (de_g * sHG) + (de_l * sHL) * (de_l * sHL));
    }
    const float kappa = eta / kPi + (1.0f - eta) / kSqrtPiOverLn2;
    const float strain = C * H / kappa;
    // The derivatives of C H / kappa with respect to H and eta; kappa is squared in the second
    // because eta acts through the denominator.
    const float a = C / kappa, b = kEtaBreadth * C * H / (kappa * kappa);
    const float sigma = std::sqrt(a * a * sH * sH + b * b * seta * seta);
    table[static_cast<std::size_t>(d.theta + Diagram_Thetas * d.phi)] = strain;
    out << direction_line(d, strain, sigma);
  });
  if (!close_file(rc, file)) return false;
  scale_into_sphere(table);
  return Write_Diagram_Files(rc, phase, table, stem, "strain");
}

// Expects radii already reduced by scale_into_sphere, because they are compared with distances on
// a grid from -1 to 1. The .bin file is written first, and the two viewer files follow only if it
// succeeds.
bool Write_Diagram_Files(run::Run_Context& rc, int phase, const Diagram_Table& table,
                         const std::string& stem, const std::string& kind) {
  // The solid: a grid point inside the diagram's radius along its direction
  // holds 20, any other 0; value (i, j, k) at [i + 61 (j + 61 k)].
  std::vector<float> grid(static_cast<std::size_t>(kGrid * kGrid * kGrid), 0.0f);
  for (int k = 0; k < kGrid; ++k)
    for (int j = 0; j < kGrid; ++j)
      for (int i = 0; i < kGrid; ++i) {
        const orbelin::Vec3F v{-1.0f + 2.0f * static_cast<float>(i) / 60.0f,
                           -1.0f + 2.0f * static_cast<float>(j) / 60.0f,
                           -1.0f + 2.0f * static_cast<float>(k) / 60.0f};
        float r, t, f;
        orbelin::math::Vector_To_Spherical(v, r, t, f, "D");
        if (t > 90.0f) t = 180.0f - t;
        // The table counts phi from 0 upwards, so -30 degrees becomes 330.
        if (f < 0.0f) f += 360.0f;
        // Takes the nearest whole degree without interpolation; the clamp keeps a rounded angle
        // from running past the end of the table.
        const int it = std::clamp(static_cast<int>(std::lround(t)), 0, Diagram_Thetas - 1);
        const int ip = std::clamp(static_cast<int>(std::lround(f)), 0, Diagram_Phis - 1);
        // Points on the faces of the grid lie at r = 1 or more, beyond the largest scaled radius
        // of about 0.952, so the solid is closed inside the box.
        if (r <= table[static_cast<std::size_t>(it + Diagram_Thetas * ip)])
          grid[static_cast<std::size_t>(i + kGrid * (j + kGrid * k))] = 20.0f;
      }

  orbelin::crystal::Cell_Type cube;
  // The box is an artificial cube, not the cell of the phase: equal edges and right angles show
  // the shape undistorted.
  orbelin::crystal::Build_Crystal_Cell({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, cube, 'A');
  const std::string title = kind == "size" ? "Average-Size Diagram" : " Micro-Strain Diagram";
  const std::string name = stem + ".bin";
  constexpr std::ios::openmode binary = std::ios::out | std::ios::binary | std::ios::trunc;
  run::Output_File file = open_file(rc, name, binary, orbelin::geometry::Map_File_Test(title));
  if (!file.is_open()) return false;
  std::ostream& out = *file;
  Bin_Writer b{out};
  // Bin_Writer adds no tags or lengths, so a reader can find these items only by position; their
  // order and widths must not change.
  b.text(title, orbelin::geometry::Map_Title_Length);
  b.text(orbelin::geometry::Map_Version, orbelin::geometry::Map_Version_Length);
  orbelin::crystal::Write_Cell_Record_Bin(cube, out);
  orbelin::symmetry::Write_Spg_Record_Bin(rc.Model.phase(phase).Spg, out);
  orbelin::crystal::Atom_List atoms;
  // The list must have its one entry before Atoms[0] is filled in below.
  orbelin::crystal::Allocate_Atom_List(1, atoms);
  atoms.Atoms[0].Label = "Fedum";
  atoms.Atoms[0].Chem_Symbol = "Fe";
  atoms.Atoms[0].Sfac_Symbol = "Fe";
  orbelin::crystal::Write_Atom_List_Bin(atoms, out);
  for (int i = 0; i < 4; ++i) b.text("", 150);
  // Built from a count, since a literal of null characters would end at the first one. The 36
  // bytes take the room of nine 4-byte items.
  const std::string zeros(36, '\0');
  b.bytes(zeros.data(), zeros.size());
  b.i(0);
  b.r(2.0f);
  b.r(2.0f);
  b.i(0);
  for (const int v : {0, 0, 1, 0}) b.i(v);
  b.r(1.0f);
  b.r(2.0f);
  b.i(0);
  for (int i = 0; i < 3; ++i) b.i(kGrid);
  b.i(0);
  b.r(20.0f);
  for (int i = 0; i < 3; ++i) {
    b.r(0.0f);
    b.r(1.0f);
  }
  // Sixty steps between 61 points cover the unit range of each axis.
  for (int i = 0; i < 3; ++i) b.r(1.0f / 60.0f);
  b.r(5.0f);
  b.i(0);
  // Here k runs fastest, while the grid in memory has i fastest, so the array cannot be written as
  // one block: the first three values come from indices 0, 3721 and 7442.
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j)
      for (int k = 0; k < kGrid; ++k) b.r(grid[static_cast<std::size_t>(i + kGrid * (j + kGrid * k))]);
  if (!close_file(rc, file)) return false;

  // The same solid for the viewers: the VTK grid and the binary grid.
  const orbelin::geometry::Grid_View view{grid, kGrid, kGrid, kGrid};
  // Opens, writes and closes one viewer file; the format is supplied by the write callback, which
  // returns false on failure.
  const auto grid_file = [&](const std::string& extension, const orbelin::text::Own_Output_Test& own, auto write) {
    const std::string grid_name = stem + extension;
    run::Output_File f(rc, grid_name,
                       run::Output_Form{}
                           .said("Error opening the file: " + run::Run_Path(rc, grid_name))
                           .with_reason()
                           .mode(binary)
                           .told_by(own));
    if (!f.is_open()) return false;
    // Clears any message left by an earlier export, so that the one reported below belongs to this
    // file.
    orbelin::geometry::Export_Error.clear();
    if (!write(*f)) {
      run::Output_Not_Written(rc, orbelin::geometry::Export_Error.message);
      return false;
    }
    return f.close();
  };
  // The && stops at the first failure: if the .vts file fails, the .ggrid file is not attempted.
  return grid_file(".vts", orbelin::geometry::Vtk_Grid_Test(),
                   [&](std::ostream& out) {
                     return orbelin::geometry::Write_Vtk_Grid(view, cube, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, out);
                   }) &&
         grid_file(".ggrid", orbelin::geometry::Binary_Grid_Test(title, 'G'),
                   [&](std::ostream& out) {
                     // The title and the letter are the same as those given to Binary_Grid_Test
                     // above, and must stay so for the file to be recognised in a later run.
                     return orbelin::geometry::Write_Binary_Grid(view, cube, title, 'G', out);
                   });
}

}  // namespace engine::profile
