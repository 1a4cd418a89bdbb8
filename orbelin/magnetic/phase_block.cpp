/*
 * Reads the magnetic phase of an input file, the lines from "mag_structure" to "end_mag", into a
 * symmetry record, an atom list and, on request, a domain set and a Shubnikov group. One pass
 * finds the block, a second counts operators and atoms so that storage can be sized, and a third
 * hands each line to the reader its keyword selects. Those readers share one state object, which
 * holds the running counts and decides whether a line still belongs to an open group. The texts of
 * the operators are parsed only afterwards, when the counts are final, and then the centre and the
 * lattice are applied. Failures are reported through Magnetic_Error, and the first one ends the
 * work.
 */
#include "orbelin/magnetic/phase_block.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "orbelin/magnetic/shubnikov.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::magnetic {

namespace {

using text::Write_I;

constexpr std::size_t Working_Length = 132;

// The working line: lower case, left-adjusted, 132 characters at most.
std::string working(std::string_view stored) {
  // Blanks at the left go before the cut, so indentation does not use up the 132 characters. The
  // text is in lower case, so readers that need the case of the file go back to the stored line.
  std::string w = text::Adjust_Left(text::Lower_Case(stored));
  if (w.size() > Working_Length) w.resize(Working_Length);
  return std::string(text::Trim_Right(w));
}

// The mark must stand in the first column. A line with blanks before its "!" is not a comment
// here; it goes through the keyword table and, matching nothing, ends the running groups.
bool comment(std::string_view stored) { return !stored.empty() && (stored[0] == '!' || stored[0] == '#'); }
// A prefix test: "magdomt" also starts with "magdom", and a text shorter than the key simply
// compares unequal.
bool starts(std::string_view w, std::string_view key) { return w.substr(0, key.size()) == key; }

// What follows the first word of a text.
std::string after_word(std::string_view t) {
  t = text::Trim(t);
  std::size_t e = 0;
  while (e < t.size() && t[e] != ' ') ++e;
  return std::string(text::Trim(t.substr(e)));
}

// The free-format items of a text: separated by blanks or a comma, a text in
// quotes one item.
std::vector<std::string> items(std::string_view t) {
  // At most one comma is taken after each item, so "1, 2" gives two items while "1,,2" gives
  // three, the middle one empty. A comma at the very end adds no item. A quoted text without its
  // closing mark runs to the end.
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && t[i] == ' ') ++i;
    if (i >= t.size()) break;
    std::size_t j = i;
    if (t[i] == '"' || t[i] == '\'') {
      const char q = t[i];
      j = t.find(q, i + 1);
      if (j == std::string_view::npos) j = t.size();
      out.emplace_back(t.substr(i + 1, j - i - 1));
      j = std::min(j + 1, t.size());
    } else {
      while (j < t.size() && t[j] != ' ' && t[j] != ',') ++j;
      out.emplace_back(t.substr(i, j - i));
    }
    while (j < t.size() && t[j] == ' ') ++j;
    if (j < t.size() && t[j] == ',') ++j;
    i = j;
  }
  return out;
}

// Reads n numbers from item `first` on. The output has n elements even on failure, zeros where
// nothing was read, but callers must not use them after false. Items beyond first + n are ignored.
bool reals(const std::vector<std::string>& it, std::size_t first, std::size_t n, std::vector<float>& out) {
  out.assign(n, 0.0f);
  if (it.size() < first + n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (!text::Parse_Real(it[first + k], out[k])) return false;
  return true;
}

// A missing item and an unreadable one both give false, so callers need not check the number of
// items themselves.
bool integer(const std::vector<std::string>& it, std::size_t k, int& v) {
  return k < it.size() && text::Parse_Integer(it[k], v);
}

// Run states of the groups of consecutive lines.
enum class Run { closed, open, running };

struct Runs {
  Run kvect = Run::open, magdom = Run::open, icomp = Run::closed, msym = Run::closed, basr = Run::closed,
      skp = Run::closed, bfcoef = Run::closed;
  // A line that is not of a running group ends that group for good.
  void end_others(std::string_view key) {
    const std::array<std::pair<Run*, std::string_view>, 7> all = {
        {{&kvect, "kvect"}, {&magdom, "magdom"}, {&icomp, "icomp"}, {&msym, "msym"}, {&basr, "basr"},
         {&skp, "skp"}, {&bfcoef, "bfcoef"}}};
    // Groups that are merely open are left alone, so other lines may stand between an operator or
    // an atom and the first line of its group. With the key "" every running group closes.
    for (auto [run, name] : all)
      if (*run == Run::running && key != name) *run = Run::closed;
  }
  void end_all() { end_others(""); }
};

std::string number_text(std::string_view text, int n, int width) {
  return std::string(text) + Write_I(n, width);
}

// Always returns false, so a reader can record its message and leave in one statement.
bool fail(const std::string& message) {
  Magnetic_Error.set(message);
  return false;
}

// What the counting pass finds in the block: operators, magnetic operators
// of the first operator, atoms.
struct Block_Counts {
  int nsymm = 0, nmsym = 0, natoms = 0;
};

// The state of the main pass over the lines of the block.
struct Block_Reader {
  // The references and pointers belong to the caller and must outlive the pass. `domains`, `cell`
  // and `echo` may be null, and the readers that use them depend on a check made earlier.
  const std::vector<std::string>& lines;
  int end;  // the line of "end_mag"
  Block_Counts counts;
  Magnetic_K_Symmetry& s;
  Magnetic_Atom_List& atoms;
  Magnetic_Domain_Set* domains;
  const crystal::Cell_Type* cell;
  std::ostream* echo;
  Runs run;
  int i = 0;  // the line being read, 1-based
  // These are counts of what was begun, so op and atom are also the 1-based numbers of the current
  // operator and atom, and 0 means that none has been given. msym and irrep_of_op restart with
  // each operator, set restarts with each atom, and nlabel runs on through all domains.
  int op = 0, msym = 0, irrep_of_op = 0, nk = 0, nd = 0, nlabel = 0, icomp_line = 0, atom = 0,
      set = 0;
  int msym_last = 0;
  bool shubnikov_given = false;
  Shubnikov_Group work_shubnikov;

  Block_Reader(const std::vector<std::string>& lines_, int end_, Block_Counts counts_,
               Magnetic_K_Symmetry& s_, Magnetic_Atom_List& atoms_, Magnetic_Domain_Set* domains_,
               const crystal::Cell_Type* cell_, std::ostream* echo_)
      : lines(lines_),
        end(end_),
        counts(counts_),
        s(s_),
        atoms(atoms_),
        domains(domains_),
        cell(cell_),
        echo(echo_) {}
};

// One line of the block: as stored, its working form and the items after
// its keyword.
struct Block_Line {
  const std::string& stored;
  std::string w;
  std::vector<std::string> it;
};

// The lines of "mag_structure" and "end_mag" within the range; false when
// there is none.
bool locate_block(const std::vector<std::string>& lines, int first_line, int last_line, int& start,
                  int& end) {
  start = 0;
  end = 0;
  // The first "end_mag" stops the search, and of several "mag_structure" lines before it the last
  // one counts. An "end_mag" that comes before any "mag_structure" therefore means that no block
  // is found.
  for (int i = first_line; i <= last_line; ++i) {
    const std::string& stored = lines[static_cast<std::size_t>(i - 1)];
    if (comment(stored)) continue;
    const std::string w = working(stored);
    if (starts(w, "mag_structure")) start = i;
    if (starts(w, "end_mag")) {
      end = i;
      break;
    }
  }
  return !(start == 0 || end == 0 || end < start);
}

// Uses the same comment rule and the same prefixes as the main pass, so its totals can serve there
// as limits and as the size of the atom list.
Block_Counts count_block(const std::vector<std::string>& lines, int start, int end) {
  Block_Counts n;
  bool counting_msym = false, msym_counted = false;
  for (int i = start; i <= end; ++i) {
    const std::string& stored = lines[static_cast<std::size_t>(i - 1)];
    if (comment(stored)) continue;
    const std::string w = working(stored);
    // Counts the "msym" lines that directly follow the first "symm", up to eight. Anything else
    // but a comment ends the count for good, so an operator followed at once by another "symm"
    // leaves nmsym at 0.
    if (counting_msym) {
      if (starts(w, "msym") && n.nmsym < 8) {
        ++n.nmsym;
      } else {
        counting_msym = false;
        msym_counted = true;
      }
    }
    if (starts(w, "symm")) {
      ++n.nsymm;
      if (!msym_counted && !counting_msym) counting_msym = true;
    }
    if (starts(w, "matom")) ++n.natoms;
  }
  return n;
}

// The readers of the keyword lines.  Each returns false when it failed (the
// message is in Magnetic_Error); a line a closed run ignores is no failure.

bool read_model(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("");
  if (l.it.empty()) return fail(" Error reading magnetic model name in magnetic phase");
  r.s.model_name = l.it[0].substr(0, std::min<std::size_t>(l.it[0].size(), 30));
  return true;
}

bool read_field(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("");
  std::vector<float> v;
  if (!reals(l.it, 0, 4, v)) return fail(" Error reading magnetic field in magnetic phase");
  r.atoms.Field_Value = v[0];
  r.atoms.Field_Dir = {v[1], v[2], v[3]};
  // The flag later makes Read_Magnetic_Block replace the symmetry of the block, so a field of
  // 1.0e-4 or less is stored but has no such effect.
  r.atoms.Field_Applied = v[0] > 1.0e-4f;
  return true;
}

bool read_lattice(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("");
  if (l.it.empty() || l.it[0].size() > 2)
    return fail(" Error reading lattice type in magnetic phase");
  const std::string& t = l.it[0];
  // A minus sign marks a centric lattice: "-i" gives centring_type 2 and the symbol "I", while "i"
  // gives 1 and "I". The letter is put back into upper case because set_lattice compares with
  // capitals.
  if (t[0] == '-') {
    if (t.size() < 2) return fail(" Error reading lattice type in magnetic phase");
    r.s.centring_type = 2;
    r.s.lattice_symbol = text::Upper_Case(t.substr(1, 1));
  } else {
    r.s.centring_type = 1;
    r.s.lattice_symbol = text::Upper_Case(t.substr(0, 1));
  }
  return true;
}

bool read_spherical(Block_Reader& r, const Block_Line&) {
  r.run.end_others("");
  r.s.coefficient_frame = "Spherical_Frame";
  // Refusing the frame when there is no cell is what allows read_fourier_coefficient to
  // dereference r.cell later.
  if (!r.cell)
    return fail(
        " Cell argument is needed when Spherical components are used for Fourier Coefficients!");
  return true;
}

bool read_magnetic_centre(Block_Reader& r, const Block_Line&) {
  r.run.end_others("");
  r.s.magnetic_centring = 2;
  return true;
}

bool read_kvector(Block_Reader& r, const Block_Line& l) {
  // Naming its own group keeps it running across consecutive lines. After any other line that is
  // not a comment the group is closed, and a later "kvect" is skipped without an error.
  r.run.end_others("kvect");
  if (r.run.kvect == Run::closed) return true;
  r.run.kvect = Run::running;
  std::vector<float> v;
  if (!reals(l.it, 0, 3, v)) return fail(" Error reading propagation vectors");
  if (r.nk >= Magnetic_K_Symmetry::max_kvectors)
    return fail(" Too many propagation vectors, the maximum allowed is 12! ");
  r.s.kvectors[static_cast<std::size_t>(r.nk++)] = {v[0], v[1], v[2]};
  return true;
}

// The operator text of a "magdom"/"magdomt" line, before its colon, into
// the domain's matrix; the chirality read from a fourth item of "magdomt".
bool read_domain_operator(Block_Reader& r, const std::string& w, std::size_t colon, std::size_t n,
                          float& v) {
  const std::string error = " Error reading magnetic S-domains";
  Magnetic_Domain_Set& d = *r.domains;
  std::string op_text(text::Trim(after_word(w.substr(0, colon))));
  if (op_text.size() > 30) op_text.resize(30);
  if (starts(w, "magdomt")) {
    std::array<int, 8> commas{};
    int count = 0;
    text::Separator_Positions(op_text, ',', commas, count);
    // Three commas mean that a fourth item, the chirality, follows the operator. For "x,y,z,1" the
    // third comma is at position 5, so v becomes 1 and the text is cut to "x,y,z" before it is
    // parsed. An unreadable fourth item counts as 0.
    if (count == 3) {
      const std::size_t third = static_cast<std::size_t>(commas[2]);
      if (!text::Parse_Real(text::Trim(std::string_view(op_text).substr(third + 1)), v)) v = 0.0f;
      op_text.resize(third);
    }
    symmetry::Sym_Operator dop;
    symmetry::Parse_SymOp_Text(op_text, dop);
    if (symmetry::Symm_Error.flag) return fail(error);
    d.matrices[n] = dop.Rot;
    d.magdomt_form = true;
  } else {
    float phase = 0.0f;
    symmetry::Read_SymOp_Checked(op_text, d.matrices[n], phase);
    if (symmetry::Symm_Error.flag) return fail(error);
    d.magdomt_form = false;
  }
  return true;
}

bool read_domain(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("magdom");
  if (r.run.magdom == Run::closed) return true;
  r.run.magdom = Run::running;
  const std::string error = " Error reading magnetic S-domains";
  if (r.nd >= Magnetic_Domain_Set::max_domains)
    return fail(" Too many magnetic domains, the maximum allowed is 24! ");
  const std::string& w = l.w;
  const std::size_t colon = w.find(':');
  if (colon == std::string::npos) return fail(error);
  const std::size_t n = static_cast<std::size_t>(r.nd);
  Magnetic_Domain_Set& d = *r.domains;
  if (w.find("twin") != std::string::npos) d.twin = true;
  float v = 0.0f;
  if (!read_domain_operator(r, w, colon, n, v)) return false;
  d.translations[n] = {0.0f, 0.0f, 0.0f};
  // A chiral set needs two populations after the colon and takes two labels, otherwise one of
  // each. "magdomt x,y,z,1 : 0.6, 0.4" as the first domain gives the populations 0.6 and 0.4 with
  // the labels magdom01 and magdom02.
  d.chiral = v > 0.001f;
  std::vector<float> pop;
  if (!reals(items(w.substr(colon + 1)), 0, d.chiral ? 2 : 1, pop)) return fail(error);
  d.populations[n][0] = pop[0];
  if (d.chiral) d.populations[n][1] = pop[1];
  auto label = [](int k) {
    return std::string("magdom") + (k < 10 ? "0" : "") + std::to_string(k);
  };
  d.labels[n][0] = label(++r.nlabel);
  if (d.chiral) d.labels[n][1] = label(++r.nlabel);
  // The count is raised last, so a domain whose line failed is not included in it.
  d.domain_count = ++r.nd;
  return true;
}

bool read_irreps(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("");
  int n = 0;
  if (!integer(l.it, 0, n)) return fail(" Error reading number of irreducible representations");
  if (n < 0 || n > Magnetic_K_Symmetry::max_irreps)
    return fail(" Too many irreducible representations, the maximum allowed is 4! ");
  r.s.irrep_count = n;
  for (int m = 0; m < n; ++m) {
    int k = 0;
    if (!integer(l.it, static_cast<std::size_t>(m + 1), k))
      return fail(" Error reading number of basis functions of irreducible representations");
    // The sign carries meaning: a negative number says that the basis functions are complex and
    // that each "basr" line has a "basi" line after it. The limit therefore applies to the
    // absolute value, and the sign is stored.
    if (std::abs(k) > Magnetic_K_Symmetry::max_basis)
      return fail(" Too many basis functions, the maximum allowed is 12! ");
    r.s.basis_count[static_cast<std::size_t>(m)] = k;
  }
  r.run.icomp = Run::open;
  return true;
}

bool read_imaginary_indicators(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("icomp");
  if (r.run.icomp == Run::closed) return true;
  r.run.icomp = Run::running;
  const std::string error =
      " Error reading real/imaginary indicators of BF coeff. of irreducible representations";
  // The lines are matched to the irreps by their order, the first to irrep 1 and so on, so
  // "irreps" must come before them; a line beyond irrep_count is an error.
  if (r.icomp_line >= r.s.irrep_count) return fail(error);
  const std::size_t m = static_cast<std::size_t>(r.icomp_line++);
  const int nb = std::abs(r.s.basis_count[m]);
  for (int b = 0; b < nb; ++b)
    if (!integer(l.it, static_cast<std::size_t>(b),
                 r.s.imag_indicator[m][static_cast<std::size_t>(b)]))
      return fail(error);
  return true;
}

bool read_shubnikov(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("");
  // Taken from the stored line, because the working form has lost the capitals of the symbol.
  std::string symbol = after_word(text::Adjust_Left(l.stored));
  if (symbol.size() > 30) symbol.resize(30);
  // The builder also fills a symmetry record. It goes into a scratch one so that r.s, which the
  // block is filling, stays as it is; only the group itself is kept.
  Magnetic_K_Symmetry scratch;
  if (const Status built = detail::Build_Shubnikov_Group(symbol, r.work_shubnikov, scratch);
      built.failed())
    return fail(built.message());
  r.shubnikov_given = true;
  return true;
}

// The operator text after a four-letter keyword, 40 characters at most.
std::string operator_text(const std::string& w) {
  std::string t = w.size() > 4 ? w.substr(4) : std::string();
  if (t.size() > 40) t.resize(40);
  return std::string(text::Trim(t));
}

bool read_operator(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("");
  // Once a Shubnikov group has been given, "symm" lines are passed over, and so are the "msym" and
  // "basr" lines.
  if (r.shubnikov_given) return true;
  if (r.op >= r.counts.nsymm) return fail(" Error reading symmetry: more operators than counted");
  const std::size_t k = static_cast<std::size_t>(r.op);
  r.s.op_texts.resize(k + 1);
  r.s.op_texts[k] = operator_text(l.w);
  r.s.mop_texts.resize(k + 1);
  ++r.op;
  // A new operator restarts the numbering of its magnetic operators and irreps and opens both
  // groups again, even if they were closed under the operator before.
  r.msym = 0;
  r.msym_last = 0;
  r.irrep_of_op = 0;
  r.run.msym = Run::open;
  r.run.basr = Run::open;
  return true;
}

bool read_magnetic_operator(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("msym");
  if (r.run.msym == Run::closed || r.shubnikov_given || r.op == 0) return true;
  r.run.msym = Run::running;
  if (r.msym >= r.counts.nmsym || r.msym >= Magnetic_K_Symmetry::max_msym)
    return fail(number_text(" Too many magnetic operators for symmetry operator #", r.op, 3));
  r.s.mop_texts[static_cast<std::size_t>(r.op - 1)].push_back(operator_text(l.w));
  // msym_last keeps the count for the operator being read; after the last line it holds that of
  // the last operator, which close_counts uses for all of them.
  r.msym_last = ++r.msym;
  return true;
}

// A "basr" line and, for an irrep of complex basis functions, the "basi"
// line after it.
bool read_basis_functions(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("basr");
  if (r.run.basr == Run::closed || r.shubnikov_given || r.op == 0) return true;
  r.run.basr = Run::running;
  // The irrep is not written on the line: the first "basr" after a "symm" belongs to irrep 1, the
  // second to irrep 2. Leaving one out would shift those that follow.
  const int m = ++r.irrep_of_op;
  const std::string where = Write_I(m, 3) + " for symmetry operator # " + Write_I(r.op, 3);
  if (m > r.s.irrep_count || r.op > Magnetic_K_Symmetry::max_basis_ops)
    return fail(" Error reading basis fuctions (BASR) of irrep " + where);
  const int k = r.s.basis_count[static_cast<std::size_t>(m - 1)];
  const std::size_t nb = static_cast<std::size_t>(std::abs(k));
  std::vector<float> re, im(3 * nb, 0.0f);
  if (!reals(l.it, 0, 3 * nb, re))
    return fail(" Error reading basis fuctions (BASR) of irrep " + where);
  if (k < 0) {
    // r.i is 1-based, so lines[r.i] is the line after the current one. It must come before
    // "end_mag" and be the "basi" line itself; not even a comment may stand between. The ++r.i
    // keeps the main pass from reading it again.
    if (r.i + 1 >= r.end) return fail(" Lacking BASI keyword of irrep " + where);
    const std::string wi = working(r.lines[static_cast<std::size_t>(r.i)]);
    if (!starts(wi, "basi")) return fail(" Lacking BASI keyword of irrep " + where);
    ++r.i;
    if (!reals(items(after_word(wi)), 0, 3 * nb, im))
      return fail(" Error reading basis fuctions (BASI) of irrep " + where);
  }
  auto& bf =
      r.s.basis_functions[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(r.op - 1)];
  // The numbers come as triples, one per basis function: for b = 1 and c = 2 the element is number
  // 5. Without a "basi" line the imaginary parts are the zeros that im was filled with.
  for (std::size_t b = 0; b < nb; ++b)
    for (std::size_t c = 0; c < 3; ++c) bf[b][c] = Complex(re[3 * b + c], im[3 * b + c]);
  return true;
}

bool read_atom(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("");
  if (r.atom >= r.counts.natoms)
    return fail(number_text(" Error reading magnetic atom #", r.atom + 1, 4));
  Magnetic_Atom_Record& a = r.atoms.Atoms[static_cast<std::size_t>(r.atom++)];
  // Split from the stored line, so the label and the scattering symbol keep their case. Seven
  // items are needed: these two, three coordinates, Biso and the occupancy.
  const std::vector<std::string> raw = items(after_word(text::Adjust_Left(l.stored)));
  std::vector<float> v;
  if (raw.size() < 2 || !reals(raw, 2, 5, v))
    return fail(number_text(" Error reading magnetic atom #", r.atom, 4));
  a.Label = raw[0].substr(0, std::min<std::size_t>(raw[0].size(), 10));
  a.Sfac_Symbol = raw[1].substr(0, std::min<std::size_t>(raw[1].size(), 4));
  a.X = {v[0], v[1], v[2]};
  a.Biso = v[3];
  a.Occ = v[4];
  // Both kinds of coefficient lines use this one counter, so it starts again here for each atom.
  r.set = 0;
  r.run.skp = Run::open;
  r.run.bfcoef = Run::open;
  return true;
}

// Spherical components (modulus, phi, theta in degrees) as components along
// the crystal axes.
Vec3F crystal_components(const crystal::Cell_Type& cell, const Vec3F& sph) {
  Vec3F cart{};
  // The angles are passed in the other order than they are stored, the third component before the
  // second. Multiplying by the axis length below turns a coordinate counted in axis lengths into a
  // component in the units of the modulus.
  math::Vector_From_Spherical(sph[0], sph[2], sph[1], cart, "D");
  Vec3F out{};
  for (std::size_t c = 0; c < 3; ++c) {
    float sum = 0.0f;
    for (std::size_t j = 0; j < 3; ++j) sum += cell.Orth_Cr_cel[c][j] * cart[j];
    out[c] = cell.Lengths[c] * sum;
  }
  return out;
}

bool read_fourier_coefficient(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("skp");
  if (r.run.skp == Run::closed || r.atom == 0) return true;
  r.run.skp = Run::running;
  ++r.set;
  if (r.set > Magnetic_Atom_Record::max_sets)
    return fail(" Too many Fourier Coefficients, the maximum allowed is 12! ");
  int sidx = 0, matrix = 0;
  std::vector<float> v;
  if (!integer(l.it, 0, sidx) || !integer(l.it, 1, matrix) || !reals(l.it, 2, 7, v) || sidx < 1 ||
      sidx > Magnetic_Atom_Record::max_sets)
    return fail(number_text(" Error reading Fourier Coefficient #", r.set, 3));
  Magnetic_Atom_Record& a = r.atoms.Atoms[static_cast<std::size_t>(r.atom - 1)];
  // The slot comes from the first number of the line, whereas Coef_Count is the number of lines
  // read. They agree when the sets are numbered 1, 2, 3 without gaps.
  const std::size_t k = static_cast<std::size_t>(sidx - 1);
  a.Coef_Kvec[k] = matrix;
  a.Coef_Phase[k] = v[6];
  a.Coef_Count = r.set;
  const Vec3F re{v[0], v[1], v[2]}, im{v[3], v[4], v[5]};
  // The frame is looked at as each line is read, so "spherical" has to come before the "skp" lines
  // it should apply to. In that frame the values given are kept beside the converted ones.
  if (r.s.coefficient_frame == "Spherical_Frame") {
    a.Coef_Real_Sph[k] = re;
    a.Coef_Imag_Sph[k] = im;
    a.Coef_Real[k] = crystal_components(*r.cell, re);
    a.Coef_Imag[k] = crystal_components(*r.cell, im);
  } else {
    a.Coef_Real[k] = re;
    a.Coef_Imag[k] = im;
  }
  return true;
}

bool read_susceptibility(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("");
  std::vector<float> v;
  if (r.atom == 0 || !reals(l.it, 0, 6, v))
    return fail(
        number_text(" Error reading Local Susceptibility Coefficient for atom #", r.atom, 3));
  Magnetic_Atom_Record& a = r.atoms.Atoms[static_cast<std::size_t>(r.atom - 1)];
  for (std::size_t c = 0; c < 6; ++c) a.Chi[c] = v[c];
  // Isotropic means that the first three values agree within 1.0e-5 and the last three add up to
  // almost nothing: 0.2 0.2 0.2 0 0 0 is "isotr", and 0.2 0.2 0.3 0 0 0 is "aniso".
  const bool iso = std::fabs(v[0] - v[1]) < 1.0e-5f && std::fabs(v[1] - v[2]) < 1.0e-5f &&
                   std::fabs(v[3]) + std::fabs(v[4]) + std::fabs(v[5]) < 1.0e-5f;
  a.Chi_Kind = iso ? "isotr" : "aniso";
  return true;
}

bool read_basis_coefficients(Block_Reader& r, const Block_Line& l) {
  r.run.end_others("bfcoef");
  if (r.run.bfcoef == Run::closed || r.atom == 0) return true;
  r.run.bfcoef = Run::running;
  ++r.set;
  if (r.set > Magnetic_Atom_Record::max_sets)
    return fail(" Too many sets of Coefficients, the maximum allowed is 12! ");
  int sidx = 0, g = 0;
  const std::string error =
      number_text(" Error reading Coefficient of Basis Functions #", r.set, 3);
  if (!integer(l.it, 0, sidx) || !integer(l.it, 1, g) || sidx < 1 ||
      sidx > Magnetic_Atom_Record::max_sets || g < 1 || g > r.s.irrep_count)
    return fail(error);
  // The length of the line depends on the irrep g, so "irreps" must have been read before. With
  // three basis functions the line holds the two integers, three coefficients and the phase, v[3].
  const std::size_t nb =
      static_cast<std::size_t>(std::abs(r.s.basis_count[static_cast<std::size_t>(g - 1)]));
  std::vector<float> v;
  if (!reals(l.it, 2, nb + 1, v)) return fail(error);
  Magnetic_Atom_Record& a = r.atoms.Atoms[static_cast<std::size_t>(r.atom - 1)];
  const std::size_t k = static_cast<std::size_t>(sidx - 1);
  a.Coef_Kvec[k] = g;
  for (std::size_t b = 0; b < nb; ++b) a.Basis_Coef[k][b] = v[b];
  a.Coef_Phase[k] = v[nb];
  a.Coef_Count = r.set;
  return true;
}

// The keywords in the order they are tried; "magdom" lines are read only
// into a domain set given.
struct Block_Keyword {
  std::string_view key;
  bool needs_domains;
  bool (*read)(Block_Reader&, const Block_Line&);
};

// No key in the table is the beginning of another, so a line matches at most one entry. A new key
// that breaks this would have to stand before its shorter form.
constexpr Block_Keyword Block_Keywords[] = {
    {"magmod", false, read_model},
    {"mag_field", false, read_field},
    {"lattice", false, read_lattice},
    {"spherical", false, read_spherical},
    {"magcent", false, read_magnetic_centre},
    {"kvect", false, read_kvector},
    {"magdom", true, read_domain},
    {"irreps", false, read_irreps},
    {"icomp", false, read_imaginary_indicators},
    {"shubnikov", false, read_shubnikov},
    {"symm", false, read_operator},
    {"msym", false, read_magnetic_operator},
    {"basr", false, read_basis_functions},
    {"matom", false, read_atom},
    {"skp", false, read_fourier_coefficient},
    {"chi", false, read_susceptibility},
    {"bfcoef", false, read_basis_coefficients},
};

bool read_keyword_line(Block_Reader& r, const Block_Line& l) {
  for (const Block_Keyword& k : Block_Keywords)
    if (starts(l.w, k.key) && (!k.needs_domains || r.domains)) return k.read(r, l);
  // An unknown keyword is no error, but it ends the running groups. "magdom" lines also end up
  // here when the caller gave no domain set.
  r.run.end_others("");
  return true;
}

// The main pass over the lines between "mag_structure" and "end_mag".
bool read_block_lines(Block_Reader& r, int start) {
  for (r.i = start + 1; r.i < r.end; ++r.i) {
    const std::string& stored = r.lines[static_cast<std::size_t>(r.i - 1)];
    // A blank line closes the running groups, while a comment leaves them running, so consecutive
    // lines may be annotated but not spaced out.
    if (text::Trim(stored).empty()) {
      r.run.end_all();
      continue;
    }
    if (comment(stored)) continue;
    Block_Line l{stored, working(stored), {}};
    if (r.run.bfcoef == Run::running && r.echo)
      *r.echo << Write_I(r.i, 6) << "  -> " << l.w << '\n';
    l.it = items(after_word(l.w));
    if (!read_keyword_line(r, l)) return false;
  }
  return true;
}

// The counts of what was read; the texts cut to them.
void close_counts(Block_Reader& r) {
  Magnetic_K_Symmetry& s = r.s;
  s.op_count = r.op;
  s.kvector_count = r.nk;
  s.msym_count = r.msym_last;
  s.op_texts.resize(static_cast<std::size_t>(r.op));
  s.mop_texts.resize(static_cast<std::size_t>(r.op));
  // Every operator gets the same number of magnetic operators, that of the last one: longer lists
  // are cut and shorter ones filled with empty texts. parse_operators indexes by these counts.
  for (auto& m : s.mop_texts) m.resize(static_cast<std::size_t>(r.msym_last));
}

// A field-induced structure takes the operators of the space group the
// file names elsewhere, each with its rotation acting on the moment.
bool field_induced_symmetry(const std::vector<std::string>& lines, Magnetic_K_Symmetry& s) {
  // Searches the whole file, not just the block, and stops at the first space group line. Without
  // such a line it returns true, and the symmetry of the block stays in force.
  for (const std::string& stored : lines) {
    if (comment(stored)) continue;
    const std::string w = working(stored);
    if (!starts(w, "spgr") && !starts(w, "spg") && !starts(w, "spaceg")) continue;
    symmetry::Spg_Record spg;
    symmetry::Set_SpaceGroup(after_word(text::Adjust_Left(stored)), spg);
    if (symmetry::Symm_Error.flag)
      return fail(" Error reading symmetry: " + symmetry::Symm_Error.message);
    if (spg.Centre_Code == 0)
      return fail(
          " A field-induced structure needs its space group in a setting with the centre at the "
          "origin");
    s.centring_type = spg.Centre_Code;
    s.magnetic_centring = 1;
    s.lattice_symbol = spg.HM_Symbol.substr(0, 1);
    const int n = spg.Num_Ops;
    s.op_count = n;
    s.op_texts.assign(static_cast<std::size_t>(n), "");
    s.mop_texts.assign(static_cast<std::size_t>(n), std::vector<std::string>(1));
    for (int k = 0; k < n; ++k) {
      const std::size_t kk = static_cast<std::size_t>(k);
      s.op_texts[kk] = spg.Sym_Op_Text[kk];
      std::string t = symmetry::SymOp_To_Text(spg.Sym_Op[kk].Rot, Vec3F{});
      // The rotation is written without a translation, and its letters are changed to those of a
      // magnetic operator; then a zero phase is added. A text "-y,x,z" becomes "-v,u,w, 0.0".
      for (char& c : t) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
      s.mop_texts[kk][0] = t + ", 0.0";
    }
    s.msym_count = 1;
    s.kvector_count = 1;
    break;
  }
  return true;
}

// The operators and magnetic operators from their texts.
bool parse_operators(Magnetic_K_Symmetry& s) {
  const std::size_t n = static_cast<std::size_t>(s.op_count);
  const std::size_t nm = static_cast<std::size_t>(s.msym_count);
  s.ops.assign(n, symmetry::Sym_Operator{});
  s.mops.assign(n, std::vector<Magnetic_Operator>(nm));
  for (std::size_t k = 0; k < n; ++k) {
    symmetry::Parse_SymOp_Text(s.op_texts[k], s.ops[k]);
    if (symmetry::Symm_Error.flag)
      return fail(" Error reading symmetry: " + symmetry::Symm_Error.message);
    for (std::size_t j = 0; j < nm; ++j) {
      // One text yields both parts of a magnetic operator, the rotation and its phase. The
      // operator and its magnetic operators keep the same index k, on which add_centre_images
      // relies.
      symmetry::Read_SymOp_Checked(s.mop_texts[k][j], s.mops[k][j].rotation, s.mops[k][j].phase);
      if (symmetry::Symm_Error.flag)
        return fail(" Error reading symmetry: " + symmetry::Symm_Error.message);
    }
  }
  return true;
}

// A centric group: the images of the operators by the centre, after them;
// their magnetic operators reversed when the centre is not magnetic.
void add_centre_images(Magnetic_K_Symmetry& s) {
  const std::size_t n = static_cast<std::size_t>(s.op_count);
  const std::size_t nm = static_cast<std::size_t>(s.msym_count);
  // All lists are enlarged before the loop takes references into them, since a later resize could
  // leave those dangling. op_count stays at n: the image of operator k is found at n + k, and
  // set_lattice supplies the factor 2.
  s.op_texts.resize(2 * n);
  s.mop_texts.resize(2 * n, std::vector<std::string>(nm));
  s.ops.resize(2 * n);
  s.mops.resize(2 * n);
  for (std::size_t k = 0; k < n; ++k) {
    symmetry::Sym_Operator& inv = s.ops[n + k];
    inv.Rot = symmetry::Negated(s.ops[k].Rot);
    inv.Tr = symmetry::Reduce_Into_Cell({-s.ops[k].Tr[0], -s.ops[k].Tr[1], -s.ops[k].Tr[2]});
    s.op_texts[n + k] = symmetry::SymOp_To_Text(inv);
    s.mops[n + k] = s.mops[k];
    // The value 1 is the case without "magcent": rotation and phase both change sign. With 2 the
    // copies stay equal to those of the original operator.
    if (s.magnetic_centring == 1)
      for (Magnetic_Operator& m : s.mops[n + k]) {
        m.rotation = symmetry::Negated(m.rotation);
        m.phase = -m.phase;
      }
  }
}

// The centring translations of the lattice symbol and the multiplicity.
void set_lattice(Magnetic_K_Symmetry& s) {
  // The count starts at 1 because entry 0 is the zero translation, so put() writes from entry 1
  // on. A symbol that matches none of the letters below, such as "P", keeps that one entry.
  s.lattice_count = 1;
  s.lattice_translations = {};
  const auto put = [&](std::initializer_list<Vec3F> t) {
    for (const Vec3F& v : t)
      s.lattice_translations[static_cast<std::size_t>(s.lattice_count++)] = v;
  };
  const std::string l = s.lattice_symbol;
  if (l == "A") put({{0.0f, 0.5f, 0.5f}});
  if (l == "B") put({{0.5f, 0.0f, 0.5f}});
  if (l == "C") put({{0.5f, 0.5f, 0.0f}});
  if (l == "I") put({{0.5f, 0.5f, 0.5f}});
  if (l == "R")
    put({{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}});
  if (l == "F") put({{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}});
  if (s.centring_type == 1) s.multiplicity = s.op_count * s.lattice_count;
  // The images of the centre are counted by the factor: 4 operators, an F lattice and a centre
  // give 2 * 4 * 4 = 32.
  if (s.centring_type == 2) s.multiplicity = 2 * s.op_count * s.lattice_count;
}

}  // namespace

// The two line numbers go in as the range to search, 0 standing for the start or end of the file,
// and come back as the lines of the block, or both 0 when there is none. Nothing is returned, so a
// caller has to look at Magnetic_Error; after a failure inside the block the outputs may be partly
// filled.
void Read_Magnetic_Block(const text::File_Lines& file, int& first_line, int& last_line,
                         Magnetic_K_Symmetry& s, Magnetic_Atom_List& atoms,
                         Shubnikov_Group* shubnikov, Magnetic_Domain_Set* domains,
                         const crystal::Cell_Type* cell, std::ostream* echo) {
  const auto& lines = file.lines;
  if (domains) *domains = Magnetic_Domain_Set{};
  if (shubnikov) *shubnikov = Shubnikov_Group{};
  crystal::Release_Magnetic_Atom_List(atoms);
  atoms = Magnetic_Atom_List{};
  s = Magnetic_K_Symmetry{};
  Init_Err_Magnetic();
  const int nlines = static_cast<int>(lines.size());
  if (first_line == 0) first_line = 1;
  if (last_line == 0) last_line = nlines;
  const auto no_block = [&] {
    first_line = 0;
    last_line = 0;
    Magnetic_Error.set(" No magnetic phase found in file!");
  };
  if (last_line < first_line) return no_block();
  // If the range began after the end of the file it is now empty, so locate_block finds nothing
  // and the usual message follows.
  last_line = std::min(last_line, nlines);
  int start = 0, end = 0;
  const bool found = locate_block(lines, first_line, last_line, start, end);
  first_line = start;
  last_line = end;
  if (!found) return no_block();

  Init_Magnetic_K_Symmetry(s);
  Block_Reader r(lines, end, count_block(lines, start, end), s, atoms, domains, cell, echo);
  crystal::Allocate_Magnetic_Atom_List(r.counts.natoms, atoms);
  if (domains) Reset_Magnetic_Domain_Set(*domains);
  if (!read_block_lines(r, start)) return;

  // The counts must be closed first, because field_induced_symmetry replaces them with those of
  // the space group; in the other order its operators would be lost.
  close_counts(r);
  if (atoms.Field_Applied && !field_induced_symmetry(lines, s)) return;
  tables::Build_Magnetic_FF_Table();
  for (Magnetic_Atom_Record& a : atoms.Atoms)
    a.Int_Vars[0] = tables::Magnetic_FF_Row_Of(text::Upper_Case(a.Sfac_Symbol));
  if (!parse_operators(s)) return;
  if (s.centring_type == 2) add_centre_images(s);
  set_lattice(s);
  if (shubnikov) {
    if (r.shubnikov_given)
      *shubnikov = r.work_shubnikov;
    else
      fail(" Shubnikov Group has not been provided ");
  }
}

}  // namespace orbelin::magnetic
