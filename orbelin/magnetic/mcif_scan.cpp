// The scan of a magnetic CIF: the single items it knows and the data lines
// of the loops it knows.
#include <algorithm>

#include "orbelin/magnetic/mcif_scan.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::magnetic::detail {

namespace {

using text::Lower_Case;

bool blank(char c) { return c == ' ' || c == '\t'; }

// The size test comes first because the sizes are unsigned: with a tail longer than s the
// difference would wrap round and substr would throw.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The value of an item without the quotes or apostrophes around it.
std::string unquoted(std::string_view value) {
  value = text::Trim(value);
  // Both ends must carry the same mark and there must be two characters, so 'P 4' gives P 4, while
  // a lone apostrophe or a text opened with ' and closed with " stays as it is.
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
      value.back() == value.front())
    return std::string(value.substr(1, value.size() - 2));
  return std::string(value);
}

// Limits a text to n characters and only then drops the blanks at its end, so the result can be
// shorter than n: with n = 4, "P 4 2" is first cut to "P 4 " and comes back as "P 4".
std::string cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return std::string(text::Trim_Right(s));
}

// The first word of a line, lower case (the key of an item or a loop).
std::string key_of(std::string_view line) {
  const std::string_view t = text::Trim(line);
  std::size_t e = 0;
  while (e < t.size() && !blank(t[e])) ++e;
  // Item keys and loop tags both pass through here, which is why all the names they are compared
  // with below are written in lower case.
  return Lower_Case(t.substr(0, e));
}
// What follows the first word.
std::string_view rest_of(std::string_view line) {
  // The result is a view into the caller's text and is valid only as long as that text lives. A
  // line that holds nothing but its key gives an empty view.
  const std::string_view t = text::Trim(line);
  std::size_t e = 0;
  while (e < t.size() && !blank(t[e])) ++e;
  return text::Trim(t.substr(e));
}

// A line that ends the data of a loop.
bool ends_data(std::string_view line) {
  const std::string_view t = text::Trim(line);
  if (t.empty() || t[0] == '_' || t[0] == '#') return true;
  // Five characters are enough for the comparison, so "data_fe2" and "LOOP_" both end the data.
  // The min keeps the count within a line shorter than that.
  const std::string low = Lower_Case(t.substr(0, std::min<std::size_t>(t.size(), 5)));
  return low == "loop_" || low == "data_";
}

// The dated operator and centring kinds stay apart because their headers are checked differently,
// although the scan later stores them in shared tables.
enum class Loop_Kind {
  unknown, irreps, kvectors, atom_types, constraints, operators_old, operators_2016,
  operators_2018, centrings_2016, centrings_2018, atom_sites, moments
};

// Only the first header tag decides, and it must match in full. A loop that has a known tag
// further on in its header is therefore unknown, and its data are dropped by the scan.
Loop_Kind loop_kind(const std::string& key) {
  if (key == "_irrep_id") return Loop_Kind::irreps;
  if (key == "_magnetic_propagation_vector_seq_id" || key == "_parent_propagation_vector.id")
    return Loop_Kind::kvectors;
  if (key == "_atom_type_symbol") return Loop_Kind::atom_types;
  if (key == "_magnetic_atom_site_moment_symmetry_constraints_label") return Loop_Kind::constraints;
  if (key == "_magnetic_space_group_symop_id") return Loop_Kind::operators_old;
  if (key == "_space_group_symop.magn_id") return Loop_Kind::operators_2016;
  if (key == "_space_group_symop_magn_operation.id") return Loop_Kind::operators_2018;
  if (key == "_space_group_symop.magn_centering_id") return Loop_Kind::centrings_2016;
  if (key == "_space_group_symop_magn_centering.id") return Loop_Kind::centrings_2018;
  if (key == "_magnetic_atom_site_label" || key == "_atom_site_label") return Loop_Kind::atom_sites;
  if (key == "_magnetic_atom_site_moment_label" || key == "_atom_site_moment_label" ||
      key == "_atom_site_moment.label")
    return Loop_Kind::moments;
  return Loop_Kind::unknown;
}

// Every header tag after the first one (at least `count` of them) contains
// the text.
bool tags_contain(const Cif_Loop& loop, std::size_t count, std::string_view part) {
  // Counts the first tag in: for count = 2 the loop needs three tags, and tags[1] and tags[2] are
  // examined. Tags beyond those may hold anything.
  if (loop.tags.size() < count + 1) return false;
  for (std::size_t i = 1; i <= count; ++i)
    if (!contains(loop.tags[i], part)) return false;
  return true;
}

// The shape of the header of a loop; the message of a loop that is not of
// its kind, empty when it is.
std::string header_fault(Loop_Kind kind, const Cif_Loop& loop) {
  switch (kind) {
    case Loop_Kind::kvectors: {
      // A vector may come as one text column or as three number columns. A loop with its id tag
      // alone leaves `named` true, since there is nothing to compare, and is then refused because
      // neither form of column is found.
      bool named = true;
      for (std::size_t i = 1; i < loop.tags.size(); ++i)
        named = named && contains(loop.tags[i], "_propagation_vector");
      const bool text_form = loop.column({"kxkykz"}) >= 0;
      const bool columns = loop.column({"_kx", ".kx"}) >= 0 && loop.column({"_ky", ".ky"}) >= 0 &&
                           loop.column({"_kz", ".kz"}) >= 0;
      return named && (text_form || columns) ? "" : " Error reading the propagation vector loop";
    }
    case Loop_Kind::atom_types:
      return tags_contain(loop, 3, "_atom_type_symbol") ? "" : " Error reading the _atom_type_symbol in loop";
    case Loop_Kind::constraints:
      return tags_contain(loop, 1, "_atom_site_magnetic_moment_symmetry_constraints_mxmymz")
                 ? ""
                 : " Error reading the magnetic_atom_site_moment_symmetry_constraints loop";
    case Loop_Kind::operators_old:
      return tags_contain(loop, 3, "_magnetic_space_group_symop_operation")
                 ? ""
                 : " Error reading the _magnetic_space_group_symop_operation loop";
    case Loop_Kind::operators_2016:
      return tags_contain(loop, 2, "_space_group_symop.magn_operation")
                 ? ""
                 : " Error reading the _space_group_symop.magn_operation loop";
    case Loop_Kind::operators_2018:
      return loop.column({"_space_group_symop_magn_operation.xyz"}) >= 0
                 ? ""
                 : " Error reading the _space_group_symop_magn_operation loop";
    case Loop_Kind::centrings_2016:
      return tags_contain(loop, 2, "_space_group_symop.magn_centering")
                 ? ""
                 : " Error reading the _space_group_symop.magn_centering loop";
    case Loop_Kind::centrings_2018:
      return loop.column({"_space_group_symop_magn_centering.xyz"}) >= 0
                 ? ""
                 : " Error reading the _space_group_symop_magn_centering loop";
    case Loop_Kind::atom_sites:
      // column() compares endings, so these names also find the tags that begin with
      // "_magnetic_atom_site_fract_".
      return loop.column({"_atom_site_fract_x"}) >= 0 && loop.column({"_atom_site_fract_y"}) >= 0 &&
                     loop.column({"_atom_site_fract_z"}) >= 0
                 ? ""
                 : " Error reading the asymmetric unit of magnetic atoms";
    case Loop_Kind::moments:
      return loop.column({"crystalaxis_x", "crystalaxis_mx"}) >= 0 &&
                     loop.column({"crystalaxis_y", "crystalaxis_my"}) >= 0 &&
                     loop.column({"crystalaxis_z", "crystalaxis_mz"}) >= 0
                 ? ""
                 : " Error reading the magnetic_atom_site_moment loop";
    // Irrep loops and unknown loops come here and pass without a check of their header.
    default:
      return "";
  }
}

// A cell parameter with its uncertainty from the value of its item.
bool cell_value(std::string_view line, float& value, float& sigma, std::string_view name) {
  // Takes the whole line, not the value, and splits what follows the key; only the first value is
  // used. An item without a value hands an empty text to the parser.
  const std::vector<std::string> values = Cif_Values(rest_of(line));
  std::array<float, 1> v{}, s{};
  int n = 0;
  text::Values_Sigma_From_Line(values.empty() ? std::string_view() : std::string_view(values[0]), v, s, n);
  if (text::String_Error.flag) {
    Magnetic_Error.set(" Error reading the magnetic unit cell parameter '" + std::string(name) +
                       "' -> " + text::String_Error.message);
    return false;
  }
  // The outputs are written only after the parse succeeded, so on a failure the caller's value and
  // sigma keep what they had.
  value = v[0];
  sigma = s[0];
  return true;
}

}  // namespace

int Cif_Loop::column(std::initializer_list<std::string_view> names) const {
  for (std::size_t i = 0; i < tags.size(); ++i)
    for (std::string_view n : names)
      if (ends_with(tags[i], n)) return static_cast<int>(i);
  return -1;
}

// Accepts the -1 of column() directly, so a caller can ask for an optional column without testing
// for it first. A row shorter than the header gives the same empty text, which cannot be told from
// a value that is quoted and empty.
std::string Cif_Loop::value(std::size_t r, int c) const {
  if (r >= rows.size() || c < 0 || static_cast<std::size_t>(c) >= rows[r].size()) return "";
  return rows[r][static_cast<std::size_t>(c)];
}

// Each turn skips blanks, finds the end j of one value by its first character and moves i past it.
// The line Fe1 'a b' [0 0 0] gives the three values Fe1, a b and [0 0 0].
std::vector<std::string> Cif_Values(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n) break;
    const char c = line[i];
    std::size_t j = i + 1;
    // The quote closes only before a blank or the end, so an inner mark survives: 'O1'' gives O1'.
    // When no closing mark is found j reaches n, and the value is the rest of the line.
    if (c == '\'' || c == '"') {
      while (j < n && !(line[j] == c && (j + 1 == n || blank(line[j + 1])))) ++j;
      out.emplace_back(line.substr(i + 1, std::min(j, n) - i - 1));
      i = j + 1;
    } else if (c == '[') {
      // The depth lets a list hold further lists. Without a closing bracket the value runs to the
      // end of the line, and text that touches the closing bracket begins the next value.
      int depth = 1;
      while (j < n && depth > 0) {
        if (line[j] == '[') ++depth;
        if (line[j] == ']') --depth;
        ++j;
      }
      out.emplace_back(line.substr(i, j - i));
      i = j;
    } else {
      while (j < n && !blank(line[j])) ++j;
      out.emplace_back(line.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

// Makes one pass and stops at the first failure, so what was stored before it remains in scan and
// g. An item that appears twice, also under two of its accepted names, keeps the last value.
bool Scan_Magnetic_CIF(std::span<const std::string> lines, Mcif_Scan& scan,
                       Magnetic_Space_Group_Type& g) {
  const std::size_t n = lines.size();
  std::size_t i = 0;
  while (i < n) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '!' || line[0] == '#' || text::Trim(line).empty()) {
      ++i;
      continue;
    }
    const std::string key = key_of(line);
    const std::string_view rest = rest_of(line);
    if (key == "_magnetic_space_group_standard_setting" || key == "_magnetic_space_group.standard_setting") {
      const std::string v = Lower_Case(unquoted(rest));
      // Only the first letter counts, so "yes", "Y" and a quoted 'yes' all give true. The test for
      // an empty value must stand before v[0].
      g.Standard_Setting = !v.empty() && v[0] == 'y';
    } else if (key == "_parent_space_group.name_h-m" || key == "_parent_space_group.name_h-m_alt") {
      g.Parent_Symbol = cut(unquoted(rest), 20);
    } else if (key == "_parent_space_group.it_number") {
      int number = 0;
      if (!text::Parse_Integer(unquoted(rest), number)) {
        Magnetic_Error.set(" Error reading the number of the parent space group");
        return false;
      }
      // The parse goes through a local number so that the group is changed only when the whole
      // value was read.
      g.Parent_Number = number;
    } else if (key == "_magnetic_space_group_bns_number" || key == "_space_group.magn_number_bns" ||
               key == "_space_group_magn.number_bns") {
      g.BNS_Number = cut(unquoted(rest), 15);
    } else if (key == "_magnetic_space_group_bns_name" || key == "_space_group.magn_name_bns" ||
               key == "_space_group_magn.name_bns") {
      g.BNS_Symbol = cut(unquoted(rest), 34);
    } else if (key == "_magnetic_space_group_og_number" || key == "_space_group.magn_number_og" ||
               key == "_space_group_magn.number_og") {
      g.OG_Number = cut(unquoted(rest), 15);
    } else if (key == "_magnetic_space_group_og_name" || key == "_space_group.magn_name_og" ||
               key == "_space_group_magn.name_og") {
      g.OG_Symbol = cut(unquoted(rest), 34);
    } else if (key == "_magnetic_space_group.transform_from_parent_pp_abc" ||
               key == "_parent_space_group.child_transform_pp_abc") {
      g.Trn_From_Parent = cut(unquoted(rest), 40);
    } else if (key == "_magnetic_space_group.transform_to_standard_pp_abc" ||
               key == "_space_group_magn.transform_bns_pp_abc") {
      g.Trn_To_Standard = cut(unquoted(rest), 40);
    } else if (key == "_magnetic_cell_length_a" || key == "_cell_length_a") {
      if (!cell_value(line, scan.lengths[0], scan.lengths_sigma[0], "a")) return false;
      // The flag is set by the a length alone, under either tag name; the other five parameters
      // leave it as it is.
      g.Magnetic_Cell = true;
    } else if (key == "_magnetic_cell_length_b" || key == "_cell_length_b") {
      if (!cell_value(line, scan.lengths[1], scan.lengths_sigma[1], "b")) return false;
    } else if (key == "_magnetic_cell_length_c" || key == "_cell_length_c") {
      if (!cell_value(line, scan.lengths[2], scan.lengths_sigma[2], "c")) return false;
    } else if (key == "_magnetic_cell_angle_alpha" || key == "_cell_angle_alpha") {
      if (!cell_value(line, scan.angles[0], scan.angles_sigma[0], "alpha")) return false;
    } else if (key == "_magnetic_cell_angle_beta" || key == "_cell_angle_beta") {
      if (!cell_value(line, scan.angles[1], scan.angles_sigma[1], "beta")) return false;
    } else if (key == "_magnetic_cell_angle_gamma" || key == "_cell_angle_gamma") {
      if (!cell_value(line, scan.angles[2], scan.angles_sigma[2], "gamma")) return false;
    } else if (key == "loop_") {
      // The header: the first tag right after "loop_", then every line
      // that begins with "_".
      Cif_Loop loop;
      std::size_t j = i + 1;
      while (j < n) {
        const std::string_view t = text::Trim(lines[j]);
        if (t.empty() || t[0] != '_') break;
        loop.tags.push_back(key_of(t));
        ++j;
      }
      if (loop.tags.empty()) {
        // Here j is i + 1, so the scan still moves forward and the line after "loop_" is examined
        // as an ordinary line.
        i = j;
        continue;
      }
      // Lines and rows grow together, so an index r stands for the same data line in both.
      while (j < n && !ends_data(lines[j])) {
        loop.lines.push_back(lines[j]);
        loop.rows.push_back(Cif_Values(lines[j]));
        ++j;
      }
      loop.given = true;
      // The kind and the header check need the tags, so both must come before the loop is moved
      // into the scan record.
      const Loop_Kind kind = loop_kind(loop.tags[0]);
      const std::string fault = header_fault(kind, loop);
      if (!fault.empty()) {
        Magnetic_Error.set(fault);
        return false;
      }
      // A second loop of the same kind replaces the first. The operator loops of all three kinds
      // share one table, so operator_form is set together with it and always describes the rows
      // that were stored last.
      switch (kind) {
        case Loop_Kind::irreps: scan.irreps = std::move(loop); break;
        case Loop_Kind::kvectors: scan.kvectors = std::move(loop); break;
        case Loop_Kind::atom_types: scan.atom_types = std::move(loop); break;
        case Loop_Kind::constraints:
          scan.constraints = std::move(loop);
          g.Moment_Constraints = true;
          break;
        case Loop_Kind::operators_old:
          scan.operators = std::move(loop);
          scan.operator_form = Operator_Form::separate_time_reversal;
          break;
        case Loop_Kind::operators_2016:
        case Loop_Kind::operators_2018:
          scan.operators = std::move(loop);
          scan.operator_form = Operator_Form::time_reversal_in_text;
          break;
        case Loop_Kind::centrings_2016:
        case Loop_Kind::centrings_2018: scan.centrings = std::move(loop); break;
        case Loop_Kind::atom_sites: scan.atom_sites = std::move(loop); break;
        case Loop_Kind::moments: scan.moments = std::move(loop); break;
        case Loop_Kind::unknown: break;
      }
      // The line that ended the data is examined next.
      i = j;
      // The line at j may itself be an item or another "loop_", so the ++i at the foot of the pass
      // must not be reached; it would step over that line.
      continue;
    }
    ++i;
  }
  return true;
}

}  // namespace orbelin::magnetic::detail
