#include "orbelin/reflections/reciprocal_asu.h"

#include <algorithm>
#include <string>

#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::reflections {

using symmetry::Spg_Record;

namespace {

constexpr Vec3I Zero{0, 0, 0};

// h or -h, whichever has its first non-zero index, in the order given,
// positive.
Vec3I Signed(const Vec3I& h, int first, int second, int third) {
  for (int i : {first, second, third}) {
    if (h[i] > 0) return h;
    if (h[i] < 0) return {-h[0], -h[1], -h[2]};
  }
  return h;
}
Vec3I N_hkl(const Vec3I& h) { return Signed(h, 0, 1, 2); }

// The class text as the tests compare it: leading blanks removed, lower
// case, cut to the field width, trailing blanks ignored.
std::string Class_Text(std::string_view laue, std::size_t width) {
  std::string text = text::Lower_Case(text::Trim(laue).substr(0, width));
  return std::string(text::Trim_Right(text));
}

Vec3I Accept(const Vec3I& h, bool ok) { return ok ? h : Zero; }

// The axis, 'a', 'b' or 'c', of the two-fold rotation (or the normal of the
// mirror) of a monoclinic group, read from its operators; 0 when it lies
// along none of the cell axes.
char Twofold_Axis(const Spg_Record& spg) {
  const int nops = std::clamp(spg.Num_Ops, 0, static_cast<int>(spg.Sym_Op.size()));
  for (int i = 0; i < nops; ++i) {
    const Mat3I& r = spg.Sym_Op[static_cast<std::size_t>(i)].Rot;
    bool diagonal = true;
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q)
        if (p != q && r[p][q] != 0) diagonal = false;
    if (!diagonal) continue;
    // The proper part det(R) R of a two-fold is diagonal with one +1.
    const int det = r[0][0] * r[1][1] * r[2][2];
    int plus = 0, axis = -1;
    for (int p = 0; p < 3; ++p)
      if (det * r[p][p] == 1) {
        ++plus;
        axis = p;
      }
    if (plus == 1) return static_cast<char>('a' + axis);
  }
  return 0;
}

// The class tests by kind, without texts.
enum Kind {
  None,
  Triclinic,
  Monoclinic,
  Orthorhombic,
  Tetragonal_4m,
  Tetragonal_4mmm,
  Trigonal_3,
  Trigonal_3m,
  Trigonal_31m,
  Hexagonal_6m,
  Hexagonal_6mmm,
  Cubic_m3,
  Cubic_m3m,
  Orbit
};

Vec3I Test_Monoclinic(const Vec3I& h, char a) {
  if (Equal3(h, Zero)) return Zero;
  switch (a) {
    case 'b': {
      const Vec3I s = Signed(h, 2, 1, 0);
      return Accept(s, (s[2] == 0 && s[0] >= 0) || (s[2] != 0 && s[1] >= 0));
    }
    case 'c': {
      const Vec3I s = Signed(h, 2, 1, 0);
      return Accept(s, (s[1] == 0 && s[0] >= 0) || (s[1] > 0 && s[2] >= 0));
    }
    case 'a': {
      // Equivalents h k l, h -k -l, -h k l, -h -k -l: h >= 0 and l >= 0,
      // with k >= 0 when l = 0 and h > 0.
      const Vec3I s = Signed(h, 0, 2, 1);
      return Accept(s, s[0] == 0 || s[2] > 0 || (s[2] == 0 && s[1] >= 0));
    }
    default:
      return Zero;
  }
}

Vec3I Test_Kind(const Vec3I& h, int kind, char axis, const Spg_Record* spg) {
  if (kind == Triclinic) return Signed(h, 2, 0, 1);
  if (kind == Monoclinic) return Test_Monoclinic(h, axis);
  if (kind == Orbit) return spg ? Asu_Test_Orbit(h, *spg) : Zero;
  if (Equal3(h, Zero) || kind == None) return Zero;
  const Vec3I s = N_hkl(h);
  const int H = s[0], K = s[1], L = s[2];
  switch (kind) {
    case Orthorhombic:
      return Accept(s, H >= 0 && K >= 0 && L >= 0);
    case Tetragonal_4m:
    case Hexagonal_6m:
      return Accept(s, (H == 0 && K >= 0 && L >= 0) || (H >= 1 && K >= 1 && L >= 0));
    case Tetragonal_4mmm:
      return Accept(s, H >= K && K >= 0 && L >= 0);
    case Trigonal_3:
      return Accept(
          s, (H == 0 && K == 0 && L > 0) || (H + K > 0 && L > 0) || (H > 0 && K >= 0 && L == 0));
    // The sector 0 <= k <= h holds one member of an orbit only on one side
    // of the plane l = 0 (the two-fold axes map h k l to k h -l), so it is
    // taken with l >= 0, like the rest of the unit.
    case Trigonal_3m:
      return Accept(s, (K >= 0 && K <= H && L >= 0) || (H >= 0 && K > 0 && L > 0) ||
                           (H == K && H >= 0 && L >= 0));
    case Trigonal_31m:
      return Accept(s, (H >= K && K > 0) || (K == 0 && H >= 0 && L >= 0));
    case Hexagonal_6mmm:
      return Accept(s, K >= 0 && K <= H && L >= 0);
    case Cubic_m3:
      return Accept(s, L >= 0 && ((K == L && L <= H) || (L < H && L < K)));
    case Cubic_m3m:
      return Accept(s, L >= 0 && L <= K && K <= H);
    default:
      return Zero;
  }
}

}  // namespace

Vec3I Asu_Test_Triclinic(const Vec3I& h) { return Signed(h, 2, 0, 1); }

Vec3I Asu_Test_Monoclinic(const Vec3I& h, std::string_view axis) {
  char a = 'b';
  const std::size_t start = axis.find_first_not_of(' ');
  if (start != std::string_view::npos) a = text::Lower_Case(axis.substr(start, 1))[0];
  return Test_Monoclinic(h, a);
}

Vec3I Asu_Test_Orthorhombic(const Vec3I& h) { return Test_Kind(h, Orthorhombic, 'b', nullptr); }

Vec3I Asu_Test_Tetragonal(const Vec3I& h, std::string_view laue) {
  const std::string c = Class_Text(laue, 5);
  const int kind = c == "4/m" ? Tetragonal_4m : c == "4/mmm" ? Tetragonal_4mmm : None;
  return Test_Kind(h, kind, 'b', nullptr);
}

Vec3I Asu_Test_Trigonal(const Vec3I& h, std::string_view laue) {
  const std::string c = Class_Text(laue, 4);
  const int kind = c == "-3"     ? Trigonal_3
                   : c == "-3m"  ? Trigonal_3m
                   : c == "-31m" ? Trigonal_31m
                                 : None;
  return Test_Kind(h, kind, 'b', nullptr);
}

Vec3I Asu_Test_Hexagonal(const Vec3I& h, std::string_view laue) {
  const std::string c = Class_Text(laue, 5);
  const int kind = c == "6/m" ? Hexagonal_6m : c == "6/mmm" ? Hexagonal_6mmm : None;
  return Test_Kind(h, kind, 'b', nullptr);
}

Vec3I Asu_Test_Cubic(const Vec3I& h, std::string_view laue) {
  const std::string c = Class_Text(laue, 4);
  const int kind = c == "m-3" ? Cubic_m3 : c == "m-3m" ? Cubic_m3m : None;
  return Test_Kind(h, kind, 'b', nullptr);
}

bool Rhombohedral_Axes(const Spg_Record& spg) {
  const std::string laue = std::string(text::Trim_Right(spg.Laue_Class));
  return laue == "-3 R" || laue == "-3m R";
}

Vec3I Asu_Test_Orbit(const Vec3I& h, const Spg_Record& spg) {
  if (Equal3(h, Zero)) return Zero;
  const Vec3I s = N_hkl(h);
  const int nops = std::clamp(spg.Num_Ops, 0, static_cast<int>(spg.Sym_Op.size()));
  for (int i = 0; i < nops; ++i) {
    const Vec3I p = Hkl_Rotate(s, spg.Sym_Op[static_cast<std::size_t>(i)]);
    const Vec3I m{-p[0], -p[1], -p[2]};
    if (p > s || m > s) return Zero;
  }
  return s;
}

bool Trigonal_31m_Group(int number) {
  switch (number) {
    case 149:
    case 151:
    case 153:
    case 157:
    case 159:
    case 162:
    case 163:
      return true;
    default:
      return false;
  }
}

char Monoclinic_Unique_Axis(const Spg_Record& spg) {
  std::string_view code(spg.Setting_Choice);
  code = code.substr(0, 2);
  const std::size_t start = code.find_first_not_of(' ');
  if (start == std::string_view::npos) return 'b';
  code = code.substr(start);
  if (code[0] == '-') code = code.substr(1);
  if (code.empty()) return 'b';
  const char c = code[0];
  return (c == 'a' || c == 'b' || c == 'c') ? c : 'b';
}

Asym_Unit_Rule Asym_Unit_Rule_Of(const Spg_Record& spg) {
  const int n = spg.Number;
  if (n >= 1 && n <= 230) {
    if (n <= 2) return {Triclinic, 'b'};
    if (n <= 15) return {Monoclinic, Monoclinic_Unique_Axis(spg)};
    if (n <= 74) return {Orthorhombic, 'b'};
    if (n <= 88) return {Tetragonal_4m, 'b'};
    if (n <= 142) return {Tetragonal_4mmm, 'b'};
    if (n <= 167) {
      if (Rhombohedral_Axes(spg)) return {Orbit, 'b'};
      if (n <= 148) return {Trigonal_3, 'b'};
      return {Trigonal_31m_Group(n) ? Trigonal_31m : Trigonal_3m, 'b'};
    }
    if (n <= 176) return {Hexagonal_6m, 'b'};
    if (n <= 194) return {Hexagonal_6mmm, 'b'};
    if (n <= 206) return {Cubic_m3, 'b'};
    return {Cubic_m3m, 'b'};
  }
  const std::string laue = std::string(text::Trim_Right(spg.Laue_Class));
  if (laue == "-1") return {Triclinic, 'b'};
  // Without a number there is no setting code to name the unique axis: it is
  // read from the operators, so that a group with its two-fold along a or c
  // gets a unit that holds one member of every set of equivalents.
  if (laue == "2/m") {
    const char axis = Twofold_Axis(spg);
    if (axis == 0) return {Orbit, 'b'};
    return {Monoclinic, axis};
  }
  if (laue == "mmm") return {Orthorhombic, 'b'};
  if (laue == "4/m") return {Tetragonal_4m, 'b'};
  if (laue == "4/mmm") return {Tetragonal_4mmm, 'b'};
  if (laue == "-3") return {Trigonal_3, 'b'};
  // The symmetry module names the classes -3m1, m3 and m3m so.
  if (laue == "-3m" || laue == "-3m1") return {Trigonal_3m, 'b'};
  if (laue == "-31m") return {Trigonal_31m, 'b'};
  if (laue == "6/m") return {Hexagonal_6m, 'b'};
  if (laue == "6/mmm") return {Hexagonal_6mmm, 'b'};
  if (laue == "m-3" || laue == "m3") return {Cubic_m3, 'b'};
  if (laue == "m-3m" || laue == "m3m") return {Cubic_m3m, 'b'};
  if (Rhombohedral_Axes(spg)) return {Orbit, 'b'};
  return {None, 'b'};
}

Vec3I Asym_Unit_Test(const Vec3I& h, const Asym_Unit_Rule& rule, const Spg_Record& spg) {
  return Test_Kind(h, rule.kind, rule.axis, &spg);
}

Vec3I Hkl_Asym_Unit_Test(const Vec3I& h, const Spg_Record& spg) {
  return Asym_Unit_Test(h, Asym_Unit_Rule_Of(spg), spg);
}

Vec3I Hkl_To_Asym_Unit(const Vec3I& h, const Spg_Record& spg) {
  Vec3I result = h;
  const int nops = std::clamp(spg.Num_Ops, 0, static_cast<int>(spg.Sym_Op.size()));
  for (int i = 0; i < nops; ++i) {
    result = Hkl_Rotate(h, spg.Sym_Op[static_cast<std::size_t>(i)]);
    const Vec3I t = Hkl_Asym_Unit_Test(result, spg);
    if (t != Zero) return t;
  }
  return result;
}

}  // namespace orbelin::reflections
