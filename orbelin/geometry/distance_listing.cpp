/*
 * Lists the neighbours around the atoms of a structure and the angles they form as text in fixed
 * columns, and in one of the two entry points also as rows of a neighbour table. Both entry points
 * take the atom positions, build one Image_Search from the group's operators and centring vectors,
 * and call Find atom by atom into a vector they reuse. The angle section works from that same
 * vector, so it needs no second search and follows the distances of its atom. With no atoms, both
 * end after the inversion note.
 */
#include "orbelin/geometry/distance_listing.h"

#include <string>
#include <vector>

#include "orbelin/geometry/listing_lines.h"
#include "orbelin/geometry/neighbour_search.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::geometry {

using listing::Fixed;
using text::Write_Formatted;

namespace {

// The label is brought to five characters so that the columns line up: "Atom_long" is listed as
// "Atom_". The index i is 0-based and must lie inside atoms.Atoms.
std::string label5(const crystal::Atom_List& atoms, int i) {
  return Fixed(atoms.Atoms[static_cast<std::size_t>(i)].Label, 5);
}

Image_Search listing_search(float dmax, const crystal::Cell_Type& cell,
                            const symmetry::Spg_Record& group, const std::vector<Vec3F>& x) {
  // The search gets the leading nops entries of Sym_Op, as many as the listing counts for the
  // group. span::first requires Sym_Op to hold at least that many.
  const auto nops = static_cast<std::size_t>(listing::Listing_Operator_Count(group));
  return Image_Search(dmax, cell, std::span(group.Sym_Op).first(nops), group.Centring_Vectors, x);
}

// The translation as a compact fraction text in a field of 40 characters.
std::string translation_text(const Vec3F& t) { return Fixed(text::Vector_Fraction_Text(t), 40); }

// Takes each unordered pair of usable neighbours once, u before v: three usable ones give (0,1),
// (0,2) and (1,2).
void write_angles(std::ostream& out, float dangl, const crystal::Cell_Type& cell,
                  const std::string& name_i, const Vec3F& x0, const crystal::Atom_List& atoms,
                  const std::vector<Found_Image>& found) {
  listing::Write_Angle_Header(out, name_i, x0);
  // An image closer than 0.001 gives its side of the triangle no useful direction and is dropped.
  // The limit dangl applies to the two sides that start at x0, not to the third: neighbours 2.0
  // away on opposite sides are 4.0 apart, and their triangle is still written.
  const auto usable = [&](float d) { return d >= 0.001f && d <= dangl; };
  for (std::size_t u = 0; u < found.size(); ++u) {
    if (!usable(found[u].Dist)) continue;
    for (std::size_t v = u + 1; v < found.size(); ++v) {
      if (!usable(found[v].Dist)) continue;
      const float d12 = found[u].Dist, d23 = found[v].Dist;
      const float d13 = Image_Distance(cell.Cr_Orth_cel, found[u].Pos, found[v].Pos);
      // Two neighbours on one site make no triangle.
      if (d13 < 0.0001f) continue;
      // The results are printed by the atom in the middle of the triple: t[0] with the central
      // atom, t[1] with the second neighbour v, t[2] with the first neighbour u.
      const std::array<double, 3> t =
          Triangle_Angles_Deg(cell.Cr_Orth_cel, x0, found[u].Pos, found[v].Pos);
      const float a1 = static_cast<float>(t[0]), a2 = static_cast<float>(t[1]);
      const float a3 = static_cast<float>(t[2]);
      const std::string nu = label5(atoms, found[u].Atom), nv = label5(atoms, found[v].Atom);
      out << '\n'
          << Write_Formatted("(a,f8.4,a,f8.4,a,f8.4)",
                             {"     Atm-1   Atm-2   Atm-3            d12 =", d12, "  d23 =", d23,
                              "   d13 =", d13})
          << '\n';
      const char* angle_line = "(a,a,a,a,a,a,a,f8.3)";
      out << Write_Formatted(angle_line, {"    (", nu, ")-(", name_i, ")-(", nv, "):", a1}) << '\n';
      out << Write_Formatted(angle_line, {"    (", name_i, ")-(", nv, ")-(", nu, "):", a2}) << '\n';
      out << Write_Formatted(angle_line,
                             {"    (", name_i, ")-(", nu, ")-(", nv, "):", a3})
          << '\n';
      const Vec3F& pu = found[u].Pos;
      const Vec3F& pv = found[v].Pos;
      out << Write_Formatted("(a,a,a,3f8.4,a,a,a,3f8.4)",
                             {"         (", nu, ") :", pu[0], pu[1], pu[2], "  (", nv, ") :", pv[0],
                              pv[1], pv[2]})
          << '\n';
    }
  }
}

}  // namespace

void List_Distances_Angles(float dmax, float dangl, const crystal::Cell_Type& cell,
                           const symmetry::Spg_Record& group, const crystal::Atom_List& atoms,
                           Neighbour_Table& table, std::ostream* out) {
  Reset_Geometry_Error();
  Allocate_Neighbour_Table(atoms.Count, group.Multiplicity, dmax, table);
  const std::vector<Vec3F> x = Atom_Positions(atoms);
  if (out) listing::Write_Inversion_Note(*out, group, true);
  if (x.empty()) return;
  // Rows are indexed by position in x, so there must be at least x.size() of them; surplus rows
  // are left in place.
  if (table.Rows.size() < x.size()) table.Rows.resize(x.size());
  const Image_Search search = listing_search(dmax, cell, group, x);
  const std::string heading =
      " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. "
      "op.";
  std::vector<Found_Image> found;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::string name_i = label5(atoms, static_cast<int>(i));
    if (out) listing::Write_Atom_Header(*out, dmax, name_i, x[i], heading);
    search.Find(x[i], found);
    std::vector<Neighbour>& row = table.Rows[i];
    row.clear();
    for (const Found_Image& f : found) {
      // The limit is tested before the push, so a row may hold exactly Max_Neighbours entries.
      // With a limit of 27, the 28th image empties the row and ends the call, while the 27 lines
      // already written stay in the listing.
      if (static_cast<int>(row.size()) >= table.Max_Neighbours) {
        row.clear();
        Geometry_Error.set(" => Too many distances around atom: " + name_i);
        return;
      }
      // The table keeps the 0-based atom index; the listing below adds 1 to both atom numbers.
      row.push_back({f.Atom, 0, f.Dist, 0.0f, f.Trans});
      if (out)
        listing::Write_Neighbour_Line(*out, static_cast<int>(i) + 1, f.Atom + 1, f.Op, name_i,
                                      label5(atoms, f.Atom), f.Dist, f.Pos, f.Trans,
                                      group.Sym_Op_Text[static_cast<std::size_t>(f.Op - 1)]);
    }
    if (out && dangl > 0.001f) write_angles(*out, dangl, cell, name_i, x[i], atoms, found);
  }
}

void List_Distances(std::ostream& out, float dmax, const crystal::Cell_Type& cell,
                    const symmetry::Spg_Record& group, const crystal::Atom_List& atoms) {
  listing::Write_Inversion_Note(out, group, false);
  const std::vector<Vec3F> x = Atom_Positions(atoms);
  if (x.empty()) return;
  const Image_Search search = listing_search(dmax, cell, group, x);
  const std::string heading =
      " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext";
  std::vector<Found_Image> found;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::string name_i = label5(atoms, static_cast<int>(i));
    listing::Write_Atom_Header(out, dmax, name_i, x[i], heading);
    search.Find(x[i], found);
    // The fields up to the distance fill 42 columns, so the translation text starts in column 45
    // and its 40 characters run to column 84. The t66 goes back to column 66, which puts the
    // coordinates over the blank tail of that text.
    for (const Found_Image& f : found)
      out << Write_Formatted("(a,3i4,a,a,a,a,a,f10.4,a,t66,3F8.4)",
                             {" ", static_cast<int>(i) + 1, f.Atom + 1, f.Op, "   (", name_i, ")-(",
                              label5(atoms, f.Atom), "):", f.Dist, "  " + translation_text(f.Trans),
                              f.Pos[0], f.Pos[1], f.Pos[2]})
          << '\n';
  }
}

}  // namespace orbelin::geometry
