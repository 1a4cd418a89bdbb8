/*
 * Turns one database entry into text in three forms: the full report, a labelled summary, and a
 * stream of 4-byte integers and texts. The three writers share the item functions, which turn
 * integer numerators and matrices into padded symbols, and they number the group as its 0-based
 * index plus one. An entry of type 4 gets its BNS description and then its OG one; for other types
 * the BNS description alone is written. The writers check nothing, so the index must be in range
 * and the counts in the entry must agree with the vectors of its descriptions.
 */
#include "tools/halvorn/reports.h"

#include <cstdint>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace tools::halvorn {

using orbelin::Vec3F;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

// Cuts as well as fills: a text longer than width loses its end, so whatever follows keeps its
// column.
std::string Pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// Aw of a text: right-aligned in w columns, its first w characters when longer.
std::string Right(const std::string& s, std::size_t w) {
  if (s.size() >= w) return s.substr(0, w);
  return std::string(w - s.size(), ' ') + s;
}

// Numerators over one common denominator: {1, 2, 0} over 4 gives 0.25, 0.5, 0. The division is
// done in float because integer division would drop the fractions; d must not be zero.
Vec3F Quotient(const std::array<int, 3>& n, int d) {
  const float den = static_cast<float>(d);
  return {static_cast<float>(n[0]) / den, static_cast<float>(n[1]) / den,
          static_cast<float>(n[2]) / den};
}

std::string Three_F(const Vec3F& v) {
  return Write_F(v[0], 8, 4) + Write_F(v[1], 8, 4) + Write_F(v[2], 8, 4);
}

std::string Nine_I(const Stored_Matrix& m) {
  std::string s;
  for (int v : m) s += Write_I(v, 3);
  return s;
}

// " BNS:" / " OG:" texts of 34 characters.
std::string Setting_Text(std::string_view head, const std::string& label, const std::string& symbol,
                         bool full_label) {
  // The head has 4 characters, so a label padded to 12 and one blank put the symbol at column 18
  // whatever the label's length. Anything past 34 characters is cut.
  return Pad(std::string(head) + (full_label ? Pad(label, 12) : label) + " " + symbol, 34);
}

// Site 2 with 4 positions, multiplicity 8 and letter c gives "  2:    4   8c".
std::string Site_Line(int k, const Mag_Wyckoff_Site& s) {
  return Write_I(k, 3) + ": " + Write_I(s.position_count, 4) + Write_I(s.multiplicity, 4) +
         std::string(1, s.letter);
}

// Writes the operators, the lattice vectors and then the positions of each site. The operator and
// site counts come from the entry, which holds one of each for both descriptions, while the
// lattice and position counts come from d. So d.operators and d.positions must hold at least as
// many items as the entry states.
void Description_Lines(const Magnetic_Group_Entry& e, const Mag_Group_Description& d,
                       std::ostream& out, bool to_file, bool mxmymz, std::string_view lattice_head,
                       std::string_view wyckoff_head) {
  const int n = e.operator_count;
  for (int i = 1; i <= n; ++i) {
    out << "   #" << Write_I(i, 3) << ": "
        << Right(orbelin::text::Trim_Right_String(Operator_Symbol(d.operators[static_cast<std::size_t>(i - 1)])), 25);
    // Four operators fill a row. The line break after the loop is written in any case: it closes a
    // short row, and after 8 operators it adds a line that holds only blanks.
    if (i % 4 == 0) out << "  \n";
  }
  out << "  \n";
  const int nl = static_cast<int>(d.lattice.size());
  out << lattice_head << Write_I(nl, 3) << '\n';
  for (int j = 1; j <= nl; ++j) {
    const Mag_Lattice_Vector& l = d.lattice[static_cast<std::size_t>(j - 1)];
    out << "   #" << Write_I(j, 3) << ": " << Right(orbelin::text::Trim_Right_String(Lattice_Text(l)), 20);
    // The file form ends the line after each vector, so the break after this loop gives a blank
    // line there; on the screen it closes a row of fewer than four.
    if (to_file)
      out << "    " << Three_F(Quotient(l.numerators, l.denominator)) << '\n';
    else if (j % 4 == 0)
      out << "  \n";
  }
  out << "  \n";
  out << wyckoff_head << Write_I(e.site_count, 3) << '\n';
  for (int k = 1; k <= e.site_count; ++k) {
    const Mag_Wyckoff_Site& s = e.sites[static_cast<std::size_t>(k - 1)];
    // Ends the row the previous site may have left open, since on the screen a row is closed only
    // after every third position.
    out << "  \n";
    out << "   Wyckoff site #" << Site_Line(k, s) << '\n';
    const auto& positions = d.positions[static_cast<std::size_t>(k - 1)];
    for (int j = 1; j <= static_cast<int>(positions.size()); ++j) {
      const Mag_Wyckoff_Position& p = positions[static_cast<std::size_t>(j - 1)];
      out << "   #" << Write_I(j, 3) << ": " << Right(orbelin::text::Trim_Right_String(Position_Text(p, mxmymz)), 35);
      if (to_file)
        out << "   Cryst:" << Nine_I(p.xyz_matrix) << "  Mag:" << Nine_I(p.moment_matrix)
            << "  Tr:" << Three_F(Quotient(p.shift, p.shift_denominator)) << '\n';
      else if (j % 3 == 0)
        out << "  \n";
    }
  }
}

// Shifting the bytes out lowest first makes the order independent of the machine: 300 (0x12C) goes
// out as 2C 01 00 00. The unsigned cast gives a negative value its two's complement pattern.
void Put_Int(std::ostream& out, int v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int b = 0; b < 4; ++b) out.put(static_cast<char>((u >> (8 * b)) & 0xFFu));
}

// Adds no length, separator or line end, so consecutive texts touch.
void Put_Text(std::ostream& out, const std::string& s) { out << s; }

}  // namespace

// The padded width is 30, but the full report trims the label and shows at most 25 characters of
// it.
std::string Operator_Symbol(const Mag_Operator& op) {
  return Pad(orbelin::symmetry::Rotation_Axis_Label(op.point_op, op.time_inversion,
                                                    Quotient(op.translation,
                                                             op.translation_denominator)),
             30);
}

std::string Lattice_Text(const Mag_Lattice_Vector& l) {
  return Pad(orbelin::symmetry::Translation_Text(Quotient(l.numerators, l.denominator)), 30);
}

// The notation flag reaches the text only from the full report; the summary and the record pass
// false.
std::string Position_Text(const Mag_Wyckoff_Position& p, bool mxmymz) {
  return Pad(orbelin::symmetry::SymOp_Moment_Text(Matrix_Of(p.xyz_matrix),
                                                  Matrix_Of(p.moment_matrix),
                                                  Quotient(p.shift, p.shift_denominator), mxmymz),
             35);
}

// The writers below ask for this text only when group_type is 4.
std::string Transformation_Text(const Magnetic_Group_Entry& e) {
  return Pad(orbelin::symmetry::SymOp_Text_Letters(Matrix_Of(e.og_bns_matrix),
                                                   Quotient(e.og_bns_shift, e.og_bns_denominator)),
             30);
}

void Write_Group_Report(const Magnetic_Group_Database& db, int g, std::ostream& out, bool to_file,
                        bool mxmymz) {
  // The index must be tested by the caller: the -1 of a search that found nothing would become a
  // huge unsigned index here.
  const Magnetic_Group_Entry& e = db.groups[static_cast<std::size_t>(g)];
  const bool type4 = e.group_type == 4;
  // These breaks also end a screen row that the report before may have left unfinished, as the
  // common description writes nothing after its last position.
  out << " \n\n";
  out << " Group Ordering Number (BNS): " << Write_I(g + 1, 4) << '\n';
  out << "         Magnetic Group type: " << Write_I(e.group_type, 4) << '\n';
  out << "      Magnetic Group Symbols: " << Setting_Text("BNS:", e.bns_label, e.bns_symbol, true)
      << Setting_Text(" OG:", e.og_label, e.og_symbol, true) << '\n';
  if (type4) {
    out << "       OG-BNS transformation: " << orbelin::text::Trim_Right_String(Transformation_Text(e)) << '\n';
    out << "\n   ----------------------------------- \n"
           "   Belov-Neronova-Smirnova Description \n"
           "   ----------------------------------- \n\n";
    out << "   Number of BNS operators: " << Write_I(e.operator_count, 3) << '\n';
    Description_Lines(e, e.bns, out, to_file, mxmymz, "  Number of BNS lattice translations: ",
                      "  Number of BNS Wyckoff positions: ");
    out << "  \n\n   ------------------------------- \n"
           "   Opechowski-Guccione Description \n"
           "   ------------------------------- \n\n";
    // Repeats the number given for the BNS part, because the entry has a single operator count.
    out << "   Number of OG operators: " << Write_I(e.operator_count, 3) << '\n';
    Description_Lines(e, e.og, out, to_file, mxmymz, "  Number of OG lattice translations: ",
                      "  Number of OG Wyckoff positions: ");
    out << "  \n";
  } else {
    out << "\n   ------------------------- \n"
           "   Common BNS-OG Description \n"
           "   ------------------------- \n\n";
    out << "   Number of operators: " << Write_I(e.operator_count, 3) << '\n';
    Description_Lines(e, e.bns, out, to_file, mxmymz, "  Number of lattice translations: ",
                      "  Number of Wyckoff positions: ");
  }
}

void Write_Group_Summary(const Magnetic_Group_Database& db, int g, std::ostream& out) {
  const Magnetic_Group_Entry& e = db.groups[static_cast<std::size_t>(g)];
  // Without full_label the label is not padded, and the trailing blanks are cut, so two blanks
  // separate the settings: the one written here and the one that opens " OG:".
  out << "Group Number:" << Write_I(g + 1, 5) << " "
      << orbelin::text::Trim_Right_String(Setting_Text("BNS:", e.bns_label, e.bns_symbol, false)) << " "
      << orbelin::text::Trim_Right_String(Setting_Text(" OG:", e.og_label, e.og_symbol, false)) << '\n';
  out << "Group Type:" << Write_I(e.group_type, 5) << '\n';
  if (e.group_type == 4) out << orbelin::text::Trim_Right_String(Transformation_Text(e)) << '\n';
  // The operator count printed comes from the entry but the lines come from the vector, so the two
  // must be equal for the count to match the lines below it.
  auto block = [&](const Mag_Group_Description& d, std::string_view ops, std::string_view lat,
                   std::string_view sites) {
    out << ops << Write_I(e.operator_count, 4) << '\n';
    for (const Mag_Operator& op : d.operators) out << orbelin::text::Trim_Right_String(Operator_Symbol(op)) << '\n';
    out << lat << Write_I(static_cast<long long>(d.lattice.size()), 4) << '\n';
    for (const Mag_Lattice_Vector& l : d.lattice) out << orbelin::text::Trim_Right_String(Lattice_Text(l)) << '\n';
    out << sites << Write_I(e.site_count, 4) << '\n';
    for (int k = 1; k <= e.site_count; ++k) {
      out << "Wyckoff site #" << Site_Line(k, e.sites[static_cast<std::size_t>(k - 1)]) << '\n';
      for (const Mag_Wyckoff_Position& p : d.positions[static_cast<std::size_t>(k - 1)])
        out << orbelin::text::Trim_Right_String(Position_Text(p, false)) << '\n';
    }
  };
  block(e.bns, "# Operators:", "# Lattice vectors:", "# Wyckoff sites:");
  if (e.group_type == 4)
    block(e.og, "# Operators (OG) :", "# Lattice vectors (OG):", "# Wyckoff sites (OG):");
}

// The group type is written before the parts that depend on it: type 4 alone brings a
// transformation text and a second block.
void Write_Group_Record(const Magnetic_Group_Database& db, int g, std::ostream& out) {
  const Magnetic_Group_Entry& e = db.groups[static_cast<std::size_t>(g)];
  Put_Int(out, g + 1);
  Put_Int(out, e.group_type);
  Put_Text(out, Setting_Text("BNS:", e.bns_label, e.bns_symbol, true));
  Put_Text(out, Setting_Text(" OG:", e.og_label, e.og_symbol, true));
  if (e.group_type == 4) Put_Text(out, orbelin::text::Trim_Right_String(Transformation_Text(e)));
  // Each count goes ahead of its items, so the number of texts that follow is known before the
  // first of them.
  auto block = [&](const Mag_Group_Description& d) {
    Put_Int(out, e.operator_count);
    for (const Mag_Operator& op : d.operators) Put_Text(out, Operator_Symbol(op));
    Put_Int(out, static_cast<int>(d.lattice.size()));
    for (const Mag_Lattice_Vector& l : d.lattice) Put_Text(out, Lattice_Text(l));
    Put_Int(out, e.site_count);
    for (int k = 0; k < e.site_count; ++k) {
      const Mag_Wyckoff_Site& s = e.sites[static_cast<std::size_t>(k)];
      Put_Int(out, s.position_count);
      Put_Int(out, s.multiplicity);
      out.put(s.letter);
      for (const Mag_Wyckoff_Position& p : d.positions[static_cast<std::size_t>(k)])
        Put_Text(out, Position_Text(p, false));
    }
  };
  block(e.bns);
  if (e.group_type == 4) block(e.og);
}

}  // namespace tools::halvorn
