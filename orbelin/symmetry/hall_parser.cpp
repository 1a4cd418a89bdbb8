#include "orbelin/symmetry/hall_parser.h"

#include <optional>

#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/hall_writer.h"
#include "orbelin/symmetry/crystal_system.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace detail {

namespace {

constexpr Mat3I kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Centring vectors in twelfths of the conventional lattices, by kind 1..7.
std::span<const Vec3I> Conventional_Centring(int kind) {
  static constexpr std::array<Vec3I, 1> a = {{{0, 6, 6}}};
  static constexpr std::array<Vec3I, 1> b = {{{6, 0, 6}}};
  static constexpr std::array<Vec3I, 1> c = {{{6, 6, 0}}};
  static constexpr std::array<Vec3I, 1> i = {{{6, 6, 6}}};
  static constexpr std::array<Vec3I, 2> r = {{{8, 4, 4}, {4, 8, 8}}};
  static constexpr std::array<Vec3I, 3> f = {{{0, 6, 6}, {6, 0, 6}, {6, 6, 0}}};
  switch (kind) {
    case 2: return a;
    case 3: return b;
    case 4: return c;
    case 5: return i;
    case 6: return r;
    case 7: return f;
    default: return {};
  }
}

std::span<const Vec3I> Centring_Of(const Lattice12& lat) {
  if (lat.kind == 8) return lat.centring;
  return Conventional_Centring(lat.kind);
}

// One subtraction of a centring vector, which brings the translations of the
// conventional lattices to the form the Hall tables use.
Vec3I Reduce_Centring(Vec3I t, const Lattice12& lat) {
  const int x = t[0], y = t[1], z = t[2];
  auto sub = [&t](const Vec3I& v) {
    for (int k = 0; k < 3; ++k) t[k] -= v[k];
  };
  switch (lat.kind) {
    case 2: if (y >= 6 && z >= 6) sub({0, 6, 6}); break;
    case 3: if (x >= 6 && z >= 6) sub({6, 0, 6}); break;
    case 4: if (x >= 6 && y >= 6) sub({6, 6, 0}); break;
    case 5: if (x >= 6 && y >= 6 && z >= 6) sub({6, 6, 6}); break;
    case 6:
      if (x >= 4 && x < 8 && y >= 8 && z >= 8) sub({4, 8, 8});
      else if (x >= 8 && y >= 4 && z >= 4) sub({8, 4, 4});
      break;
    case 7:
      if (y >= 6 && z >= 6) sub({0, 6, 6});
      else if (x >= 6 && z >= 6) sub({6, 0, 6});
      else if (x >= 6 && y >= 6) sub({6, 6, 0});
      break;
    case 8: {
      // The representative with the smallest component sum.
      Vec3I best = t;
      int best_sum = t[0] + t[1] + t[2];
      for (const Vec3I& v : lat.centring) {
        Vec3I u = Mod12({t[0] - v[0], t[1] - v[1], t[2] - v[2]});
        const int s = u[0] + u[1] + u[2];
        if (s < best_sum) {
          best = u;
          best_sum = s;
        }
      }
      t = best;
      break;
    }
    default: break;
  }
  return t;
}

bool Is_Identity(const Mat3I& r) { return r == kIdentity; }

bool Is_Minus_Identity(const Mat3I& r) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (r[i][j] != (i == j ? -1 : 0)) return false;
  return true;
}

bool Append(Operator_Table& table, const Seitz12& p, std::string_view message, bool with_count) {
  if (table.count >= Operator_Table::capacity) {
    std::string text(message);
    if (with_count) {
      text += text::Write_I(table.count + 1, 5);
    }
    Symm_Error.set(text);
    return false;
  }
  table.op[table.count++] = p;
  return true;
}

}  // namespace

Vec3I Mod12(Vec3I t) {
  for (int& c : t) c = ((c % 12) + 12) % 12;
  return t;
}

Seitz12 Product12(const Seitz12& a, const Seitz12& b) {
  Seitz12 p;
  for (int i = 0; i < 3; ++i) {
    int t = a.tr[i];
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += a.rot[i][k] * b.rot[k][j];
      p.rot[i][j] = s;
      t += a.rot[i][j] * b.tr[j];
    }
    p.tr[i] = t;
  }
  p.tr = Mod12(p.tr);
  return p;
}

bool Is_Lattice_Vector12(const Vec3I& t, const Lattice12& lat) {
  const Vec3I u = Mod12(t);
  if (u == Vec3I{0, 0, 0}) return true;
  for (const Vec3I& v : Centring_Of(lat))
    if (Mod12(v) == u) return true;
  return false;
}

bool Same_Coset(const Seitz12& a, const Seitz12& b, const Lattice12& lat) {
  if (a.rot != b.rot) return false;
  return Is_Lattice_Vector12({a.tr[0] - b.tr[0], a.tr[1] - b.tr[1], a.tr[2] - b.tr[2]}, lat);
}

bool Complete_Operator_Table(Operator_Table& table, const Lattice12& lat,
                             std::string_view powers_message, std::string_view closure_message,
                             bool closure_count) {
  if (table.count <= 1) return true;
  const int ngen = table.count;
  // Rotation codes of the entries, so that a candidate is compared only with
  // the entries of its rotation.
  std::array<int, Operator_Table::capacity> codes{};
  auto code_of = [](const Mat3I& r) {
    int c = 0;
    for (const auto& row : r)
      for (int v : row) c = c * 8 + (v & 7);
    return c;
  };
  for (int k = 0; k < table.count; ++k) codes[k] = code_of(table.op[k].rot);
  auto is_new = [&](const Seitz12& p, int code) {
    for (int k = 0; k < table.count; ++k)
      if (codes[k] == code && Same_Coset(p, table.op[k], lat)) return false;
    return true;
  };
  auto append = [&](const Seitz12& p, int code, std::string_view message, bool with_count) {
    if (!Append(table, p, message, with_count)) return false;
    codes[table.count - 1] = code;
    return true;
  };
  // Powers of each generator.
  for (int g = 1; g < ngen; ++g) {
    const Seitz12 gen = table.op[g];
    Seitz12 m = gen;
    for (int a = 2; a <= 6; ++a) {
      m = Product12(m, gen);
      if (Is_Identity(m.rot)) break;
      m.tr = Reduce_Centring(m.tr, lat);
      const int code = code_of(m.rot);
      if (!is_new(m, code)) continue;
      if (!append(m, code, powers_message, false)) return false;
    }
  }
  // Every member times every generator, the table growing as it is read:
  // the words in the generators, that is the whole group.
  for (int e = 0; e < table.count; ++e) {
    for (int g = 1; g < ngen; ++g) {
      Seitz12 p = Product12(table.op[e], table.op[g]);
      p.tr = Reduce_Centring(p.tr, lat);
      const int code = code_of(p.rot);
      if (!is_new(p, code)) continue;
      if (!append(p, code, closure_message, closure_count)) return false;
    }
  }
  return true;
}

bool Split_Inversion(Operator_Table& table, const Lattice12& lat, Vec3I& inv) {
  int at = -1;
  for (int k = 0; k < table.count; ++k)
    if (Is_Minus_Identity(table.op[k].rot)) {
      at = k;
      break;
    }
  if (at < 0) return false;
  inv = table.op[at].tr;
  Operator_Table kept;
  for (int k = 0; k < table.count; ++k) {
    Mat3I minus{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) minus[i][j] = -table.op[k].rot[i][j];
    bool paired = false;
    for (int m = 0; m < kept.count && !paired; ++m) paired = kept.op[m].rot == minus;
    if (!paired) kept.op[kept.count++] = table.op[k];
  }
  (void)lat;
  table = kept;
  return true;
}

}  // namespace detail

namespace {

using detail::Lattice12;
using detail::Mod12;
using detail::Operator_Table;
using detail::Seitz12;

constexpr int kMaxMatrixSymbols = 4;

int Axis_Code(char c) {
  switch (c) {
    case 'X': return 1;
    case 'Y': return 2;
    case 'Z': return 3;
    case '\'': return 4;
    case '"': return 5;
    case '*': return 6;
    default: return 0;
  }
}

std::optional<Vec3I> Translation_Symbol(char c) {
  for (const Translation_Letter& l : Translation_Letters)
    if (l.letter == c + ('a' - 'A')) return l.vec;
  return std::nullopt;
}

// Rotation of the order code (1..5 for 1, 2, 3, 4, 6) about the axis code
// (1..6); the primed axes depend on the axis of the first matrix symbol.
std::optional<Mat3I> Hall_Rotation(int order_code, int axis, int first_axis) {
  static constexpr Mat3I identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  static constexpr int orders[6] = {0, 1, 2, 3, 4, 6};
  const int order = orders[order_code];
  char axis_char = " xyz'\"*"[axis];
  char direction = ' ';
  if (order == 1) {
    if (axis >= 1 && axis <= 3) return identity;
    return std::nullopt;
  }
  if (axis == 4 || axis == 5) {
    if (order != 2) return std::nullopt;
    if (first_axis >= 1 && first_axis <= 3) direction = " xyz"[first_axis];
    else if (first_axis == 6 && axis == 4) direction = 'z';
    else return std::nullopt;
  }
  if (axis == 6 && order != 3) return std::nullopt;
  for (const Hall_Axis_Matrix& m : Hall_Axis_Matrices)
    if (m.order == order && m.axis == axis_char && m.direction == direction) return m.rot;
  return std::nullopt;
}

struct Generator {
  int order_code = 0;
  int axis = 0;
  Seitz12 op;
};

void Fail_Symbol(std::string_view symbol) {
  std::string text(" Wrong Hall symbol: ");
  text += symbol;
  Symm_Error.set(text);
}

}  // namespace

void Operators_From_Hall(int& crystal_system, int& centre_code, int& lattice_code, int& count,
                         std::span<Mat3I> rot, std::span<Vec3F> tr,
                         std::string& lattice_symbol, Vec3F& centre, int& rotation_parts,
                         std::string_view symbol) {
  crystal_system = 0;
  centre_code = 1;
  lattice_code = 0;
  count = 0;
  for (Mat3I& r : rot) r = Mat3I{};
  for (Vec3F& t : tr) t = Vec3F{};
  lattice_symbol = "  ";
  centre = {0.0f, 0.0f, 0.0f};
  rotation_parts = 1;
  Init_Err_Symm();

  // The first 16 characters, upper case, left-adjusted, without trailing blanks.
  std::string text(symbol.substr(0, 16));
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  text = text::Adjust_Left(text);
  const std::string shown = text::Adjust_Left(symbol);
  if (text.empty()) {
    Symm_Error.set(" IBRAVL is Equal Zero");
    return;
  }

  // Origin shift: everything from the first "(" on.
  std::string shift_text;
  std::size_t limit = text.find('(');
  if (limit != std::string::npos) {
    shift_text = text.substr(limit);
    text = text::Adjust_Left(text.substr(0, limit));
  }

  // Centre of symmetry: a leading "-", or a "-1" part with translation symbols.
  std::size_t lat_pos = 0;
  Vec3I centre_t{0, 0, 0};
  if (text[0] == '-') {
    centre_code = 2;
    lat_pos = 1;
  } else {
    const std::size_t q = text.rfind("-1");
    if (q != std::string::npos && q > 0 && text[q - 1] == ' ') {
      std::size_t end = text.find(' ', q);
      if (end == std::string::npos) end = text.size();
      for (std::size_t k = q + 2; k < end; ++k) {
        const auto v = Translation_Symbol(text[k]);
        if (!v) {
          Fail_Symbol(shown);
          return;
        }
        for (int i = 0; i < 3; ++i) centre_t[i] += (*v)[i];
      }
      centre_t = Mod12(centre_t);
      centre_code = centre_t == Vec3I{0, 0, 0} ? 2 : 0;
      // The "-1" part is the centre only: it is not read again as a matrix symbol.
      text = text::Adjust_Left(text.substr(0, q)) + text.substr(end);
    }
  }
  if (lat_pos >= text.size()) {
    Symm_Error.set(" IBRAVL is Equal Zero");
    return;
  }
  const char letter = text[lat_pos];
  const std::string_view letters = "PABCIRF";
  const auto lpos = letters.find(letter);
  if (lpos == std::string_view::npos) {
    Symm_Error.set(" IBRAVL is Equal Zero");
    return;
  }
  lattice_code = static_cast<int>(lpos) + 1;

  // Matrix symbols, separated by single blanks.
  Generator gens[kMaxMatrixSymbols];
  int ngen = 0;
  std::size_t s = lat_pos + 1;
  if (s < text.size() && text[s] != ' ') {
    Fail_Symbol(shown);
    return;
  }
  while (s < text.size()) {
    ++s;  // the blank before the symbol
    if (s >= text.size() || text[s] == ' ') {
      Fail_Symbol(shown);
      return;
    }
    std::size_t e = text.find(' ', s);
    if (e == std::string::npos) e = text.size();
    const std::string_view sym(text.data() + s, e - s);
    s = e;
    if (ngen == kMaxMatrixSymbols) {
      Fail_Symbol(shown);
      return;
    }
    std::size_t p = 0;
    int sign = 1;
    if (sym[p] == '-') {
      sign = -1;
      ++p;
    }
    if (p >= sym.size()) {
      Fail_Symbol(shown);
      return;
    }
    Generator g;
    switch (sym[p]) {
      case '1': g.order_code = 1; break;
      case '2': g.order_code = 2; break;
      case '3': g.order_code = 3; break;
      case '4': g.order_code = 4; break;
      case '6': g.order_code = 5; break;
      default: Fail_Symbol(shown); return;
    }
    ++p;
    const std::string_view rest = sym.substr(p);
    // Axis: an explicit axis symbol, or the default of the symbol's place.
    for (char c : rest)
      if (Axis_Code(c) != 0) g.axis = Axis_Code(c);
    if (g.axis == 0) {
      if (ngen == 0) {
        g.axis = 3;
      } else if (ngen == 1) {
        g.axis = (g.order_code == 2 && (gens[0].order_code == 3 || gens[0].order_code == 5)) ? 4 : 1;
      } else if (ngen == 2) {
        g.axis = g.order_code == 3 ? 6 : 1;
      } else {
        g.axis = 1;
      }
    }
    // Translation symbols and screw digits.
    Vec3I t{0, 0, 0};
    for (char c : rest) {
      if (Axis_Code(c) != 0) continue;
      if (const auto v = Translation_Symbol(c)) {
        for (int i = 0; i < 3; ++i) t[i] += (*v)[i];
      } else if (c >= '1' && c <= '5') {
        const int n = g.order_code == 3 ? 3 : g.order_code == 4 ? 4 : g.order_code == 5 ? 6 : 0;
        if (n == 0 || g.axis > 3) {
          Fail_Symbol(shown);
          return;
        }
        t = {0, 0, 0};
        t[g.axis - 1] = 12 * (c - '0') / n;
      } else {
        Fail_Symbol(shown);
        return;
      }
    }
    const auto r = Hall_Rotation(g.order_code, g.axis, ngen == 0 ? g.axis : gens[0].axis);
    if (!r) {
      Fail_Symbol(shown);
      return;
    }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g.op.rot[i][j] = sign * (*r)[i][j];
    g.op.tr = t;
    gens[ngen++] = g;
  }

  // Origin shift v (twelfths): every generator G becomes S G S^-1, S = (I, v),
  // and so does the centre of symmetry.
  if (!shift_text.empty()) {
    Vec3I v{0, 0, 0};
    int component = 0;
    int vsign = 1;
    // The closing parenthesis may fall beyond the 16 characters read.
    std::size_t close = shift_text.find(')');
    if (close == std::string::npos) close = shift_text.size();
    for (std::size_t k = 1; k < close; ++k) {
      const char c = shift_text[k];
      if (c == ' ') continue;
      if (c == '-') {
        vsign = -1;
        continue;
      }
      if (c < '0' || c > '9' || component == 3) {
        Fail_Symbol(shown);
        return;
      }
      // A component is a whole number of twelfths, "-1" or "10" alike.
      int value = 0;
      for (; k < close && shift_text[k] >= '0' && shift_text[k] <= '9'; ++k)
        value = 10 * value + (shift_text[k] - '0');
      --k;
      if (value > 99) {
        Fail_Symbol(shown);
        return;
      }
      v[component++] = vsign * value;
      vsign = 1;
    }
    for (int k = 0; k < ngen; ++k) {
      Seitz12& op = gens[k].op;
      for (int i = 0; i < 3; ++i) {
        int rv = 0;
        for (int j = 0; j < 3; ++j) rv += op.rot[i][j] * v[j];
        op.tr[i] += v[i] - rv;
      }
    }
    if (centre_code != 1) {
      // The inversion (-I, t) becomes (-I, t + 2v).
      for (int i = 0; i < 3; ++i) centre_t[i] += 2 * v[i];
      centre_t = Mod12(centre_t);
      centre_code = centre_t == Vec3I{0, 0, 0} ? 2 : 0;
    }
  }
  if (centre_code == 0)
    for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(centre_t[i]) / 24.0f;

  // Operator table: the identity, then the generators.
  Lattice12 lat;
  lat.kind = lattice_code;
  Operator_Table table;
  table.op[0].rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  table.count = 1;
  for (int k = 0; k < ngen; ++k) {
    Seitz12 op = gens[k].op;
    op.tr = Mod12(op.tr);
    bool dup = false;
    for (int m = 0; m < table.count && !dup; ++m) dup = detail::Same_Coset(op, table.op[m], lat);
    if (!dup) table.op[table.count++] = op;
  }
  rotation_parts = ngen;
  if (!detail::Complete_Operator_Table(table, lat, " Dimension of Table exceeded (I)",
                                       " Dimension of Table exceeded (II)", false))
    return;
  // Generators that hold the inversion themselves (for example -2 and 2 about
  // one axis): the inversion is taken out like an explicit centre.
  Vec3I inv;
  if (detail::Split_Inversion(table, lat, inv)) {
    if (centre_code == 1) {
      if (detail::Is_Lattice_Vector12(inv, lat)) {
        centre_code = 2;
      } else {
        centre_code = 0;
        for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(inv[i]) / 24.0f;
      }
    }
  }
  if (static_cast<int>(rot.size()) < table.count || static_cast<int>(tr.size()) < table.count) {
    Symm_Error.set(" Dimension of Table exceeded (I)");
    return;
  }

  count = table.count;
  for (int k = 0; k < count; ++k) {
    rot[k] = table.op[k].rot;
    for (int i = 0; i < 3; ++i) tr[k][i] = static_cast<float>(table.op[k].tr[i]) / 12.0f;
  }
  int kind = 0;
  char family = ' ';
  Crystal_System_From_Rotations(std::span<const Mat3I>(rot.data(), count), kind, family);
  if (Symm_Error) return;
  crystal_system = kind;
  lattice_symbol = std::string(1, family) + letter;
  Lattice_Centring_Vectors(std::string(1, letter));
}

}  // namespace orbelin::symmetry
