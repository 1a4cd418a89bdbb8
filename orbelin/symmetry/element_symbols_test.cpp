/*
 * Checks the symbol, location, product and site-code texts against fixed strings, and the symbols
 * also against the element texts of the reference rotation tables. The table comparison brings
 * both sides to one axis direction first, because the same rotation reads + or - depending on
 * which way its axis is written. A last test names whole groups forwards and backwards to show
 * that no call influences the next.
 */
#include "orbelin/symmetry/element_symbols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace orbelin::symmetry {
namespace {

// The rows cover each branch on the kind except -4, -6 and the default. The pair z+1/2 and z+1
// shows that a screw part is not reduced by whole cells, and the 1/4 and 3/4 rows show d turning
// into g.
TEST(SymmetryElementSymbol, NamesKindSenseAndLocation) {
  struct Case {
    const char* op;
    const char* symbol;
  } cases[] = {
      {"x,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"x+0.0002,y+0.0002,z", "1"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y,-z", "-1 1/4,0,0"},
      {"x,y,-z", "m x,y,0"},
      {"x,-y,z+1/2", "c x,0,z"},
      {"x+1/2,y+1/2,-z", "n (1/2,1/2,0) x,y,0"},
      {"x+1/4,y+1/4,-z", "d (1/4,1/4,0) x,y,0"},
      {"x+3/4,y+1/4,-z", "g (3/4,1/4,0) x,y,0"},
      {"-x,-y,z+1/2", "2 (0,0,1/2) 0,0,z"},
      {"-x,-y,z+1", "2 (0,0,1) 0,0,z"},
      {"-x+1/2,-y,z", "2 1/4,0,z"},
      {"-y,x,z", "4+ 0,0,z"},
      {"y,-x,z", "4- 0,0,z"},
      {"z,x,y", "3+ x,x,x"},
      {"-z,-x,-y", "-3+ x,x,x; 0,0,0"},
      {"x-y,x,z+1/6", "6+ (0,0,1/6) 0,0,z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SymOp_Text_To_Symbol(c.op), c.symbol) << c.op;
    EXPECT_FALSE(Symm_Error.flag);
  }
  // This matrix has determinant 2 and is no rotation, so the symbol is blank.
  EXPECT_EQ(Symmetry_Element_Symbol(Mat3I{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3F{}), "");
}

// The order, sense and location of every reference operation agree with the
// element texts of the reference lists (for axes).  A sense is relative to the direction
// in which the axis is written, so both are compared with the axis turned to
// start with a positive term.
TEST(SymmetryElementSymbol, AgreesWithTheReferenceLists) {
  // A minus in first place belongs to the order and stays, so "-3+" becomes "-3-" and not "+3-".
  auto flip_sense = [](std::string& kind) {
    for (char& c : kind)
      if (c == '+') c = '-';
      else if (c == '-' && &c != &kind[0]) c = '+';
  };
  // Turns an axis round by flipping the sign of each component except "0": "-x,x,-x" becomes
  // "x,-x,x". It handles single terms only, which suffices because the checked operators have no
  // translation.
  auto negate = [](const std::string& loc) {
    std::string out;
    std::size_t i = 0;
    while (i <= loc.size()) {
      std::size_t j = loc.find(',', i);
      if (j == std::string::npos) j = loc.size();
      std::string c = loc.substr(i, j - i);
      if (c[0] == '-') c.erase(0, 1);
      else if (c != "0") c = "-" + c;
      out += (out.empty() ? "" : ",") + c;
      i = j + 1;
    }
    return out;
  };
  // "3+ x,-x,x" or the table's " 3+ (-x, x,-x)" as kind and location with the
  // location's first term positive.
  auto normal = [&](std::string kind, std::string loc) {
    std::erase(loc, ' ');
    std::erase(loc, '(');
    std::erase(loc, ')');
    // Reversing an axis also reverses its sense, so both change together. Mirrors and inversion
    // centres have no sense and are left alone.
    if (!loc.empty() && loc[0] == '-' && kind != "m" && kind != "-1") {
      loc = negate(loc);
      flip_sense(kind);
    }
    return kind + " " + loc;
  };
  auto check = [&](const Mat3I& r, std::string_view element) {
    std::string symbol = Symmetry_Element_Symbol(r, Vec3F{});
    const std::size_t cut = symbol.find(';');  // the inversion point of -3, -4, -6
    if (cut != std::string::npos) symbol.erase(cut);
    const std::size_t blank = symbol.find(' ');
    const std::string mine = blank == std::string::npos
                                 ? symbol
                                 : normal(symbol.substr(0, blank), symbol.substr(blank + 1));
    // Table entries have fixed columns: the kind right-aligned in the first three characters and
    // the location from the fifth on.
    std::string kind(element.substr(0, 3));
    kind.erase(0, kind.find_first_not_of(' '));
    std::string where(element.substr(4));
    while (!where.empty() && where.back() == ' ') where.pop_back();
    const std::string want = where.empty() ? kind : normal(kind, where);
    // Planes may be written in other free parameters ("x,y,-x" for
    // "-x,y,x"); only the kind of a mirror is compared.
    if (kind == "1" || kind == "-1" || kind == "m") {
      EXPECT_EQ(mine.substr(0, mine.find(' ')), kind) << element;
    } else {
      EXPECT_EQ(mine, want) << element;
    }
  };
  // Entries 25 to 48 are the negatives of the first 24 in the same order, so k = 25 uses matrix 0
  // with its signs changed.
  for (int k = 1; k <= 48; ++k) {
    Mat3I r = Reference_Rotations[static_cast<std::size_t>((k - 1) % 24)];
    if (k > 24)
      for (auto& row : r)
        for (int& v : row) v = -v;
    check(r, Cubic_Operation_Notations[static_cast<std::size_t>(k - 1)].Element);
  }
  // The hexagonal matrices follow the 24 cubic ones: k = 1 and k = 13 both use index 24, the
  // latter negated.
  for (int k = 1; k <= 24; ++k) {
    Mat3I r = Reference_Rotations[static_cast<std::size_t>(24 + (k - 1) % 12)];
    if (k > 12)
      for (auto& row : r)
        for (int& v : row) v = -v;
    check(r, Hexagonal_Operation_Notations[static_cast<std::size_t>(k - 1)].Element);
  }
}

TEST(ElementLocationText, DoublesHalfMultipliers) {
  EXPECT_EQ(Element_Location_Text(Vec3F{}, Vec3F{0.5f, 1, 0}, Vec3I{2, 2, 0}), "y,2y,0");
  EXPECT_EQ(Element_Location_Text(Vec3F{0.25f, 0, 0}, Vec3F{0, 0, 1}, Vec3I{0, 0, 3}), "1/4,0,z");
  EXPECT_EQ(Element_Location_Text(Vec3F{0, 0.5f, 0}, Vec3F{1, -1, 0}, Vec3I{1, 1, 0}), "x,-x+1/2,0");
}

// The first operator turns the shift (1/2,0,0) of the second into (-1/2,0,0); reduction brings it
// back to 1/2.
TEST(SymOpTextProduct, ReducesUnlessAsked) {
  EXPECT_EQ(SymOp_Text_Product("-x,-y,z", "x+1/2,y,z"), "-x+1/2,-y,z");
  EXPECT_EQ(SymOp_Text_Product("-x,-y,z", "x+1/2,y,z", false), "-x-1/2,-y,z");
}

TEST(SiteSymmetryCode, WritesOperatorAndShift) {
  EXPECT_EQ(Site_Symmetry_Code(1, Vec3F{}), "");
  EXPECT_EQ(Site_Symmetry_Code(1, Vec3F{1, 0, 0}), "_1.655");
  EXPECT_EQ(Site_Symmetry_Code(2, Vec3F{0, 1, 0}), "_2.565");
  EXPECT_EQ(Site_Symmetry_Code(12, Vec3F{}), "_12");
  EXPECT_EQ(Site_Symmetry_Code(0, Vec3F{1, 0, 0}), "");
  // 5 + 5 = 10 and -6 + 5 = -1 both leave the single-digit range, while the unshifted middle digit
  // stays 5.
  EXPECT_EQ(Site_Symmetry_Code(3, Vec3F{5, 0, -6}), "_3.*5*");
}

// In the backward pass each operator, save at the ends, has a different predecessor, so a value
// kept from the previous call would show up as a differing symbol.
TEST(SymmetryElementSymbol, DependsOnTheCurrentOperatorOnly) {
  for (const char* symbol : {"P 61 2 2", "I a -3 d", "R -3 c", "P 4/n c c:1", "F d d d:1"}) {
    Spg_Record g;
    Set_SpaceGroup(symbol, g);
    std::vector<std::string> forward;
    for (const Sym_Operator& op : g.Sym_Op) forward.push_back(Operator_Element_Symbol(op));
    // The test comes before the decrement, so the unsigned index reaches 0 without wrapping.
    for (std::size_t i = g.Sym_Op.size(); i-- > 0;)
      EXPECT_EQ(Operator_Element_Symbol(g.Sym_Op[i]), forward[i]) << symbol << " " << i + 1;
  }
}

}  // namespace
}  // namespace orbelin::symmetry
