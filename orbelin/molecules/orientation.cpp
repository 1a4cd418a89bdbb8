#include "orbelin/molecules/orientation.h"

#include "orbelin/geometry/primitives.h"

namespace orbelin::molecules {

Mat3F Get_Orient_Matrix(char rot_code, float angle1, float angle2, float angle3) {
  // The Euler code is the polar form of its angles shifted by 90 degrees.
  if (rot_code == 'E')
    return geometry::Euler_Rotation_Matrix(angle1 + 90.0f, angle2, angle3 - 90.0f, "D");
  return geometry::Euler_Rotation_Matrix(angle1, angle2, angle3, "D");
}

Vec3F Orient_From_Polar(char rot_code, const Vec3F& polar) {
  if (rot_code != 'E') return polar;
  return {polar[0] - 90.0f, polar[1], polar[2] + 90.0f};
}

}  // namespace orbelin::molecules
