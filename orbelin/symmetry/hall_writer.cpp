#include "orbelin/symmetry/hall_writer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

// One matrix symbol of the Hall symbol under construction.
struct Hall_Generator {
  int order = 0;          // signed rotation order; -1 the inversion
  char axis = ' ';        // x y z ' " * or blank
  char direction = ' ';   // principal axis of a primed 2-fold, kept by some rules
  std::string translation;
};

Mat3I Negated(const Mat3I& r) {
  Mat3I m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = -r[i][j];
  return m;
}

Vec3I Mod12(Vec3I t) {
  for (int& c : t) c = ((c % 12) + 12) % 12;
  return t;
}

int Sum(const Vec3I& t) { return t[0] + t[1] + t[2]; }

// Centring vectors in twelfths tried by the centring choice, by letter.
std::vector<Vec3I> Centring_Twelfths(char letter) {
  switch (letter) {
    case 'A': return {{0, 6, 6}};
    case 'B': return {{6, 0, 6}};
    case 'C': return {{6, 6, 0}};
    case 'I': return {{6, 6, 6}};
    case 'R': return {{8, 4, 4}, {4, 8, 8}};
    case 'F': return {{6, 6, 0}, {6, 0, 6}, {0, 6, 6}};
    default: return {};
  }
}

// The representative of t modulo the centring with the smallest component sum
// (each vector tried in turn against the current choice).
Vec3I Centring_Choice(Vec3I t, char letter) {
  for (const Vec3I& c : Centring_Twelfths(letter)) {
    const Vec3I u = Mod12({t[0] - c[0], t[1] - c[1], t[2] - c[2]});
    if (Sum(u) < Sum(t)) t = u;
  }
  return t;
}

// Translation letters for t, first fit, at most three.  Returns false when a
// remainder no letter fits is left: such a translation has no Hall letters.
bool Letters_For(Vec3I t, std::string& letters) {
  for (int n = 0; n < 3 && t != Vec3I{0, 0, 0}; ++n) {
    bool fitted = false;
    for (const Translation_Letter& l : Translation_Letters) {
      const Vec3I u{t[0] - l.vec[0], t[1] - l.vec[1], t[2] - l.vec[2]};
      if (u[0] >= 0 && u[1] >= 0 && u[2] >= 0) {
        letters += l.letter;
        t = u;
        fitted = true;
        break;
      }
    }
    if (!fitted) break;
  }
  return t == Vec3I{0, 0, 0};
}

}  // namespace

void Hall_Symbol_From_Operators(Spg_Record& spg, std::string* hall) {
  constexpr Mat3I zero{};
  std::vector<Hall_Generator> entries;
  bool exact = true;  // false when a translation has no Hall letters

  // Working copy of the reduced operators.
  const int nops = std::clamp<int>(spg.Num_Ops, 0, static_cast<int>(spg.Sym_Op.size()));
  std::vector<Sym_Operator> ops(spg.Sym_Op.begin(), spg.Sym_Op.begin() + nops);

  // Lattice part and an inversion centre off the origin.
  const char letter = spg.Lattice_Letter.empty() ? ' ' : spg.Lattice_Letter[0];
  std::string text;
  if (spg.Centre_Code == 0 || spg.Centre_Code == 1) text = std::string(1, letter);
  else if (spg.Centre_Code == 2) text = std::string("-") + letter;
  if (spg.Centre_Code == 0) {
    Vec3I t{};
    for (int i = 0; i < 3; ++i) t[i] = math::Nint(24.0f * spg.Centre_Coord[i]);
    t = Centring_Choice(Mod12(t), letter);
    Hall_Generator g;
    g.order = -1;
    g.axis = 'z';
    exact = Letters_For(t, g.translation) && exact;
    entries.push_back(g);
  }

  // Screening: only the matrices of Hall's notation and their negatives.
  for (Sym_Operator& op : ops) {
    bool hall_matrix = false;
    const Mat3I minus = Negated(op.Rot);
    for (const Hall_Axis_Matrix& m : Hall_Axis_Matrices)
      if (m.rot == op.Rot || m.rot == minus) hall_matrix = true;
    if (!hall_matrix) op.Rot = zero;
  }

  // Candidates ordered by decreasing rotation order.
  int front = 0;
  for (int k = 6; k >= 1; --k)
    for (std::size_t i = 0; i < ops.size(); ++i)
      if (ops[i].Rot != zero && std::abs(Rotation_Matrix_Kind(ops[i].Rot)) == k)
        std::swap(ops[i], ops[front++]);
  const int l = front;
  if (l == 0) {
    Hall_Generator g;
    g.order = 1;
    g.axis = 'z';
    entries.push_back(g);
  }
  int N[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < l; ++i) ++N[std::abs(Rotation_Matrix_Kind(ops[i].Rot))];
  if (N[6] > 0) N[3] = 0;

  for (int i = 0; i < l; ++i) {
    const int order = Rotation_Matrix_Kind(ops[i].Rot);
    const int a = std::abs(order);
    if (N[a] == 0) continue;
    Hall_Generator g;
    g.order = order;
    const Mat3I proper = order > 0 ? ops[i].Rot : Negated(ops[i].Rot);
    for (const Hall_Axis_Matrix& m : Hall_Axis_Matrices) {
      if (m.order == a && m.rot == proper) {
        g.axis = m.axis;
        g.direction = m.direction;
        break;
      }
    }
    Vec3I t{};
    for (int k = 0; k < 3; ++k) t[k] = math::Nint(12.0f * ops[i].Tr[k]);
    t = Centring_Choice(Mod12(t), letter);
    if ((a == 3 || a == 6) && order > 0 && (g.axis == 'x' || g.axis == 'y' || g.axis == 'z')) {
      const int ax = g.axis - 'x';
      const int o1 = (ax + 1) % 3, o2 = (ax + 2) % 3;
      if (t[o1] == 0 && t[o2] == 0) {
        const int v = t[ax];
        char digit = ' ';
        if (a == 3) digit = v == 4 ? '1' : v == 8 ? '2' : ' ';
        else digit = v == 2 ? '1' : v == 4 ? '2' : v == 8 ? '4' : v == 10 ? '5' : ' ';
        if (digit != ' ') {
          g.translation = std::string(1, digit);
          t[ax] = 0;
        }
      }
    }
    exact = Letters_For(t, g.translation) && exact;
    bool chosen = l == 1;
    bool keep_direction = false;
    if (!chosen) {
      const bool primed = g.axis == '\'' || g.axis == '"';
      if (N[6] > 0) {
        chosen = (a == 6 && g.axis == 'z') || (a == 2 && primed && g.direction == 'z');
        keep_direction = a == 2;
      } else if (N[4] > 0) {
        chosen = (a == 4 && g.axis == 'z') || (a == 3 && g.axis == '*') || (a == 2 && g.axis == 'x');
      } else if (N[3] > 0) {
        chosen = (a == 3 && (g.axis == 'z' || g.axis == '*')) ||
                 (a == 2 && (g.axis == 'z' || g.axis == 'x' || primed));
        keep_direction = a == 2;
      } else if (N[2] > 0) {
        chosen = a == 2 && (g.axis == 'z' || g.axis == 'x');
      }
    }
    if (!chosen) continue;
    if (!keep_direction) g.direction = ' ';
    if (entries.size() == 4) {
      Symm_Error.set(" Error in generators");
      return;
    }
    entries.push_back(g);
  }

  // A prime and a double-prime 2-fold together: one of them goes.
  if (entries.size() >= 2) {
    int p = -1, q = -1;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (entries[k].axis == '\'') p = static_cast<int>(k);
      if (entries[k].axis == '"') q = static_cast<int>(k);
    }
    if (p >= 0 && q >= 0) entries.erase(entries.begin() + (entries[p].direction == 'z' ? q : p));
  }

  // Order of the entries.
  auto o = [&entries](int k) { return std::abs(entries[k].order); };
  auto swap_rule = [&]() {
    if (o(0) < o(1) || (o(0) == o(1) && entries[1].axis == 'z')) std::swap(entries[0], entries[1]);
  };
  auto rotate = [&entries](int first, int last) {  // (first..last) -> (first+1..last, first)
    std::rotate(entries.begin() + first, entries.begin() + first + 1, entries.begin() + last + 1);
  };
  if (entries.size() == 2) {
    swap_rule();
  } else if (entries.size() == 3) {
    if (o(0) == 1 || o(0) == 3) rotate(0, 2);
    if (o(1) == 1 || o(1) == 3) std::swap(entries[1], entries[2]);
    swap_rule();
  } else if (entries.size() == 4) {
    if (o(0) == 1) rotate(0, 3);
    if (o(1) == 1) rotate(1, 3);
    if (o(2) == 1) std::swap(entries[2], entries[3]);
    if (o(0) == 3) rotate(0, 2);
    if (o(1) == 3) std::swap(entries[1], entries[2]);
    swap_rule();
  }

  // The text.
  text = text::Adjust_Left(text);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Hall_Generator& g = entries[k];
    text += ' ';
    text += std::to_string(g.order);
    bool implied = false;
    const int a = std::abs(g.order);
    if (k == 0) {
      implied = g.axis == 'z';
    } else if (k == 1) {
      const int a0 = std::abs(entries[0].order);
      if (a == 2)
        implied = (g.axis == 'x' && (a0 == 2 || a0 == 4)) ||
                  (g.axis == '\'' && (a0 == 3 || a0 == 6)) || a0 == 1;
      else
        implied = a == 1;
    } else if (k == 2) {
      implied = a == 3 || a == 1;
    } else {
      implied = true;
    }
    if (!implied && g.axis != ' ') text += g.axis;
    text += text::Adjust_Left(g.translation);
  }
  if (!text.empty() && text[0] == '-') {
    const auto last = text.rfind('-');
    if (last != 0) text.erase(last, 1);
  }

  // Identification among the tabulated settings.
  const std::string key = text.substr(0, 16);
  const tables::Settings_Type* row = nullptr;
  if (exact)
    for (const tables::Settings_Type& r : tables::Settings_Table)
      if (text::Adjust_Left(r.Hall_Symbol) == text::Adjust_Left(key)) {
        row = &r;
        break;
      }
  std::string full = text;
  if (full.empty() || full[0] != '-') full.insert(full.begin(), ' ');
  spg.Hall_Symbol = full.substr(0, 16);
  while (!spg.Hall_Symbol.empty() && spg.Hall_Symbol.back() == ' ') spg.Hall_Symbol.pop_back();
  if (row) {
    spg.Number = row->Number;
    spg.HM_Symbol = std::string(row->HM_Symbol);
    Laue_Class_Name(row->Laue_Index, spg.Laue_Class);
    Point_Group_Name(row->PG_Index, spg.Point_Group);
    spg.Setting_Choice = std::string(row->Setting_Code);
    for (int i = 0; i < 3; ++i) {
      spg.Asym_Unit[i][0] = static_cast<float>(row->Asym_Limits[i]) / 24.0f;
      spg.Asym_Unit[i][1] = static_cast<float>(row->Asym_Limits[i + 3]) / 24.0f;
    }
  } else {
    spg.HM_Symbol = "Unknown";
    spg.Setting_Choice = "User-";
  }
  if (hall) {
    *hall = full;
    hall->resize(20, ' ');
  }
}

}  // namespace orbelin::symmetry
