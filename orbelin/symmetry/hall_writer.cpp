#include "orbelin/symmetry/hall_writer.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "orbelin/symmetry/hall_parser.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/symmetry/setting_search.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

// One matrix symbol of the Hall symbol under construction.
struct Hall_Generator {
  int order = 0;         // signed rotation order; -1 the inversion
  char axis = ' ';       // x y z ' " * or blank
  char direction = ' ';  // principal axis of a primed 2-fold, kept by some rules
  std::string translation;
};

int Sum(const Vec3I& t) { return t[0] + t[1] + t[2]; }

// Translation letters for t, first fit, at most three.  False when a
// remainder that no letter fits is left.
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

// The screw digit of a 3-fold or 6-fold along x, y or z whose translation
// lies along its axis, or a blank.
char Screw_Digit(int order, char axis, const Vec3I& t) {
  if ((order != 3 && order != 6) || axis < 'x' || axis > 'z') return ' ';
  const int ax = axis - 'x';
  if (t[(ax + 1) % 3] != 0 || t[(ax + 2) % 3] != 0) return ' ';
  const int v = t[ax] * 6 / Translation_Unit;  // in sixths
  if (t[ax] * 6 % Translation_Unit != 0) return ' ';
  if (order == 3) return v == 2 ? '1' : v == 4 ? '2' : ' ';
  return v == 1 ? '1' : v == 2 ? '2' : v == 4 ? '4' : v == 5 ? '5' : ' ';
}

// The translation text of a matrix symbol of the given order and axis: the
// representatives of t modulo the centring are tried by increasing component
// sum, and the first one written exactly (a screw digit, or letters) wins;
// otherwise the one of smallest sum, inexact.
std::string Translation_Part(const Vec3I& t0, const Operator_Lattice& lat, int order, char axis,
                             bool& exact) {
  std::vector<Vec3I> choices{Mod24(t0)};
  for (const Vec3I& c : Centring_Of(lat))
    choices.push_back(Mod24({t0[0] - c[0], t0[1] - c[1], t0[2] - c[2]}));
  std::stable_sort(choices.begin(), choices.end(),
                   [](const Vec3I& a, const Vec3I& b) { return Sum(a) < Sum(b); });
  std::string first;
  for (std::size_t k = 0; k < choices.size(); ++k) {
    Vec3I t = choices[k];
    std::string text;
    const char digit = Screw_Digit(order, axis, t);
    if (digit != ' ') {
      text = std::string(1, digit);
      t[axis - 'x'] = 0;
    }
    if (Letters_For(t, text)) return text;
    if (k == 0) first = text;
  }
  exact = false;
  return first;
}

// One matrix symbol chosen for the Hall symbol: the reduced operator it
// comes from (-1 for the inversion of a centre off the origin, -2 for the
// identity of a group without Hall rotations), its signed order and axis.
struct Choice {
  int index = -2;
  int order = 1;
  char axis = 'z';
  char direction = ' ';
};

// The matrix symbols of a group by the rules of Hall's notation: the
// operators whose rotations are Hall matrices (or their negatives) are the
// candidates, chosen by rotation order and axis, and ordered.  The choice
// depends on the rotations and the centre code only.  False when more than
// four are chosen.
bool Choose_Generators(const std::vector<Seitz_Operator>& ops, int centre_code,
                       std::vector<Choice>& entries) {
  entries.clear();
  if (centre_code == 0) entries.push_back(Choice{-1, -1, 'z', ' '});

  // Screening: only the matrices of Hall's notation and their negatives.
  // The candidates are then moved to the front by decreasing rotation order,
  // each one found exchanged with the next free front place.
  std::vector<int> order_of(ops.size(), 0);
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Mat3I& r = ops[i].rot;
    const Mat3I minus = Negated(r);
    for (const Hall_Axis_Matrix& m : Hall_Axis_Matrices)
      if (m.rot == r || m.rot == minus) order_of[i] = std::abs(Rotation_Matrix_Kind(r));
  }
  std::vector<int> place(ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) place[i] = static_cast<int>(i);
  std::size_t front = 0;
  for (int k = 6; k >= 1; --k)
    for (std::size_t i = 0; i < place.size(); ++i)
      if (order_of[static_cast<std::size_t>(place[i])] == k) std::swap(place[i], place[front++]);
  const std::vector<int> candidates(place.begin(),
                                    place.begin() + static_cast<std::ptrdiff_t>(front));
  const int l = static_cast<int>(candidates.size());
  if (l == 0) entries.push_back(Choice{-2, 1, 'z', ' '});
  int N[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i : candidates)
    ++N[std::abs(Rotation_Matrix_Kind(ops[static_cast<std::size_t>(i)].rot))];
  if (N[6] > 0) N[3] = 0;
  // A 3-fold along the body diagonal without 4-folds: rhombohedral axes.
  // Its 2-folds follow from one of them, the one perpendicular to z (a-b):
  // "3* 2" holds the other two.
  bool body_diagonal = false;
  for (int i : candidates) {
    const Mat3I& r = ops[static_cast<std::size_t>(i)].rot;
    const Mat3I proper = Rotation_Matrix_Kind(r) > 0 ? r : Negated(r);
    for (const Hall_Axis_Matrix& m : Hall_Axis_Matrices)
      if (m.axis == '*' && m.rot == proper) body_diagonal = true;
  }

  for (int i : candidates) {
    const int order = Rotation_Matrix_Kind(ops[static_cast<std::size_t>(i)].rot);
    const int a = std::abs(order);
    if (N[a] == 0) continue;
    Choice g;
    g.index = i;
    g.order = order;
    g.axis = ' ';
    const Mat3I& r = ops[static_cast<std::size_t>(i)].rot;
    const Mat3I proper = order > 0 ? r : Negated(r);
    for (const Hall_Axis_Matrix& m : Hall_Axis_Matrices)
      if (m.order == a && m.rot == proper) {
        g.axis = m.axis;
        g.direction = m.direction;
        break;
      }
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
        if (body_diagonal && a == 2)
          chosen = g.axis == '\'' && g.direction == 'z';
        else
          chosen = (a == 3 && (g.axis == 'z' || g.axis == '*')) ||
                   (a == 2 && (g.axis == 'z' || g.axis == 'x' || primed));
        keep_direction = a == 2;
      } else if (N[2] > 0) {
        chosen = a == 2 && (g.axis == 'z' || g.axis == 'x');
      }
    }
    if (!chosen) continue;
    if (!keep_direction) g.direction = ' ';
    if (entries.size() == 4) return false;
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
  auto o = [&entries](int k) { return std::abs(entries[static_cast<std::size_t>(k)].order); };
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
  return true;
}

// The Hall text of the chosen matrix symbols, with the translations of the
// group's operators; `exact` false when a translation has no Hall form.
std::string Write_Text(const std::vector<Choice>& entries, const std::vector<Seitz_Operator>& ops,
                       int centre_code, const Vec3I& inversion, char letter, bool& exact) {
  exact = true;
  Operator_Lattice lat;
  lat.kind = Lattice_Kind_Of(letter);
  if (lat.kind == 8) lat.kind = 1;  // non-conventional centring: no Hall lattice
  std::string text(1, letter);
  if (centre_code == 2) text.insert(0, 1, '-');
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const Choice& g = entries[k];
    text += ' ';
    text += std::to_string(g.order);
    const int a = std::abs(g.order);
    bool implied = false;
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
    if (g.index == -1)
      text += Translation_Part(inversion, lat, 1, ' ', exact);
    else if (g.index >= 0)
      text +=
          Translation_Part(ops[static_cast<std::size_t>(g.index)].tr, lat, g.order, g.axis, exact);
  }
  if (!text.empty() && text[0] == '-') {
    const auto last = text.rfind('-');
    if (last != 0) text.erase(last, 1);
  }
  return text;
}

// The Hall text of a group given by its reduced operators (identity first),
// centre code, inversion translation and lattice letter.  False when more
// than four matrix symbols are chosen.
bool Derive_Text(const std::vector<Seitz_Operator>& ops, int centre_code, const Vec3I& inversion,
                 char letter, std::string& text, bool& exact) {
  std::vector<Choice> entries;
  if (!Choose_Generators(ops, centre_code, entries)) return false;
  text = Write_Text(entries, ops, centre_code, inversion, letter, exact);
  return true;
}

// The record's form of a Hall text: a leading blank for acentric groups, no
// trailing blank.
std::string Record_Form(const std::string& text) {
  std::string full = text;
  if (full.empty() || full[0] != '-') full.insert(full.begin(), ' ');
  return std::string(text::Trim_Right(full));
}

// True when the Hall text in the record's form reads back as exactly the
// group, with no pure translation among its operators besides those of its
// lattice (a symbol that brings further translations is completed when it is
// read as a Hall symbol, so it would not give these operators).  A Hall
// symbol is read in 16 characters, the leading blank of an acentric group
// included; only the closing parenthesis of an origin shift may fall beyond
// them.
bool Reads_Back(const std::string& text, const Operator_Set& group) {
  const std::size_t n = text.size();
  if (n > 17 || (n == 17 && text.back() != ')')) return false;
  Hall_Group g;
  if (detail::Read_Hall_Group(text, g).failed()) return false;
  for (int k = 1; k < g.count; ++k)
    if (g.ops[static_cast<std::size_t>(k)].rot == Identity_Rotation) return false;
  return Operator_Set_Of(g) == group;
}

// The group of the record in exact form: its reduced operators, centre and
// centring (false when they are not whole 24ths).
struct Exact_Group {
  std::vector<Seitz_Operator> reduced;
  int centre_code = 1;
  Vec3I inversion{};
  std::vector<Vec3I> centring;
  char letter = 'P';
};

bool Exact_Form(const Spg_Record& spg, Exact_Group& g) {
  const int nops = std::clamp<int>(spg.Num_Ops, 0, static_cast<int>(spg.Sym_Op.size()));
  for (int k = 0; k < nops; ++k) {
    Seitz_Operator op;
    op.rot = spg.Sym_Op[static_cast<std::size_t>(k)].Rot;
    if (!To_24ths(spg.Sym_Op[static_cast<std::size_t>(k)].Tr, op.tr)) return false;
    g.reduced.push_back(op);
  }
  g.centre_code = spg.Centre_Code;
  if (g.centre_code == 0) {
    const Vec3F& c = spg.Centre_Coord;
    if (!To_24ths({2.0f * c[0], 2.0f * c[1], 2.0f * c[2]}, g.inversion)) return false;
  }
  g.letter = spg.Lattice_Letter.empty() ? ' ' : spg.Lattice_Letter[0];
  const int kind = Lattice_Kind_Of(g.letter);
  if (!spg.Centring_Vectors.empty()) {
    for (std::size_t k = 1; k < spg.Centring_Vectors.size(); ++k) {
      Vec3I v{};
      if (!To_24ths(spg.Centring_Vectors[k], v)) return false;
      g.centring.push_back(v);
    }
  } else if (kind >= 1 && kind <= 7) {
    const std::span<const Vec3I> c = Centring_24ths(kind);
    g.centring.assign(c.begin(), c.end());
  }
  return true;
}

Operator_Set Full_Set(const Exact_Group& g) {
  std::vector<Seitz_Operator> all;
  auto add = [&](const Mat3I& r, const Vec3I& t) {
    all.push_back({r, Mod24(t)});
    for (const Vec3I& c : g.centring)
      all.push_back({r, Mod24({t[0] + c[0], t[1] + c[1], t[2] + c[2]})});
  };
  for (const Seitz_Operator& op : g.reduced) {
    add(op.rot, op.tr);
    if (g.centre_code == 0 || g.centre_code == 2) {
      const Vec3I s = g.centre_code == 0 ? g.inversion : Vec3I{0, 0, 0};
      add(Negated(op.rot), {s[0] - op.tr[0], s[1] - op.tr[1], s[2] - op.tr[2]});
    }
  }
  return Operator_Set_Of(std::span<const Seitz_Operator>(all));
}

// The group conjugated by the origin shift v: x' = x - v, so (R, t) becomes
// (R, t + R v - v).
Exact_Group Shifted(const Exact_Group& g, const Vec3I& v) {
  Exact_Group s = g;
  for (Seitz_Operator& op : s.reduced) {
    const Vec3I rv = Rotate_24ths(op.rot, v);
    op.tr = Mod24({op.tr[0] + rv[0] - v[0], op.tr[1] + rv[1] - v[1], op.tr[2] + rv[2] - v[2]});
  }
  if (s.centre_code != 1) {
    const Vec3I base = s.centre_code == 0 ? s.inversion : Vec3I{0, 0, 0};
    s.inversion = Mod24({base[0] - 2 * v[0], base[1] - 2 * v[1], base[2] - 2 * v[2]});
    Operator_Lattice lat;
    lat.kind = 8;
    lat.centring = s.centring;
    s.centre_code = Is_Lattice_Vector(s.inversion, lat) ? 2 : 0;
    if (s.centre_code == 2) s.inversion = {0, 0, 0};
  }
  return s;
}

// A Hall symbol of the group with an origin shift: the shifts of whole
// twelfths are tried by increasing size; the first whose symbol reads back
// as the group wins.  A shift changes translations by even numbers of 24ths,
// so a group with an odd one (an eighth) has no Hall symbol at all; the
// choice of matrix symbols depends only on the rotations and the centre
// code, so it is made once for each centre code.
bool Shifted_Symbol(const Exact_Group& g, const Operator_Set& group, std::string& text) {
  for (const Seitz_Operator& op : g.reduced)
    for (int c : op.tr)
      if (c % 2 != 0) return false;
  std::vector<Choice> choices[3];
  bool chosen[3] = {false, false, false}, valid[3] = {false, false, false};
  std::vector<Vec3I> shifts;
  for (int a = -5; a <= 6; ++a)
    for (int b = -5; b <= 6; ++b)
      for (int c = -5; c <= 6; ++c)
        if (a != 0 || b != 0 || c != 0) shifts.push_back({a, b, c});
  std::stable_sort(shifts.begin(), shifts.end(), [](const Vec3I& x, const Vec3I& y) {
    return std::abs(x[0]) + std::abs(x[1]) + std::abs(x[2]) <
           std::abs(y[0]) + std::abs(y[1]) + std::abs(y[2]);
  });
  for (const Vec3I& v12 : shifts) {
    const Vec3I v{2 * v12[0], 2 * v12[1], 2 * v12[2]};
    const Exact_Group s = Shifted(g, v);
    const int code = std::clamp(s.centre_code, 0, 2);
    if (!chosen[code]) {
      chosen[code] = true;
      valid[code] = Choose_Generators(s.reduced, s.centre_code, choices[code]);
    }
    if (!valid[code]) continue;
    bool exact = true;
    const std::string base =
        Write_Text(choices[code], s.reduced, s.centre_code, s.inversion, s.letter, exact);
    if (!exact) continue;
    const std::string candidate = base + " (" + std::to_string(v12[0]) + " " +
                                  std::to_string(v12[1]) + " " + std::to_string(v12[2]) + ")";
    if (Reads_Back(Record_Form(candidate), group)) {
      text = candidate;
      return true;
    }
  }
  return false;
}

void Copy_Setting(const tables::Settings_Type& row, Spg_Record& spg) {
  spg.Number = row.Number;
  spg.HM_Symbol = std::string(row.HM_Symbol);
  spg.Hall_Symbol = std::string(row.Hall_Symbol);
  if (!spg.Hall_Symbol.empty() && spg.Hall_Symbol[0] != '-') spg.Hall_Symbol.insert(0, 1, ' ');
  // The table's indices name a Laue class and a point group.
  (void)detail::Laue_Class_Name(row.Laue_Index, spg.Laue_Class);
  (void)detail::Point_Group_Name(row.PG_Index, spg.Point_Group);
  spg.Setting_Choice = std::string(row.Setting_Code);
  for (int i = 0; i < 3; ++i) {
    spg.Asym_Unit[i][0] = static_cast<float>(row.Asym_Limits[i]) / 24.0f;
    spg.Asym_Unit[i][1] = static_cast<float>(row.Asym_Limits[i + 3]) / 24.0f;
  }
}

}  // namespace

void Hall_Symbol_From_Operators(Spg_Record& spg, std::string* hall) {
  bool tabulated = false;
  const Status status = detail::Hall_Symbol_From_Operators(spg, hall, &tabulated);
  if (status.failed())
    Symm_Error.set(status.message());
  else if (tabulated)
    Init_Err_Symm();
}

Status detail::Hall_Symbol_From_Operators(Spg_Record& spg, std::string* hall, bool* tabulated) {
  if (tabulated) *tabulated = false;
  Exact_Group g;
  const bool exact_form = Exact_Form(spg, g);
  const Operator_Set group = exact_form ? Full_Set(g) : Operator_Set{};

  std::string text;
  bool derived = false, exact = false, valid = false;
  if (exact_form) {
    derived = Derive_Text(g.reduced, g.centre_code, g.inversion, g.letter, text, exact);
    valid = derived && exact && !group.empty() && Reads_Back(Record_Form(text), group);
  }

  // The setting: the table row of the symbol, or else of the operators.
  const tables::Settings_Type* row = nullptr;
  if (valid) row = Settings_Row_By_Hall(text);
  if (!row) row = Settings_Row_Of_Operators(group);
  if (row) {
    Copy_Setting(*row, spg);
    if (tabulated) *tabulated = true;
    if (hall) {
      *hall = spg.Hall_Symbol;
      hall->resize(20, ' ');
    }
    return {};
  }
  if (!derived) return Status::Failure(" Error in generators");
  if (!valid) valid = !group.empty() && Shifted_Symbol(g, group, text);

  spg.HM_Symbol = "Unknown";
  spg.Setting_Choice = "User-";
  spg.Hall_Symbol = valid ? Record_Form(text) : std::string("Unknown");
  if (hall) {
    *hall = spg.Hall_Symbol;
    hall->resize(20, ' ');
  }
  return valid ? Status() : Status::Failure(No_Hall_Symbol_Message);
}

}  // namespace orbelin::symmetry
