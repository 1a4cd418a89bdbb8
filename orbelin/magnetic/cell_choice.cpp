/*
 * Copies a magnetic space group into a k-vector symmetry record. The mode decides which conditions
 * must hold, the model name and the lattice letter; both accepted modes then share the same
 * copying code. A failure is reported in Magnetic_Error before anything of the group is copied,
 * which leaves the record freshly initialised.
 */
#include "orbelin/magnetic/cell_choice.h"

#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::magnetic {

void Magnetic_Spg_To_K_Symmetry(const Magnetic_Space_Group_Type& g, std::string_view mode,
                                Magnetic_K_Symmetry& s) {
  s = Magnetic_K_Symmetry{};
  Init_Magnetic_K_Symmetry(s);
  // Only two characters count: "MCell" acts as "mc", while a one-letter mode matches neither
  // branch.
  const std::string m = text::Lower_Case(mode.substr(0, std::min<std::size_t>(mode.size(), 2)));
  if (m == "mc") {
    if (!g.Magnetic_Cell) {
      Magnetic_Error.set(" The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
      return;
    }
    s.model_name = "Using the magnetic cell";
    s.lattice_symbol = "P";
  } else if (m == "cc") {
    bool usable = (g.Parent_Number >= 1 || !text::Trim(g.Parent_Symbol).empty()) &&
                  !text::Trim(g.Trn_From_Parent).empty();
    if (usable) {
      Mat3F matrix{};
      Vec3F origin{};
      // Parsed only to learn whether the text is readable; matrix and origin are not used
      // afterwards.
      text::Parse_Setting_Text(g.Trn_From_Parent, matrix, origin);
      usable = !text::String_Error.flag;
    }
    if (!usable) {
      Magnetic_Error.set(" This option is available only if the parent group and the transformation has ben provided! Use mode MC!");
      return;
    }
    // The record is filled as in the magnetic cell, with the model name
    // cut to 31 characters and the parent's lattice letter.
    s.model_name = std::string("Using the crystal cell and k-vectors ").substr(0, 31);
    const std::string parent(text::Trim(g.Parent_Symbol));
    // The symbol may be blank here, since a parent number alone is enough; the lattice letter is
    // then empty.
    s.lattice_symbol = parent.empty() ? std::string() : parent.substr(0, 1);
  } else {
    return;
  }
  s.coefficient_frame = "Crystal_Frame";
  s.bns_number = g.BNS_Number;
  s.og_number = g.OG_Number;
  s.bns_symbol = g.BNS_Symbol;
  s.og_symbol = g.OG_Symbol;
  s.mag_type = g.Mag_Type;
  s.parent_number = g.Parent_Number;
  s.parent_symbol = g.Parent_Symbol;
  s.msym_count = 1;
  s.centring_type = 1;
  s.magnetic_centring = 1;
  s.kvector_count = 1;
  s.lattice_count = 1;
  s.irrep_count = 0;
  s.kvectors = {};
  s.lattice_translations = {};
  const int n = g.Multip;
  s.op_count = n;
  s.multiplicity = n;
  // A negative Multip gives empty tables, though op_count and multiplicity keep the number itself.
  const std::size_t sn = static_cast<std::size_t>(std::max(n, 0));
  // Operators are copied all or none: with fewer than n in the group, ops stays empty while the
  // tables below still get n entries.
  if (g.Symop.size() >= sn) {
    s.ops.assign(g.Symop.begin(), g.Symop.begin() + static_cast<std::ptrdiff_t>(sn));
  } else {
    s.ops.clear();
  }
  s.op_texts.assign(sn, "");
  s.mops.assign(sn, std::vector<Magnetic_Operator>(1));
  s.mop_texts.assign(sn, std::vector<std::string>(1));
  for (std::size_t i = 0; i < sn; ++i) {
    if (i < g.Symop_Symbol.size()) s.op_texts[i] = g.Symop_Symbol[i];
    if (i < g.MSymop.size()) s.mops[i][0] = g.MSymop[i];
    const std::string text = i < g.MSymop_Symbol.size() ? g.MSymop_Symbol[i] : std::string();
    if (g.From_Mcif) {
      // Rewrites the moment text by dropping 'm' and blanks and renaming x, y, z: "mx,-my,mz"
      // becomes "u,-v,w, 0.0".
      std::string t;
      for (char c : text) {
        if (c == 'm' || c == ' ') continue;
        t += c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
      }
      t += ", 0.0";
      // The limit includes the added ", 0.0", so a long text loses its end.
      if (t.size() > 40) t.resize(40);
      s.mop_texts[i][0] = t;
    } else {
      s.mop_texts[i][0] = text;
    }
  }
}

}  // namespace orbelin::magnetic
