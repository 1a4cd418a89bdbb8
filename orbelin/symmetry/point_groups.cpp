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

// The kinds of the reduced rotations of a group, counted, and the rotations
// of its point group.
struct Rotation_Census {
  std::array<int, 13> count{};  // count[k + 6]: the operators of kind k
  Point_Group_Set set;
  int operators = 0;
  bool acentric = true;

  int n(int k) const { return count[static_cast<std::size_t>(k + 6)]; }
  // Reference rotations by number, and minus them (mirrors of two-folds).
  static const Mat3I& ref(int k) { return Reference_Rotations[k - 1]; }
  bool has(int k) const { return set.Contains(ref(k)); }
  bool has_minus(int k) const { return set.Contains(Negated(ref(k))); }
};

// Eight three-fold axes.
void Cubic_Class(const Rotation_Census& c, std::string& laue, std::string& pg) {
  const bool A = c.acentric;
  if (c.operators == 12) {
    laue = "m-3";
    pg = A ? "23" : "m-3";
  } else if (c.operators == 24) {
    laue = "m-3m";
    if (A) {
      if (c.n(4) == 6) pg = "432";
      if (c.n(-4) == 6) pg = "-43m";
    } else {
      pg = "m-3m";
    }
  }
}

// A six-fold axis.
void Hexagonal_Class(const Rotation_Census& c, std::string& laue, std::string& pg) {
  const bool A = c.acentric;
  if (c.operators == 6) {
    laue = "6/m";
    if (A) {
      if (c.n(6) == 2) pg = "6";
      if (c.n(-6) == 2) pg = "-6";
    } else {
      pg = "6/m";
    }
  } else if (c.operators == 12) {
    laue = "6/mmm";
    if (!A) {
      pg = "6/mmm";
    } else {
      // -62m holds the two-fold axes along a, b and a+b (y,x,-z among
      // them), -6m2 the mirrors perpendicular to those directions.
      if (c.n(-6) == 2) pg = c.has(31) ? "-62m" : "-6m2";
      if (c.n(6) == 2) {
        if (c.n(2) == 7) pg = "622";
        if (c.n(-2) == 6) pg = "6mm";
      }
    }
  }
}

// One three-fold axis; on hexagonal axes the two-folds or mirrors tell the
// settings 312 and 321 (and their Laue classes) apart.
void Trigonal_Class(const Rotation_Census& c, bool hexagonal_axes, std::string& laue,
                    std::string& pg) {
  const bool A = c.acentric;
  const int N = c.operators;
  if (N == 3) {
    laue = "-3";
    pg = A ? "3" : "-3";
  } else if (N == 6 && !hexagonal_axes) {
    laue = "-3m";
    if (A) {
      if (c.n(2) == 3) pg = "32";
      if (c.n(-2) == 3) pg = "3m";
    } else {
      pg = "-3m";
    }
  } else if (N == 6 && A) {
    // 312 and 31m hold the two-fold -y,-x,-z or the mirror y,x,z; 321 and
    // 3m1 the two-fold y,x,-z or the mirror -y,-x,z.
    if (c.n(2) == 3) {
      if (c.has(34)) {
        pg = "312";
        laue = "-31m";
      } else {
        pg = "32";
        laue = "-3m";
      }
    }
    if (c.n(-2) == 3) {
      if (c.has_minus(34)) {
        pg = "31m";
        laue = "-31m";
      } else {
        pg = "3m";
        laue = "-3m";
      }
    }
  } else if (N == 6) {
    if (c.has_minus(34)) {
      pg = "-31m";
      laue = "-31m";
    } else {
      pg = "-3m";
      laue = "-3m";
    }
  }
}

// A four-fold axis.
void Tetragonal_Class(const Rotation_Census& c, std::string& laue, std::string& pg) {
  const bool A = c.acentric;
  if (c.operators == 4) {
    laue = "4/m";
    if (A) {
      if (c.n(4) == 2) pg = "4";
      if (c.n(-4) == 2) pg = "-4";
    } else {
      pg = "4/m";
    }
  } else if (c.operators == 8) {
    laue = "4/mmm";
    if (!A) {
      pg = "4/mmm";
    } else {
      // -4m2 holds the mirror -x,y,z perpendicular to a; -42m the two-fold
      // axis along a instead.
      if (c.n(-4) == 2) pg = c.has_minus(4) ? "-4m2" : "-42m";
      if (c.n(4) == 2) {
        if (c.n(2) == 5) pg = "422";
        if (c.n(-2) == 4) pg = "4mm";
      }
    }
  }
}

// Three two-fold axes or mirrors.
void Orthorhombic_Class(const Rotation_Census& c, std::string& laue, std::string& pg) {
  laue = "mmm";
  if (!c.acentric) {
    pg = "mmm";
    return;
  }
  if (c.n(2) == 3) pg = "222";
  if (c.n(-2) == 2) {
    // The one two-fold axis of the group names the polar direction.
    if (c.has(4))
      pg = "2mm";
    else if (c.has(3))
      pg = "m2m";
    else
      pg = "mm2";
  }
}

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
  Rotation_Census census;
  census.operators = n_ops;
  census.acentric = group.Centre_Code == 1;
  for (int i = 0; i < n_ops; ++i) {
    const Mat3I& r = group.Sym_Op[i].Rot;
    const int k = Rotation_Matrix_Kind(r);
    if (k == 0) return Status::Failure(" Rotation Not Determined");
    ++census.count[static_cast<std::size_t>(k + 6)];
    census.set.rot.push_back(r);
    if (!census.acentric) census.set.rot.push_back(Negated(r));
  }
  const Rotation_Census& c = census;
  if (c.n(3) + c.n(-3) == 8) {
    Cubic_Class(c, laue, pg);
  } else if (c.n(6) + c.n(-6) == 2) {
    Hexagonal_Class(c, laue, pg);
  } else if (c.n(3) + c.n(-3) == 2) {
    Trigonal_Class(c, group.Hexagonal_Axes, laue, pg);
  } else if (c.n(4) + c.n(-4) == 2) {
    Tetragonal_Class(c, laue, pg);
  } else if (c.n(2) + c.n(-2) == 3) {
    Orthorhombic_Class(c, laue, pg);
  } else if (c.n(2) + c.n(-2) == 1) {
    laue = "2/m";
    if (!c.acentric)
      pg = "2/m";
    else if (c.n(2) == 1)
      pg = "2";
    else if (c.n(-2) == 1)
      pg = "m";
  } else if (n_ops == 1) {
    laue = "-1";
    pg = c.acentric ? "1" : "-1";
  }
  return {};
}

}  // namespace orbelin::symmetry
