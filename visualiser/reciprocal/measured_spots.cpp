/*
 * Turns electron-diffraction planes and diffractometer angle records into rows of rs.Spots. Both
 * producers size the table first, work out each point in the unrotated reciprocal frame, test it
 * against Xyz_Limits there, and pass it to one store step that applies the optional view rotation
 * and converts the length to d. The rotation therefore changes the drawn coordinates but not the
 * inside flags or the recip_vec kept in each angle record.
 */
#include "visualiser/reciprocal/measured_spots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "orbelin/geometry/primitives.h"
#include "orbelin/math/algebra3d.h"
#include "visualiser/reciprocal/lattice_lists.h"
#include "visualiser/reciprocal/metric.h"

namespace visualiser::reciprocal {

namespace math = orbelin::math;
namespace geo = orbelin::geometry;

namespace {

// Both ends of each range count as inside, so a point exactly on a limit is still flagged.
bool Inside(const Reciprocal_Space& rs, const Vec3F& v) {
  for (int k = 0; k < 3; ++k)
    if (v[k] < rs.Xyz_Limits[k][0] || v[k] > rs.Xyz_Limits[k][1]) return false;
  return true;
}

// Half-width of a plane's index range along a basis length.
int Half_Width(float s, float length) {
  // -1 tells the caller to skip the plane: the length is not positive, or the ratio is not finite
  // or too large to loop over. A zero d_min makes s infinite and ends here too.
  if (!(length > 0.0f) || !std::isfinite(s / length) || s / length > 1.0e6f) return -1;
  // The extra step makes up for rounding down: s = 1 and length 0.3 give 3.33, rounded to 3, so
  // the range is 4. Surplus points are dropped later by the q2 test.
  return Nint(s / length) + 1;
}

// A zero vector becomes +y, the beam direction, which avoids a division by zero.
Vec3F Unit(const Vec3F& v) {
  const float n = Length(v);
  return n > 0.0f ? Vec3F{v[0] / n, v[1] / n, v[2] / n} : Vec3F{0.0f, 1.0f, 0.0f};
}

// Row k must already exist from Reallocate. The caller supplies `inside` because the limits apply
// to the point before it is turned here. A reciprocal length of 0.2 is stored as d = 5, a zero
// length as d = 0.
void Store_Spot(Spot_Table& spots, int k, const Vec3F& xyz, float value, float length, bool inside,
                const std::optional<Mat3F>& rotation) {
  const Vec3F p = rotation ? math::Matrix_Vector_R(*rotation, xyz) : xyz;
  auto& v = spots.Values[static_cast<std::size_t>(k)];
  v = {p[0], p[1], p[2], value, length > 0.0f ? 1.0f / length : 0.0f};
  spots.Inside[static_cast<std::size_t>(k)] = inside;
}

}  // namespace

void GEN_CARTESIAN_ED(Reciprocal_Space& rs, float d_min, std::ostream& console,
                      const std::optional<Mat3F>& rotation) {
  const float s = 1.0f / d_min;
  // Planes that are inactive or beyond N_Ed_Planes are cleared too, so no number from an earlier
  // run points into the new table.
  for (auto& plane : rs.Ed_Planes) plane.spot_u1 = plane.spot_u2 = 0;
  const int n_planes = std::clamp(rs.N_Ed_Planes, 0, Max_Ed_Planes);
  long long capacity = 0;
  for (int p = 0; p < n_planes; ++p) {
    const Ed_Plane& plane = rs.Ed_Planes[p];
    if (!plane.active) continue;
    const int i_max = Half_Width(s, plane.u1_module), j_max = Half_Width(s, plane.u2_module);
    if (i_max < 0 || j_max < 0) continue;
    // The product is taken in long long: two half-widths near a million give about 4e12 points,
    // beyond an int.
    capacity += (2LL * i_max + 1) * (2LL * j_max + 1);
  }
  capacity = std::min(capacity, Max_Generated_Points);
  Spot_Table& spots = rs.Spots;
  spots.Reallocate(static_cast<int>(capacity));
  int count = 0;
  const float s2 = s * s;
  for (int p = 0; p < n_planes && count < capacity; ++p) {
    Ed_Plane& plane = rs.Ed_Planes[p];
    if (!plane.active) continue;
    // The skips must match those of the counting pass, or the capacity no longer fits the points
    // made here.
    const int i_max = Half_Width(s, plane.u1_module), j_max = Half_Width(s, plane.u2_module);
    if (i_max < 0 || j_max < 0) continue;
    const float angle = plane.angle_u1u2 * std::numbers::pi_v<float> / 180.0f;
    const Vec3F a{plane.u1_module, 0.0f, 0.0f};
    const Vec3F b{plane.u2_module * std::cos(angle), plane.u2_module * std::sin(angle), 0.0f};
    const Mat3F tilt = geo::Rotation_Matrix_X(plane.ref_angle, "D");
    for (int i = -i_max; i <= i_max && count < capacity; ++i)
      for (int j = -j_max; j <= j_max; ++j) {
        // The origin is the direct beam and has no spacing.
        if (i == 0 && j == 0) continue;
        const Vec3F v{i * a[0] + j * b[0], i * a[1] + j * b[1], 0.0f};
        const float q2 = v[0] * v[0] + v[1] * v[1];
        // Testing before the tilt is enough, because a rotation keeps the length.
        if (q2 > s2) continue;
        // This leaves only the j loop; the count tests in the two outer loops then end the whole
        // fill.
        if (count >= capacity) break;
        const int k = count + 1;
        if (i == 0 && j == 1) plane.spot_u2 = k;
        if (i == 1 && j == 0) plane.spot_u1 = k;
        // u1 lies on x, so the tilt leaves it in place and lifts only the u2 part out of the
        // xy-plane.
        const Vec3F xyz = math::Matrix_Vector_R(tilt, v);
        Store_Spot(spots, count, xyz, 10.0f * static_cast<float>(p + 1), std::sqrt(q2),
                   Inside(rs, xyz), rotation);
        ++count;
      }
  }
  spots.N_Spots = count;
  rs.Measured_Count = static_cast<int>(capacity);
  char line[64];
  std::snprintf(line, sizeof line, " => D_min=%8.3f   N_refobs=%6d\n", d_min, count);
  console << line;
}

void REFLEC_ANG_3D(Reciprocal_Space& rs, const std::optional<Mat3F>& rotation) {
  const Vec3F ki{0.0f, 1.0f, 0.0f};
  const float lambda = rs.Wavelength;
  for (Angle_Record& r : rs.Angle_Records) {
    Vec3F kf{};
    Mat3F g{};
    const Vec3F detector = Unit({r.det_x, rs.Det_Distance, r.det_z});
    switch (rs.Diff_Geometry) {
      // Bisecting: the diffracted beam is turned by 2 omega, and the gamma of the record is not
      // used.
      case 0:
        g = math::Matrix_Product_R(math::Matrix_Product_R(geo::Rotation_Matrix_Z(r.omega, "D"),
                                                          geo::Rotation_Matrix_Y(r.chi, "D")),
                                   geo::Rotation_Matrix_Z(r.phi, "D"));
        kf = math::Matrix_Vector_R(geo::Rotation_Matrix_Z(2.0f * r.omega, "D"), ki);
        break;
      case 1:
      case 2:
        g = math::Matrix_Product_R(math::Matrix_Product_R(geo::Rotation_Matrix_Z(r.omega, "D"),
                                                          geo::Rotation_Matrix_Y(r.chi, "D")),
                                   geo::Rotation_Matrix_Z(r.phi, "D"));
        // The detector arm turns by gamma independently of omega; with a flat detector the spot's
        // own direction on it replaces the arm's axis.
        kf = math::Matrix_Vector_R(geo::Rotation_Matrix_Z(r.gamma, "D"),
                                   rs.Diff_Geometry == 1 ? ki : detector);
        break;
      default: {
        // Normal beam: the detector turned by gamma about the vertical axis
        // and lifted by nu, the sample turned by omega about the same axis.
        const Mat3F arm = math::Matrix_Product_R(geo::Rotation_Matrix_Z(r.gamma, "D"),
                                                 geo::Rotation_Matrix_X(r.nu, "D"));
        g = geo::Rotation_Matrix_Z(r.omega, "D");
        kf = math::Matrix_Vector_R(arm, rs.Diff_Geometry == 3 ? ki : detector);
        break;
      }
    }
    // A wavelength that is not positive leaves q at zero, so the record still gets a spot, at the
    // origin with d = 0.
    Vec3F q{};
    if (lambda > 0.0f)
      for (int k = 0; k < 3; ++k) q[k] = (kf[k] - ki[k]) / lambda;
    // The transpose of a rotation is its inverse, so this undoes the sample setting and takes q
    // from the laboratory frame back to the sample axes.
    r.recip_vec = math::Matrix_Vector_R(math::Transpose_R(g), q);
  }
  const int n = static_cast<int>(rs.Angle_Records.size());
  Spot_Table& spots = rs.Spots;
  spots.Reallocate(n);
  for (int k = 0; k < n; ++k) {
    const Vec3F& v = rs.Angle_Records[static_cast<std::size_t>(k)].recip_vec;
    Store_Spot(spots, k, v, 100.0f, Length(v), Inside(rs, v), rotation);
  }
  spots.N_Spots = n;
  rs.Measured_Count = n;
}

}  // namespace visualiser::reciprocal
