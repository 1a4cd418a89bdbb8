// The last stage of the magnetic CIF reader: the atoms with their site
// multiplicities, occupancies, displacement parameters, moments, moment
// constraints and form-factor keys.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "orbelin/magnetic/mcif_reader.h"
#include "orbelin/magnetic/mcif_scan.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::magnetic {

namespace {

constexpr float Eight_Pi2 = 78.95683f;

constexpr std::array<std::string_view, 12> Rare_Earths = {"ce", "pr", "nd", "sm", "eu", "gd",
                                                          "tb", "dy", "ho", "er", "tm", "yb"};

std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// The CIF marks of an unknown or inapplicable value.
bool null_value(std::string_view v) { return v.empty() || v == "?" || v == "."; }

// A value with its uncertainty, "0.0513(7)".
bool value_sigma(std::string_view word, float& value, float& sigma) {
  std::array<float, 1> v{}, s{};
  int n = 0;
  text::Values_Sigma_From_Line(word, v, s, n);
  value = v[0];
  sigma = s[0];
  return !text::String_Error.flag && n == 1;
}

// "Fe" from "Fe3+", "O" from "O2-" or "O1".
std::string chemical_symbol(std::string_view word) {
  std::string out;
  if (word.empty()) return out;
  out += static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (word.size() > 1 && std::string_view("1234567890+-").find(word[1]) == std::string_view::npos)
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
  return out;
}

}  // namespace

std::string Magnetic_Form_Factor_Name(std::string_view species) {
  std::string s = text::Lower_Case(species.substr(0, std::min<std::size_t>(species.size(), 6)));
  s.resize(6, ' ');
  std::string key;
  bool rare_earth = false;
  for (std::string_view re : Rare_Earths)
    if (s.find(re) != std::string::npos) rare_earth = true;
  if (rare_earth) {
    std::string t = s.substr(2);
    int v = 3;
    const std::size_t plus = t.find('+');
    if (plus != std::string::npos) {
      t[plus] = ' ';
      std::array<int, 1> q{};
      int count = 0;
      if (text::Read_List(t, q, count)) v = q[0];
    }
    key = "J" + s.substr(0, 2) + std::to_string(((v % 10) + 10) % 10);
  } else {
    int v = 2;
    const std::size_t plus = s.find('+');
    if (plus != std::string::npos) {
      // The charge is the digit before the "+"; without one ("Cu+") it is 1.
      s[plus] = ' ';
      v = 1;
      if (plus > 0 && std::isdigit(static_cast<unsigned char>(s[plus - 1]))) {
        v = s[plus - 1] - '0';
        s[plus - 1] = ' ';
      }
    }
    key = "M" + std::string(text::Trim_Right(s)) + std::to_string(((v % 10) + 10) % 10);
  }
  return text::Upper_Case(key.substr(0, std::min<std::size_t>(key.size(), 6)));
}

namespace detail {

namespace {

// The columns of the atom-site loop (-1 for those it lacks).
struct Site_Columns {
  int type, x, y, z, u, occ, mult, wyck;
  explicit Site_Columns(const Cif_Loop& sites)
      : type(sites.column({"_atom_site_type_symbol"})),
        x(sites.column({"_atom_site_fract_x"})),
        y(sites.column({"_atom_site_fract_y"})),
        z(sites.column({"_atom_site_fract_z"})),
        u(sites.column({"_atom_site_u_iso_or_equiv"})),
        occ(sites.column({"_atom_site_occupancy"})),
        mult(sites.column({"_atom_site_symmetry_multiplicity"})),
        wyck(sites.column({"_atom_site_wyckoff_label"})) {}
};

// The chemical type that a key of the magnetic form-factor table stands
// for, as the type symbol of a magnetic CIF the refinement engine wrote
// gives it (its atoms' form-factor keys): "Mn2+" for MMN2, "Ho3+" for JHO3;
// empty for any other word.  The type gives the key back, so the atom keeps
// its form factor and its chemical symbol.
std::string type_of_form_factor_key(std::string_view word) {
  const std::string key = text::Upper_Case(word);
  if (key.size() < 3 || key.size() > 4 || (key[0] != 'M' && key[0] != 'J') ||
      !std::isdigit(static_cast<unsigned char>(key.back())))
    return {};
  const std::string element = key.substr(1, key.size() - 2);
  if (!std::all_of(element.begin(), element.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return {};
  const std::string type = element.substr(0, 1) + text::Lower_Case(element.substr(1)) + key.back() + "+";
  tables::Build_Magnetic_FF_Table();
  if (tables::Magnetic_FF_Row_Of(key) <= 0 || Magnetic_Form_Factor_Name(type).substr(0, 4) != key) return {};
  return type;
}

// Site j of the loop into a: label, symbols, coordinates, Uiso, occupancy
// (a share of the general multiplicity), site multiplicity and Wyckoff
// letter.  False with Magnetic_Error set when a value cannot be read.
bool read_site(const Cif_Loop& sites, const Site_Columns& c, std::size_t j,
               const Magnetic_Space_Group_Type& g, Magnetic_Atom_Record& a) {
  const std::string& line = sites.lines[j];
  a.Label = cut(sites.value(j, 0), 10);
  if (c.type >= 0) {
    std::string word = sites.value(j, c.type);
    if (std::string type = type_of_form_factor_key(word); !type.empty()) word = std::move(type);
    a.Sfac_Symbol = cut(word, 4);
    a.Chem_Symbol = chemical_symbol(word);
  } else {
    a.Chem_Symbol = chemical_symbol(a.Label);
    a.Sfac_Symbol = a.Chem_Symbol;
  }
  const auto failed = [&](std::string_view what) {
    Magnetic_Error.set(" Error reading the " + std::string(what) + " of atom " + a.Label +
                       " in line: " + text::Trim_Right_String(line));
    return false;
  };
  const std::array<int, 3> cx = {c.x, c.y, c.z};
  for (int i = 0; i < 3; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (!value_sigma(sites.value(j, cx[k]), a.X[k], a.X_Sigma[k])) return failed("coordinates");
  }
  float u = 0.0f, u_sigma = 0.0f;
  if (c.u >= 0 && !null_value(sites.value(j, c.u)) && !value_sigma(sites.value(j, c.u), u, u_sigma))
    return failed("isotropic U");
  a.U_Equiv = u;
  a.Biso = Eight_Pi2 * u;
  a.Biso_Sigma = Eight_Pi2 * u_sigma;
  a.Tensor_Kind = "u_ij";
  a.Occ = 1.0f;
  a.Occ_Sigma = 0.0f;
  if (c.occ >= 0 && !null_value(sites.value(j, c.occ)) &&
      !value_sigma(sites.value(j, c.occ), a.Occ, a.Occ_Sigma))
    return failed("occupancy");
  if (c.mult >= 0 && !null_value(sites.value(j, c.mult))) {
    if (!text::Parse_Integer(sites.value(j, c.mult), a.Mult) || a.Mult < 1)
      return failed("multiplicity");
  } else {
    std::vector<Vec3F> orbit;
    a.Mult = Magnetic_Orbit(a.X, g, orbit);
  }
  a.Occ = static_cast<float>(a.Mult) * a.Occ / static_cast<float>(std::max(g.Multip, 1));
  if (c.wyck >= 0) {
    const std::string w(text::Trim(sites.value(j, c.wyck)));
    if (!w.empty()) a.Wyckoff_Letter = w[0];
  }
  return true;
}

// The moments along the crystal axes of the atoms they name; has_moment
// marks those atoms.
bool read_moments(const Cif_Loop& mom, Magnetic_Atom_List& list, std::vector<bool>& has_moment) {
  const std::array<int, 3> cm = {mom.column({"crystalaxis_x", "crystalaxis_mx"}),
                                 mom.column({"crystalaxis_y", "crystalaxis_my"}),
                                 mom.column({"crystalaxis_z", "crystalaxis_mz"})};
  for (std::size_t m = 0; m < mom.rows.size(); ++m) {
    Vec3F v{}, s{};
    bool ok = mom.rows[m].size() == mom.tags.size();
    for (int i = 0; i < 3 && ok; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      ok = value_sigma(mom.value(m, cm[k]), v[k], s[k]);
    }
    if (!ok) {
      Magnetic_Error.set(
          " Error reading magnetic moment #" + text::Write_I(static_cast<long long>(m + 1), 4) +
          " -> " + std::to_string(mom.tags.size()) +
          " items expected in this line: 'Label mx my mz', read: " + text::Trim_Right_String(mom.lines[m]));
      return false;
    }
    const std::string label = cut(mom.value(m, 0), 10);
    for (std::size_t j = 0; j < list.Atoms.size(); ++j) {
      Magnetic_Atom_Record& a = list.Atoms[j];
      if (a.Label != label) continue;
      a.Coef_Real[0] = v;
      a.Coef_Real_Sigma[0] = s;
      a.Coef_Imag[0] = {};
      a.Coef_Imag_Sigma[0] = {};
      a.Coef_Count = std::max(a.Coef_Count, 1);
      a.Coef_Kvec[0] = 1;
      has_moment[j] = true;
    }
  }
  return true;
}

// The symmetry constraints of the moments: each applied to every set of the
// first atom it names, whose Info keeps the constraint line.
bool apply_moment_constraints(const Cif_Loop& con, Magnetic_Atom_List& list) {
  for (std::size_t c = 0; c < con.rows.size(); ++c) {
    const auto& row = con.rows[c];
    if (row.size() < 2) continue;
    const std::string label = cut(row[0], 10);
    std::string form;
    if (row.size() == 2) {
      form = row[1];
    } else {
      for (std::size_t w = 1; w < row.size(); ++w) form += (w > 1 ? "," : "") + row[w];
    }
    std::replace(form.begin(), form.end(), 'm', ' ');
    form = text::Remove_Blanks(form);
    Mat3F mat{};
    text::Parse_Three_Components(form, mat, {'x', 'y', 'z'});
    if (text::String_Error.flag) {
      Magnetic_Error.set(" Error reading the moment constraints in line: " + text::Trim_Right_String(con.lines[c]));
      return false;
    }
    for (Magnetic_Atom_Record& a : list.Atoms) {
      if (a.Label != label) continue;
      for (Vec3F& set : a.Coef_Real) {
        Vec3F out{};
        for (std::size_t r = 0; r < 3; ++r)
          for (std::size_t k = 0; k < 3; ++k) out[r] += mat[r][k] * set[k];
        set = out;
      }
      a.Info = text::Trim_Right_String(cut(con.lines[c], 40));
      a.Moment = 99.0f;
      break;
    }
  }
  return true;
}

// Form-factor symbols of the atom types; a "." or "?" names none.
void take_type_symbols(const Cif_Loop& types, Magnetic_Atom_List& list) {
  for (const auto& row : types.rows) {
    if (row.size() < 2) continue;
    for (Magnetic_Atom_Record& a : list.Atoms) {
      if (a.Chem_Symbol != row[0] || null_value(row[1])) continue;
      a.Sfac_Symbol = cut(row[1], 4);
      a.Moment = 99.0f;
    }
  }
}

// A moment given marks its atom magnetic; a magnetic atom without one is
// worth a remark.
void mark_magnetic_atoms(Magnetic_Atom_List& list, const std::vector<bool>& has_moment,
                         std::vector<std::string>* warnings) {
  for (std::size_t j = 0; j < list.Atoms.size(); ++j) {
    Magnetic_Atom_Record& a = list.Atoms[j];
    const Vec3F& m = a.Coef_Real[0];
    if (a.Moment < 0.01f && (m[0] != 0.0f || m[1] != 0.0f || m[2] != 0.0f)) a.Moment = 99.0f;
    if (a.Moment >= 0.01f && !has_moment[j] && warnings)
      warnings->push_back(" Warning: the magnetic atom " + a.Label + " has no moment in the file");
  }
}

}  // namespace

bool Read_Mcif_Atoms(const Mcif_Scan& scan, const Magnetic_Space_Group_Type& g,
                     Magnetic_Atom_List& list, std::vector<std::string>* warnings) {
  const Cif_Loop& sites = scan.atom_sites;
  const std::size_t n = sites.rows.size();
  if (n == 0) {
    list.Count = 0;
    return true;
  }
  crystal::Allocate_Magnetic_Atom_List(static_cast<int>(n), list);
  const Site_Columns columns(sites);
  for (std::size_t j = 0; j < n; ++j)
    if (!read_site(sites, columns, j, g, list.Atoms[j])) return false;
  std::vector<bool> has_moment(n, false);
  if (!read_moments(scan.moments, list, has_moment)) return false;
  if (!apply_moment_constraints(scan.constraints, list)) return false;
  take_type_symbols(scan.atom_types, list);
  mark_magnetic_atoms(list, has_moment, warnings);
  tables::Build_Magnetic_FF_Table();
  for (Magnetic_Atom_Record& a : list.Atoms)
    a.Int_Vars[0] =
        tables::Magnetic_FF_Row_Of(Magnetic_Form_Factor_Name(a.Sfac_Symbol).substr(0, 4));
  return true;
}

}  // namespace detail

}  // namespace orbelin::magnetic
