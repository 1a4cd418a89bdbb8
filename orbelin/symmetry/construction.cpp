#include "orbelin/symmetry/construction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "orbelin/symmetry/hall_parser.h"
#include "orbelin/symmetry/hall_writer.h"
#include "orbelin/symmetry/hm_parser.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/reduced_set.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/standard_generators.h"
#include "orbelin/tables/wyckoff_table.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

// Room of the work arrays for the operators a parser returns or a caller
// gives.
constexpr int kWorkOperators = 384;

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// The first n characters of s (fewer when s is shorter), trailing blanks
// dropped: the comparison of blank-padded fixed-length texts.
std::string Field(std::string_view s, std::size_t n) {
  std::string f(s.substr(0, std::min(n, s.size())));
  while (!f.empty() && f.back() == ' ') f.pop_back();
  return f;
}

// Reads the leading numbers of a text, stopping at the first word that is not
// a number; true when there is exactly one, an integer.
bool One_Number(std::string_view text, int& n) {
  std::vector<double> values;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && (text[p] == ' ' || text[p] == ',')) ++p;
    if (p >= text.size()) break;
    std::size_t e = p;
    while (e < text.size() && text[e] != ' ' && text[e] != ',') ++e;
    const std::string word(text.substr(p, e - p));
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') break;
    values.push_back(v);
    p = e;
  }
  if (values.size() != 1 || values[0] != std::floor(values[0]) || std::fabs(values[0]) > 1e6)
    return false;
  n = static_cast<int>(values[0]);
  return true;
}

const tables::Settings_Type* Row_By_Number(int n) {
  for (const tables::Settings_Type& r : tables::Settings_Table)
    if (r.Number == n) return &r;
  return nullptr;
}

// The first n characters of the texts, without trailing blanks, are equal;
// the letters of b are compared in capitals when `upper_b` is set.
// The first n characters of the texts, without trailing blanks, are equal;
// `key` is already cut and trimmed, and the letters of the row's text are
// compared in capitals when `upper_b` is set.
bool Same_Field(std::string_view key, std::string_view b, std::size_t n, bool upper_b) {
  if (b.size() > n || (!b.empty() && b.back() == ' '))
    b = text::Trim_Right(b.substr(0, std::min(n, b.size())));
  if (key.size() != b.size()) return false;
  for (std::size_t k = 0; k < key.size(); ++k) {
    char c = b[k];
    if (upper_b && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (key[k] != c) return false;
  }
  return true;
}

const tables::Settings_Type* Row_By_HM(std::string_view working) {
  const std::string_view key =
      text::Trim_Right(working.substr(0, std::min<std::size_t>(12, working.size())));
  if (key.empty()) return nullptr;
  for (const tables::Settings_Type& r : tables::Settings_Table)
    if (Same_Field(key, r.HM_Symbol, 12, false)) return &r;
  // The table writes hexagonal axes and origin choice 2 without a suffix, so
  // "R -3 C:H" and "P N N N:2" are the rows of "R -3 C" and "P N N N".
  const std::size_t n = key.size();
  if (n > 2 && key[n - 2] == ':' && (key[n - 1] == 'H' || key[n - 1] == '2'))
    return Row_By_HM(text::Trim_Right(key.substr(0, n - 2)));
  return nullptr;
}

const tables::Settings_Type* Row_By_Hall(std::string_view working) {
  const std::string_view key =
      text::Trim_Right(working.substr(0, std::min<std::size_t>(16, working.size())));
  if (key.empty()) return nullptr;
  for (const tables::Settings_Type& r : tables::Settings_Table)
    if (Same_Field(key, r.Hall_Symbol, 16, true)) return &r;
  return nullptr;
}

bool Is_Hall_Path_Row(const tables::Settings_Type* row) {
  if (!row || tables::Settings_Table.empty()) return false;
  const int k = static_cast<int>(row - tables::Settings_Table.data()) + 1;
  return std::find(tables::Hall_Path_Rows.begin(), tables::Hall_Path_Rows.end(), k) !=
         tables::Hall_Path_Rows.end();
}

void Copy_Row(const tables::Settings_Type& row, Spg_Record& spg) {
  spg.Number = row.Number;
  spg.HM_Symbol = Field(row.HM_Symbol, 20);
  spg.Hall_Symbol = Field(row.Hall_Symbol, 16);
  Laue_Class_Name(row.Laue_Index, spg.Laue_Class);
  Point_Group_Name(row.PG_Index, spg.Point_Group);
  spg.Setting_Choice = Field(row.Setting_Code, 5);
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

std::string Centrosymmetry_Text(int code) {
  switch (code) {
    case 0: return "Centric (-1 not at origin)";
    case 1: return "Acentric";
    case 2: return "Centric (-1 at origin)";
    default: return {};
  }
}

std::string Crystal_System_Name(int kind) {
  if (kind < 1 || kind > 7) return {};
  return std::string(Crystal_System_Names[kind - 1]);
}

void Copy_Lattice(Spg_Record& spg) {
  spg.Lattice_Letter = Current_Lattice.Letter;
  spg.Num_Lattice = Current_Lattice.Count;
  spg.Centring_Vectors.assign(Current_Lattice.Vectors.begin(),
                              Current_Lattice.Vectors.begin() + Current_Lattice.Count);
  if (Current_Lattice.Kind >= 1 && Current_Lattice.Kind <= 8)
    spg.Centring_Info = text::Adjust_Left(Lattice_Description_Texts[Current_Lattice.Kind - 1]);
}

Vec3F Reduced(Vec3F t) {
  for (float& x : t) {
    const float u = x + 10.0f;
    x = u - std::trunc(u);
  }
  return t;
}

// The work arrays of one construction.
struct Work {
  std::vector<Mat3I> rot = std::vector<Mat3I>(kWorkOperators);
  std::vector<Vec3F> tr = std::vector<Vec3F>(kWorkOperators);
  int count = 0;
  int generators = 0;
  int crystal_system = 0;
  int centre_code = 1;
  int lattice_kind = 0;
  std::string lattice_symbol = "  ";
  Vec3F centre{};
};

// Reads operator texts into the work arrays; stops at the first text that
// does not read (its message stays in Symm_Error).
bool Read_Operators(std::span<const std::string> texts, Work& w) {
  if (static_cast<int>(texts.size()) > kWorkOperators) {
    Symm_Error.set(" Too many operators: at most 384 can be given");
    return false;
  }
  for (std::size_t k = 0; k < texts.size(); ++k) {
    int start = 1;
    Parse_SymOp_Text(texts[k], start, w.rot[k], &w.tr[k], true);
    if (Symm_Error) return false;
  }
  w.count = static_cast<int>(texts.size());
  return true;
}

void Reduce(Work& w) {
  std::string letter;
  Reduced_Set_From_Operators(w.crystal_system, w.centre_code, w.lattice_kind, w.count, w.rot,
                             w.tr, w.lattice_symbol, w.centre, w.generators, letter);
}

// True when the reduced operators of a Hall symbol, with its centre of
// symmetry and lattice, form a group: no pure translation besides the
// lattice's among them, the rotations map the lattice onto itself, and the
// centre maps each operator (R, t) onto one of them, (R, s - R s - t) with s
// twice the centre.  The tabulated symbols always do; symbols such as
// "-P 4w", "B 2b -1u" or "C 3" bring further translations.
bool Closed_Under_Centre(const Work& w) {
  constexpr Mat3I identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int k = 1; k < w.count; ++k)
    if (w.rot[k] == identity) return false;
  // The rotations map the lattice onto itself ("C 3" does not).
  for (int l = 1; l < Current_Lattice.Count; ++l)
    for (int k = 1; k < w.count; ++k) {
      const Vec3F& v = Current_Lattice.Vectors[static_cast<std::size_t>(l)];
      Vec3F image{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) image[i] += static_cast<float>(w.rot[k][i][j]) * v[j];
      if (!Is_Lattice_Translation(image, Current_Lattice.Letter)) return false;
    }
  if (w.centre_code == 1) return true;
  const Vec3F s = w.centre_code == 0
                      ? Vec3F{2.0f * w.centre[0], 2.0f * w.centre[1], 2.0f * w.centre[2]}
                      : Vec3F{0.0f, 0.0f, 0.0f};
  for (int k = 0; k < w.count; ++k) {
    Vec3F t{};
    for (int i = 0; i < 3; ++i) {
      t[i] = s[i] - w.tr[k][i];
      for (int j = 0; j < 3; ++j) t[i] -= static_cast<float>(w.rot[k][i][j]) * s[j];
    }
    // The reduced set holds one operator per rotation: the conjugate must be
    // the operator of its rotation, most often the operator itself.
    int m = k;
    while (m < w.count && w.rot[m] != w.rot[k]) ++m;
    if (m == w.count) return false;
    const Vec3F d{t[0] - w.tr[m][0], t[1] - w.tr[m][1], t[2] - w.tr[m][2]};
    if (!Is_Lattice_Translation(d, Current_Lattice.Letter)) return false;
  }
  return true;
}

// The group of a Hall symbol that brings further translations: its
// operators, its centre and its centring vectors are completed as a list of
// generators; the translations they bring stand among the operators, as for
// any list of generators.
void Complete_With_Centre(Work& w) {
  std::vector<Mat3I> rot(w.rot.begin(), w.rot.begin() + w.count);
  std::vector<Vec3F> tr(w.tr.begin(), w.tr.begin() + w.count);
  if (w.centre_code != 1) {
    rot.push_back(Mat3I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});
    tr.push_back(w.centre_code == 0
                     ? Vec3F{2.0f * w.centre[0], 2.0f * w.centre[1], 2.0f * w.centre[2]}
                     : Vec3F{0.0f, 0.0f, 0.0f});
  }
  for (int l = 1; l < Current_Lattice.Count; ++l) {
    rot.push_back(Mat3I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    tr.push_back(Current_Lattice.Vectors[static_cast<std::size_t>(l)]);
  }
  if (rot.size() > w.rot.size()) return;
  w.count = static_cast<int>(rot.size());
  std::copy(rot.begin(), rot.end(), w.rot.begin());
  std::copy(tr.begin(), tr.end(), w.tr.begin());
  Reduce(w);
}

// The fields the GEN, HAL and ITC branches share.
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

// Component-wise equality of two reduced translations, modulo 1.
bool Same_Translation(const Vec3F& a, const Vec3F& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = std::fabs(a[i] - b[i]);
    if (d > 1.0e-4f && std::fabs(d - 1.0f) > 1.0e-4f) return false;
  }
  return true;
}

// v in 24ths, when every component is a whole number of 24ths.
bool To_24ths(const Vec3F& v, Vec3I& out) {
  for (int i = 0; i < 3; ++i) {
    const float u = 24.0f * v[i];
    const long n = std::lround(u);
    if (std::fabs(u - static_cast<float>(n)) > 1.0e-3f) return false;
    out[i] = static_cast<int>(((n % 24) + 24) % 24);
  }
  return true;
}

// The smallest code of w (in [0, 1)) plus each centring vector, modulo 1, in
// 24ths; -1 when w is not in 24ths.
long Canonical_24ths(const Vec3F& w, const std::vector<Vec3I>& centring24) {
  Vec3I t{};
  if (!To_24ths(w, t)) return -1;
  long best = -1;
  for (const Vec3I& c : centring24) {
    long key = 0;
    for (int i = 0; i < 3; ++i) key = key * 24 + (t[i] + c[i]) % 24;
    if (best < 0 || key < best) best = key;
  }
  return best;
}

// The text of a coordinate map x -> W x + w, kept once written when the
// constants are 24ths.
std::string Position_Text(const Mat3I& W, const Vec3F& w) {
  static std::unordered_map<long long, std::string> cache;
  long long key = 0;
  bool cacheable = true;
  for (const auto& row : W)
    for (int v : row) {
      if (v < -3 || v > 3) cacheable = false;
      key = key * 7 + (v + 3);
    }
  for (float t : w) {
    const float u = 24.0f * t;
    const long n = std::lround(u);
    if (n < 0 || n > 23 || std::fabs(u - static_cast<float>(n)) > 1.0e-4f) cacheable = false;
    key = key * 24 + n;
  }
  auto write = [&]() {
    Mat3F md{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) md[r][c] = static_cast<float>(W[r][c]);
    return Coord_Text(md, w).substr(0, 40);
  };
  if (!cacheable) return write();
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, write()).first;
  return it->second;
}

// The orbit of one Wyckoff position: the position text as the table gives it,
// then the text of each distinct image under the operators without centring
// translation.  Images are compared as maps (their coefficient matrix and
// their reduced constants, also after each centring vector), which is what
// the comparison of their texts decides; texts are written for the images
// kept only.
void Fill_Orbit(const Spg_Record& spg, std::string_view position, Wyckoff_Position& pos) {
  for (int k = 0; k < pos.Num_Orbit; ++k) pos.Orbit_Text[static_cast<std::size_t>(k)].clear();
  pos.Num_Orbit = 0;
  const std::string text = text::Adjust_Left(position);
  if (text.empty()) return;
  pos.Orbit_Text[0] = text;
  pos.Num_Orbit = 1;
  const Error_State saved = Symm_Error;
  Mat3I W{};
  Vec3F w{};
  int start = 1;
  Parse_SymOp_Text(text, start, W, &w, false);
  Symm_Error = saved;  // a coordinate triple is no operator: not an error here
  struct Image {
    Mat3I W;
    Vec3F w;
    long code;
    long key;  // translation modulo the centring, in 24ths; -1 when not in 24ths
  };
  // Centring vectors in 24ths, when they all are.
  std::vector<Vec3I> centring24;
  bool exact = true;
  for (int l = 0; l < spg.Num_Lattice && exact; ++l) {
    Vec3I v{};
    exact = To_24ths(spg.Centring_Vectors[static_cast<std::size_t>(l)], v);
    centring24.push_back(v);
  }
  auto code_of = [](const Mat3I& m) {
    long c = 0;
    for (const auto& row : m)
      for (int v : row) c = c * 16 + (v & 15);
    return c;
  };
  std::vector<Image> kept;
  kept.reserve(Wyckoff_Position::max_orbit);
  const Vec3F w0 = Reduced(w);
  kept.push_back({W, w0, code_of(W), exact ? Canonical_24ths(w0, centring24) : -1});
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
    im.w = Reduced(im.w);
    im.code = code_of(im.W);
    bool repeat = false;
    im.key = exact ? Canonical_24ths(im.w, centring24) : -1;
    if (im.key >= 0) {
      for (const Image& k : kept)
        if (k.code == im.code && k.key == im.key && k.W == im.W) {
          repeat = true;
          break;
        }
    } else {
      for (int l = 0; l < spg.Num_Lattice && !repeat; ++l) {
        Vec3F u = im.w;
        if (l > 0) {
          for (int i = 0; i < 3; ++i) u[i] += spg.Centring_Vectors[static_cast<std::size_t>(l)][i];
          u = Reduced(u);
        }
        for (const Image& k : kept)
          if (k.code == im.code && k.W == im.W && Same_Translation(k.w, u)) {
            repeat = true;
            break;
          }
      }
    }
    if (repeat) continue;
    if (pos.Num_Orbit >= Wyckoff_Position::max_orbit) {
      Symm_Error.set(" Too many positions in a Wyckoff orbit");
      return;
    }
    kept.push_back(im);
    pos.Orbit_Text[static_cast<std::size_t>(pos.Num_Orbit++)] = Position_Text(im.W, im.w);
  }
}

// The Wyckoff block last computed for each row of the Wyckoff table, with the
// operators and centring it was computed from: programs build the same few
// groups again and again.
struct Wyckoff_Memo {
  std::vector<Sym_Operator> ops;
  std::vector<Vec3F> centring;
  std::vector<Wyckoff_Position> positions;
};

// The Wyckoff row of the record's setting: by its symbol, or else by the
// symbol of another settings row of the same group and Hall symbol, which is
// the same setting written differently (the old cubic spellings "P M 3",
// "F D 3 M", and "C C C B:1" beside "C C C A:1").
int Wyckoff_Row_Of_Setting(const Spg_Record& spg) {
  const std::string key = Upper(Field(spg.HM_Symbol, 12));
  if (key.empty()) return 0;
  if (const int row = tables::Wyckoff_Row_Of(key)) return row;
  if (spg.Number <= 0) return 0;
  const std::string hall = text::Adjust_Left(spg.Hall_Symbol);
  if (hall.empty()) return 0;
  for (const tables::Settings_Type& r : tables::Settings_Table)
    if (r.Number == spg.Number && text::Trim_Right(r.Hall_Symbol) == hall)
      if (const int row = tables::Wyckoff_Row_Of(r.HM_Symbol)) return row;
  return 0;
}

void Fill_Wyckoff(Spg_Record& spg) {
  const int row = Wyckoff_Row_Of_Setting(spg);
  if (row < 1 || row > static_cast<int>(tables::Wyckoff_Table.size())) return;
  const tables::Wyckoff_Type& w = tables::Wyckoff_Table[static_cast<std::size_t>(row - 1)];
  spg.Num_Wyckoff = std::min(w.Num_Special, Spg_Record::max_wyckoff);

  static std::vector<Wyckoff_Memo> memo(tables::Wyckoff_Table_Rows);
  Wyckoff_Memo& m = memo[static_cast<std::size_t>(row - 1) % memo.size()];
  const std::size_t nops = static_cast<std::size_t>(
      spg.Num_Lattice > 0 ? spg.Multiplicity / spg.Num_Lattice : spg.Multiplicity);
  const bool same = m.positions.size() == static_cast<std::size_t>(spg.Num_Wyckoff) &&
                    m.ops.size() == nops && m.centring == spg.Centring_Vectors &&
                    std::equal(m.ops.begin(), m.ops.end(), spg.Sym_Op.begin());
  if (same) {
    for (int l = 0; l < spg.Num_Wyckoff; ++l) {
      const Wyckoff_Position& from = m.positions[static_cast<std::size_t>(l)];
      Wyckoff_Position& pos = spg.Wyckoff[static_cast<std::size_t>(l)];
      for (int k = 0; k < from.Num_Orbit; ++k)
        pos.Orbit_Text[static_cast<std::size_t>(k)] = from.Orbit_Text[static_cast<std::size_t>(k)];
      pos.Num_Orbit = from.Num_Orbit;
      pos.Multiplicity = from.Multiplicity;
    }
    return;
  }
  const Error_State before = Symm_Error;
  for (int l = 0; l < spg.Num_Wyckoff; ++l) {
    Wyckoff_Position& pos = spg.Wyckoff[static_cast<std::size_t>(l)];
    if (l < static_cast<int>(w.Special_Pos.size())) Fill_Orbit(spg, w.Special_Pos[l], pos);
    pos.Multiplicity = spg.Num_Lattice * pos.Num_Orbit;
  }
  if (Symm_Error.flag && !before.flag) {
    m = Wyckoff_Memo{};
    return;
  }
  m.ops.assign(spg.Sym_Op.begin(), spg.Sym_Op.begin() + static_cast<std::ptrdiff_t>(nops));
  m.centring = spg.Centring_Vectors;
  m.positions.assign(spg.Wyckoff.begin(), spg.Wyckoff.begin() + spg.Num_Wyckoff);
}

// Operator texts of the translations in 24ths are kept once written: every
// construction writes the same few hundred texts again.
const std::string& Operator_Text(const Sym_Operator& op, std::string& scratch) {
  static std::unordered_map<long, std::string> cache;
  long key = 0;
  bool cacheable = true;
  for (const auto& row : op.Rot)
    for (int v : row) {
      if (v < -1 || v > 1) cacheable = false;
      key = key * 3 + (v + 1);
    }
  for (float t : op.Tr) {
    const float u = 24.0f * t;
    const long n = std::lround(u);
    if (n < 0 || n > 23 || std::fabs(u - static_cast<float>(n)) > 1.0e-4f) cacheable = false;
    key = key * 24 + n;
  }
  if (!cacheable) {
    scratch = SymOp_To_Text(op);
    return scratch;
  }
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, SymOp_To_Text(op)).first;
  return it->second;
}

// The cleared record, written in place: the storage of the operator arrays is
// kept for the next construction.
void Clear_Record(Spg_Record& spg) {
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
}

}  // namespace

void Set_SpaceGroup(std::string_view space_gen, Spg_Record& spg, std::span<const std::string> gen,
                    int ngen, std::string_view mode_arg, bool force_hall) {
  // 1. Reset.
  Clear_Record(spg);
  Init_Err_Symm();
  tables::Build_Settings_Table();
  tables::Build_Wyckoff_Table();
  const bool gen_given = ngen >= 0 && static_cast<std::size_t>(ngen) <= gen.size();
  const std::span<const std::string> texts =
      gen_given ? gen.subspan(0, static_cast<std::size_t>(ngen)) : std::span<const std::string>{};

  // 2. Working symbol and mode.
  std::string working = Upper(text::Adjust_Left(space_gen));
  if (working.size() > 20) working.resize(20);
  std::string mode;
  const tables::Settings_Type* row = nullptr;
  if (!mode_arg.empty()) {
    mode = Upper(text::Adjust_Left(mode_arg)).substr(0, 3);
    if (mode == "HMS") {
      row = Row_By_HM(working);
    } else if (mode == "ITC") {
      int n = 0;
      row = One_Number(working, n) ? Row_By_Number(n) : Row_By_HM(working);
    } else if (mode == "HAL") {
      row = Row_By_Hall(working);
    }
  } else {
    // 3. Kind of input.
    int n = 0;
    if (One_Number(working, n)) {
      if (n < 1 || n > 230) {
        Symm_Error.set(" Number of Space Group out of limits");
        return;
      }
      row = Row_By_Number(n);
      if (row) working = Field(row->Hall_Symbol, 16);
      mode = "HAL";
    } else if ((row = Row_By_HM(working)) != nullptr) {
      mode = "HMS";
      if (force_hall || Is_Hall_Path_Row(row)) {
        mode = "HAL";
        working = Field(row->Hall_Symbol, 16);
      }
    } else if ((row = Row_By_Hall(working)) != nullptr) {
      mode = "HAL";
    } else {
      mode = gen_given ? "GEN" : "HAL";
    }
  }

  Work w;
  Error_State parser_error;  // an error of the symbol parser, kept past the copy of the row
  const Sym_Operator* fixed_inversion = nullptr;
  std::vector<Sym_Operator> fixed_ops;

  if (mode == "FIX") {
    if (!gen_given) {
      Symm_Error.set(" Generators should be provided if FIX option is Used");
      return;
    }
    if (!Read_Operators(texts, w)) return;
    w.generators = w.count - 1;
    int kind_cs = 0, code = 1, kind_lat = 0;
    std::string lat_symbol, letter;
    Vec3F centre{};
    const std::string first = space_gen.empty() ? std::string(" ") : std::string(1, space_gen[0]);
    const std::string given = (first == "P" || first == "p" || first == " ") ? std::string() : first;
    Lattice_Type_From_Ops(kind_cs, code, kind_lat, w.count,
                          std::span<const Mat3I>(w.rot.data(), w.count),
                          std::span<const Vec3F>(w.tr.data(), w.count), lat_symbol, centre, letter,
                          given);
    if (Symm_Error) parser_error = Symm_Error;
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
    for (int k = 0; k < w.count; ++k) {
      fixed_ops.push_back(Sym_Operator{w.rot[k], w.tr[k]});
    }
    for (const Sym_Operator& op : fixed_ops)
      if (op.Rot == Mat3I{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}) fixed_inversion = &op;
  } else if (mode == "GEN") {
    if (!gen_given) {
      Symm_Error.set(" Generators should be provided in GEN calling Set_SpaceGroup");
      return;
    }
    for (const std::string& t : texts) {
      bool ok = false;
      SymOp_Element_Symbol(t, ok);
      if (!ok) return;
    }
    std::string symbol;
    std::vector<std::string> copy(texts.begin(), texts.end());
    Symbol_From_Generators(copy, static_cast<int>(copy.size()), symbol);
    Init_Err_Symm();
    spg.Gen_Symbol = symbol.substr(0, 90);  // the record's text of 90 characters
    if (!Read_Operators(texts, w)) return;
    Reduce(w);
    if (Symm_Error) parser_error = Symm_Error;
    spg.Setting_Type = "Non-Conventional (user-given operators)";
    Common_Fields(w, spg);
  } else if (mode == "HAL") {
    int parts = 0;
    Operators_From_Hall(w.crystal_system, w.centre_code, w.lattice_kind, w.count, w.rot, w.tr,
                        w.lattice_symbol, w.centre, parts, working);
    // A tabulated Hall symbol always gives a group; another one is checked.
    if (!Symm_Error && !row && !Closed_Under_Centre(w)) Complete_With_Centre(w);
    w.generators = parts;
    if (Symm_Error) parser_error = Symm_Error;
    if (row) {
      Copy_Row(*row, spg);
    } else {
      spg.Hall_Symbol = Field(working, 16);
    }
    spg.Setting_Type = "Generated from Hall symbol";
    Common_Fields(w, spg);
  } else if (mode == "HMS") {
    w.centre = {0.0f, 0.0f, 0.0f};
    const std::string given(space_gen);
    if (given.find(':') != std::string::npos && row) {
      int parts = 0;
      Operators_From_Hall(w.crystal_system, w.centre_code, w.lattice_kind, w.count, w.rot, w.tr,
                          w.lattice_symbol, w.centre, parts, Field(row->Hall_Symbol, 16));
      w.generators = parts;
      if (Symm_Error) parser_error = Symm_Error;
      Copy_Row(*row, spg);
      spg.Setting_Type = "Generated from Hall symbol";
    } else {
      const std::string before = given.substr(0, given.find(':'));
      Generators_From_HM_Symbol(w.crystal_system, w.centre_code, w.lattice_kind, w.count, w.rot,
                                w.tr, w.lattice_symbol, before);
      if (Symm_Error) parser_error = Symm_Error;
      if (row) {
        Copy_Row(*row, spg);
        w.generators = Generator_Count_Of_Number(row->Number);
      } else {
        spg.HM_Symbol = text::Adjust_Left(given).substr(0, 20);
        w.generators = 0;
      }
      spg.Setting_Type = "IT (Generated from Hermann-Mauguin symbol)";
    }
    Common_Fields(w, spg);
  } else if (mode == "ITC") {
    std::string padded = working;
    padded.resize(20, ' ');
    std::string list;
    tables::Standard_Group_Generators(padded, list, 130);
    if (tables::Spg_Tables_Error.flag) {
      Symm_Error.set(" Problems in SpaceGroup: " + text::Adjust_Left(working) +
                     " => the HM symbol or the number is incorrect ");
      return;
    }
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
    if (!Read_Operators(pieces, w)) return;
    Reduce(w);
    if (Symm_Error) parser_error = Symm_Error;
    if (row) {
      Copy_Row(*row, spg);
      spg.Setting_Type = "Generated from explicit IT generators";
    } else {
      spg.HM_Symbol = text::Adjust_Left(space_gen).substr(0, 20);
    }
    Common_Fields(w, spg);
  } else {
    Symm_Error.set(" Problems in SpaceGroup");
    return;
  }

  // 11. Completion.  A parser's error is kept although copying the row may
  // have cleared the error state.
  if (parser_error.flag) Symm_Error = parser_error;
  if (Symm_Error) return;

  spg.Hexagonal_Axes = false;
  for (int k = 1; k < spg.Num_Ops; ++k) {
    for (int col = 0; col < 2; ++col) {
      int s = 0;
      for (int i = 0; i < 3; ++i) s += std::abs(w.rot[k][i][col]);
      if (s > 1) spg.Hexagonal_Axes = true;
    }
  }
  Current_Hexagonal = spg.Hexagonal_Axes;

  const bool fixed = mode == "FIX";
  const int nops = spg.Num_Ops;
  if (fixed) spg.Multiplicity = nops;
  else if (spg.Centre_Code == 1) spg.Multiplicity = nops * spg.Num_Lattice;
  else spg.Multiplicity = 2 * nops * spg.Num_Lattice;
  spg.Sym_Op.reserve(static_cast<std::size_t>(spg.Multiplicity));
  for (int k = 0; k < nops; ++k) spg.Sym_Op.push_back(Sym_Operator{w.rot[k], w.tr[k]});
  if (!fixed) {
    if (spg.Centre_Code != 1) {
      const Vec3F c = spg.Centre_Code == 0 ? spg.Centre_Coord : Vec3F{0.0f, 0.0f, 0.0f};
      for (int k = 0; k < nops; ++k) {
        Sym_Operator op;
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) op.Rot[i][j] = -w.rot[k][i][j];
          op.Tr[i] = 2.0f * c[i] - w.tr[k][i];
        }
        op.Tr = Reduced(op.Tr);
        spg.Sym_Op.push_back(op);
      }
    }
    const std::size_t base = spg.Sym_Op.size();
    for (int l = 1; l < spg.Num_Lattice; ++l) {
      for (std::size_t k = 0; k < base; ++k) {
        Sym_Operator op = spg.Sym_Op[k];
        for (int i = 0; i < 3; ++i) op.Tr[i] += spg.Centring_Vectors[l][i];
        op.Tr = Reduced(op.Tr);
        spg.Sym_Op.push_back(op);
      }
    }
  }
  spg.Multiplicity = static_cast<int>(spg.Sym_Op.size());
  spg.Sym_Op_Text.reserve(spg.Sym_Op.size());
  std::string scratch;
  for (const Sym_Operator& op : spg.Sym_Op)
    spg.Sym_Op_Text.push_back(Operator_Text(op, scratch).substr(0, 50));

  if (!row) {
    std::string laue, pg;
    Get_Laue_PG(spg, laue, pg);
    spg.Laue_Class = laue;
    spg.Point_Group = pg;
  }
  if (spg.Centre_Code == 0) {
    std::string inversion;
    if (fixed) {
      if (fixed_inversion) inversion = SymOp_To_Text(*fixed_inversion);
    } else {
      inversion = spg.Sym_Op_Text[static_cast<std::size_t>(nops)];
    }
    spg.Centrosymmetry =
        (text::Adjust_Left(spg.Centrosymmetry) + "  Gen(-1):" + inversion).substr(0, 80);
  }
  if (mode == "GEN") {
    Hall_Symbol_From_Operators(spg);
    if (Symm_Error) return;
  }
  Fill_Wyckoff(spg);
  if (!spg.HM_Symbol.empty()) {
    for (std::size_t k = 1; k < spg.HM_Symbol.size(); ++k)
      if (spg.HM_Symbol[k] >= 'A' && spg.HM_Symbol[k] <= 'Z')
        spg.HM_Symbol[k] = static_cast<char>(spg.HM_Symbol[k] - 'A' + 'a');
  }
}

}  // namespace orbelin::symmetry
