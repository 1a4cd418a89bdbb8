// The way back from a parameter name to its place.  Names made by the naming
// operations are read back exactly: the base before the phase or pattern
// suffix is looked up whole (so Scale10 is not taken for Scale1, nor
// Lambda_rat for Lambda), the numbered families read their number, and an
// atom name's label is the text between its base and "_ph" (so O1 is not
// taken for O12).  Names typed otherwise fall back to the first-match rules
// of the tables (an entry beginning the name, or contained in it).
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "engine/model/control_lines.h"
#include "engine/model/flag_codes.h"
#include "engine/refine/param_names.h"
#include "orbelin/text/string_utilities.h"

namespace engine::refine {

using model::PCR_Model;

namespace {

struct Entry {
  std::string_view base;
  int slot;
};

// Phase slots; the numbered families (Shf, D2_Shf, D4_Shf, PO_MDol_,
// PO_Frac_) are read with their number below.
constexpr Entry phase_table[] = {
    {"Scale1", 1},    {"Scale", 1},      {"Scale2", 2},    {"Bover", 2},     {"Scale3", 3},
    {"Sig-2", 3},     {"U-left", 3},     {"U-cagl", 3},    {"Scale4", 4},    {"Sig-1", 4},
    {"V-left", 4},    {"V-cagl", 4},     {"Scale5", 5},    {"Sig-0", 5},     {"W-left", 5},
    {"W-cagl", 5},    {"Cell_A", 6},     {"Cell_B", 7},    {"Cell_C", 8},    {"Cell_D", 9},
    {"Cell_E", 10},   {"Cell_F", 11},    {"Scale6", 12},   {"Or1", 12},      {"Ext1", 13},
    {"Or2", 13},      {"Ext2", 14},      {"Alpha0", 14},   {"Asym1", 14},    {"Ext3", 15},
    {"XTOF", 15},     {"X-left", 15},    {"X-tan", 15},    {"Ext4", 16},     {"YTOF", 16},
    {"Y-left", 16},   {"Y-cos", 16},     {"Ext5", 17},     {"ExtTOF", 17},   {"EtaPV", 17},
    {"MPears", 17},   {"Ext6", 18},      {"Strain1", 18},  {"Ext7", 19},     {"Strain2", 19},
    {"Strain3", 20},  {"Strain4", 21},   {"Strain5", 22},  {"Strain6", 23},  {"Strain7", 24},
    {"Strain8", 25},  {"Strain9", 26},   {"Strain10", 27}, {"Strain11", 28}, {"Strain12", 29},
    {"Strain13", 30}, {"Strain14", 31},  {"Strain15", 32}, {"LorStr", 33},   {"Z1", 34},
    {"G-Size", 34},   {"Beta0", 35},     {"Asym2", 35},    {"Alpha1", 36},   {"Asym3", 36},
    {"Beta1", 37},    {"Asym4", 37},     {"Shift1", 38},   {"Shift2", 39},   {"Shift3", 40},
    {"TOF_Abs1", 41}, {"SL_asym", 41},   {"Shp1", 41},     {"TOF_Abs2", 42}, {"DL_asym", 42},
    {"Shp2", 42},     {"U-Lam2", 43},    {"V-Lam2", 44},   {"W-Lam2", 45},   {"Gam-2", 46},
    {"U-Rght", 46},   {"Gam-1", 47},     {"V-Rght", 47},   {"Gam-0", 48},    {"W-Rght", 48},
    {"LStr", 49},     {"EtaRght0", 49},  {"LSiz", 50},     {"X-Rght", 50},   {"Z0", 51},
    {"L-Size", 51},   {"Size1", 51},     {"Size2", 52},    {"Size3", 53},    {"Size4", 54},
    {"Size5", 55},    {"Size6", 56},     {"Size7", 57},    {"Size8", 58},    {"Size9", 59},
    {"Alph0t", 60},   {"Beta0t", 61},    {"Alph1t", 62},   {"Beta1t", 63},   {"D2_Shf", 64},
    {"D4_Shf", 70},   {"Shf", 64},       {"PO_MDol_", 85}, {"PO_Frac_", 86}, {"phZero", 95},
    {"phSyCos", 96},  {"phSySin", 97},   {"Scale7", 20},   {"Scale8", 21},   {"Scale9", 22},
    {"Scale10", 23},  {"Scale11", 24},   {"Scale12", 25},  {"Scale13", 26},  {"Scale14", 27},
    {"Scale15", 28},  {"Scale16", 29},   {"Scale17", 30},  {"Scale18", 31},  {"Scale19", 32},
    {"Scale20", 33},  {"Scale21", 34},   {"Scale22", 36},  {"Scale23", 37},  {"Scale24", 38},
    // The domain fractions, the chiral fraction and the second-wavelength
    // ratio of integrated-intensity phases.
    {"Dom_x1", 2},    {"Dom_x2", 3},     {"Dom_x3", 4},    {"Dom_x4", 5},    {"Dom_x5", 12},
    {"Dom_x6", 20},   {"Dom_x7", 21},    {"Dom_x8", 22},   {"Dom_x9", 23},   {"Dom_x10", 24},
    {"Dom_x11", 25},  {"Dom_x12", 26},   {"Dom_x13", 27},  {"Dom_x14", 28},  {"Dom_x15", 29},
    {"Dom_x16", 30},  {"Dom_x17", 31},   {"Dom_x18", 32},  {"Dom_x19", 33},  {"Dom_x20", 34},
    {"Dom_x21", 36},  {"Dom_x22", 37},   {"Dom_x23", 38},  {"Chir_frac", 39}, {"x-Lamb1_2", 35},
};

// Numbered phase families: slot = first + step * (n - 1).
struct Numbered {
  std::string_view base;
  int first, step, count;
};
constexpr Numbered phase_numbered[] = {{"D2_Shf", 64, 1, 6},
                                       {"D4_Shf", 70, 1, 15},
                                       {"Shf", 64, 1, 21},
                                       {"PO_MDol_", 85, 2, 5},
                                       {"PO_Frac_", 86, 2, 5}};

constexpr Entry atom_table[] = {
    {"X_", 1},      {"Y_", 2},     {"Z_", 3},      {"Biso_", 4},  {"Occ_", 5},    {"C1_", 6},
    {"Rx_", 6},     {"Rmom_", 6},  {"Mr_", 6},     {"C2_", 7},    {"Ry_", 7},     {"RPhi_", 7},
    {"ThRGB_", 7},  {"Mi_", 7},    {"C3_", 8},     {"Rz_", 8},    {"RThet_", 8},  {"PhRGB_", 8},
    {"HChi_", 8},   {"C4_", 9},    {"Ix_", 9},     {"Imon_", 9},  {"Dm_In_", 9},  {"HPhi_", 9},
    {"PhCon_", 9},  {"C5_", 10},   {"Iy_", 10},    {"IPhi_", 10}, {"TheIn_", 10}, {"HThet_", 10},
    {"ThCon_", 10}, {"C6_", 11},   {"Iz_", 11},    {"IThet_", 11}, {"PhiIn_", 11}, {"Mphas_", 12},
    {"X_RGB_", 12}, {"C7_", 13},   {"bet11_", 13}, {"Y_RGB_", 13}, {"C8_", 14},   {"bet22_", 14},
    {"Z_RGB_", 14}, {"C9_", 15},   {"bet33_", 15}, {"ChRGB_", 15}, {"bet12_", 16}, {"bet13_", 17},
    {"bet23_", 18}, {"FF", 19},
};

// The pattern places by their listing names (engine/model/control_lines.h):
// each place's names in turn, then the prefix of the background.
constexpr std::size_t pattern_name_count() {
  std::size_t n = 0;
  for (const model::Pattern_Place_Name& e : model::Pattern_Place_Names) n += e.tof_energy_name.empty() ? 1 : 2;
  return n + 1;
}
constexpr std::array<Entry, pattern_name_count()> pattern_table = [] {
  std::array<Entry, pattern_name_count()> t{};
  std::size_t k = 0;
  for (const model::Pattern_Place_Name& e : model::Pattern_Place_Names) {
    t[k++] = {e.name, model::Slot_Number(e.place)};
    if (!e.tof_energy_name.empty()) t[k++] = {e.tof_energy_name, model::Slot_Number(e.place)};
  }
  t[k] = {"Bck_", model::Slot_Number(model::Pattern_Slot::Bck)};
  return t;
}();
constexpr Numbered laue_numbered[] = {
    {"Laue_DEff_", 1, 1, 12}, {"Laue_Abs_", 13, 1, 28}, {"Laue_flux_", 41, 1, 260}};

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A free-format integer: the first item of the text.  0 when read, -1 for
// an empty text, 2 for one that is not an integer.
int read_int(std::string_view text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t j = i;
  while (j < text.size() && text[j] != ' ' && text[j] != ',') ++j;
  const std::string_view t = text.substr(i, j - i);
  if (t.empty()) return -1;
  std::size_t k = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (k == t.size()) return 2;
  long long v = 0;
  for (; k < t.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(t[k]))) return 2;
    v = v * 10 + (t[k] - '0');
    if (v > 2147483647LL) return 2;
  }
  value = static_cast<int>(t[0] == '-' ? -v : v);
  return 0;
}

// The digits of a numbered base: the whole rest must be a positive integer.
bool numbered_value(std::string_view rest, int& n) {
  if (rest.empty() || rest.size() > 6) return false;
  for (char c : rest)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  n = std::stoi(std::string(rest));
  return n >= 1;
}

int lookup_numbered(std::string_view ubase, const Numbered* table, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string b = upper(table[i].base);
    int n = 0;
    if (starts(ubase, b) && numbered_value(ubase.substr(b.size()), n) && n <= table[i].count)
      return table[i].first + table[i].step * (n - 1);
  }
  return 0;
}

template <class Table>
int lookup_exact(std::string_view ubase, const Table& table) {
  for (const Entry& e : table)
    if (ubase == upper(e.base)) return e.slot;
  return 0;
}

// The longest entry that begins (or, with contains, occurs in) the text.
template <class Table>
int lookup_longest(std::string_view u, const Table& table, bool contains) {
  int slot = 0;
  std::size_t best = 0;
  for (const Entry& e : table) {
    const std::string b = upper(e.base);
    const bool hit = contains ? u.find(b) != std::string_view::npos : starts(u, b);
    if (hit && b.size() > best) {
      best = b.size();
      slot = e.slot;
    }
  }
  return slot;
}

Parsed_Name rejected(int& error) {
  error = 1;
  return {};
}

bool phase_in_model(const PCR_Model& m, int phase) {
  return phase >= 1 && phase <= m.Nph && phase <= static_cast<int>(m.Phases.size());
}

// The parts of a name: as given, upper case, and where its "_pat" and "_ph"
// suffixes begin.
struct Name_Parts {
  std::string_view name;
  std::string U;
  std::size_t p = std::string_view::npos, h = std::string_view::npos;
};

// A further parameter of the phase, or a special reflection's term, named
// after the base.
int further_or_special(const PCR_Model& m, const Parsed_Name& r, const std::string& U) {
  const model::Phase_Record& ph = m.phase(r.phase);
  const int further = model::Slot_Number(model::Phase_Slot::Further);
  const std::string S = "_PH" + std::to_string(r.phase) + "_PAT" + std::to_string(r.pattern);
  for (int t = 1; t <= ph.Furth && t <= static_cast<int>(ph.Further.size()); ++t) {
    const std::string fn =
        upper(orbelin::text::Trim_Right(ph.Further[static_cast<std::size_t>(t - 1)].Name));
    if (!fn.empty() && U.find(fn + S) != std::string::npos) return further + t - 1;
  }
  if (m.phase_pattern(r.phase, r.pattern).Nsp_Ref == 0) return 0;
  static constexpr std::string_view refl[model::Special_Term_Count] = {"DHG2_REF", "DHLO_REF", "SHFT_REF",
                                                                    "DUS1_REF", "DYG2_REF"};
  for (int pos = 1; pos <= model::Special_Term_Count; ++pos) {
    if (U.find(refl[pos - 1]) == std::string::npos || U.size() <= 8) continue;
    const std::size_t end = U.find('_', 8);
    int g = 0;
    if (read_int(std::string_view(U).substr(8, end == std::string::npos ? std::string::npos : end - 8), g) == 0)
      return further - 1 + std::max(ph.Furth, 0) + model::Special_Term_Count * (g - 1) + pos;
  }
  return 0;
}

// A parameter of a phase in a pattern: <base>_ph<phase>_pat<pattern>.
Parsed_Name parse_phase_pattern(const PCR_Model& m, const Name_Parts& n, int& error) {
  Parsed_Name r;
  r.kind = 3;
  int st = read_int(n.name.substr(n.h + 3, n.p - n.h - 3), r.phase);
  if (st != 0) error = st;
  st = read_int(n.name.substr(n.p + 4), r.pattern);
  if (st != 0) error = st;
  const std::string ubase = n.U.substr(0, n.h);
  int slot = lookup_exact(ubase, phase_table);
  if (slot == 0) slot = lookup_numbered(ubase, phase_numbered, std::size(phase_numbered));
  const bool known = phase_in_model(m, r.phase) && r.pattern >= 1 && r.pattern <= m.NPATT &&
                     r.pattern <= static_cast<int>(m.Patterns.size());
  if (slot == 0 && known) slot = further_or_special(m, r, n.U);
  if (slot == 0) slot = lookup_longest(n.U, phase_table, false);
  if (slot == 0) return rejected(error);
  r.slot = slot;
  return r;
}

// A parameter of a pattern: <base>_pat<pattern>, the background Bck_<k>.
Parsed_Name parse_pattern(const Name_Parts& n, int& error) {
  Parsed_Name r;
  r.kind = 1;
  int st = read_int(n.name.substr(n.p + 4), r.pattern);
  if (st != 0) error = st;
  const std::string ubase = n.U.substr(0, n.p);
  if (starts(ubase, "BCK_")) {
    int k = 0;
    st = read_int(n.name.substr(4, n.p - 4), k);
    if (st != 0) {
      error = st;
      return r;
    }
    r.slot = model::Slot_Number(model::Pattern_Slot::Bck) + k;
    return r;
  }
  int slot = lookup_exact(ubase, pattern_table);
  if (slot == 0) slot = lookup_numbered(ubase, laue_numbered, std::size(laue_numbered));
  if (slot == 0) slot = lookup_longest(n.U, pattern_table, true);
  if (slot == 0) return rejected(error);
  r.slot = slot;
  return r;
}

// A component of a propagation vector: K<x|y|z>_<vector>_ph<phase>.
Parsed_Name parse_vector(const Name_Parts& n, int& error) {
  Parsed_Name r;
  r.kind = 4;
  r.slot = n.name[1] - 'x' + 1;
  if (n.h == std::string_view::npos) return rejected(error);
  int st = read_int(n.name.substr(n.h + 3), r.phase);
  if (st != 0) error = st;
  const std::size_t u = n.name.find('_');
  st = read_int(n.name.substr(u + 1, n.h > u ? n.h - u - 1 : 0), r.vector);
  if (st != 0) error = st;
  return r;
}

// A parameter of an atom: <base><label>_ph<phase>.
Parsed_Name parse_atom(const PCR_Model& m, const Name_Parts& n, int& error) {
  Parsed_Name r;
  r.kind = 2;
  const int st = read_int(n.name.substr(n.h + 3), r.phase);
  if (st != 0) error = st;
  if (!phase_in_model(m, r.phase) || m.phase(r.phase).Nat <= 0) return rejected(error);
  const model::Phase_Record& ph = m.phase(r.phase);
  const int first = m.atoms_before(r.phase) + 1;
  const int last = std::min(first + ph.Nat - 1, static_cast<int>(m.Atoms.size()));
  const std::string_view body = n.name.substr(0, n.h);
  const std::string ubody = n.U.substr(0, n.h);
  const int ff = model::Slot_Number(model::Atom_Column::FF);
  // Bases that begin the name, longest first; a base whose rest is exactly
  // a label of the phase decides.
  std::vector<const Entry*> candidates;
  for (const Entry& e : atom_table)
    if (starts(ubody, upper(e.base))) candidates.push_back(&e);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Entry* a, const Entry* b) { return a->base.size() > b->base.size(); });
  auto slot_of = [&](const Entry& e, std::size_t& label_at) {
    label_at = e.base.size();
    if (e.slot != ff) {
      // The RThet place of a Jbt 5 phase is also named Mphas_.
      if (e.base == "Mphas_" && ph.Jbt == model::jbt::Cone)
        return model::Slot_Number(model::Atom_Column::RThet);
      return e.slot;
    }
    const std::size_t u = body.find('_', 2);
    int k = 0;
    if (u == std::string_view::npos || read_int(body.substr(2, u - 2), k) != 0) return 0;
    label_at = u + 1;
    return ff + k - 1;
  };
  for (const Entry* e : candidates) {
    std::size_t at = 0;
    const int slot = slot_of(*e, at);
    if (slot < 1 || slot > model::NAT_P) continue;
    const std::string_view label = body.substr(std::min(at, body.size()));
    for (int a = first; a <= last; ++a) {
      if (orbelin::text::Trim_Right(m.atom(a).Label) == label) {
        r.slot = slot;
        r.atom = a;
        return r;
      }
    }
  }
  // Otherwise the first atom whose label occurs in the name, with the entry
  // that occurs in it.
  int slot = 0;
  for (const Entry* e : candidates) {
    std::size_t at = 0;
    slot = slot_of(*e, at);
    if (slot >= 1 && slot <= model::NAT_P) break;
    slot = 0;
  }
  if (slot == 0) slot = lookup_longest(n.U, atom_table, true);
  if (slot == 0 || slot == ff) return rejected(error);
  for (int a = first; a <= last; ++a) {
    const std::string_view label = orbelin::text::Trim_Right(m.atom(a).Label);
    if (!label.empty() && n.name.find(label) != std::string_view::npos) {
      r.slot = slot;
      r.atom = a;
      return r;
    }
  }
  return rejected(error);
}

}  // namespace

Parsed_Name Parse_Param_Name(const PCR_Model& m, std::string_view name_in, int& error) {
  error = 0;
  Name_Parts n;
  n.name = name_in;
  while (!n.name.empty() && n.name.front() == ' ') n.name.remove_prefix(1);
  n.name = orbelin::text::Trim_Right(n.name);
  if (n.name.empty()) return rejected(error);
  n.U = upper(n.name);
  n.p = n.name.find("_pat");
  n.h = n.name.find("_ph");
  const bool has_p = n.p != std::string_view::npos, has_h = n.h != std::string_view::npos;
  if (has_p && has_h && n.h < n.p) return parse_phase_pattern(m, n, error);
  if (has_p && !has_h) return parse_pattern(n, error);
  if (!has_p && n.name.size() >= 2 && n.name[0] == 'K' && (n.name[1] == 'x' || n.name[1] == 'y' || n.name[1] == 'z'))
    return parse_vector(n, error);
  if (has_p || !has_h) return rejected(error);
  return parse_atom(m, n, error);
}

}  // namespace engine::refine
