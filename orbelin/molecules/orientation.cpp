#include "orbelin/molecules/orientation.h"

#include "orbelin/math/trig_bessel.h"

namespace orbelin::molecules {

using math::Cos_Deg;
using math::Sin_Deg;

Mat3F Get_Orient_Matrix(char rot_code, float angle1, float angle2, float angle3) {
  float a = angle1;
  const float b = angle2;
  float c = angle3;
  if (rot_code == 'E') {
    a = angle1 + 90.0f;
    c = angle3 - 90.0f;
  }
  const float ca = Cos_Deg(a), sa = Sin_Deg(a);
  const float cb = Cos_Deg(b), sb = Sin_Deg(b);
  const float cc = Cos_Deg(c), sc = Sin_Deg(c);
  Mat3F m{};
  m[0][0] = ca * cb * cc - sa * sc;
  m[0][1] = -ca * cb * sc - sa * cc;
  m[0][2] = ca * sb;
  m[1][0] = sa * cb * cc + ca * sc;
  m[1][1] = ca * cc - sa * cb * sc;
  m[1][2] = sa * sb;
  m[2][0] = -sb * cc;
  m[2][1] = sb * sc;
  m[2][2] = cb;
  return m;
}

Vec3F Orient_From_Polar(char rot_code, const Vec3F& polar) {
  if (rot_code != 'E') return polar;
  return {polar[0] - 90.0f, polar[1], polar[2] + 90.0f};
}

}  // namespace orbelin::molecules
