#include "orbelin/symmetry/setting_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/symmetry/hall_parser.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/symbol_index.h"

namespace orbelin::symmetry {

namespace {

// The first row of each Hermann-Mauguin symbol and of each Hall symbol (in
// capitals).
using Setting_Index = text::Lazy_Symbol_Index<2048>;

std::string_view HM_Of(int k) {
  return tables::Settings_Table[static_cast<std::size_t>(k)].HM_Symbol;
}
std::string_view Hall_Of(int k) {
  return tables::Settings_Table[static_cast<std::size_t>(k)].Hall_Symbol;
}

// The keys are read from the table: it must be there (a release empties it).
int Settings_Row_Count() {
  tables::Build_Settings_Table();
  return static_cast<int>(tables::Settings_Table.size());
}
Setting_Index& HM_Index() {
  static Setting_Index index(false);
  return index;
}
Setting_Index& Hall_Index() {
  static Setting_Index index(true);
  return index;
}

const tables::Settings_Type* Row(int k) {
  tables::Build_Settings_Table();
  return &tables::Settings_Table[static_cast<std::size_t>(k)];
}

const tables::Settings_Type* Find_HM(std::string_view key) {
  const int k = HM_Index().Find(key, Settings_Row_Count(), HM_Of);
  return k < 0 ? nullptr : Row(k);
}

// An operator packed into 64 bits: rotation entries -1..1 in two bits each,
// translations in 24ths in five bits each; -1 when an entry is outside.
std::int64_t Pack(const Mat3I& r, const Vec3I& t) {
  std::int64_t key = 0;
  for (const auto& row : r)
    for (int v : row) {
      if (v < -1 || v > 1) return -1;
      key = key * 4 + (v + 1);
    }
  for (int c : t) key = key * 32 + c;
  return key;
}

std::uint64_t Hash(const Operator_Set& keys) {
  std::uint64_t h = 1469598103934665603ULL;
  for (std::int64_t k : keys) h = (h ^ static_cast<std::uint64_t>(k)) * 1099511628211ULL;
  return h;
}

struct Row_Groups {
  std::unordered_multimap<std::uint64_t, int> by_hash;  // hash -> row index (0-based)
  std::vector<Operator_Set> keys;                       // per row
};

const Row_Groups& Groups_Of_Rows() {
  static const Row_Groups groups = [] {
    Row_Groups g;
    tables::Build_Settings_Table();
    g.keys.resize(tables::Settings_Table.size());
    for (std::size_t k = 0; k < tables::Settings_Table.size(); ++k) {
      Hall_Group group;
      if (detail::Read_Hall_Group(tables::Settings_Table[k].Hall_Symbol, group).failed()) continue;
      g.keys[k] = Operator_Set_Of(group);
      if (g.keys[k].empty()) continue;
      g.by_hash.emplace(Hash(g.keys[k]), static_cast<int>(k));
    }
    return g;
  }();
  return groups;
}

}  // namespace

std::string Normalized_HM_Symbol(std::string_view symbol) {
  std::string out;
  bool blank = false;
  for (char c : text::Trim(symbol)) {
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (c == ':') {
      blank = false;
      out += ':';
      continue;
    }
    if (blank && !out.empty() && out.back() != ':') out += ' ';
    blank = false;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

namespace {

// A normalised Hermann-Mauguin symbol in its parts: the lattice letter, the
// symmetry directions and the setting suffix (with its ":"); which of the
// directions a short symbol writes as its plane alone (an axis over a plane,
// but for the principal axis of a tetragonal or hexagonal symbol); and
// whether it is a cubic symbol.  `valid` is false when the symbol is no
// lattice letter and directions, or a full monoclinic symbol (two
// directions "1"), which the table holds.
struct HM_Parts {
  bool valid = false, cubic = false;
  std::string lattice, suffix;
  std::vector<std::string> dirs;
  std::vector<bool> shortened;
};

HM_Parts Parts_Of(std::string_view symbol) {
  HM_Parts p;
  const std::string key = Normalized_HM_Symbol(symbol);
  const std::size_t colon = key.find(':');
  const std::string body = key.substr(0, colon);
  p.suffix = colon == std::string::npos ? std::string() : key.substr(colon);
  std::vector<std::string> parts;
  for (std::size_t at = 0; at < body.size();) {
    const std::size_t blank = std::min(body.find(' ', at), body.size());
    parts.push_back(body.substr(at, blank - at));
    at = blank + 1;
  }
  // A lattice letter and one to three directions.
  if (parts.size() < 2 || parts.size() > 4 || parts[0].size() != 1 ||
      std::string_view("PABCIRF").find(parts[0][0]) == std::string_view::npos)
    return p;
  p.lattice = parts[0];
  p.dirs.assign(parts.begin() + 1, parts.end());
  if (std::count(p.dirs.begin(), p.dirs.end(), "1") >= 2) return p;
  p.cubic = p.dirs.size() >= 2 && (p.dirs[1] == "3" || p.dirs[1] == "-3");
  const bool principal = !p.cubic && (p.dirs[0][0] == '4' || p.dirs[0][0] == '6');
  for (std::size_t k = 0; k < p.dirs.size(); ++k)
    p.shortened.push_back(p.dirs[k].find('/') != std::string::npos && !(k == 0 && principal));
  p.valid = true;
  return p;
}

// The lattice direction of position k of a symbol whose directions are
// `dirs`: x, y, z of an orthorhombic symbol; [001], [100], [1-10] of a
// tetragonal, trigonal or hexagonal one ([1-10] for the second direction on
// rhombohedral axes); [001], [111], [1-10] of a cubic one.
Vec3I Symbol_Direction(const HM_Parts& p, std::size_t k) {
  const std::string_view first = p.dirs[0];
  const bool axial = !p.cubic && first.find_first_of("346") != std::string_view::npos;
  if (p.cubic || axial) {
    if (k == 0) return {0, 0, 1};
    if (p.cubic && k == 1) return {1, 1, 1};
    if (k == 1 && !(p.suffix == ":R")) return {1, 0, 0};
    return {1, -1, 0};
  }
  Vec3I d{0, 0, 0};
  d[k] = 1;
  return d;
}

// The screw components m (0 .. n-1, a rotation n_m) of the proper n-fold
// rotations of the group along d, each taken in the sense of the rotation
// that turns x into y about [001] (n above 2).  The intrinsic translation
// of (R, t) is (1/n) sum of R^j t, j < n: m/n of d.
std::vector<int> Screws_Along(const Spg_Record& group, const Vec3I& d, int n) {
  std::vector<int> found;
  int c = 0;
  while (d[c] == 0) ++c;
  for (const Sym_Operator& op : group.Sym_Op) {
    const Mat3I& r = op.Rot;
    Vec3I t{};
    if (Rotate_24ths(r, d) != d || math::Det3_I(r) != 1 || Rotation_Order(r) != n || !To_24ths(op.Tr, t)) continue;
    Vec3I sum = t, term = t;
    for (int j = 1; j < n; ++j) {
      term = Rotate_24ths(r, term);
      for (int i = 0; i < 3; ++i) sum[i] += term[i];
    }
    const int m = sum[c] / (24 * d[c]);  // sum = 24 m d
    int screw = ((m % n) + n) % n;
    if (n > 2 && r[1][0] < 0) screw = (n - screw) % n;
    if (std::find(found.begin(), found.end(), screw) == found.end()) found.push_back(screw);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string Direction_Text(const Vec3I& d) {
  std::string t = "[";
  for (int v : d) t += v < 0 ? "-" + std::to_string(-v) : std::to_string(v);
  return t + "]";
}

std::string Axis_Text(int n, int m) { return std::to_string(n) + (m == 0 ? "" : std::to_string(m)); }

}  // namespace

std::string Short_HM_Symbol(std::string_view symbol) {
  const HM_Parts p = Parts_Of(symbol);
  if (!p.valid || std::find(p.shortened.begin(), p.shortened.end(), true) == p.shortened.end()) return {};
  std::string out = p.lattice;
  for (std::size_t k = 0; k < p.dirs.size(); ++k)
    out += ' ' + (p.shortened[k] ? p.dirs[k].substr(p.dirs[k].find('/') + 1) : p.dirs[k]);
  return out + p.suffix;
}

std::string Full_HM_Symbol_Misfit(std::string_view symbol, const Spg_Record& group) {
  const HM_Parts p = Parts_Of(symbol);
  if (!p.valid) return {};
  for (std::size_t k = 0; k < p.dirs.size(); ++k) {
    if (!p.shortened[k]) continue;
    const std::string axis = p.dirs[k].substr(0, p.dirs[k].find('/'));
    const Vec3I d = Symbol_Direction(p, k);
    const bool digits = (axis.size() == 1 || axis.size() == 2) &&
                        std::all_of(axis.begin(), axis.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int n = digits ? axis[0] - '0' : 0;
    const int m = digits && axis.size() == 2 ? axis[1] - '0' : 0;
    const std::vector<int> screws = n >= 2 && m < n ? Screws_Along(group, d, n) : std::vector<int>{};
    if (std::find(screws.begin(), screws.end(), m) != screws.end()) continue;
    if (screws.empty()) return "it has no axis " + axis + " along " + Direction_Text(d);
    std::string has;
    for (int s : screws) has += (has.empty() ? "" : " and ") + Axis_Text(n, s);
    return "its axis along " + Direction_Text(d) + " is " + has + ", not " + axis;
  }
  return {};
}

HM_Search Settings_Row_By_HM(std::string_view symbol) {
  HM_Search found;
  const std::string key = Normalized_HM_Symbol(symbol);
  if (key.empty()) return found;
  if (const tables::Settings_Type* row = Find_HM(key)) {
    found.row = row;
    found.suffix = key.find(':') != std::string::npos;
    return found;
  }
  const std::size_t colon = key.find(':');
  if (colon == std::string::npos) return found;
  found.suffix = true;
  const std::string bare = key.substr(0, colon);
  const std::string suffix = key.substr(colon + 1);
  const tables::Settings_Type* bare_row = Find_HM(bare);
  if (!bare_row) return found;
  // The bare row stands for hexagonal axes and for origin choice 2, where
  // the group has the other choice too.
  if ((suffix == "H" && Find_HM(bare + ":R")) || (suffix == "2" && Find_HM(bare + ":1")))
    found.row = bare_row;
  else
    found.unknown_setting = true;
  return found;
}

const tables::Settings_Type* Settings_Row_By_Hall(std::string_view symbol) {
  std::string_view key = text::Trim(symbol);
  key = text::Trim_Right(key.substr(0, std::min<std::size_t>(16, key.size())));
  if (key.empty()) return nullptr;
  const int k = Hall_Index().Find(text::Upper_Case(key), Settings_Row_Count(), Hall_Of);
  return k < 0 ? nullptr : Row(k);
}

const tables::Settings_Type* Settings_Row_By_Number(int number) {
  // Rows are sorted by number.
  tables::Build_Settings_Table();
  const auto it =
      std::lower_bound(tables::Settings_Table.begin(), tables::Settings_Table.end(), number,
                       [](const tables::Settings_Type& r, int n) { return r.Number < n; });
  return it != tables::Settings_Table.end() && it->Number == number ? &*it : nullptr;
}

int Settings_Row_Index(const tables::Settings_Type* row) {
  if (!row || tables::Settings_Table.empty()) return 0;
  return static_cast<int>(row - tables::Settings_Table.data()) + 1;
}

namespace {

Operator_Set Sorted_Set(Operator_Set keys) {
  std::sort(keys.begin(), keys.end());
  const std::size_t n = keys.size();
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  if (keys.size() != n) return {};  // a list with repeats is no group's list
  return keys;
}

}  // namespace

Operator_Set Operator_Set_Of(std::span<const Sym_Operator> ops) {
  Operator_Set keys;
  keys.reserve(ops.size());
  for (const Sym_Operator& op : ops) {
    Vec3I t{};
    if (!To_24ths(op.Tr, t)) return {};
    const std::int64_t key = Pack(op.Rot, t);
    if (key < 0) return {};
    keys.push_back(key);
  }
  return Sorted_Set(std::move(keys));
}

Operator_Set Operator_Set_Of(std::span<const Seitz_Operator> ops) {
  Operator_Set keys;
  keys.reserve(ops.size());
  for (const Seitz_Operator& op : ops) {
    const std::int64_t key = Pack(op.rot, Mod24(op.tr));
    if (key < 0) return {};
    keys.push_back(key);
  }
  return Sorted_Set(std::move(keys));
}

Operator_Set Operator_Set_Of(const Hall_Group& g) {
  std::vector<Seitz_Operator> all;
  const std::span<const Vec3I> centring = Centring_24ths(g.lattice_kind);
  auto add = [&](const Mat3I& r, const Vec3I& t) {
    all.push_back({r, Mod24(t)});
    for (const Vec3I& c : centring)
      all.push_back({r, Mod24({t[0] + c[0], t[1] + c[1], t[2] + c[2]})});
  };
  for (int k = 0; k < g.count; ++k) {
    const Seitz_Operator& op = g.ops[static_cast<std::size_t>(k)];
    add(op.rot, op.tr);
    if (g.centre_code != 1) {
      const Vec3I s = g.centre_code == 0 ? g.inversion : Vec3I{0, 0, 0};
      add(Negated(op.rot), {s[0] - op.tr[0], s[1] - op.tr[1], s[2] - op.tr[2]});
    }
  }
  return Operator_Set_Of(std::span<const Seitz_Operator>(all));
}

const tables::Settings_Type* Settings_Row_Of_Operators(const Operator_Set& set) {
  if (set.empty()) return nullptr;
  const Row_Groups& groups = Groups_Of_Rows();
  const auto [first, last] = groups.by_hash.equal_range(Hash(set));
  int best = -1;
  for (auto it = first; it != last; ++it)
    if (groups.keys[static_cast<std::size_t>(it->second)] == set && (best < 0 || it->second < best))
      best = it->second;
  return best < 0 ? nullptr : &tables::Settings_Table[static_cast<std::size_t>(best)];
}

}  // namespace orbelin::symmetry
