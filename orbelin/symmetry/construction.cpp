#include "orbelin/symmetry/construction.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "orbelin/symmetry/hall_parser.h"
#include "orbelin/symmetry/hall_writer.h"
#include "orbelin/symmetry/hm_parser.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/reduced_set.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/symmetry/setting_search.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/standard_generators.h"
#include "orbelin/tables/wyckoff_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

using tables::Settings_Type;

// Room of the work arrays for the operators a parser returns or a caller
// gives.
constexpr int kWorkOperators = 384;

// The first n characters of s (fewer when s is shorter), trailing blanks
// dropped: the comparison of blank-padded fixed-length texts.
std::string Field(std::string_view s, std::size_t n) {
  return std::string(text::Trim_Right(s.substr(0, std::min(n, s.size()))));
}

// Reads the leading numbers of a text, stopping at the first word that is not
// a number; true when there is exactly one, an integer.
bool One_Number(std::string_view text, int& n) {
  // A text that starts with a letter starts with no number but for the
  // infinities and NaNs ("INF", "NAN"), which are no integers either: the
  // symbols are told apart without reading any number.
  const std::size_t first = text.find_first_not_of(" ,");
  if (first != std::string_view::npos &&
      ((text[first] >= 'A' && text[first] <= 'Z') || (text[first] >= 'a' && text[first] <= 'z')))
    return false;
  // Two numbers are already too many.
  double value = 0.0;
  int count = 0;
  std::string word;
  std::size_t p = 0;
  while (p < text.size() && count < 2) {
    while (p < text.size() && (text[p] == ' ' || text[p] == ',')) ++p;
    if (p >= text.size()) break;
    std::size_t e = p;
    while (e < text.size() && text[e] != ' ' && text[e] != ',') ++e;
    word.assign(text.substr(p, e - p));
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') break;
    if (count++ == 0) value = v;
    p = e;
  }
  if (count != 1 || value != std::floor(value) || std::fabs(value) > 1e6) return false;
  n = static_cast<int>(value);
  return true;
}

bool Is_Hall_Path_Row(const Settings_Type* row) {
  const int k = Settings_Row_Index(row);
  return std::find(tables::Hall_Path_Rows.begin(), tables::Hall_Path_Rows.end(), k) !=
         tables::Hall_Path_Rows.end();
}

// The same written into text, whose storage it reuses.
void Assign_Field(std::string& text, std::string_view s, std::size_t n) {
  text.assign(text::Trim_Right(s.substr(0, std::min(n, s.size()))));
}

void Copy_Row(const Settings_Type& row, Spg_Record& spg) {
  spg.Number = row.Number;
  Assign_Field(spg.HM_Symbol, row.HM_Symbol, 20);
  Assign_Field(spg.Hall_Symbol, row.Hall_Symbol, 16);
  // The table's indices name a Laue class and a point group.
  (void)detail::Laue_Class_Name(row.Laue_Index, spg.Laue_Class);
  (void)detail::Point_Group_Name(row.PG_Index, spg.Point_Group);
  Assign_Field(spg.Setting_Choice, row.Setting_Code, 5);
  for (int i = 0; i < 3; ++i) {
    spg.Asym_Unit[i][0] = static_cast<float>(row.Asym_Limits[i]) / 24.0f;
    spg.Asym_Unit[i][1] = static_cast<float>(row.Asym_Limits[i + 3]) / 24.0f;
  }
}

// Generators of a standard group, by number: 0 for 1-2, 1 for 3-15, ...
int Generator_Count_Of_Number(int n) {
  if (n <= 2) return 0;
  if (n <= 15) return 1;
  if (n <= 74) return 2;
  if (n <= 88) return 1;
  if (n <= 142) return 2;
  if (n <= 148) return 1;
  if (n <= 167) return 2;
  if (n <= 176) return 1;
  if (n <= 194) return 2;
  return 3;
}

std::string_view Centrosymmetry_Text(int code) {
  switch (code) {
    case 0: return "Centric (-1 not at origin)";
    case 1: return "Acentric";
    case 2: return "Centric (-1 at origin)";
    default: return {};
  }
}

std::string_view Crystal_System_Name(int kind) {
  if (kind < 1 || kind > 7) return {};
  return Crystal_System_Names[static_cast<std::size_t>(kind - 1)];
}

void Copy_Lattice(Spg_Record& spg) {
  spg.Lattice_Letter = Current_Lattice.Letter;
  spg.Num_Lattice = Current_Lattice.Count;
  spg.Centring_Vectors.assign(Current_Lattice.Vectors.begin(),
                              Current_Lattice.Vectors.begin() + Current_Lattice.Count);
  if (Current_Lattice.Kind >= 1 && Current_Lattice.Kind <= 8)
    spg.Centring_Info.assign(
        text::Trim(Lattice_Description_Texts[static_cast<std::size_t>(Current_Lattice.Kind - 1)]));
}

// The work arrays of one construction.  Only the first `count` entries are
// ever read, so the arrays are left unset: a construction touches the room
// it fills and no more.
struct Work {
  std::array<Mat3I, kWorkOperators> rot;
  std::array<Vec3F, kWorkOperators> tr;
  int count = 0;
  int generators = 0;
  int crystal_system = 0;
  int centre_code = 1;
  int lattice_kind = 0;
  std::string lattice_symbol = "  ";
  Vec3F centre{};

  std::span<Mat3I> Rot() { return rot; }
  std::span<Vec3F> Tr() { return tr; }
};

// Reads operator texts into the work arrays; stops at the first text that
// does not read.
Status Read_Operators(std::span<const std::string> texts, Work& w) {
  if (static_cast<int>(texts.size()) > kWorkOperators)
    return Status::Failure(" Too many operators: at most 384 can be given");
  for (std::size_t k = 0; k < texts.size(); ++k) {
    int start = 1;
    if (Status s = detail::Parse_SymOp_Text(texts[k], start, w.rot[k], &w.tr[k], true); s.failed())
      return s;
  }
  w.count = static_cast<int>(texts.size());
  return {};
}

Status Reduce(Work& w) {
  std::string letter;
  return detail::Reduced_Set_From_Operators(w.crystal_system, w.centre_code, w.lattice_kind,
                                            w.count, w.Rot(), w.Tr(), w.lattice_symbol, w.centre,
                                            w.generators, letter);
}

// The Hall reader gives at most 24 operators and clears the room it is
// given: it gets that room only.
Status Read_Hall(std::string_view symbol, Work& w) {
  constexpr std::size_t hall_room = 24;
  return detail::Operators_From_Hall(w.crystal_system, w.centre_code, w.lattice_kind, w.count,
                                     w.Rot().first(hall_room), w.Tr().first(hall_room),
                                     w.lattice_symbol, w.centre, w.generators, symbol);
}

// True when the reduced operators of a symbol, with its centre of symmetry
// and lattice, form a group: no pure translation besides the lattice's
// among them, and every product of two operators of the whole list (the
// inversion and the centring copies included) one of them, modulo 1.  The
// tabulated symbols always do; symbols such as "-P 4w", "B 2b -1u", "C 3"
// or "P 21 2" do not.
bool Closed_Group(const Work& w) {
  for (int k = 1; k < w.count; ++k)
    if (w.rot[static_cast<std::size_t>(k)] == Identity_Rotation) return false;
  std::vector<Seitz_Operator> all;
  Vec3I s{};
  if (w.centre_code == 0 &&
      !To_24ths({2.0f * w.centre[0], 2.0f * w.centre[1], 2.0f * w.centre[2]}, s))
    return true;  // no exact form to judge by
  for (int k = 0; k < w.count; ++k) {
    Seitz_Operator op{w.rot[static_cast<std::size_t>(k)], {}};
    if (!To_24ths(w.tr[static_cast<std::size_t>(k)], op.tr)) return true;
    all.push_back(op);
    if (w.centre_code != 1)
      all.push_back({Negated(op.rot), Mod24({s[0] - op.tr[0], s[1] - op.tr[1], s[2] - op.tr[2]})});
  }
  const std::size_t base = all.size();
  for (int l = 1; l < Current_Lattice.Count; ++l) {
    Vec3I c{};
    if (!To_24ths(Current_Lattice.Vectors[static_cast<std::size_t>(l)], c)) return true;
    for (std::size_t k = 0; k < base; ++k)
      all.push_back(
          {all[k].rot, Mod24({all[k].tr[0] + c[0], all[k].tr[1] + c[1], all[k].tr[2] + c[2]})});
  }
  auto key = [](const Seitz_Operator& op) {
    long long k = 0;
    for (const auto& row : op.rot)
      for (int v : row) k = k * 8 + (v & 7);
    for (int t : op.tr) k = k * 24 + t;
    return k;
  };
  std::vector<long long> keys;
  keys.reserve(all.size());
  for (const Seitz_Operator& op : all) keys.push_back(key(op));
  std::sort(keys.begin(), keys.end());
  for (const Seitz_Operator& a : all)
    for (const Seitz_Operator& b : all)
      if (!std::binary_search(keys.begin(), keys.end(), key(Seitz_Product(a, b)))) return false;
  return true;
}

// The group of a Hall symbol that brings further translations: its
// operators, its centre and its centring vectors are completed as a list of
// generators; the translations they bring stand among the operators, as for
// any list of generators.
Status Complete_With_Centre(Work& w) {
  std::vector<Mat3I> rot(w.rot.begin(), w.rot.begin() + w.count);
  std::vector<Vec3F> tr(w.tr.begin(), w.tr.begin() + w.count);
  if (w.centre_code != 1) {
    rot.push_back(Inversion_Rotation);
    tr.push_back(w.centre_code == 0
                     ? Vec3F{2.0f * w.centre[0], 2.0f * w.centre[1], 2.0f * w.centre[2]}
                     : Vec3F{0.0f, 0.0f, 0.0f});
  }
  for (int l = 1; l < Current_Lattice.Count; ++l) {
    rot.push_back(Identity_Rotation);
    tr.push_back(Current_Lattice.Vectors[static_cast<std::size_t>(l)]);
  }
  if (rot.size() > w.rot.size()) return {};
  const int generators = w.generators;
  w.count = static_cast<int>(rot.size());
  std::copy(rot.begin(), rot.end(), w.rot.begin());
  std::copy(tr.begin(), tr.end(), w.tr.begin());
  const Status reduced = Reduce(w);
  w.generators = generators;
  return reduced;
}

// The fields the GEN, HAL, HMS and ITC branches share.
void Common_Fields(const Work& w, Spg_Record& spg) {
  spg.Crystal_System = Crystal_System_Name(w.crystal_system);
  Copy_Lattice(spg);
  spg.Lattice_Symbol = w.lattice_symbol;
  spg.Centrosymmetry = Centrosymmetry_Text(w.centre_code);
  spg.Centre_Code = w.centre_code;
  spg.Centre_Coord = w.centre;
  spg.Num_Ops = w.count;
  spg.Num_Gen = std::max(0, w.generators);
}

// A Wyckoff position's constants or an operator's translation in 24ths,
// reduced; false when they are not whole 24ths.
bool Exact_24ths(const Vec3F& t, Vec3I& out) { return To_24ths(t, out, 2.4e-3f); }

// The same for values already in [0, 1) (the memo keys): false for any
// other value.
inline bool Cell_24ths(const Vec3F& t, Vec3I& out) {
  for (int i = 0; i < 3; ++i) {
    if (!(t[i] >= 0.0f && t[i] < 1.0f)) return false;
    const float u = 24.0f * t[i];
    // The nearest whole number (u is not negative); where this rounding and
    // the nearest-even one differ, u lies half-way and fails the test below.
    const int n = static_cast<int>(u + 0.5f);
    if (std::fabs(u - static_cast<float>(n)) > 2.4e-3f) return false;
    out[i] = n % 24;
  }
  return true;
}

// The smallest code of t (24ths) plus each centring vector, modulo 1.
int Canonical_Code(const Vec3I& t, const std::vector<Vec3I>& centring24) {
  int best = -1;
  for (const Vec3I& c : centring24) {
    int key = 0;
    for (int i = 0; i < 3; ++i) key = key * 24 + Mod24(t[i] + c[i]);
    if (best < 0 || key < best) best = key;
  }
  return best;
}

// The texts of one row of an operator x -> R x + t / 24 whose row of R has
// entries -1, 0 or 1 and whose t is a whole number in 0..23, as
// SymOp_To_Text writes them ("-x+y+1/3", "z", "1/2"), made when the library
// is compiled: entry 24 c + t for the row code c, the sum of
// (entry + 1) 3^column.
struct Row_Text {
  std::array<char, 15> c{};
  unsigned char n = 0;
};

constexpr int Greatest_Divisor(int a, int b) { return b == 0 ? a : Greatest_Divisor(b, a % b); }

constexpr std::array<Row_Text, 27 * Translation_Unit> Row_Texts = [] {
  std::array<Row_Text, 27 * Translation_Unit> table{};
  for (int code = 0; code < 27; ++code)
    for (int t = 0; t < Translation_Unit; ++t) {
      Row_Text& r = table[static_cast<std::size_t>(code * Translation_Unit + t)];
      auto put = [&r](char ch) { r.c[r.n++] = ch; };
      int rest = code;
      for (char letter : {'x', 'y', 'z'}) {
        const int v = rest % 3 - 1;
        rest /= 3;
        if (v == 0) continue;
        // The leading sign of a row is written only when it is a minus.
        if (v < 0 || r.n > 0) put(v > 0 ? '+' : '-');
        put(letter);
      }
      if (t == 0) continue;
      // The translation as its reduced fraction, "+1/4" after a term.
      const int g = Greatest_Divisor(t, Translation_Unit);
      const int p = t / g, q = Translation_Unit / g;
      if (r.n > 0) put('+');
      if (p >= 10) put(static_cast<char>('0' + p / 10));
      put(static_cast<char>('0' + p % 10));
      put('/');
      if (q >= 10) put(static_cast<char>('0' + q / 10));
      put(static_cast<char>('0' + q % 10));
    }
  return table;
}();

// The text of x -> R x + t, written into text (whose storage it reuses)
// from the row texts above, when the entries of R are -1, 0 or 1 and t is
// whole 24ths in [0, 1); false (text unchanged) otherwise.  A row of zeros
// without translation is written "0" when `zero_row` asks for it (the text
// of a coordinate) and left empty otherwise (the text of an operator).
template <bool zero_row>
bool Table_Text(const Mat3I& R, const Vec3F& t, std::string& text) {
  // Each row by the sum of (entry + 1) 3^column.
  std::array<int, 3> rows{};
  bool small = true;
  for (int i = 0; i < 3; ++i) {
    const std::array<int, 3>& r = R[static_cast<std::size_t>(i)];
    small = small && static_cast<unsigned>(r[0] + 1) <= 2u && static_cast<unsigned>(r[1] + 1) <= 2u &&
            static_cast<unsigned>(r[2] + 1) <= 2u;
    rows[static_cast<std::size_t>(i)] = 9 * r[2] + 3 * r[1] + r[0] + 13;
  }
  Vec3I t24{};
  if (!small || !Cell_24ths(t, t24)) return false;
  const Row_Text& x = Row_Texts[static_cast<std::size_t>(rows[0] * Translation_Unit + t24[0])];
  const Row_Text& y = Row_Texts[static_cast<std::size_t>(rows[1] * Translation_Unit + t24[1])];
  const Row_Text& z = Row_Texts[static_cast<std::size_t>(rows[2] * Translation_Unit + t24[2])];
  // Each row's text is copied whole (16 characters) and the end moved by
  // its length.
  std::array<char, 3 * sizeof(Row_Text)> buffer;
  std::size_t n = 0;
  const auto put = [&](const Row_Text& row) {
    std::memcpy(buffer.data() + n, row.c.data(), sizeof(Row_Text));
    n += row.n;
    if constexpr (zero_row)
      if (row.n == 0) buffer[n++] = '0';
  };
  put(x);
  buffer[n++] = ',';
  put(y);
  buffer[n++] = ',';
  put(z);
  text.assign(buffer.data(), n);
  return true;
}

// The text of an operator (the text SymOp_To_Text writes for its 24ths, at
// most 50 characters of it) written into text, whose storage it reuses.
void Operator_Text(const Sym_Operator& op, std::string& text) {
  if (!Table_Text<false>(op.Rot, op.Tr, text)) text.assign(SymOp_To_Text(op), 0, 50);
}

// The text of a coordinate map x -> W x + w (Coord_Text's): from the row
// texts when they have it, else kept once written when the coefficients are
// small and the constants whole 24ths in [0, 1).
std::string Position_Text(const Mat3I& W, const Vec3F& w) {
  if (std::string text; Table_Text<true>(W, w, text)) return text;
  static std::unordered_map<long long, std::string> cache;
  auto write = [&]() {
    Mat3F md{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) md[r][c] = static_cast<float>(W[r][c]);
    return Coord_Text(md, w).substr(0, 40);
  };
  long long key = 0;
  for (const auto& row : W)
    for (int v : row) {
      if (v < -3 || v > 3) return write();
      key = key * 7 + (v + 3);
    }
  // Only constants already in [0, 1) share the text of their 24ths.
  Vec3I t{};
  if (!Cell_24ths(w, t)) return write();
  for (int i = 0; i < 3; ++i) key = key * 24 + t[i];
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, write()).first;
  return it->second;
}

// Component-wise equality of two reduced translations, modulo 1.
bool Same_Translation(const Vec3F& a, const Vec3F& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = std::fabs(a[i] - b[i]);
    if (d > 1.0e-4f && std::fabs(d - 1.0f) > 1.0e-4f) return false;
  }
  return true;
}

// The orbit of one Wyckoff position: the position text as the table gives it,
// then the text of each distinct image under the operators without centring
// translation.  Images are compared as maps (their coefficient matrix and
// their reduced constants, also after each centring vector), which is what
// the comparison of their texts decides; texts are written for the images
// kept only.
Status Fill_Orbit(const Spg_Record& spg, std::string_view position, Wyckoff_Position& pos) {
  for (int k = 0; k < pos.Num_Orbit; ++k) pos.Orbit_Text[static_cast<std::size_t>(k)].clear();
  pos.Num_Orbit = 0;
  const std::string text = text::Adjust_Left(position);
  if (text.empty()) return {};
  pos.Orbit_Text[0] = text;
  pos.Num_Orbit = 1;
  Mat3I W{};
  Vec3F w{};
  int start = 1;
  // A coordinate triple is no operator (its determinant may be 0): what the
  // reader finds is all that counts here.
  (void)detail::Parse_SymOp_Text(text, start, W, &w, false);
  struct Image {
    Mat3I W;
    Vec3F w;
    int key;  // translation modulo the centring, in 24ths; -1 when not in 24ths
  };
  // Centring vectors in 24ths, when they all are.
  std::vector<Vec3I> centring24;
  bool exact = true;
  for (int l = 0; l < spg.Num_Lattice && exact; ++l) {
    Vec3I v{};
    exact = Exact_24ths(spg.Centring_Vectors[static_cast<std::size_t>(l)], v);
    centring24.push_back(v);
  }
  auto key_of = [&](const Vec3F& t) {
    Vec3I u{};
    return exact && Exact_24ths(t, u) ? Canonical_Code(u, centring24) : -1;
  };
  std::vector<Image> kept;
  kept.reserve(Wyckoff_Position::max_orbit);
  const Vec3F w0 = Reduce_Into_Cell(w);
  kept.push_back({W, w0, key_of(w0)});
  const int m = spg.Num_Lattice > 0 ? spg.Multiplicity / spg.Num_Lattice : spg.Multiplicity;
  for (int j = 1; j < m; ++j) {
    const Sym_Operator& op = spg.Sym_Op[static_cast<std::size_t>(j)];
    Image im{};
    for (int r = 0; r < 3; ++r) {
      float t = op.Tr[r];
      for (int c = 0; c < 3; ++c) {
        int v = 0;
        for (int k = 0; k < 3; ++k) v += op.Rot[r][k] * W[k][c];
        im.W[r][c] = v;
        t += static_cast<float>(op.Rot[r][c]) * w[c];
      }
      im.w[r] = t;
    }
    im.w = Reduce_Into_Cell(im.w);
    im.key = key_of(im.w);
    bool repeat = false;
    if (im.key >= 0) {
      for (const Image& k : kept)
        if (k.key == im.key && k.W == im.W) {
          repeat = true;
          break;
        }
    } else {
      for (int l = 0; l < spg.Num_Lattice && !repeat; ++l) {
        Vec3F u = im.w;
        if (l > 0) {
          for (int i = 0; i < 3; ++i) u[i] += spg.Centring_Vectors[static_cast<std::size_t>(l)][i];
          u = Reduce_Into_Cell(u);
        }
        for (const Image& k : kept)
          if (k.W == im.W && Same_Translation(k.w, u)) {
            repeat = true;
            break;
          }
      }
    }
    if (repeat) continue;
    if (pos.Num_Orbit >= Wyckoff_Position::max_orbit)
      return Status::Failure(" Too many positions in a Wyckoff orbit");
    kept.push_back(im);
    pos.Orbit_Text[static_cast<std::size_t>(pos.Num_Orbit++)] = Position_Text(im.W, im.w);
  }
  return {};
}

// The Wyckoff block last computed for each row of the Wyckoff table, with the
// operators and centring it was computed from: programs build the same few
// groups again and again.
struct Wyckoff_Memo {
  std::vector<Sym_Operator> ops;
  std::vector<Vec3F> centring;
  std::vector<int> orbit_sizes;         // Num_Orbit of each position
  std::vector<std::string> orbit_texts;  // their texts, position after position
};

// Made for the rows that are used only (a program uses few).
std::array<std::unique_ptr<Wyckoff_Memo>, tables::Wyckoff_Table_Rows> Wyckoff_Memos;

// The Wyckoff row of the record's setting: by its symbol, or else by the
// symbol of another settings row of the same group and Hall symbol, which is
// the same setting written differently (the old cubic spellings "P M 3",
// "F D 3 M", and "C C C B:1" beside "C C C A:1").
int Wyckoff_Row_Of_Setting(const Spg_Record& spg) {
  const std::string key = text::Upper_Case(Field(spg.HM_Symbol, 12));
  if (key.empty()) return 0;
  if (const int row = tables::Wyckoff_Row_Of(key)) return row;
  if (spg.Number <= 0) return 0;
  const std::string_view hall = text::Trim(spg.Hall_Symbol);
  if (hall.empty()) return 0;
  // The Wyckoff row of the first settings row (in table order) of each
  // number and Hall symbol that has one, sorted once.
  using Entry = std::pair<std::pair<int, std::string_view>, int>;
  static const std::vector<Entry> by_hall = [] {
    std::vector<Entry> m;
    for (const Settings_Type& r : tables::Settings_Table)
      if (const int row = tables::Wyckoff_Row_Of(r.HM_Symbol))
        m.push_back({{r.Number, text::Trim_Right(r.Hall_Symbol)}, row});
    std::stable_sort(m.begin(), m.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    return m;
  }();
  const std::pair<int, std::string_view> key_of_group{spg.Number, hall};
  const auto it = std::lower_bound(
      by_hall.begin(), by_hall.end(), key_of_group,
      [](const Entry& e, const std::pair<int, std::string_view>& k) { return e.first < k; });
  return it != by_hall.end() && it->first == key_of_group ? it->second : 0;
}

// The same for a record filled from a settings row (`from`, or none): while
// the record keeps that row's number and symbols, the row's Wyckoff row,
// found once per settings row.
int Wyckoff_Row_Of_Setting(const Spg_Record& spg, const Settings_Type* from) {
  if (!from || spg.Number != from->Number ||
      spg.HM_Symbol != text::Trim_Right(from->HM_Symbol.substr(0, 20)) ||
      spg.Hall_Symbol != text::Trim_Right(from->Hall_Symbol.substr(0, 16)))
    return Wyckoff_Row_Of_Setting(spg);
  // The Wyckoff row of each settings row plus one; 0 while not looked up.
  static std::array<std::atomic<short>, tables::Settings_Table_Rows> known{};
  std::atomic<short>& slot = known[static_cast<std::size_t>(Settings_Row_Index(from) - 1)];
  short k = slot.load(std::memory_order_relaxed);
  if (k == 0) {
    k = static_cast<short>(Wyckoff_Row_Of_Setting(spg) + 1);
    slot.store(k, std::memory_order_relaxed);
  }
  return k - 1;
}

Status Fill_Wyckoff(Spg_Record& spg, const Settings_Type* from) {
  const int row = Wyckoff_Row_Of_Setting(spg, from);
  if (row < 1 || row > static_cast<int>(tables::Wyckoff_Table.size())) return {};
  const tables::Wyckoff_Type& w = tables::Wyckoff_Table[static_cast<std::size_t>(row - 1)];
  spg.Wyckoff_Tabulated = true;
  spg.Num_Wyckoff = std::min(w.Num_Special, Spg_Record::max_wyckoff);

  std::unique_ptr<Wyckoff_Memo>& slot =
      Wyckoff_Memos[static_cast<std::size_t>(row - 1) % Wyckoff_Memos.size()];
  if (!slot) slot = std::make_unique<Wyckoff_Memo>();
  Wyckoff_Memo& m = *slot;
  const std::size_t nops = static_cast<std::size_t>(
      spg.Num_Lattice > 0 ? spg.Multiplicity / spg.Num_Lattice : spg.Multiplicity);
  const bool same = m.orbit_sizes.size() == static_cast<std::size_t>(spg.Num_Wyckoff) &&
                    m.ops.size() == nops && m.centring == spg.Centring_Vectors &&
                    std::equal(m.ops.begin(), m.ops.end(), spg.Sym_Op.begin());
  if (same) {
    std::size_t next = 0;
    for (int l = 0; l < spg.Num_Wyckoff; ++l) {
      Wyckoff_Position& pos = spg.Wyckoff[static_cast<std::size_t>(l)];
      pos.Num_Orbit = m.orbit_sizes[static_cast<std::size_t>(l)];
      for (int k = 0; k < pos.Num_Orbit; ++k)
        pos.Orbit_Text[static_cast<std::size_t>(k)] = m.orbit_texts[next++];
      pos.Multiplicity = spg.Num_Lattice * pos.Num_Orbit;
    }
    return {};
  }
  // An orbit that overflows stops no other: the others are filled all the
  // same, and the block is not kept.
  Status filled;
  for (int l = 0; l < spg.Num_Wyckoff; ++l) {
    Wyckoff_Position& pos = spg.Wyckoff[static_cast<std::size_t>(l)];
    if (l < static_cast<int>(w.Special_Pos.size()))
      if (Status s = Fill_Orbit(spg, w.Special_Pos[static_cast<std::size_t>(l)], pos); s.failed())
        filled = s;
    pos.Multiplicity = spg.Num_Lattice * pos.Num_Orbit;
  }
  if (filled.failed()) {
    m = Wyckoff_Memo{};
    return filled;
  }
  m.ops.assign(spg.Sym_Op.begin(), spg.Sym_Op.begin() + static_cast<std::ptrdiff_t>(nops));
  m.centring = spg.Centring_Vectors;
  m.orbit_sizes.clear();
  m.orbit_texts.clear();
  for (int l = 0; l < spg.Num_Wyckoff; ++l) {
    const Wyckoff_Position& pos = spg.Wyckoff[static_cast<std::size_t>(l)];
    m.orbit_sizes.push_back(pos.Num_Orbit);
    m.orbit_texts.insert(m.orbit_texts.end(), pos.Orbit_Text.begin(),
                         pos.Orbit_Text.begin() + pos.Num_Orbit);
  }
  return {};
}

// The cleared record, written in place: the storage of the operator arrays is
// kept for the next construction.  Inlined into each construction, whose
// first step it is.
[[gnu::always_inline]] inline void Clear_Record(Spg_Record& spg) {
  spg.Number = 0;
  spg.HM_Symbol.clear();
  spg.Hall_Symbol.clear();
  spg.Gen_Symbol.clear();
  spg.Crystal_System.clear();
  spg.Laue_Class.clear();
  spg.Point_Group.clear();
  spg.Setting_Choice.clear();
  spg.Setting_Type.clear();
  spg.Hexagonal_Axes = false;
  spg.Lattice_Letter.clear();
  spg.Lattice_Symbol.clear();
  spg.Num_Lattice = 0;
  spg.Centring_Vectors.clear();
  spg.Centring_Info.clear();
  spg.Centrosymmetry.clear();
  spg.Centre_Code = 0;
  spg.Centre_Coord = {0.0f, 0.0f, 0.0f};
  spg.Num_Ops = 0;
  spg.Multiplicity = 0;
  spg.Num_Gen = 0;
  spg.Sym_Op.clear();
  spg.Sym_Op_Text.clear();
  spg.Num_Wyckoff = 0;
  spg.Wyckoff_Tabulated = false;
  // Texts past Num_Orbit are empty in every record this module fills.
  for (Wyckoff_Position& w : spg.Wyckoff) {
    const int used = (w.Num_Orbit < 0 || w.Num_Orbit > Wyckoff_Position::max_orbit)
                         ? Wyckoff_Position::max_orbit
                         : w.Num_Orbit;
    for (int k = 0; k < used; ++k) w.Orbit_Text[static_cast<std::size_t>(k)].clear();
    w.Multiplicity = 0;
    w.Num_Orbit = 0;
    w.Orig_Text.clear();
  }
  spg.Asym_Unit = {{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}};
  spg.Read_As_Hall = false;
}

// The kinds of input a construction reads: a fixed operator list (FIX),
// generators (GEN), a Hall symbol (HAL), a Hermann-Mauguin symbol (HMS), the
// standard generators of a symbol or number (ITC); Other for any other mode
// a caller names.
enum class Mode { Other, FIX, GEN, HAL, HMS, ITC };

Mode Mode_Of(std::string_view name) {
  const std::string_view given = text::Trim(name);
  if (given.size() < 3) return Mode::Other;
  // The first three characters in capitals.
  std::array<char, 3> m{};
  for (std::size_t k = 0; k < m.size(); ++k) {
    const char c = given[k];
    m[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view key(m.data(), m.size());
  if (key == "FIX") return Mode::FIX;
  if (key == "GEN") return Mode::GEN;
  if (key == "HAL") return Mode::HAL;
  if (key == "HMS") return Mode::HMS;
  if (key == "ITC") return Mode::ITC;
  return Mode::Other;
}

// What one construction works from.
struct Request {
  std::string_view space_gen;          // as the caller gave it
  std::string working;                 // left-justified, capitals, 20 characters at most
  std::span<const std::string> texts;  // the operator texts, when given
  bool texts_given = false;
  const Settings_Type* row = nullptr;  // the settings row found, or none
  bool from_row_hall = false;          // HMS: build from the row's Hall symbol
};

// Each branch fills the reduced operators and the fields of its kind of
// input; when it fails, the construction stops there (with the fields the
// branch filled before it failed).

Status From_Fixed_List(const Request& q, Work& w, Spg_Record& spg, Sym_Operator& inversion,
                       bool& has_inversion) {
  if (!q.texts_given)
    return Status::Failure(" Generators should be provided if FIX option is Used");
  if (Status s = Read_Operators(q.texts, w); s.failed()) return s;
  w.generators = w.count - 1;
  int kind_cs = 0, code = 1, kind_lat = 0;
  std::string lat_symbol, letter;
  Vec3F centre{};
  const char first = q.space_gen.empty() ? ' ' : q.space_gen[0];
  const std::string given =
      (first == 'P' || first == 'p' || first == ' ') ? std::string() : std::string(1, first);
  const Status lattice = detail::Lattice_Type_From_Ops(
      kind_cs, code, kind_lat, w.count,
      std::span<const Mat3I>(w.rot.data(), static_cast<std::size_t>(w.count)),
      std::span<const Vec3F>(w.tr.data(), static_cast<std::size_t>(w.count)), lat_symbol, centre,
      letter, given);
  spg.HM_Symbol = "unknown";
  spg.Hall_Symbol = "unknown";
  spg.Setting_Choice = "Fixed";
  Copy_Lattice(spg);
  spg.Num_Gen = std::max(0, w.count - 1);
  spg.Centre_Coord = centre;
  spg.Setting_Type = "Non-Conventional (user-given operators)";
  spg.Lattice_Symbol = lat_symbol;
  spg.Centre_Code = code;
  spg.Centrosymmetry = Centrosymmetry_Text(code);
  spg.Num_Ops = w.count;
  w.centre_code = code;
  w.centre = centre;
  // The inversion of the list, for the centrosymmetry text.
  for (int k = 0; k < w.count; ++k)
    if (w.rot[static_cast<std::size_t>(k)] == Inversion_Rotation) {
      inversion =
          Sym_Operator{w.rot[static_cast<std::size_t>(k)], w.tr[static_cast<std::size_t>(k)]};
      has_inversion = true;
    }
  return lattice;
}

Status From_Generators(const Request& q, Work& w, Spg_Record& spg) {
  if (!q.texts_given)
    return Status::Failure(" Generators should be provided in GEN calling Set_SpaceGroup");
  for (const std::string& t : q.texts) {
    bool ok = false;
    const Status checked = detail::SymOp_Element_Symbol(t, ok);
    if (!ok) return checked;
  }
  std::string symbol;
  Symbol_From_Generators(q.texts, static_cast<int>(q.texts.size()), symbol);
  spg.Gen_Symbol = symbol.substr(0, 90);  // the record's text of 90 characters
  if (Status s = Read_Operators(q.texts, w); s.failed()) return s;
  // The check above reads coefficients otherwise than the operator reader:
  // the rotation as read must have a finite order too.
  for (int k = 0; k < w.count; ++k)
    if (Rotation_Order(w.rot[static_cast<std::size_t>(k)]) == 0)
      return Status::Failure(
          "The matrix corresponding to a generator has no finite order up to 6: " +
          std::string(text::Trim(q.texts[static_cast<std::size_t>(k)])));
  const Status reduced = Reduce(w);
  spg.Setting_Type = "Non-Conventional (user-given operators)";
  Common_Fields(w, spg);
  return reduced;
}

Status From_Hall_Symbol(const Request& q, Work& w, Spg_Record& spg) {
  Status read = Read_Hall(q.working, w);
  // A tabulated Hall symbol always gives a group; another one is checked.
  if (read.ok() && !q.row && !Closed_Group(w)) read = Complete_With_Centre(w);
  if (q.row)
    Copy_Row(*q.row, spg);
  else
    spg.Hall_Symbol = Field(q.working, 16);
  spg.Setting_Type = "Generated from Hall symbol";
  Common_Fields(w, spg);
  return read;
}

Status From_HM_Symbol(const Request& q, Work& w, Spg_Record& spg) {
  w.centre = {0.0f, 0.0f, 0.0f};
  if (q.from_row_hall) {
    const Status read = Read_Hall(Field(q.row->Hall_Symbol, 16), w);
    Copy_Row(*q.row, spg);
    spg.Setting_Type = "Generated from Hall symbol";
    Common_Fields(w, spg);
    return read;
  }
  const std::string given(text::Trim(q.space_gen));
  Status read =
      detail::Generators_From_HM_Symbol(w.crystal_system, w.centre_code, w.lattice_kind, w.count,
                                        w.Rot(), w.Tr(), w.lattice_symbol, given);
  // A symbol outside the table may join a lattice and rotations that do not
  // make a group ("C C 43/C 1 1": three-folds with C centring); it is
  // completed like a Hall symbol outside the table.
  if (read.ok() && !q.row && !Closed_Group(w)) read = Complete_With_Centre(w);
  if (q.row) {
    Copy_Row(*q.row, spg);
    w.generators = Generator_Count_Of_Number(q.row->Number);
  } else {
    spg.HM_Symbol = given.substr(0, 20);
    w.generators = 0;
  }
  spg.Setting_Type = "IT (Generated from Hermann-Mauguin symbol)";
  Common_Fields(w, spg);
  return read;
}

Status From_Standard_Generators(const Request& q, Work& w, Spg_Record& spg) {
  std::string padded = q.working;
  padded.resize(20, ' ');
  std::string list;
  tables::Standard_Group_Generators(padded, list, 130);
  if (tables::Spg_Tables_Error.flag)
    return Status::Failure(" Problems in SpaceGroup: " + text::Adjust_Left(q.working) +
                           " => the HM symbol or the number is incorrect ");
  std::vector<std::string> pieces;
  const std::string body = text::Adjust_Left(list);
  std::size_t p = 0;
  for (;;) {
    const std::size_t e = body.find(';', p);
    pieces.push_back(
        text::Adjust_Left(body.substr(p, e == std::string::npos ? std::string::npos : e - p))
            .substr(0, 20));
    if (e == std::string::npos) break;
    p = e + 1;
  }
  if (Status s = Read_Operators(pieces, w); s.failed()) return s;
  const Status reduced = Reduce(w);
  if (q.row) {
    Copy_Row(*q.row, spg);
    spg.Setting_Type = "Generated from explicit IT generators";
  } else {
    spg.HM_Symbol = std::string(text::Trim(q.space_gen)).substr(0, 20);
  }
  Common_Fields(w, spg);
  return reduced;
}

// The operators of the record from the reduced ones: their products with the
// inversion and the copies shifted by each further centring vector (not for
// a fixed list), every translation reduced into [0, 1); then their texts,
// written into the strings of `texts` (the record's texts of its last
// construction, whose storage they reuse).
void Expand_Operators(const Work& w, bool fixed, Spg_Record& spg,
                      std::vector<std::string>& texts) {
  spg.Hexagonal_Axes = false;
  for (int k = 1; k < spg.Num_Ops; ++k)
    for (int col = 0; col < 2; ++col) {
      int s = 0;
      for (int i = 0; i < 3; ++i) s += std::abs(w.rot[static_cast<std::size_t>(k)][i][col]);
      if (s > 1) spg.Hexagonal_Axes = true;
    }
  Current_Hexagonal = spg.Hexagonal_Axes;

  const int nops = spg.Num_Ops;
  if (fixed) spg.Multiplicity = nops;
  else if (spg.Centre_Code == 1) spg.Multiplicity = nops * spg.Num_Lattice;
  else spg.Multiplicity = 2 * nops * spg.Num_Lattice;
  spg.Sym_Op.reserve(static_cast<std::size_t>(std::max(spg.Multiplicity, 0)));
  for (int k = 0; k < nops; ++k)
    spg.Sym_Op.push_back(
        Sym_Operator{w.rot[static_cast<std::size_t>(k)], w.tr[static_cast<std::size_t>(k)]});
  // The copies are written in place, component by component (an operator
  // put together beside the list and then copied in stalls the copy).
  if (!fixed) {
    if (spg.Centre_Code != 1) {
      const Vec3F c = spg.Centre_Code == 0 ? spg.Centre_Coord : Vec3F{0.0f, 0.0f, 0.0f};
      for (int k = 0; k < nops; ++k) {
        Sym_Operator& op = spg.Sym_Op.emplace_back();
        op.Rot = Negated(w.rot[static_cast<std::size_t>(k)]);
        for (int i = 0; i < 3; ++i)
          op.Tr[i] = math::Reduce_Unit(2.0f * c[i] - w.tr[static_cast<std::size_t>(k)][i]);
      }
    }
    const std::size_t base = spg.Sym_Op.size();
    for (int l = 1; l < spg.Num_Lattice; ++l) {
      const Vec3F c = spg.Centring_Vectors[static_cast<std::size_t>(l)];
      for (std::size_t k = 0; k < base; ++k) {
        Sym_Operator& op = spg.Sym_Op.emplace_back();
        const Sym_Operator& from = spg.Sym_Op[k];
        op.Rot = from.Rot;
        for (int i = 0; i < 3; ++i) op.Tr[i] = math::Reduce_Unit(from.Tr[i] + c[i]);
      }
    }
  }
  spg.Multiplicity = static_cast<int>(spg.Sym_Op.size());
  texts.resize(spg.Sym_Op.size());
  for (std::size_t k = 0; k < spg.Sym_Op.size(); ++k) Operator_Text(spg.Sym_Op[k], texts[k]);
  spg.Sym_Op_Text = std::move(texts);
}

// A group named by no row of the settings table: the row whose operators are
// the record's, when there is one (a Hall symbol spelled otherwise than in
// the table, "-C 2ac 2" for C m c a).  The Hall symbol the operators came
// from is kept.
void Name_By_Operators(Spg_Record& spg) {
  const Settings_Type* row = Settings_Row_Of_Operators(std::span<const Sym_Operator>(spg.Sym_Op));
  if (!row) return;
  const std::string hall = spg.Hall_Symbol;
  Copy_Row(*row, spg);
  spg.Hall_Symbol = hall;
}

// A full Hermann-Mauguin symbol that the table does not hold ("P 4/m 2/m
// 2/m"), looked at only once the symbol is not found as it is: the group of
// its short symbol, the table's name of the group ("P 4/m m m"), when the
// table holds that and every axis the full symbol adds is an axis of that
// group in its direction; a failure naming the symbol when an axis is not
// ("P 2/n 2/m 2/a" is no symbol of P n m a, whose axes are 21).  Nothing
// when the symbol is no full symbol of a tabulated short one.  The texts'
// storage goes back to the record for the group's texts.  Kept out of line,
// off the path of the symbols found as they are.
[[gnu::noinline, gnu::cold]] std::optional<Status> Full_Symbol_Group(
    std::string_view space_gen, Spg_Record& spg, std::span<const std::string> gen, int ngen,
    std::string_view mode_arg, bool force_hall, std::vector<std::string>& texts) {
  const std::string short_form = Short_HM_Symbol(space_gen);
  if (short_form.empty() || !Settings_Row_By_HM(short_form).row) return std::nullopt;
  spg.Sym_Op_Text = std::move(texts);
  const Status built = detail::Set_SpaceGroup(short_form, spg, gen, ngen, mode_arg, force_hall);
  if (built.failed()) return built;
  const std::string misfit = Full_HM_Symbol_Misfit(space_gen, spg);
  if (misfit.empty()) return built;
  const std::string group(text::Trim(spg.HM_Symbol));
  const int number = spg.Number;
  Clear_Record(spg);
  return Status::Failure(" The full symbol \"" + std::string(text::Trim(space_gen)) + "\" does not fit its group " +
                         group + " (" + std::to_string(number) + "): " + misfit);
}

}  // namespace

bool Wyckoff_Positions_Tabulated(const Spg_Record& spg) {
  tables::Build_Settings_Table();
  tables::Build_Wyckoff_Table();
  return Wyckoff_Row_Of_Setting(spg) > 0;
}

void Set_SpaceGroup(std::string_view space_gen, Spg_Record& spg, std::span<const std::string> gen,
                    int ngen, std::string_view mode_arg, bool force_hall) {
  Set_From(Symm_Error, detail::Set_SpaceGroup(space_gen, spg, gen, ngen, mode_arg, force_hall));
}

Status detail::Set_SpaceGroup(std::string_view space_gen, Spg_Record& spg,
                              std::span<const std::string> gen, int ngen,
                              std::string_view mode_arg, bool force_hall) {
  // 1. Reset (the operator texts' storage is kept for the new texts).
  std::vector<std::string> texts = std::move(spg.Sym_Op_Text);
  Clear_Record(spg);
  tables::Build_Settings_Table();
  tables::Build_Wyckoff_Table();
  Request q;
  q.space_gen = space_gen;
  q.texts_given = ngen >= 0 && static_cast<std::size_t>(ngen) <= gen.size();
  if (q.texts_given) q.texts = gen.subspan(0, static_cast<std::size_t>(ngen));

  // 2. Working symbol and mode.
  q.working = text::Upper_Case(text::Trim(space_gen));
  if (q.working.size() > 20) q.working.resize(20);
  Mode mode = Mode::Other;
  HM_Search hm;
  if (!mode_arg.empty()) {
    mode = Mode_Of(mode_arg);
    int n = 0;
    if (mode == Mode::HMS || (mode == Mode::ITC && !One_Number(q.working, n))) {
      hm = Settings_Row_By_HM(space_gen);
      q.row = hm.row;
      if (!q.row && mode == Mode::HMS)
        if (auto full = Full_Symbol_Group(space_gen, spg, gen, ngen, mode_arg, force_hall, texts)) return *full;
    } else if (mode == Mode::ITC) {
      q.row = Settings_Row_By_Number(n);
    } else if (mode == Mode::HAL) {
      q.row = Settings_Row_By_Hall(q.working);
    }
  } else {
    // 3. Kind of input.
    int n = 0;
    if (One_Number(q.working, n)) {
      if (n < 1 || n > 230) return Status::Failure(" Number of Space Group out of limits");
      q.row = Settings_Row_By_Number(n);
      if (q.row) q.working = Field(q.row->Hall_Symbol, 16);
      mode = Mode::HAL;
    } else if ((hm = Settings_Row_By_HM(space_gen)).row != nullptr) {
      q.row = hm.row;
      mode = Mode::HMS;
      if (force_hall || Is_Hall_Path_Row(q.row)) {
        mode = Mode::HAL;
        q.working = Field(q.row->Hall_Symbol, 16);
      }
    } else if (auto full = Full_Symbol_Group(space_gen, spg, gen, ngen, mode_arg, force_hall, texts)) {
      return *full;
    } else if (!hm.unknown_setting && (q.row = Settings_Row_By_Hall(q.working)) != nullptr) {
      mode = Mode::HAL;
      spg.Read_As_Hall = true;
    } else if (hm.unknown_setting) {
      mode = Mode::HMS;
    } else {
      mode = q.texts_given ? Mode::GEN : Mode::HAL;
      spg.Read_As_Hall = mode == Mode::HAL;
    }
  }
  if (mode == Mode::HMS) {
    // A suffix the table lacks names no setting; one it has is built from
    // the row's Hall symbol, and so are the settings whose Hermann-Mauguin
    // symbol gives other operators than the table's.
    if (hm.unknown_setting || (hm.suffix && !hm.row))
      return Status::Failure(" Setting not in the table of settings: " +
                             std::string(text::Trim(space_gen)));
    q.from_row_hall = q.row && (hm.suffix || Is_Hall_Path_Row(q.row));
  }

  // 4. The branch of the mode.
  Work w;
  Sym_Operator fixed_inversion;
  bool has_fixed_inversion = false;
  Status branch;
  if (mode == Mode::FIX)
    branch = From_Fixed_List(q, w, spg, fixed_inversion, has_fixed_inversion);
  else if (mode == Mode::GEN)
    branch = From_Generators(q, w, spg);
  else if (mode == Mode::HAL)
    branch = From_Hall_Symbol(q, w, spg);
  else if (mode == Mode::HMS)
    branch = From_HM_Symbol(q, w, spg);
  else if (mode == Mode::ITC)
    branch = From_Standard_Generators(q, w, spg);
  else
    branch = Status::Failure(" Problems in SpaceGroup");

  // 11. Completion.
  if (branch.failed()) return branch;
  const bool fixed = mode == Mode::FIX;
  Expand_Operators(w, fixed, spg, texts);

  if (mode == Mode::HAL && !q.row) Name_By_Operators(spg);
  Status status;
  if (spg.Laue_Class.empty() && spg.Point_Group.empty()) {
    std::string laue, pg;
    status = detail::Get_Laue_PG(spg, laue, pg);
    spg.Laue_Class = laue;
    spg.Point_Group = pg;
  }
  if (spg.Centre_Code == 0) {
    std::string inversion;
    if (fixed) {
      if (has_fixed_inversion) inversion = SymOp_To_Text(fixed_inversion);
    } else {
      inversion = spg.Sym_Op_Text[static_cast<std::size_t>(spg.Num_Ops)];
    }
    spg.Centrosymmetry =
        (text::Adjust_Left(spg.Centrosymmetry) + "  Gen(-1):" + inversion).substr(0, 80);
  }
  if (mode == Mode::GEN) {
    // A group that no Hall symbol and no setting names is still the group
    // of the generators: it is named "Unknown" and built all the same.
    if (detail::Hall_Symbol_From_Operators(spg).failed() && spg.HM_Symbol.empty()) {
      spg.HM_Symbol = "Unknown";
      spg.Setting_Choice = "User-";
    }
    // That naming clears whatever the point group reported.
    status = Status();
  }
  if (Status s = Fill_Wyckoff(spg, q.row); s.failed()) status = s;
  if (!spg.HM_Symbol.empty()) {
    for (std::size_t k = 1; k < spg.HM_Symbol.size(); ++k)
      if (spg.HM_Symbol[k] >= 'A' && spg.HM_Symbol[k] <= 'Z')
        spg.HM_Symbol[k] = static_cast<char>(spg.HM_Symbol[k] - 'A' + 'a');
  }
  return status;
}

}  // namespace orbelin::symmetry
