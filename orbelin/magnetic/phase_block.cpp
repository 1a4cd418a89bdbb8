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
  std::string w = text::Adjust_Left(text::Lower_Case(stored));
  if (w.size() > Working_Length) w.resize(Working_Length);
  return std::string(text::Trim_Right(w));
}

bool comment(std::string_view stored) { return !stored.empty() && (stored[0] == '!' || stored[0] == '#'); }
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

bool reals(const std::vector<std::string>& it, std::size_t first, std::size_t n, std::vector<float>& out) {
  out.assign(n, 0.0f);
  if (it.size() < first + n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (!text::Parse_Real(it[first + k], out[k])) return false;
  return true;
}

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
    for (auto [run, name] : all)
      if (*run == Run::running && key != name) *run = Run::closed;
  }
  void end_all() { end_others(""); }
};

std::string number_text(std::string_view text, int n, int width) { return std::string(text) + Write_I(n, width); }

}  // namespace

void Read_Magnetic_Block(const text::File_Lines& file, int& first_line, int& last_line,
                         Magnetic_K_Symmetry& s, Magnetic_Atom_List& atoms, Shubnikov_Group* shubnikov,
                         Magnetic_Domain_Set* domains, const crystal::Cell_Type* cell, std::ostream* echo) {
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
  last_line = std::min(last_line, nlines);

  // The block.
  int start = 0, end = 0;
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
  first_line = start;
  last_line = end;
  if (start == 0 || end == 0 || end < start) return no_block();

  // Counting pass: operators, magnetic operators of the first operator, atoms.
  Init_Magnetic_K_Symmetry(s);
  int nsymm = 0, nmsym = 0, natoms = 0;
  bool counting_msym = false, msym_counted = false;
  for (int i = start; i <= end; ++i) {
    const std::string& stored = lines[static_cast<std::size_t>(i - 1)];
    if (comment(stored)) continue;
    const std::string w = working(stored);
    if (counting_msym) {
      if (starts(w, "msym") && nmsym < 8) {
        ++nmsym;
      } else {
        counting_msym = false;
        msym_counted = true;
      }
    }
    if (starts(w, "symm")) {
      ++nsymm;
      if (!msym_counted && !counting_msym) counting_msym = true;
    }
    if (starts(w, "matom")) ++natoms;
  }
  crystal::Allocate_Magnetic_Atom_List(natoms, atoms);
  if (domains) Reset_Magnetic_Domain_Set(*domains);

  // Main pass.
  Runs run;
  int op = 0, msym = 0, irrep_of_op = 0, nk = 0, nd = 0, nlabel = 0, icomp_line = 0, atom = 0, set = 0;
  int msym_last = 0;
  bool shubnikov_given = false;
  Shubnikov_Group work_shubnikov;
  auto fail = [&](const std::string& message) { Magnetic_Error.set(message); };
  for (int i = start + 1; i < end; ++i) {
    const std::string& stored = lines[static_cast<std::size_t>(i - 1)];
    if (text::Trim(stored).empty()) {
      run.end_all();
      continue;
    }
    if (comment(stored)) continue;
    const std::string w = working(stored);
    if (run.bfcoef == Run::running && echo)
      *echo << Write_I(i, 6) << "  -> " << w << '\n';
    const std::string rest = after_word(w);
    const std::vector<std::string> it = items(rest);

    if (starts(w, "magmod")) {
      run.end_others("");
      if (it.empty()) return fail(" Error reading magnetic model name in magnetic phase");
      s.model_name = it[0].substr(0, std::min<std::size_t>(it[0].size(), 30));
    } else if (starts(w, "mag_field")) {
      run.end_others("");
      std::vector<float> v;
      if (!reals(it, 0, 4, v)) return fail(" Error reading magnetic field in magnetic phase");
      atoms.Field_Value = v[0];
      atoms.Field_Dir = {v[1], v[2], v[3]};
      atoms.Field_Applied = v[0] > 1.0e-4f;
    } else if (starts(w, "lattice")) {
      run.end_others("");
      if (it.empty() || it[0].size() > 2) return fail(" Error reading lattice type in magnetic phase");
      const std::string& l = it[0];
      if (l[0] == '-') {
        if (l.size() < 2) return fail(" Error reading lattice type in magnetic phase");
        s.centring_type = 2;
        s.lattice_symbol = text::Upper_Case(l.substr(1, 1));
      } else {
        s.centring_type = 1;
        s.lattice_symbol = text::Upper_Case(l.substr(0, 1));
      }
    } else if (starts(w, "spherical")) {
      run.end_others("");
      s.coefficient_frame = "Spherical_Frame";
      if (!cell) return fail(" Cell argument is needed when Spherical components are used for Fourier Coefficients!");
    } else if (starts(w, "magcent")) {
      run.end_others("");
      s.magnetic_centring = 2;
    } else if (starts(w, "kvect")) {
      run.end_others("kvect");
      if (run.kvect == Run::closed) continue;
      run.kvect = Run::running;
      std::vector<float> v;
      if (!reals(it, 0, 3, v)) return fail(" Error reading propagation vectors");
      if (nk >= Magnetic_K_Symmetry::max_kvectors)
        return fail(" Too many propagation vectors, the maximum allowed is 12! ");
      s.kvectors[static_cast<std::size_t>(nk++)] = {v[0], v[1], v[2]};
    } else if (starts(w, "magdom") && domains) {
      run.end_others("magdom");
      if (run.magdom == Run::closed) continue;
      run.magdom = Run::running;
      const std::string error = " Error reading magnetic S-domains";
      if (nd >= Magnetic_Domain_Set::max_domains)
        return fail(" Too many magnetic domains, the maximum allowed is 24! ");
      const std::size_t colon = w.find(':');
      if (colon == std::string::npos) return fail(error);
      const std::size_t n = static_cast<std::size_t>(nd);
      if (w.find("twin") != std::string::npos) domains->twin = true;
      std::string op_text(text::Trim(after_word(w.substr(0, colon))));
      if (op_text.size() > 30) op_text.resize(30);
      float v = 0.0f;
      if (starts(w, "magdomt")) {
        std::array<int, 8> commas{};
        int count = 0;
        text::Separator_Positions(op_text, ',', commas, count);
        if (count == 3) {
          const std::size_t third = static_cast<std::size_t>(commas[2]);
          if (!text::Parse_Real(text::Trim(std::string_view(op_text).substr(third + 1)), v)) v = 0.0f;
          op_text.resize(third);
        }
        symmetry::Sym_Operator dop;
        symmetry::Parse_SymOp_Text(op_text, dop);
        if (symmetry::Symm_Error.flag) return fail(error);
        domains->matrices[n] = dop.Rot;
        domains->magdomt_form = true;
      } else {
        float phase = 0.0f;
        symmetry::Read_SymOp_Checked(op_text, domains->matrices[n], phase);
        if (symmetry::Symm_Error.flag) return fail(error);
        domains->magdomt_form = false;
      }
      domains->translations[n] = {0.0f, 0.0f, 0.0f};
      domains->chiral = v > 0.001f;
      std::vector<float> pop;
      if (!reals(items(w.substr(colon + 1)), 0, domains->chiral ? 2 : 1, pop)) return fail(error);
      domains->populations[n][0] = pop[0];
      if (domains->chiral) domains->populations[n][1] = pop[1];
      auto label = [](int l) { return std::string("magdom") + (l < 10 ? "0" : "") + std::to_string(l); };
      domains->labels[n][0] = label(++nlabel);
      if (domains->chiral) domains->labels[n][1] = label(++nlabel);
      domains->domain_count = ++nd;
    } else if (starts(w, "irreps")) {
      run.end_others("");
      int n = 0;
      if (!integer(it, 0, n)) return fail(" Error reading number of irreducible representations");
      if (n < 0 || n > Magnetic_K_Symmetry::max_irreps)
        return fail(" Too many irreducible representations, the maximum allowed is 4! ");
      s.irrep_count = n;
      for (int m = 0; m < n; ++m) {
        int k = 0;
        if (!integer(it, static_cast<std::size_t>(m + 1), k))
          return fail(" Error reading number of basis functions of irreducible representations");
        if (std::abs(k) > Magnetic_K_Symmetry::max_basis)
          return fail(" Too many basis functions, the maximum allowed is 12! ");
        s.basis_count[static_cast<std::size_t>(m)] = k;
      }
      run.icomp = Run::open;
    } else if (starts(w, "icomp")) {
      run.end_others("icomp");
      if (run.icomp == Run::closed) continue;
      run.icomp = Run::running;
      const std::string error =
          " Error reading real/imaginary indicators of BF coeff. of irreducible representations";
      if (icomp_line >= s.irrep_count) return fail(error);
      const std::size_t m = static_cast<std::size_t>(icomp_line++);
      const int nb = std::abs(s.basis_count[m]);
      for (int b = 0; b < nb; ++b)
        if (!integer(it, static_cast<std::size_t>(b), s.imag_indicator[m][static_cast<std::size_t>(b)]))
          return fail(error);
    } else if (starts(w, "shubnikov")) {
      run.end_others("");
      std::string symbol = after_word(text::Adjust_Left(stored));
      if (symbol.size() > 30) symbol.resize(30);
      Magnetic_K_Symmetry scratch;
      if (const Status built = detail::Build_Shubnikov_Group(symbol, work_shubnikov, scratch);
          built.failed()) {
        Magnetic_Error.set(built.message());
        return;
      }
      shubnikov_given = true;
    } else if (starts(w, "symm")) {
      run.end_others("");
      if (shubnikov_given) continue;
      if (op >= nsymm) return fail(" Error reading symmetry: more operators than counted");
      std::string t = w.size() > 4 ? w.substr(4) : std::string();
      if (t.size() > 40) t.resize(40);
      s.op_texts.resize(static_cast<std::size_t>(op + 1));
      s.op_texts[static_cast<std::size_t>(op)] = std::string(text::Trim(t));
      s.mop_texts.resize(static_cast<std::size_t>(op + 1));
      ++op;
      msym = 0;
      msym_last = 0;
      irrep_of_op = 0;
      run.msym = Run::open;
      run.basr = Run::open;
    } else if (starts(w, "msym")) {
      run.end_others("msym");
      if (run.msym == Run::closed || shubnikov_given || op == 0) continue;
      run.msym = Run::running;
      if (msym >= nmsym || msym >= Magnetic_K_Symmetry::max_msym)
        return fail(number_text(" Too many magnetic operators for symmetry operator #", op, 3));
      std::string t = w.size() > 4 ? w.substr(4) : std::string();
      if (t.size() > 40) t.resize(40);
      s.mop_texts[static_cast<std::size_t>(op - 1)].push_back(std::string(text::Trim(t)));
      msym_last = ++msym;
    } else if (starts(w, "basr")) {
      run.end_others("basr");
      if (run.basr == Run::closed || shubnikov_given || op == 0) continue;
      run.basr = Run::running;
      const int m = ++irrep_of_op;
      const std::string where = Write_I(m, 3) + " for symmetry operator # " + Write_I(op, 3);
      if (m > s.irrep_count || op > Magnetic_K_Symmetry::max_basis_ops)
        return fail(" Error reading basis fuctions (BASR) of irrep " + where);
      const int k = s.basis_count[static_cast<std::size_t>(m - 1)];
      const std::size_t nb = static_cast<std::size_t>(std::abs(k));
      std::vector<float> re, im(3 * nb, 0.0f);
      if (!reals(it, 0, 3 * nb, re)) return fail(" Error reading basis fuctions (BASR) of irrep " + where);
      if (k < 0) {
        if (i + 1 >= end) return fail(" Lacking BASI keyword of irrep " + where);
        const std::string wi = working(lines[static_cast<std::size_t>(i)]);
        if (!starts(wi, "basi")) return fail(" Lacking BASI keyword of irrep " + where);
        ++i;
        if (!reals(items(after_word(wi)), 0, 3 * nb, im))
          return fail(" Error reading basis fuctions (BASI) of irrep " + where);
      }
      auto& bf = s.basis_functions[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(op - 1)];
      for (std::size_t b = 0; b < nb; ++b)
        for (std::size_t c = 0; c < 3; ++c) bf[b][c] = Complex(re[3 * b + c], im[3 * b + c]);
    } else if (starts(w, "matom")) {
      run.end_others("");
      if (atom >= natoms) return fail(number_text(" Error reading magnetic atom #", atom + 1, 4));
      Magnetic_Atom_Record& a = atoms.Atoms[static_cast<std::size_t>(atom++)];
      const std::vector<std::string> raw = items(after_word(text::Adjust_Left(stored)));
      std::vector<float> v;
      if (raw.size() < 2 || !reals(raw, 2, 5, v)) return fail(number_text(" Error reading magnetic atom #", atom, 4));
      a.Label = raw[0].substr(0, std::min<std::size_t>(raw[0].size(), 10));
      a.Sfac_Symbol = raw[1].substr(0, std::min<std::size_t>(raw[1].size(), 4));
      a.X = {v[0], v[1], v[2]};
      a.Biso = v[3];
      a.Occ = v[4];
      set = 0;
      run.skp = Run::open;
      run.bfcoef = Run::open;
    } else if (starts(w, "skp")) {
      run.end_others("skp");
      if (run.skp == Run::closed || atom == 0) continue;
      run.skp = Run::running;
      ++set;
      if (set > Magnetic_Atom_Record::max_sets) return fail(" Too many Fourier Coefficients, the maximum allowed is 12! ");
      int sidx = 0, matrix = 0;
      std::vector<float> v;
      if (!integer(it, 0, sidx) || !integer(it, 1, matrix) || !reals(it, 2, 7, v) || sidx < 1 ||
          sidx > Magnetic_Atom_Record::max_sets)
        return fail(number_text(" Error reading Fourier Coefficient #", set, 3));
      Magnetic_Atom_Record& a = atoms.Atoms[static_cast<std::size_t>(atom - 1)];
      const std::size_t k = static_cast<std::size_t>(sidx - 1);
      a.Coef_Kvec[k] = matrix;
      a.Coef_Phase[k] = v[6];
      a.Coef_Count = set;
      const Vec3F r{v[0], v[1], v[2]}, im{v[3], v[4], v[5]};
      if (s.coefficient_frame == "Spherical_Frame") {
        a.Coef_Real_Sph[k] = r;
        a.Coef_Imag_Sph[k] = im;
        auto crystal_components = [&](const Vec3F& sph) {
          Vec3F cart{};
          math::Vector_From_Spherical(sph[0], sph[2], sph[1], cart, "D");
          Vec3F out{};
          for (std::size_t c = 0; c < 3; ++c) {
            float sum = 0.0f;
            for (std::size_t j = 0; j < 3; ++j) sum += cell->Orth_Cr_cel[c][j] * cart[j];
            out[c] = cell->Lengths[c] * sum;
          }
          return out;
        };
        a.Coef_Real[k] = crystal_components(r);
        a.Coef_Imag[k] = crystal_components(im);
      } else {
        a.Coef_Real[k] = r;
        a.Coef_Imag[k] = im;
      }
    } else if (starts(w, "chi")) {
      run.end_others("");
      std::vector<float> v;
      if (atom == 0 || !reals(it, 0, 6, v))
        return fail(number_text(" Error reading Local Susceptibility Coefficient for atom #", atom, 3));
      Magnetic_Atom_Record& a = atoms.Atoms[static_cast<std::size_t>(atom - 1)];
      for (std::size_t c = 0; c < 6; ++c) a.Chi[c] = v[c];
      const bool iso = std::fabs(v[0] - v[1]) < 1.0e-5f && std::fabs(v[1] - v[2]) < 1.0e-5f &&
                       std::fabs(v[3]) + std::fabs(v[4]) + std::fabs(v[5]) < 1.0e-5f;
      a.Chi_Kind = iso ? "isotr" : "aniso";
    } else if (starts(w, "bfcoef")) {
      run.end_others("bfcoef");
      if (run.bfcoef == Run::closed || atom == 0) continue;
      run.bfcoef = Run::running;
      ++set;
      if (set > Magnetic_Atom_Record::max_sets) return fail(" Too many sets of Coefficients, the maximum allowed is 12! ");
      int sidx = 0, g = 0;
      const std::string error = number_text(" Error reading Coefficient of Basis Functions #", set, 3);
      if (!integer(it, 0, sidx) || !integer(it, 1, g) || sidx < 1 || sidx > Magnetic_Atom_Record::max_sets ||
          g < 1 || g > s.irrep_count)
        return fail(error);
      const std::size_t nb = static_cast<std::size_t>(std::abs(s.basis_count[static_cast<std::size_t>(g - 1)]));
      std::vector<float> v;
      if (!reals(it, 2, nb + 1, v)) return fail(error);
      Magnetic_Atom_Record& a = atoms.Atoms[static_cast<std::size_t>(atom - 1)];
      const std::size_t k = static_cast<std::size_t>(sidx - 1);
      a.Coef_Kvec[k] = g;
      for (std::size_t b = 0; b < nb; ++b) a.Basis_Coef[k][b] = v[b];
      a.Coef_Phase[k] = v[nb];
      a.Coef_Count = set;
    } else {
      run.end_others("");
    }
  }

  // Post-processing.
  s.op_count = op;
  s.kvector_count = nk;
  s.msym_count = msym_last;
  s.op_texts.resize(static_cast<std::size_t>(op));
  s.mop_texts.resize(static_cast<std::size_t>(op));
  for (auto& m : s.mop_texts) m.resize(static_cast<std::size_t>(msym_last));
  if (atoms.Field_Applied) {
    for (const std::string& stored : lines) {
      if (comment(stored)) continue;
      const std::string w = working(stored);
      if (!starts(w, "spgr") && !starts(w, "spg") && !starts(w, "spaceg")) continue;
      symmetry::Spg_Record spg;
      symmetry::Set_SpaceGroup(after_word(text::Adjust_Left(stored)), spg);
      if (symmetry::Symm_Error.flag) return fail(" Error reading symmetry: " + symmetry::Symm_Error.message);
      if (spg.Centre_Code == 0)
        return fail(" A field-induced structure needs its space group in a setting with the centre at the origin");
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
        for (char& c : t) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
        s.mop_texts[kk][0] = t + ", 0.0";
      }
      s.msym_count = 1;
      s.kvector_count = 1;
      break;
    }
  }
  tables::Build_Magnetic_FF_Table();
  for (Magnetic_Atom_Record& a : atoms.Atoms) a.Int_Vars[0] = tables::Magnetic_FF_Row_Of(text::Upper_Case(a.Sfac_Symbol));

  const std::size_t n = static_cast<std::size_t>(s.op_count);
  const std::size_t nm = static_cast<std::size_t>(s.msym_count);
  s.ops.assign(n, symmetry::Sym_Operator{});
  s.mops.assign(n, std::vector<Magnetic_Operator>(nm));
  for (std::size_t k = 0; k < n; ++k) {
    symmetry::Parse_SymOp_Text(s.op_texts[k], s.ops[k]);
    if (symmetry::Symm_Error.flag) return fail(" Error reading symmetry: " + symmetry::Symm_Error.message);
    for (std::size_t j = 0; j < nm; ++j) {
      symmetry::Read_SymOp_Checked(s.mop_texts[k][j], s.mops[k][j].rotation, s.mops[k][j].phase);
      if (symmetry::Symm_Error.flag) return fail(" Error reading symmetry: " + symmetry::Symm_Error.message);
    }
  }
  if (s.centring_type == 2) {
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
      if (s.magnetic_centring == 1)
        for (Magnetic_Operator& m : s.mops[n + k]) {
          m.rotation = symmetry::Negated(m.rotation);
          m.phase = -m.phase;
        }
    }
  }
  s.lattice_count = 1;
  s.lattice_translations = {};
  const auto put = [&](std::initializer_list<Vec3F> t) {
    for (const Vec3F& v : t) s.lattice_translations[static_cast<std::size_t>(s.lattice_count++)] = v;
  };
  const std::string l = s.lattice_symbol;
  if (l == "A") put({{0.0f, 0.5f, 0.5f}});
  if (l == "B") put({{0.5f, 0.0f, 0.5f}});
  if (l == "C") put({{0.5f, 0.5f, 0.0f}});
  if (l == "I") put({{0.5f, 0.5f, 0.5f}});
  if (l == "R") put({{2.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f}, {1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f}});
  if (l == "F") put({{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}});
  if (s.centring_type == 1) s.multiplicity = s.op_count * s.lattice_count;
  if (s.centring_type == 2) s.multiplicity = 2 * s.op_count * s.lattice_count;
  if (shubnikov) {
    if (shubnikov_given)
      *shubnikov = work_shubnikov;
    else
      fail(" Shubnikov Group has not been provided ");
  }
}

}  // namespace orbelin::magnetic
