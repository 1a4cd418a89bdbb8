/*
 * Reads a SHELX instruction file into a cell, a space group and an atom list. The raw lines are
 * first joined into logical lines; small readers then each search for their instruction and report
 * its position through `start`. Read_Shx_Structure runs them in the order cell, symmetry,
 * scattering types, free variables, atoms, because the atom lines refer to the types by number and
 * to the free variables by code, and their equivalent U needs the cell. Faults go to the global
 * Format_Error, where the atom step keeps an earlier message.
 */
#include "orbelin/formats/shelx_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/atom_conventions.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/formats/statements.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

// The factor of B = 8 pi^2 U, by which the isotropic U of SHELX becomes Biso: U = 0.05 gives about
// 3.95.
constexpr float eight_pi2 = 78.95683f;
// The isotropic U (A^2) of an atom line that gives none.
constexpr float Default_Shelx_U = 0.05f;

// The instructions of SHELXL and SHELXS: a line that begins with one of them
// is never an atom.
const std::set<std::string>& Instructions() {
  // Built once, on the first call. The names have at most four characters in upper case, matching
  // what Keyword returns, so an instruction with a suffix such as SADI_CCF3 is found as SADI.
  static const std::set<std::string> names = {
      "ABIN", "ACTA", "AFIX", "ANIS", "ANSC", "ANSR", "BASF", "BEDE", "BIND", "BLOC", "BOND",
      "BUMP", "CELL", "CGLS", "CHIV", "CONF", "CONN", "DAMP", "DANG", "DEFS", "DELU", "DFIX",
      "DISP", "EADP", "EGEN", "END",  "EQIV", "ESEL", "EXTI", "EXYZ", "FEND", "FIND", "FLAT",
      "FMAP", "FRAG", "FREE", "FVAR", "GRID", "HFIX", "HKLF", "HOPE", "HTAB", "INIT", "ISOR",
      "L.S.", "LAUE", "LATT", "LIST", "LONE", "MERG", "MORE", "MOLE", "MOVE", "MPLA", "NCSY",
      "NEUT", "OMIT", "PART", "PATT", "PHAN", "PLAN", "PRIG", "PSEE", "REM",  "RESI", "RIGU",
      "RTAB", "SADI", "SAME", "SFAC", "SHEL", "SIMU", "SIZE", "SPEC", "STIR", "SUMP", "SWAT",
      "SYMM", "TEMP", "TEXP", "TIME", "TITL", "TREF", "TWIN", "TWST", "UNIT", "VECT", "WGHT",
      "WIGL", "WPDB", "XNPD", "ZERR"};
  return names;
}

// One instruction or atom with its continuation lines joined.
struct Shx_Line {
  std::string text;  // without comments, "=" marks and outer blanks
  int first = 0;     // 0-based index of its first line
  int last = 0;      // of its last line
};

std::string Without_Comment(std::string_view line) {
  std::string s(line);
  const std::size_t bang = s.find('!');
  if (bang != std::string::npos) s.erase(bang);
  return text::Adjust_Left(s);
}

// The "=" must stand alone or after a blank, so "FVAR 0.1 =" continues and a word that merely ends
// in "=" does not. The text must have no trailing blanks, as only its last character is looked at.
bool Continued(const std::string& s) {
  return !s.empty() && s.back() == '=' && (s.size() == 1 || s[s.size() - 2] == ' ');
}

// The logical lines of [start, end].
std::vector<Shx_Line> Logical_Lines(std::span<const std::string> lines, int start, int end) {
  std::vector<Shx_Line> out;
  // The range is clamped to the lines that exist, so an `end` past the file or a negative `start`
  // is harmless; an empty file gives last = -1 and no pass through the loop.
  const int last = std::min(end, static_cast<int>(lines.size()) - 1);
  for (int i = std::max(start, 0); i <= last; ++i) {
    Shx_Line l{Without_Comment(lines[i]), i, i};
    while (Continued(l.text) && l.last < last) {
      l.text.pop_back();
      l.text = std::string(text::Trim_Right(l.text)) + " " + Without_Comment(lines[++l.last]);
    }
    // A mark left over on the last line of the range has nothing to join and would otherwise be
    // read as a word.
    if (Continued(l.text)) l.text.pop_back();
    l.text = text::Adjust_Left(l.text);
    if (!l.text.empty()) out.push_back(l);
    // Continuation lines already joined are skipped, or they would appear a second time as lines
    // of their own.
    i = l.last;
  }
  return out;
}

// SHELX tells instructions apart by four characters and ignores case, so "cell" and "CELL" give
// the same key.
std::string Keyword(const Shx_Line& l) { return text::Upper_Case(First_Word(l.text)).substr(0, 4); }

// The first logical line of the instruction from `start` on; -1 when none.
int Find(const std::vector<Shx_Line>& ls, std::size_t from, std::string_view name) {
  // Both `from` and the result are indices into the logical lines, not into the file; a caller
  // that needs the file line takes it from the entry's `first`.
  for (std::size_t k = from; k < ls.size(); ++k)
    if (Keyword(ls[k]) == name) return static_cast<int>(k);
  return -1;
}

// The numbers of an instruction's text (reading stops at a word that is
// not a number).
std::vector<float> Numbers(const std::string& rest) {
  std::vector<float> v;
  std::string copy = rest;
  for (;;) {
    const std::string word = text::Cut_First_Word(copy);
    if (word.empty()) break;
    std::array<float, 2> r{};
    std::array<int, 2> i{};
    int n = 0;
    // The word must give exactly one number; a word that parses to none or to several ends the
    // list.
    const bool ok = text::detail::GETNUM(word, r, i, n).ok() && n == 1;
    if (!ok) break;
    v.push_back(r[0]);
  }
  return v;
}

bool All_Numbers(const std::string& rest, std::vector<float>& v) {
  v = Numbers(rest);
  std::string copy = rest;
  int words = 0;
  while (!text::Cut_First_Word(copy).empty()) ++words;
  return words == static_cast<int>(v.size());
}

// A number of an instruction or atom line read as a whole one.  Values no
// int can hold (and NaN) are clamped to +-1e9, which every caller's range
// check then refuses, instead of being converted with undefined results.
int Whole(float v) {
  // NaN becomes 0. It would fail both limit comparisons below and reach the cast, which is
  // undefined for it.
  if (std::isnan(v)) return 0;
  constexpr float limit = 1.0e9f;
  if (v >= limit) return 1000000000;
  if (v <= -limit) return -1000000000;
  // The cast drops the fraction, so 2.9 reads as 2.
  return static_cast<int>(v);
}

// Deuterium counts as hydrogen. The comparison is exact and expects the upper-case letter that
// Element_Case produces.
bool Hydrogen(std::string_view symbol) { return symbol == "H" || symbol == "D"; }

// The value of a coded parameter; false when it names a free variable that
// is not given (the value is then left as written).
bool Decode(float v, std::span<const float> fvar, float& out, int& missing) {
  // SHELX codes a parameter as 10 m + p. With a second free variable of 0.6, 21 gives k = 2, p = 1
  // and the value 0.6, while -21 gives p = -1 and -1 * (0.6 - 1) = 0.4, so two disordered parts
  // share one variable and add up to 1.
  out = v;
  const float a = std::fabs(v);
  // Magnitudes up to 5 are plain values. The negated comparison is also true for NaN, which thus
  // leaves here together with infinity, before the arithmetic below.
  if (!(a > 5.0f) || !std::isfinite(a)) return true;
  // The free-variable number, kept in double until it is known to name one
  // of the FVAR values (a value such as 7e33 names no int).
  const double kd = std::ceil((static_cast<double>(a) - 5.0) / 10.0);
  // Number 1 is exempt because it means a fixed value and needs no FVAR entry.
  if (kd > 1.0 && kd > static_cast<double>(fvar.size())) {
    missing = kd < static_cast<double>(std::numeric_limits<int>::max())
                  ? static_cast<int>(kd)
                  : std::numeric_limits<int>::max();
    return false;
  }
  // The conversion is defined only now, as the number is known to be 1 or at most the size of the
  // list.
  const int k = static_cast<int>(kd);
  const int m = v < 0 ? -k : k;
  // Subtracting ten times the signed number leaves p between -5 and 5, with the sign of the code
  // kept in m.
  const float p = v - 10.0f * static_cast<float>(m);
  // The form 10 + p holds a parameter fixed: 11 is an occupancy of exactly 1 and 10.25 a
  // coordinate of 0.25.
  if (k == 1) {
    out = p;
    return true;
  }
  const float fv = fvar[static_cast<std::size_t>(k - 1)];
  out = m > 0 ? p * fv : p * (fv - 1.0f);
  return true;
}

// At most two characters are used, so "FE" becomes "Fe" and "CL" becomes "Cl". The casts to
// unsigned char keep toupper and tolower defined for any char.
std::string Element_Case(std::string_view s) {
  std::string out;
  for (std::size_t k = 0; k < s.size() && k < 2; ++k)
    out += static_cast<char>(k == 0 ? std::toupper(static_cast<unsigned char>(s[k]))
                                    : std::tolower(static_cast<unsigned char>(s[k])));
  return out;
}

}  // namespace

// Gives the operators that a LATT number implies beyond SYMM. A positive number adds the inversion
// at the origin, and the magnitude selects the centring: 2 gives I, 3 R, 4 F, 5 A, 6 B and 7 C.
// Thus 2 yields two texts, -4 three, and -1 none at all.
std::vector<std::string> Shx_Lattice_Texts(int latt) {
  std::vector<std::string> t;
  if (latt > 0) t.push_back("-X,-Y,-Z");
  switch (std::abs(latt)) {
    case 2:
      t.push_back("X+1/2,Y+1/2,Z+1/2");
      break;
    case 3:
      t.insert(t.end(), {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"});
      break;
    case 4:
      t.insert(t.end(), {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"});
      break;
    case 5:
      t.push_back("X,Y+1/2,Z+1/2");
      break;
    case 6:
      t.push_back("X+1/2,Y,Z+1/2");
      break;
    case 7:
      t.push_back("X+1/2,Y+1/2,Z");
      break;
    default:
      break;
  }
  return t;
}

// The title is emptied first, so a file without TITL gives an empty one and leaves `start` alone;
// otherwise `start` moves to the line of the instruction.
void Read_Shx_Title(std::span<const std::string> lines, int& start, int end, std::string& title) {
  title.clear();
  const auto ls = Logical_Lines(lines, start, end);
  const int k = Find(ls, 0, "TITL");
  if (k < 0) return;
  title = Text_After_First_Word(ls[static_cast<std::size_t>(k)].text);
  start = ls[static_cast<std::size_t>(k)].first;
}

void Read_Shx_Cell(std::span<const std::string> lines, int& start, int end,
                   std::array<float, 6>& cell, std::array<float, 6>* sigma, float* wavelength,
                   int* z) {
  // The results are zeroed before the search, so an instruction that is absent or unreadable shows
  // as zeros and not as values from an earlier call. Null pointers mark results the caller does
  // not want.
  cell = {};
  if (sigma) *sigma = {};
  if (wavelength) *wavelength = 0.0f;
  if (z) *z = 0;
  const auto ls = Logical_Lines(lines, start, end);
  const int c = Find(ls, 0, "CELL");
  if (c < 0) return;
  start = ls[static_cast<std::size_t>(c)].first;
  std::vector<float> v;
  // CELL is taken whole or not at all: exactly the wavelength and six parameters. A missing number
  // or a stray word leaves the cell at zero, which Read_Shx_Structure then reports.
  if (All_Numbers(Text_After_First_Word(ls[static_cast<std::size_t>(c)].text), v) &&
      v.size() == 7) {
    if (wavelength) *wavelength = v[0];
    std::copy(v.begin() + 1, v.end(), cell.begin());
  }
  // ZERR is looked for from CELL on, so one that precedes it is not used. Its first number is Z,
  // and the six uncertainties follow in the order of the cell parameters.
  const int e = Find(ls, static_cast<std::size_t>(c), "ZERR");
  if (e < 0) return;
  start = ls[static_cast<std::size_t>(e)].first;
  if (All_Numbers(Text_After_First_Word(ls[static_cast<std::size_t>(e)].text), v) &&
      v.size() == 7) {
    if (z) *z = Whole(v[0]);
    if (sigma) std::copy(v.begin() + 1, v.end(), sigma->begin());
  }
}

void Read_Shx_Latt(std::span<const std::string> lines, int& start, int end, int& latt) {
  // Without a readable LATT the value is 1, a primitive lattice with inversion, as in SHELX. A
  // non-centrosymmetric structure therefore depends on its negative LATT being read.
  latt = 1;
  const auto ls = Logical_Lines(lines, start, end);
  const int k = Find(ls, 0, "LATT");
  if (k < 0) return;
  start = ls[static_cast<std::size_t>(k)].first;
  std::vector<float> v;
  if (All_Numbers(Text_After_First_Word(ls[static_cast<std::size_t>(k)].text), v) && v.size() == 1)
    latt = Whole(v[0]);
}

void Read_Shx_Symm(std::span<const std::string> lines, int& start, int end,
                   std::vector<std::string>& ops) {
  ops.clear();
  const auto ls = Logical_Lines(lines, start, end);
  for (const Shx_Line& l : ls) {
    if (Keyword(l) != "SYMM") continue;
    const std::string op = Text_After_First_Word(l.text);
    if (op.empty()) continue;
    ops.push_back(op);
    // Here `start` ends just behind the last SYMM, continuation lines included, while the other
    // readers leave it on the instruction itself.
    start = l.last + 1;
  }
}

// Collects the scattering types in file order. That order matters, since an atom line names its
// type by 1-based position in this list.
void Read_Shx_Content(std::span<const std::string> lines, int& start, int end,
                      std::vector<std::string>& types, std::vector<float>* units) {
  types.clear();
  if (units) units->clear();
  const auto ls = Logical_Lines(lines, start, end);
  for (const Shx_Line& l : ls) {
    const std::string key = Keyword(l);
    if (key == "HKLF" || key == "END") break;
    if (key != "SFAC") continue;
    // Only while the list is empty, so with several SFAC instructions `start` stays at the first
    // that gave a type.
    if (types.empty()) start = l.first;
    std::string rest = Text_After_First_Word(l.text);
    // Numeric words are skipped: "SFAC C H O" gives three types, while the long form, one element
    // followed by its scattering coefficients, gives one.
    for (std::string word = text::Cut_First_Word(rest); !word.empty();
         word = text::Cut_First_Word(rest))
      if (Numbers(word).empty()) types.push_back(word);
  }
  if (!units) return;
  // UNIT is searched from the beginning of the range; the counts stop at the first word that is
  // not a number.
  const int u = Find(ls, 0, "UNIT");
  if (u >= 0) *units = Numbers(Text_After_First_Word(ls[static_cast<std::size_t>(u)].text));
}

void Read_Shx_Fvar(std::span<const std::string> lines, int& start, int end,
                   std::vector<float>& fvar) {
  fvar.clear();
  const auto ls = Logical_Lines(lines, start, end);
  for (const Shx_Line& l : ls) {
    const std::string key = Keyword(l);
    if (key == "HKLF" || key == "END") break;
    if (key != "FVAR") continue;
    const std::vector<float> v = Numbers(Text_After_First_Word(l.text));
    // Several FVAR instructions form one list, and the numbering of the free variables runs on
    // across them.
    fvar.insert(fvar.end(), v.begin(), v.end());
    start = l.first;
  }
  // The first free variable is the overall scale; with none given it is 1, so the returned list is
  // never empty.
  if (fvar.empty()) fvar.push_back(1.0f);
}

namespace {

// The atoms into the released `atoms`.  Its faults only set Format_Error when
// it is clear: the first fault of the whole read is the one kept, and the
// front doors clear it.
void Shx_Atoms_Into(std::span<const std::string> lines, int start, int end,
                    std::span<const float> fvar, std::span<const std::string> types,
                    const crystal::Cell_Type& cell, crystal::Atom_List& atoms) {
  const auto ls = Logical_Lines(lines, start, end);
  for (const Shx_Line& l : ls) {
    const std::string key = Keyword(l);
    if (key == "HKLF" || key == "END") break;
    // Anything that is not a known instruction is a candidate atom, and the checks that follow
    // sort out the rest by shape.
    if (Instructions().count(key) || key.size() < 1) continue;
    const std::string label = First_Word(l.text);
    std::vector<float> v;
    if (!Numbers(label).empty()) continue;
    if (!All_Numbers(Text_After_First_Word(l.text), v)) continue;
    const std::size_t n = v.size();
    // The count excludes the label: type and three coordinates make 4, the occupancy 5, an
    // isotropic U 6, and one more value, which is not used, 7. Eleven is type, coordinates,
    // occupancy and six U components. Other lengths are not atoms and are passed over without a
    // message.
    if (!(n >= 4 && n <= 7) && n != 11) continue;

    crystal::Atom_Record a;
    crystal::Clear_Atom_Record(a);
    a.Label = label;
    const int s = Whole(v[0]);
    // The type number is 1-based. One outside the list records a fault, but the atom is still
    // added, so the list keeps its place in the file order.
    if (s >= 1 && s <= static_cast<int>(types.size())) {
      a.Chem_Symbol = Element_Case(types[static_cast<std::size_t>(s - 1)]);
    } else {
      Keep_First_Format_Error(" => SFAC number " + std::to_string(s) + " of atom " + label +
                                  " is outside the SFAC list of " + std::to_string(types.size()) +
                                  " types",
                              l.first, label);
    }
    a.Sfac_Symbol = a.Chem_Symbol;
    int missing = 0;
    // A code naming an absent free variable leaves the raw number in the field and records a
    // fault; reading goes on with the next parameter.
    auto decode = [&](float raw, float& out) {
      if (!Decode(raw, fvar, out, missing))
        Keep_First_Format_Error(" => Free variable " + std::to_string(missing) + " of atom " +
                                    label + " is not given by FVAR",
                                l.first, label);
    };
    for (int k = 0; k < 3; ++k) decode(v[static_cast<std::size_t>(k + 1)], a.X[k]);
    // An occupancy or U left out takes SHELX's default: the fixed
    // occupancy 11 (1) and U 0.05.
    decode(n >= 5 ? v[4] : 11.0f, a.Occ);
    if (n < 6) a.U_Equiv = Default_Shelx_U;
    if (n == 6 || n == 7) {
      // A negative U is stored undecoded: it may be a factor on the U of a preceding atom, which
      // the loop after this one applies.
      if (v[5] < 0.0f)
        a.U_Equiv = v[5];  // riding, resolved below
      else
        decode(v[5], a.U_Equiv);
    } else if (n == 11) {
      // SHELX order U11 U22 U33 U23 U13 U12.
      static constexpr std::array<int, 6> slot = {0, 1, 2, 5, 4, 3};
      // The stored order is U11 U22 U33 U12 U13 U23, so the fourth value read, U23, goes to index
      // 5 and the sixth, U12, to index 3.
      for (std::size_t k = 0; k < 6; ++k)
        decode(v[5 + k], a.Aniso[static_cast<std::size_t>(slot[k])]);
      a.Thermal_Kind = "aniso";
      // The equivalent U is needed already here, because a riding hydrogen further down may take
      // its own U from this atom.
      a.U_Equiv = crystal::Isotropic_From_Aniso(cell, a.Aniso);
    }
    a.Tensor_Kind = "u_ij";
    atoms.Atoms.push_back(std::move(a));
  }

  // Riding isotropic parameters: -U times the Ueq of the last atom before
  // that is not a hydrogen.
  for (std::size_t i = 0; i < atoms.Atoms.size(); ++i) {
    crystal::Atom_Record& a = atoms.Atoms[i];
    // Only values from -5 to -0.5 are factors. A hydrogen with -1.2 behind a carbon of U 0.04 gets
    // 0.048, and so a Biso of about 3.79.
    if (a.Thermal_Kind != "aniso" && a.U_Equiv <= -0.5f && a.U_Equiv >= -5.0f) {
      // Walks back from the atom before i down to index 0; testing before decrementing keeps the
      // unsigned index from wrapping. The outer loop runs forward, so a parent that was riding
      // itself is already resolved. With no such parent the value stays negative.
      for (std::size_t j = i; j-- > 0;) {
        const crystal::Atom_Record& parent = atoms.Atoms[j];
        if (Hydrogen(parent.Chem_Symbol)) continue;
        a.U_Equiv = -a.U_Equiv * parent.U_Equiv;
        break;
      }
    }
    a.Biso = eight_pi2 * a.U_Equiv;
  }
  atoms.Count = static_cast<int>(atoms.Atoms.size());
}

}  // namespace

void Read_Shx_Atoms(std::span<const std::string> lines, int start, int end,
                    std::span<const float> fvar, std::span<const std::string> types,
                    const crystal::Cell_Type& cell, crystal::Atom_List& atoms) {
  // The atoms are appended, so the list must be emptied first, and clearing the error lets the
  // first fault of this read be recorded.
  crystal::Release_Atom_List(atoms);
  Reset_Format_Error();
  Shx_Atoms_Into(lines, start, end, fvar, types, cell, atoms);
}

void Read_Shx_Structure(std::span<const std::string> lines, crystal::Cell_Type& cell,
                        symmetry::Spg_Record& spg, crystal::Atom_List& atoms,
                        std::optional<char> frame) {
  crystal::Release_Atom_List(atoms);
  spg = symmetry::Spg_Record{};
  Reset_Format_Error();
  const int end = static_cast<int>(lines.size()) - 1;

  int at = 0;
  std::array<float, 6> p{}, s{};
  float wavelength = 0.0f;
  // Each reader moves its start index, so `at` is set back to 0 before the next search; the
  // instructions may then stand in any order in the file.
  Read_Shx_Cell(lines, at, end, p, &s, &wavelength);
  const Vec3F lengths{p[0], p[1], p[2]}, angles{p[3], p[4], p[5]};
  const Vec3F sl{s[0], s[1], s[2]}, sa{s[3], s[4], s[5]};
  crystal::Build_Crystal_Cell(lengths, angles, cell, frame.value_or('A'), &sl, &sa);
  // The outcome is saved at once because reading goes on after a bad cell, and it decides further
  // down whether the atoms can be completed.
  const bool cell_ok = !crystal::Crystal_Metrics_Error.flag;
  if (!cell_ok) {
    // Three zero lengths mean that Read_Shx_Cell found no usable CELL, which is reported apart
    // from parameters that were read but form no valid cell.
    if (p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f)
      Set_Format_Error(" => No CELL instruction with the wavelength and six parameters", -1,
                       "CELL");
    else
      Set_Format_Error(" => Bad cell parameters in the CELL instruction", at, "CELL");
  }

  int latt = 1;
  at = 0;
  Read_Shx_Latt(lines, at, end, latt);
  std::vector<std::string> ops;
  at = 0;
  Read_Shx_Symm(lines, at, end, ops);
  const std::vector<std::string> lattice = Shx_Lattice_Texts(latt);
  // The lattice operators join those of SYMM as generators, and the group is completed from their
  // products. LATT 1 with SYMM -X,1/2+Y,1/2-Z passes two texts and yields the four operators of P
  // 21/c.
  ops.insert(ops.end(), lattice.begin(), lattice.end());
  symmetry::Set_SpaceGroup("", spg, ops, static_cast<int>(ops.size()), "gen");
  const bool group_ok = !symmetry::Symm_Error.flag;
  // Only the first fault is kept, so a message about the cell is not replaced by one about the
  // group.
  if (!group_ok)
    Keep_First_Format_Error(
        " => The space group cannot be set from LATT and SYMM: " + symmetry::Symm_Error.message, -1,
        "LATT " + std::to_string(latt));

  std::vector<std::string> types;
  std::vector<float> fvar;
  at = 0;
  Read_Shx_Content(lines, at, end, types);
  at = 0;
  Read_Shx_Fvar(lines, at, end, fvar);
  // The atoms are read even after a fault in the cell or the group, so the caller still gets
  // labels, coordinates and occupancies.
  Shx_Atoms_Into(lines, 0, end, fvar, types, cell, atoms);
  // Site multiplicities need a valid group and the tensor conversion a valid cell; without both,
  // the atoms stay in their U form.
  if (!cell_ok || !group_ok) return;

  for (crystal::Atom_Record& a : atoms.Atoms) {
    a.Mult = symmetry::Site_Multiplicity(a.X, spg, Site_Tolerance);
    if (a.Thermal_Kind == "aniso") {
      // The equivalent U is taken while the tensor still holds U components, so this has to come
      // before Aniso_To_Beta.
      a.U_Equiv = crystal::Isotropic_From_Aniso(cell, a.Aniso);
      a.Biso = eight_pi2 * a.U_Equiv;
      Aniso_To_Beta(a, cell);
    } else {
      a.Biso = eight_pi2 * a.U_Equiv;
    }
  }
}

}  // namespace orbelin::formats
