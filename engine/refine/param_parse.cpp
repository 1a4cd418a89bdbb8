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
#include <string>
#include <string_view>
#include <vector>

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

// The phase places by the listing names of the lines and runs that name them
// (engine/model/control_lines.h): the names taken whole, and the runs whose
// number is read; the first-match rules also know those runs by their stem.
struct Named_Entry {
  std::string base;
  int slot;
};
struct Numbered {
  std::string_view base;
  int first, step, count;
};
struct Phase_Names {
  std::vector<Named_Entry> whole, typed;
  std::vector<Numbered> numbered;
};
const Phase_Names& phase_names() {
  static const Phase_Names names = [] {
    Phase_Names n;
    for (const model::Control_Line* line : model::All_Phase_Name_Lines())
      for (std::size_t i = 0; i < model::Place_Count(*line); ++i)
        if (const std::string_view name = model::Listed_Name(*line, i); !name.empty())
          n.whole.push_back({std::string(name), model::Slot_Number(model::Line_Place(*line, i))});
    for (const model::Place_Run* run : model::All_Phase_Name_Runs()) {
      if (run->reads_number) {
        n.numbered.push_back({run->stem, model::Slot_Number(run->first), run->step, run->count});
        continue;
      }
      for (int k = 0; k < run->count; ++k)
        n.whole.push_back({std::string(run->stem) + std::to_string(run->number + k),
                           model::Slot_Number(run->first) + run->step * k});
    }
    n.typed = n.whole;
    for (const Numbered& e : n.numbered) n.typed.push_back({std::string(e.base), e.first});
    return n;
  }();
  return names;
}

// The atom columns by the stems of every form, each stem once (with the
// column of the first form that has it), in the order of the columns; a
// stem that names another column in the forms of the phase's kind stands
// for that one.
const std::vector<Named_Entry>& atom_names() {
  static const std::vector<Named_Entry> names = [] {
    std::vector<Named_Entry> n;
    for (const model::Atom_Form* form : model::All_Atom_Forms())
      for (const model::Line_Field& c : form->columns)
        if (std::none_of(n.begin(), n.end(), [&c](const Named_Entry& e) { return e.base == c.listing; }))
          n.push_back({std::string(c.listing), model::Slot_Number(model::Field_Column(c))});
    std::stable_sort(n.begin(), n.end(), [](const Named_Entry& a, const Named_Entry& b) { return a.slot < b.slot; });
    return n;
  }();
  return names;
}
int column_for_phase(const model::Phase_Record& ph, const Named_Entry& e) {
  for (const model::Atom_Form* form : model::Atom_Listing_Forms(ph.Isy, ph.Hel, ph.Jbt))
    for (const model::Line_Field& c : form->columns)
      if (c.listing == e.base) return model::Slot_Number(model::Field_Column(c));
  return e.slot;
}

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

template <class Table>
int lookup_numbered(std::string_view ubase, const Table& table) {
  for (const Numbered& e : table) {
    const std::string b = upper(e.base);
    int n = 0;
    if (starts(ubase, b) && numbered_value(ubase.substr(b.size()), n) && n <= e.count)
      return e.first + e.step * (n - 1);
  }
  return 0;
}

template <class Table>
int lookup_exact(std::string_view ubase, const Table& table) {
  for (const auto& e : table)
    if (ubase == upper(e.base)) return e.slot;
  return 0;
}

// The longest entry that begins (or, with contains, occurs in) the text.
template <class Table>
int lookup_longest(std::string_view u, const Table& table, bool contains) {
  int slot = 0;
  std::size_t best = 0;
  for (const auto& e : table) {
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
  for (int pos = 1; pos <= model::Special_Term_Count; ++pos) {
    if (U.find(upper(model::Special_Term_Names[pos - 1])) == std::string::npos || U.size() <= 8) continue;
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
  const Phase_Names& names = phase_names();
  int slot = lookup_exact(ubase, names.whole);
  if (slot == 0) slot = lookup_numbered(ubase, names.numbered);
  const bool known = phase_in_model(m, r.phase) && r.pattern >= 1 && r.pattern <= m.NPATT &&
                     r.pattern <= static_cast<int>(m.Patterns.size());
  if (slot == 0 && known) slot = further_or_special(m, r, n.U);
  if (slot == 0) slot = lookup_longest(n.U, names.typed, false);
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
  if (slot == 0) slot = lookup_numbered(ubase, laue_numbered);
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
  std::vector<const Named_Entry*> candidates;
  for (const Named_Entry& e : atom_names())
    if (starts(ubody, upper(e.base))) candidates.push_back(&e);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Named_Entry* a, const Named_Entry* b) { return a->base.size() > b->base.size(); });
  auto slot_of = [&](const Named_Entry& e, std::size_t& label_at) {
    label_at = e.base.size();
    if (e.slot != ff) return column_for_phase(ph, e);
    const std::size_t stem = e.base.size();
    const std::size_t u = body.find('_', stem);
    int k = 0;
    if (u == std::string_view::npos || read_int(body.substr(stem, u - stem), k) != 0) return 0;
    label_at = u + 1;
    return ff + k - 1;
  };
  for (const Named_Entry* e : candidates) {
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
  for (const Named_Entry* e : candidates) {
    std::size_t at = 0;
    slot = slot_of(*e, at);
    if (slot >= 1 && slot <= model::NAT_P) break;
    slot = 0;
  }
  if (slot == 0) slot = lookup_longest(n.U, atom_names(), true);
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
