#include "orbelin/symmetry/hall_parser.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "orbelin/symmetry/crystal_system.h"
#include "orbelin/symmetry/hall_notation.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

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
  static constexpr int orders[6] = {0, 1, 2, 3, 4, 6};
  const int order = orders[order_code];
  const char axis_char = " xyz'\"*"[axis];
  char direction = ' ';
  if (order == 1) {
    if (axis >= 1 && axis <= 3) return Identity_Rotation;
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
  Seitz_Operator op;
};

// The matrix symbols read, in order.
struct Hall_Generators {
  Generator gen[kMaxMatrixSymbols];
  int count = 0;
};

// What the reader finds: the fields of Hall_Group, with the operators left
// in the completion's own table (count of them, once the group is read).
struct Hall_Reading {
  int count = 0;
  Operator_Table table;
  int centre_code = 1;
  Vec3I inversion{};
  int lattice_kind = 0;
  char letter = ' ';
  int rotation_parts = 0;
};

Status Fail_Symbol(std::string_view symbol) {
  return Status::Failure(" Wrong Hall symbol: " + std::string(symbol));
}

// Centre of symmetry: a leading "-", or a "-1" part with translation
// symbols, which is then taken out of the text (text is a view of `buffer`,
// moved in place).  lat_pos is left at the lattice letter; false for a
// translation symbol that names none.
bool Read_Centre(std::span<char> buffer, std::string_view& text, std::size_t& lat_pos,
                 Vec3I& inversion, Hall_Reading& group) {
  if (!text.empty() && text[0] == '-') {
    group.centre_code = 2;
    lat_pos = 1;
    return true;
  }
  const std::size_t q = text.rfind("-1");
  if (q == std::string_view::npos || q == 0 || text[q - 1] != ' ') return true;
  std::size_t end = text.find(' ', q);
  if (end == std::string_view::npos) end = text.size();
  for (std::size_t k = q + 2; k < end; ++k) {
    const auto v = Translation_Symbol(text[k]);
    if (!v) return false;
    for (int i = 0; i < 3; ++i) inversion[i] += (*v)[i];
  }
  inversion = Mod24(inversion);
  group.centre_code = inversion == Vec3I{0, 0, 0} ? 2 : 0;
  // The "-1" part is the centre only: it is not read again as a matrix
  // symbol.  What stands before it loses its trailing blanks (the text
  // starts with no blank) and what follows it moves up.
  const std::size_t head = text::Trim_Right(text.substr(0, q)).size();
  const std::size_t tail = text.size() - end;
  char* data = buffer.data() + (text.data() - buffer.data());
  std::memmove(data + head, data + end, tail);
  text = std::string_view(data, head + tail);
  return true;
}

// The axis a matrix symbol without an explicit one has by its place: z for
// the first; for the second x, or the primed axis after a three- or six-fold
// one; for the third the body diagonal when it is a three-fold one.
int Default_Axis(int order_code, const Hall_Generators& gens) {
  switch (gens.count) {
    case 0:
      return 3;
    case 1: {
      const int first = gens.gen[0].order_code;
      return order_code == 2 && (first == 3 || first == 5) ? 4 : 1;
    }
    case 2:
      return order_code == 3 ? 6 : 1;
    default:
      return 1;
  }
}

// One matrix symbol (an optional "-", the order, then axis, translation
// symbols and screw digits in any order), added to gens; false when it
// does not read.
bool Read_Matrix_Symbol(std::string_view sym, Hall_Generators& gens) {
  std::size_t p = 0;
  int sign = 1;
  if (sym[p] == '-') {
    sign = -1;
    ++p;
  }
  if (p >= sym.size()) return false;
  Generator g;
  switch (sym[p]) {
    case '1': g.order_code = 1; break;
    case '2': g.order_code = 2; break;
    case '3': g.order_code = 3; break;
    case '4': g.order_code = 4; break;
    case '6': g.order_code = 5; break;
    default: return false;
  }
  ++p;
  const std::string_view rest = sym.substr(p);
  // Axis: an explicit axis symbol, or the default of the symbol's place.
  for (char c : rest)
    if (Axis_Code(c) != 0) g.axis = Axis_Code(c);
  if (g.axis == 0) g.axis = Default_Axis(g.order_code, gens);
  // Translation symbols and screw digits.
  Vec3I t{0, 0, 0};
  for (char c : rest) {
    if (Axis_Code(c) != 0) continue;
    if (const auto v = Translation_Symbol(c)) {
      for (int i = 0; i < 3; ++i) t[i] += (*v)[i];
    } else if (c >= '1' && c <= '5') {
      const int n = g.order_code == 3 ? 3 : g.order_code == 4 ? 4 : g.order_code == 5 ? 6 : 0;
      if (n == 0 || g.axis > 3) return false;
      t = {0, 0, 0};
      t[g.axis - 1] = Translation_Unit * (c - '0') / n;
    } else {
      return false;
    }
  }
  const auto r = Hall_Rotation(g.order_code, g.axis, gens.count == 0 ? g.axis : gens.gen[0].axis);
  if (!r) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g.op.rot[i][j] = sign * (*r)[i][j];
  g.op.tr = t;
  gens.gen[gens.count++] = g;
  return true;
}

// The origin shift "(x y z)" in twelfths, as 24ths in v; false when it does
// not read.
bool Read_Origin_Shift(std::string_view shift_text, Vec3I& v) {
  v = {0, 0, 0};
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
    if (c < '0' || c > '9' || component == 3) return false;
    // A component is a whole number of twelfths, "-1" or "10" alike; more
    // than two digits name no shift.
    int value = 0;
    int digits = 0;
    for (; k < close && shift_text[k] >= '0' && shift_text[k] <= '9'; ++k)
      if (++digits <= 3) value = 10 * value + (shift_text[k] - '0');
    --k;
    if (value > 99) return false;
    v[component++] = vsign * value * (Translation_Unit / 12);
    vsign = 1;
  }
  return true;
}

// Origin shift v: every generator G becomes S G S^-1, S = (I, v), and so
// does the centre of symmetry.
void Shift_Origin(const Vec3I& v, Hall_Generators& gens, Vec3I& inversion, Hall_Reading& group) {
  for (int k = 0; k < gens.count; ++k) {
    Seitz_Operator& op = gens.gen[k].op;
    const Vec3I rv = Rotate_24ths(op.rot, v);
    for (int i = 0; i < 3; ++i) op.tr[i] += v[i] - rv[i];
  }
  if (group.centre_code != 1) {
    // The inversion (-I, t) becomes (-I, t + 2v).
    for (int i = 0; i < 3; ++i) inversion[i] += 2 * v[i];
    inversion = Mod24(inversion);
    group.centre_code = inversion == Vec3I{0, 0, 0} ? 2 : 0;
  }
}

// The reduced operators of the group: the identity and the generators,
// completed under multiplication modulo the lattice of the given kind.
Status Complete_Hall_Group(const Hall_Generators& gens, int kind, Vec3I inversion,
                           Hall_Reading& group) {
  Operator_Lattice lat;
  lat.kind = kind;
  Operator_Table& table = group.table;
  table.op[0].rot = Identity_Rotation;
  table.count = 1;
  for (int k = 0; k < gens.count; ++k) {
    Seitz_Operator op = gens.gen[k].op;
    op.tr = Mod24(op.tr);
    bool dup = false;
    for (int m = 0; m < table.count && !dup; ++m) dup = Same_Coset(op, table.op[m], lat);
    if (!dup) table.op[static_cast<std::size_t>(table.count++)] = op;
  }
  group.rotation_parts = gens.count;
  if (Status s = Complete_Operator_Table(table, lat, " Dimension of Table exceeded (I)",
                                         " Dimension of Table exceeded (II)", false);
      s.failed())
    return s;
  // Generators that hold the inversion themselves (for example -2 and 2 about
  // one axis): the inversion is taken out like an explicit centre.
  Vec3I inv{};
  if (Split_Inversion(table, inv) && group.centre_code == 1) {
    if (Is_Lattice_Vector(inv, lat)) {
      group.centre_code = 2;
    } else {
      group.centre_code = 0;
      inversion = inv;
    }
  }
  if (table.count > static_cast<int>(std::tuple_size_v<decltype(Hall_Group::ops)>)) {
    return Status::Failure(" Dimension of Table exceeded (I)");
  }
  group.count = table.count;
  group.inversion = group.centre_code == 0 ? inversion : Vec3I{0, 0, 0};
  return {};
}

// The reading of a symbol into a fresh Hall_Reading.
Status Read_Hall(std::string_view symbol, Hall_Reading& group) {
  // The first 16 characters, upper case, left-adjusted, without trailing
  // blanks: a view of a copy on the stack.
  std::array<char, 16> upper;
  const std::size_t read = std::min<std::size_t>(symbol.size(), upper.size());
  for (std::size_t k = 0; k < read; ++k) {
    const char c = symbol[k];
    upper[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::string_view text = text::Trim(std::string_view(upper.data(), read));
  // The symbol as the user wrote it, for the messages.
  const auto fail = [symbol] { return Fail_Symbol(text::Trim(symbol)); };
  if (text.empty()) {
    return Status::Failure(" IBRAVL is Equal Zero");
  }

  // Origin shift: everything from the first "(" on.
  std::string_view shift_text;
  if (const std::size_t limit = text.find('('); limit != std::string_view::npos) {
    shift_text = text.substr(limit);
    text = text::Trim(text.substr(0, limit));
  }

  std::size_t lat_pos = 0;
  Vec3I inversion{0, 0, 0};
  if (!Read_Centre(upper, text, lat_pos, inversion, group)) return fail();
  if (lat_pos >= text.size()) {
    return Status::Failure(" IBRAVL is Equal Zero");
  }
  const char letter = text[lat_pos];
  const int kind = Lattice_Kind_Of(letter);
  if (kind < 1 || kind > 7) {
    return Status::Failure(" IBRAVL is Equal Zero");
  }
  group.lattice_kind = kind;
  group.letter = letter;

  // Matrix symbols, separated by single blanks.
  Hall_Generators gens;
  std::size_t s = lat_pos + 1;
  if (s < text.size() && text[s] != ' ') {
    return fail();
  }
  while (s < text.size()) {
    ++s;  // the blank before the symbol
    if (s >= text.size() || text[s] == ' ' || gens.count == kMaxMatrixSymbols) {
      return fail();
    }
    std::size_t e = text.find(' ', s);
    if (e == std::string_view::npos) e = text.size();
    const std::string_view sym = text.substr(s, e - s);
    s = e;
    if (!Read_Matrix_Symbol(sym, gens)) return fail();
  }

  // Origin shift v (twelfths in the symbol).
  if (!shift_text.empty()) {
    Vec3I v{};
    if (!Read_Origin_Shift(shift_text, v)) return fail();
    Shift_Origin(v, gens, inversion, group);
  }

  group.inversion = inversion;
  return Complete_Hall_Group(gens, kind, inversion, group);
}

}  // namespace

bool Read_Hall_Group(std::string_view symbol, Hall_Group& group) {
  const Status status = detail::Read_Hall_Group(symbol, group);
  Set_From(Symm_Error, status);
  return status.ok();
}

Status detail::Read_Hall_Group(std::string_view symbol, Hall_Group& group) {
  Hall_Reading read;
  const Status status = Read_Hall(symbol, read);
  group = Hall_Group{};
  group.count = read.count;
  std::copy(read.table.op.begin(), read.table.op.begin() + read.count, group.ops.begin());
  group.centre_code = read.centre_code;
  group.inversion = read.inversion;
  group.lattice_kind = read.lattice_kind;
  group.letter = read.letter;
  group.rotation_parts = read.rotation_parts;
  return status;
}

void Operators_From_Hall(int& crystal_system, int& centre_code, int& lattice_code, int& count,
                         std::span<Mat3I> rot, std::span<Vec3F> tr, std::string& lattice_symbol,
                         Vec3F& centre, int& rotation_parts, std::string_view symbol) {
  Set_From(Symm_Error,
           detail::Operators_From_Hall(crystal_system, centre_code, lattice_code, count, rot, tr,
                                       lattice_symbol, centre, rotation_parts, symbol));
}

Status detail::Operators_From_Hall(int& crystal_system, int& centre_code, int& lattice_code,
                                   int& count, std::span<Mat3I> rot, std::span<Vec3F> tr,
                                   std::string& lattice_symbol, Vec3F& centre,
                                   int& rotation_parts, std::string_view symbol) {
  crystal_system = 0;
  centre_code = 1;
  lattice_code = 0;
  count = 0;
  lattice_symbol = "  ";
  centre = {0.0f, 0.0f, 0.0f};
  rotation_parts = 1;

  Hall_Reading group;
  const Status read = Read_Hall(symbol, group);
  // The operators read when they fit; the room past them is cleared.
  const bool fits = static_cast<int>(rot.size()) >= group.count &&
                    static_cast<int>(tr.size()) >= group.count;
  const std::size_t written = read.ok() && fits ? static_cast<std::size_t>(group.count) : 0;
  for (std::size_t k = 0; k < written; ++k) {
    rot[k] = group.table.op[k].rot;
    tr[k] = From_24ths(group.table.op[k].tr);
  }
  for (std::size_t k = written; k < rot.size(); ++k) rot[k] = Mat3I{};
  for (std::size_t k = written; k < tr.size(); ++k) tr[k] = Vec3F{};
  centre_code = group.centre_code;
  lattice_code = group.lattice_kind;
  if (group.centre_code == 0)
    for (int i = 0; i < 3; ++i)
      centre[i] = static_cast<float>(group.inversion[i]) / (2.0f * Translation_Unit);
  if (read.failed()) return read;
  rotation_parts = group.rotation_parts;
  if (!fits) return Status::Failure(" Dimension of Table exceeded (I)");
  count = group.count;
  int kind = 0;
  char family = ' ';
  if (Status s = detail::Crystal_System_From_Rotations(std::span<const Mat3I>(rot.data(), count),
                                                       kind, family);
      s.failed())
    return s;
  crystal_system = kind;
  lattice_symbol = std::string(1, family) + group.letter;
  return detail::Lattice_Centring_Vectors(std::string(1, group.letter));
}

}  // namespace orbelin::symmetry
