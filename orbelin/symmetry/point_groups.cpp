#include "orbelin/symmetry/point_groups.h"

#include <algorithm>
#include <vector>

#include "orbelin/symmetry/reference_rotations_data.h"

namespace orbelin::symmetry {

namespace {

int Det3(const Mat3I& a) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

Mat3I Negated(const Mat3I& r) {
  Mat3I m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = -r[i][j];
  return m;
}

// The rotations of the point group: the reduced rotations and, for a
// centrosymmetric group, their products with the inversion.
struct Point_Group_Set {
  std::vector<Mat3I> rot;
  bool Contains(const Mat3I& r) const {
    for (const Mat3I& m : rot)
      if (m == r) return true;
    return false;
  }
};

}  // namespace

Status detail::Laue_Class_Name(int number, std::string& text) {
  if (number < 1 || number > static_cast<int>(Laue_Class_Names.size()))
    return Status::Failure(" Laue Number Incorrect");
  text = std::string(Laue_Class_Names[number - 1]);
  return {};
}

Status detail::Point_Group_Name(int number, std::string& text) {
  if (number < 1 || number > static_cast<int>(Point_Group_Names.size()))
    return Status::Failure(" Point Group Number Incorrect");
  text = std::string(Point_Group_Names[number - 1]);
  return {};
}

void Laue_Class_Name(int number, std::string& text) {
  Set_From(Symm_Error, detail::Laue_Class_Name(number, text));
}

void Point_Group_Name(int number, std::string& text) {
  Set_From(Symm_Error, detail::Point_Group_Name(number, text));
}

int Rotation_Matrix_Kind(const Mat3I& r) {
  const int d = Det3(r);
  const int t = r[0][0] + r[1][1] + r[2][2];
  if (d == 1) {
    switch (t) {
      case 3: return 1;
      case 2: return 6;
      case 1: return 4;
      case 0: return 3;
      case -1: return 2;
      default: return 0;
    }
  }
  if (d == -1) {
    switch (t) {
      case 1: return -2;
      case 0: return -3;
      case -1: return -4;
      case -2: return -6;
      case -3: return -1;
      default: return 0;
    }
  }
  return 0;
}

void Get_Laue_PG(const Spg_Record& group, std::string& laue, std::string& pg) {
  Set_From(Symm_Error, detail::Get_Laue_PG(group, laue, pg));
}

Status detail::Get_Laue_PG(const Spg_Record& group, std::string& laue, std::string& pg) {
  laue.clear();
  pg.clear();
  const int n_ops = std::min<int>(group.Num_Ops, static_cast<int>(group.Sym_Op.size()));
  if (n_ops <= 0) return Status::Failure(" No symmetry operators are given");
  // count[k + 6] counts the operators of kind k.
  std::array<int, 13> count{};
  Point_Group_Set set;
  const bool acentric = group.Centre_Code == 1;
  for (int i = 0; i < n_ops; ++i) {
    const Mat3I& r = group.Sym_Op[i].Rot;
    const int k = Rotation_Matrix_Kind(r);
    if (k == 0) return Status::Failure(" Rotation Not Determined");
    ++count[k + 6];
    set.rot.push_back(r);
    if (!acentric) set.rot.push_back(Negated(r));
  }
  auto n = [&](int k) { return count[k + 6]; };
  // Reference rotations by number, and minus them (mirrors of two-folds).
  auto ref = [](int k) -> const Mat3I& { return Reference_Rotations[k - 1]; };
  auto has = [&](int k) { return set.Contains(ref(k)); };
  auto has_minus = [&](int k) { return set.Contains(Negated(ref(k))); };
  const int N = n_ops;
  const bool A = acentric;

  if (n(3) + n(-3) == 8) {
    if (N == 12) {
      laue = "m-3";
      pg = A ? "23" : "m-3";
    } else if (N == 24) {
      laue = "m-3m";
      if (A) {
        if (n(4) == 6) pg = "432";
        if (n(-4) == 6) pg = "-43m";
      } else {
        pg = "m-3m";
      }
    }
  } else if (n(6) + n(-6) == 2) {
    if (N == 6) {
      laue = "6/m";
      if (A) {
        if (n(6) == 2) pg = "6";
        if (n(-6) == 2) pg = "-6";
      } else {
        pg = "6/m";
      }
    } else if (N == 12) {
      laue = "6/mmm";
      if (!A) {
        pg = "6/mmm";
      } else {
        // -62m holds the two-fold axes along a, b and a+b (y,x,-z among
        // them), -6m2 the mirrors perpendicular to those directions.
        if (n(-6) == 2) pg = has(31) ? "-62m" : "-6m2";
        if (n(6) == 2) {
          if (n(2) == 7) pg = "622";
          if (n(-2) == 6) pg = "6mm";
        }
      }
    }
  } else if (n(3) + n(-3) == 2) {
    if (N == 3) {
      laue = "-3";
      pg = A ? "3" : "-3";
    } else if (N == 6 && !group.Hexagonal_Axes) {
      laue = "-3m";
      if (A) {
        if (n(2) == 3) pg = "32";
        if (n(-2) == 3) pg = "3m";
      } else {
        pg = "-3m";
      }
    } else if (N == 6 && A) {
      // 312 and 31m hold the two-fold -y,-x,-z or the mirror y,x,z; 321 and
      // 3m1 the two-fold y,x,-z or the mirror -y,-x,z.
      if (n(2) == 3) {
        if (has(34)) {
          pg = "312";
          laue = "-31m";
        } else {
          pg = "32";
          laue = "-3m";
        }
      }
      if (n(-2) == 3) {
        if (has_minus(34)) {
          pg = "31m";
          laue = "-31m";
        } else {
          pg = "3m";
          laue = "-3m";
        }
      }
    } else if (N == 6) {
      if (has_minus(34)) {
        pg = "-31m";
        laue = "-31m";
      } else {
        pg = "-3m";
        laue = "-3m";
      }
    }
  } else if (n(4) + n(-4) == 2) {
    if (N == 4) {
      laue = "4/m";
      if (A) {
        if (n(4) == 2) pg = "4";
        if (n(-4) == 2) pg = "-4";
      } else {
        pg = "4/m";
      }
    } else if (N == 8) {
      laue = "4/mmm";
      if (!A) {
        pg = "4/mmm";
      } else {
        // -4m2 holds the mirror -x,y,z perpendicular to a; -42m the two-fold
        // axis along a instead.
        if (n(-4) == 2) pg = has_minus(4) ? "-4m2" : "-42m";
        if (n(4) == 2) {
          if (n(2) == 5) pg = "422";
          if (n(-2) == 4) pg = "4mm";
        }
      }
    }
  } else if (n(2) + n(-2) == 3) {
    laue = "mmm";
    if (!A) {
      pg = "mmm";
    } else {
      if (n(2) == 3) pg = "222";
      if (n(-2) == 2) {
        // The one two-fold axis of the group names the polar direction.
        if (has(4))
          pg = "2mm";
        else if (has(3))
          pg = "m2m";
        else
          pg = "mm2";
      }
    }
  } else if (n(2) + n(-2) == 1) {
    laue = "2/m";
    if (A) {
      if (n(2) == 1) pg = "2";
      if (n(-2) == 1) pg = "m";
    } else {
      pg = "2/m";
    }
  } else if (N == 1) {
    laue = "-1";
    pg = A ? "1" : "-1";
  }
  return {};
}

}  // namespace orbelin::symmetry
