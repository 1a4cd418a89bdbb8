#include "editor/dialogs/rigid_atoms_page.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "editor/dialogs/atoms_page.h"
#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/page_bindings.h"
#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_main.h"
#include "engine/control/label_tests.h"
#include "guikit/format.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using engine::model::Atom_Record;
using engine::model::PCR_Model;
using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

enum : int {
  Group_Free = 1670,
  Spin_Free = 1671,
  Grid_Free = 1672,
  Group_Blocks = 1673,
  Spin_Blocks = 1674,
  Grid_Blocks = 1675,
  Check_Zmatrix = 1676,
  Label_Internal = 1677,
  Grid_Internal = 1678,
  Button_Positions = 1679,
  Button_Biso = 1680,
  Button_Fix = 1681,
};
const char* const Format = "(f10.5)";
// The atom columns of the block values in the block grid's columns 3, 5,
// ..., 13 (X0, Y0, Z0, THETA, PHI, CHI: the rigid body's position, then its
// orientation), and of the internal-coordinate grid's columns 2, 4, ..., 10.
using A = engine::model::Atom_Column;
constexpr std::array<A, 6> Block_Slots{A::X_RGB, A::Y_RGB, A::Z_RGB, A::ThRGB, A::PhRGB, A::ChRGB};
constexpr std::array<A, 5> Internal_Slots{A::Dm_In, A::TheIn, A::PhiIn, A::Biso, A::Occ};
// The atoms a member of a Z-matrix body is built on (N1, N2, N3): its P6,
// THETA and PHI, shown in the Z-matrix layout.
constexpr std::array<A, 3> Reference_Slots{A::Rx, A::ThRGB, A::PhRGB};
// The internal-coordinate grid's columns from its template: the plain
// layout (B and Occ with their boxes), and the Z-matrix one (the three
// reference atoms in the template's whole-number column).
const std::vector<int> Plain_Columns{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const std::vector<int> Zmatrix_Columns{1, 2, 3, 4, 5, 6, 7, 12, 12, 12};

// A body built as a Z-matrix: the kind in the whole part of its first
// atom's P6 is 4.
bool Zmatrix_Body(const Atom_Record& first) { return std::abs(static_cast<int>(first.slot(A::Rx).value)) == 4; }
// The headings of the block columns, the rigid body's.
std::vector<std::string> Block_Headings() {
  std::vector<std::string> h;
  for (const A column : Block_Slots)
    for (const engine::model::Line_Field& c : engine::model::atom_forms::Rigid_Body_Columns)
      if (engine::model::Field_Column(c) == column) h.emplace_back(c.heading());
  return h;
}

void Coded(guikit::Control_Spec& grid, std::initializer_list<const char*> headers) {
  for (const char* h : headers) {
    grid.columns.push_back(Col(h, Column_Kind::Real, 10, Format));
    grid.columns.push_back(Col(Refine_Heading, Column_Kind::Check, 3));
  }
}

void Define() {
  if (guikit::Dialog_Description(Rigid_Atoms_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Rigid_Atoms_Dialog_Id;
  d.title = "Atoms Information";
  auto& c = d.controls;
  c.push_back(Control_Of(Group_Free, Control::Group, "Free Atoms"));
  c.push_back(Spin_Of(Spin_Free, "Number of free Atoms:", 0, Max_Page_Atoms, Group_Free));
  guikit::Control_Spec free = Control_Of(Grid_Free, Control::Grid, "", Group_Free);
  free.columns = {Col("Label", Column_Kind::Text, 6), Col("Ntyp", Column_Kind::Text, 4)};
  Add_Coded_Columns(free, Position_Columns(), Format);
  c.push_back(free);
  c.push_back(Control_Of(Group_Blocks, Control::Group, "Rigid Block Definition"));
  c.push_back(Spin_Of(Spin_Blocks, "Number of rigid blocks:", 0, Max_Page_Atoms, Group_Blocks));
  guikit::Control_Spec blocks = Control_Of(Grid_Blocks, Control::Grid, "", Group_Blocks);
  blocks.columns = {Col("Name", Column_Kind::Text, 6), Col("N. Atoms", Column_Kind::Integer, 4, "(I3)")};
  for (const std::string& h : Block_Headings()) Coded(blocks, {h.c_str()});
  c.push_back(blocks);
  guikit::Control_Spec z = Control_Of(Check_Zmatrix, Control::Check, "Z Matrix Representation", Group_Blocks);
  c.push_back(z);
  c.push_back(Control_Of(Label_Internal, Control::Label, "Internal Coordinates", Group_Blocks));
  guikit::Control_Spec internal = Control_Of(Grid_Internal, Control::Grid, "", Group_Blocks);
  internal.columns = {Col("Type", Column_Kind::Text, 4)};
  Coded(internal, {"R", "Theta", "Phi", "B", "Occ"});
  internal.columns.push_back(Col("N", Column_Kind::Integer, 4, "(I4)"));
  c.push_back(internal);
  c.push_back(Control_Of(Button_Positions, Control::Push_Button, "Refine Positions"));
  c.push_back(Control_Of(Button_Biso, Control::Push_Button, "Refine B_iso"));
  c.push_back(Control_Of(Button_Fix, Control::Push_Button, "Fix All"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);
}

std::string Hash_Label(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%3d", i);
  return buf;
}

// The phase's atoms sorted by their labels: free atoms, and blocks that each
// start at an atom numbered 1 and take the atoms numbered 2 or more after it.
struct Block {
  std::string name;
  std::vector<int> atoms;  // positions in the phase, 1-based
};
struct Grouping {
  std::vector<int> free;
  std::vector<Block> blocks;
  bool broken = false;  // an atom numbered 2 or more before any block start
};

Grouping Group_Atoms(const PCR_Model& m, int s, int nat) {
  Grouping g;
  for (int i = 1; i <= nat; ++i) {
    const std::string label(Trim(m.atom(s + i).Label));
    if (engine::control::Has_No_Digit(label)) {
      g.free.push_back(i);
    } else if (engine::control::Label_Number_Is_One(label)) {
      g.blocks.push_back({label.substr(0, label.find('1')), {i}});
    } else if (g.blocks.empty()) {
      g.broken = true;
      g.free.push_back(i);
    } else {
      g.blocks.back().atoms.push_back(i);
    }
  }
  return g;
}

int Internal_Key(int block, int atom) { return block * 1000 + atom; }

struct Page {
  PCR_Model& m;
  int p = 0, s = 0;
  Grouping g{};
  std::vector<int> internal_rows{};                  // keys of the internal-coordinate rows
  bool zmatrix = false;                              // the Z-matrix layout is shown
  std::map<int, std::array<std::string, 4>> hidden{};  // B and Occ cells while it is
  std::map<int, std::array<std::string, 3>> references{};  // N1 to N3 cells while it is not

  const Atom_Record* Original(int key) const {
    const int b = key / 1000, i = key % 1000;
    if (b < 1 || b > static_cast<int>(g.blocks.size())) return nullptr;
    const std::vector<int>& atoms = g.blocks[static_cast<std::size_t>(b - 1)].atoms;
    if (i < 1 || i > static_cast<int>(atoms.size())) return nullptr;
    return &m.atom(s + atoms[static_cast<std::size_t>(i - 1)]);
  }
  void Put(int grid, int row, int column, const engine::model::Param_Slot& sl) const {
    Grid_Put_Coded_Value(grid, column, row, sl.value, Codeword_State(m, sl.code), Format);
  }
  void Fill_Internal(int row, int key) const {
    const Atom_Record* a = Original(key);
    if (!a) return;
    guikit::Grid_Put_Text(Grid_Internal, row, 1, Trim(a->Typ));
    for (std::size_t k = 0; k < Internal_Slots.size(); ++k) {
      if (zmatrix && k >= 3) continue;
      Put(Grid_Internal, row, 2 + 2 * static_cast<int>(k), a->slot(Internal_Slots[k]));
    }
    if (zmatrix) Put_References(row, key);
  }
  // N1 to N3 of a row in the Z-matrix layout: as typed before, or the
  // member's; none for the first atom of a block, which holds the body's
  // kind and orientation there.
  void Put_References(int row, int key) const {
    const bool first = key % 1000 == 1;
    const auto typed = references.find(key);
    for (std::size_t k = 0; k < Reference_Slots.size(); ++k) {
      const int column = 8 + static_cast<int>(k);
      if (first) {
        guikit::Grid_Put_Text(Grid_Internal, row, column, "");
        guikit::Grid_Cell_State(Grid_Internal, row, column, guikit::Field_State::Read_Only);
      } else if (typed != references.end()) {
        guikit::Grid_Put_Text(Grid_Internal, row, column, typed->second[k]);
      } else if (const Atom_Record* a = Original(key)) {
        guikit::Grid_Put_Integer(Grid_Internal, row, column, std::lround(a->slot(Reference_Slots[k]).value));
      }
    }
  }
  int Block_Count() const {
    return Enabled(Spin_Blocks) ? static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Blocks), 0L, long{Max_Page_Atoms}))
                                : 0;
  }
  int Atoms_Of_Block(int b) const {
    guikit::Info_Error();
    const long n = guikit::Grid_Get_Integer(Grid_Blocks, b, 2);
    if (guikit::Info_Error() != guikit::Error_None) return 0;
    return static_cast<int>(std::clamp(n, 0L, long{Max_Page_Atoms}));
  }
  // The internal-coordinate rows for the blocks and atom counts shown now.
  void Recount() {
    std::vector<int> keys;
    for (int b = 1; b <= Block_Count(); ++b)
      for (int i = 1; i <= Atoms_Of_Block(b); ++i) keys.push_back(Internal_Key(b, i));
    if (static_cast<int>(keys.size()) > Max_Page_Atoms) keys.resize(static_cast<std::size_t>(Max_Page_Atoms));
    internal_rows = Follow_Owner_Rows(
        Grid_Internal, 11, internal_rows, keys, [&](int row, int key) { Fill_Internal(row, key); },
        [](int key) { return Hash_Label(key / 1000); });
  }
  // Switches the internal-coordinate grid between the plain layout (B and
  // Occ) and the Z-matrix layout (the reference atoms N1 to N3): the cells of
  // the layout left are kept aside while the other is shown.
  void Layout(bool z) {
    if (z == zmatrix) return;
    for (std::size_t r = 0; r < internal_rows.size(); ++r) {
      const int row = static_cast<int>(r) + 1, key = internal_rows[r];
      if (z) {
        std::array<std::string, 4>& kept = hidden[key];
        for (int k = 0; k < 4; ++k) kept[static_cast<std::size_t>(k)] = guikit::Grid_Get_Text(Grid_Internal, row, 8 + k);
      } else {
        std::array<std::string, 3>& kept = references[key];
        for (int k = 0; k < 3; ++k) kept[static_cast<std::size_t>(k)] = guikit::Grid_Get_Text(Grid_Internal, row, 8 + k);
      }
    }
    guikit::Grid_Layout_Columns(Grid_Internal, z ? Zmatrix_Columns : Plain_Columns);
    const char* plain[5] = {"R", "Theta", "Phi", "B", "Occ"};
    const char* zm[6] = {"Distance", "Angle", "Torsion", "N1", "N2", "N3"};
    for (int k = 0; k < 3; ++k) guikit::Grid_Label_Column(Grid_Internal, 2 + 2 * k, z ? zm[k] : plain[k]);
    if (z)
      for (int k = 0; k < 3; ++k) guikit::Grid_Label_Column(Grid_Internal, 8 + k, zm[3 + k]);
    else
      for (int k = 0; k < 2; ++k) guikit::Grid_Label_Column(Grid_Internal, 8 + 2 * k, plain[3 + k]);
    zmatrix = z;
    for (std::size_t r = 0; r < internal_rows.size(); ++r) {
      const int row = static_cast<int>(r) + 1, key = internal_rows[r];
      guikit::Grid_Label_Row(Grid_Internal, row, Hash_Label(key / 1000));
      if (z) {
        Put_References(row, key);
      } else if (const auto it = hidden.find(key); it != hidden.end()) {
        for (int k = 0; k < 4; ++k) guikit::Grid_Put_Text(Grid_Internal, row, 8 + k, it->second[static_cast<std::size_t>(k)]);
      } else if (const Atom_Record* a = Original(key)) {
        Put(Grid_Internal, row, 8, a->slot(engine::model::Atom_Column::Biso));
        Put(Grid_Internal, row, 10, a->slot(engine::model::Atom_Column::Occ));
      }
    }
  }

  void Open(int nat) {
    g = Group_Atoms(m, s, nat);
    if (g.broken) orbelin::messages::Error_Message_Box("Bad Format for Rigid Body");
    const int nfree = static_cast<int>(g.free.size()), nblocks = static_cast<int>(g.blocks.size());
    guikit::Put_Integer(Spin_Free, nfree);
    guikit::Put_Integer(Spin_Blocks, nblocks);
    Enable({Grid_Free}, nfree > 0);
    if (nfree > 0) guikit::Grid_Rows(Grid_Free, nfree);
    for (int r = 1; r <= nfree; ++r) {
      const Atom_Record& a = m.atom(s + g.free[static_cast<std::size_t>(r - 1)]);
      guikit::Grid_Label_Row(Grid_Free, r, Atom_Row_Label(r));
      guikit::Grid_Put_Text(Grid_Free, r, 1, Trim(a.Label));
      guikit::Grid_Put_Text(Grid_Free, r, 2, Trim(a.Typ));
      for (int k = 0; k < 5; ++k) Put(Grid_Free, r, 3 + 2 * k, a.slot(engine::model::Field_Column(Position_Columns()[static_cast<std::size_t>(k)])));
    }
    Enable({Grid_Blocks, Check_Zmatrix, Grid_Internal, Spin_Blocks}, nblocks > 0);
    if (nblocks > 0) guikit::Grid_Rows(Grid_Blocks, nblocks);
    for (int b = 1; b <= nblocks; ++b) {
      const Block& bl = g.blocks[static_cast<std::size_t>(b - 1)];
      const Atom_Record& first = m.atom(s + bl.atoms.front());
      guikit::Grid_Label_Row(Grid_Blocks, b, Hash_Label(b));
      guikit::Grid_Put_Text(Grid_Blocks, b, 1, bl.name);
      guikit::Grid_Put_Integer(Grid_Blocks, b, 2, static_cast<long>(bl.atoms.size()));
      for (std::size_t k = 0; k < Block_Slots.size(); ++k)
        Put(Grid_Blocks, b, 3 + 2 * static_cast<int>(k), first.slot(Block_Slots[k]));
    }
    guikit::Grid_Layout_Columns(Grid_Internal, Plain_Columns);
    // A body built as a Z-matrix shows its reference atoms.
    bool all_zmatrix = nblocks > 0;
    for (const Block& bl : g.blocks) all_zmatrix = all_zmatrix && Zmatrix_Body(m.atom(s + bl.atoms.front()));
    guikit::Put_Check(Check_Zmatrix, all_zmatrix);
    if (nblocks > 0) Recount();
    Layout(all_zmatrix);
  }

  void Set_Blocks(int n) {
    if (n == 0) {
      Enable({Grid_Blocks, Grid_Internal}, false);
      return;
    }
    Enable({Grid_Blocks, Check_Zmatrix, Grid_Internal, Spin_Blocks}, true);
    guikit::Grid_Rows(Grid_Blocks, n);
    for (int b = 1; b <= n; ++b) guikit::Grid_Label_Row(Grid_Blocks, b, Hash_Label(b));
    Recount();
  }

  // Whether atom i of a block (its record `was` before the page, none for
  // a new one) takes the body's value of `slot` from the block row.  The
  // body's position and CHI go to every atom of the block; THETA and PHI,
  // which a member's own line carries, to the first atom, a new member and
  // a member that held the body's values: a member that held values of its
  // own keeps them (a Z-matrix member's reference atoms, the zeros of a file
  // that gives the orientation once).
  static bool Carries_Body(int i, const Atom_Record* was, const Atom_Record* first, A slot) {
    if (slot != A::ThRGB && slot != A::PhRGB) return true;
    if (i == 1 || !was || !first) return true;
    if (Zmatrix_Body(*first)) return false;
    const engine::model::Param_Slot &mine = was->slot(slot), &body = first->slot(slot);
    return mine.value == body.value && mine.code == body.code;
  }
  // The reference atoms N1 to N3 a member's row was given in the Z-matrix
  // layout: those typed, a cell left as it was keeping the member's value;
  // false for a cell that holds no whole number.
  bool Read_References(int key, const Atom_Record* was, Atom_Record& a) const {
    const auto typed = references.find(key);
    if (typed == references.end()) return true;
    bool ok = true;
    for (std::size_t k = 0; k < Reference_Slots.size(); ++k) {
      const std::string text(Trim(typed->second[k]));
      engine::model::Param_Slot& slot = a.slot(Reference_Slots[k]);
      if (was && text == std::to_string(std::lround(was->slot(Reference_Slots[k]).value))) continue;
      long n = 0;
      if (text.empty() && !was) continue;
      if (guikit::Parse_Integer(text, n))
        slot.value = static_cast<float>(n);
      else
        ok = false;
    }
    return ok;
  }

  // The phase's atoms as the grids hold them: the free atoms, then block
  // after block.  Each atom starts from the one it was read from, so what
  // the page does not show (P6, species, DEG, KIND, ...) stays with it.
  bool Read(std::vector<Atom_Record>& atoms, bool& free_ok, bool& blocks_ok) {
    Layout(false);
    Recount();
    free_ok = blocks_ok = true;
    const int nfree = Enabled(Grid_Free) ? static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Free), 0L, long{Max_Page_Atoms})) : 0;
    for (int r = 1; r <= nfree; ++r) {
      Atom_Record a = r <= static_cast<int>(g.free.size()) ? m.atom(s + g.free[static_cast<std::size_t>(r - 1)]) : Atom_Record{};
      a.Label = std::string(Trim(guikit::Grid_Get_Text(Grid_Free, r, 1))).substr(0, 6);
      a.Typ = std::string(Trim(guikit::Grid_Get_Text(Grid_Free, r, 2))).substr(0, 4);
      for (int k = 0; k < 5; ++k) free_ok = Read_Coded_Slot(Grid_Free, r, 3 + 2 * k, a.slot(engine::model::Field_Column(Position_Columns()[static_cast<std::size_t>(k)]))) && free_ok;
      atoms.push_back(std::move(a));
    }
    std::size_t row = 0;
    for (int b = 1; b <= Block_Count(); ++b) {
      std::string name(Trim(guikit::Grid_Get_Text(Grid_Blocks, b, 1)));
      name = std::string(Trim(name.substr(0, 3)));
      std::array<engine::model::Param_Slot, 6> block{};
      const Atom_Record* first = Original(Internal_Key(b, 1));
      for (std::size_t k = 0; k < Block_Slots.size(); ++k) {
        if (first) block[k] = first->slot(Block_Slots[k]);
        blocks_ok = Read_Coded_Slot(Grid_Blocks, b, 3 + 2 * static_cast<int>(k), block[k]) && blocks_ok;
      }
      for (int i = 1; i <= Atoms_Of_Block(b) && row < internal_rows.size(); ++i) {
        const int r = static_cast<int>(++row);
        const Atom_Record* was = Original(Internal_Key(b, i));
        Atom_Record a = was ? *was : Atom_Record{};
        a.Label = (name + std::to_string(i)).substr(0, 6);
        a.Typ = std::string(Trim(guikit::Grid_Get_Text(Grid_Internal, r, 1))).substr(0, 4);
        for (std::size_t k = 0; k < Internal_Slots.size(); ++k)
          blocks_ok = Read_Coded_Slot(Grid_Internal, r, 2 + 2 * static_cast<int>(k), a.slot(Internal_Slots[k])) && blocks_ok;
        for (std::size_t k = 0; k < Block_Slots.size(); ++k)
          if (Carries_Body(i, was, first, Block_Slots[k])) a.slot(Block_Slots[k]) = block[k];
        if (i > 1) blocks_ok = Read_References(Internal_Key(b, i), was, a) && blocks_ok;
        atoms.push_back(std::move(a));
      }
    }
    return free_ok && blocks_ok;
  }
};

void Rigid_Changed(Page& pg, const guikit::Event& e) {
  switch (e.values[0]) {
    case Spin_Free: {
      const int n = static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Free), 0L, long{Max_Page_Atoms}));
      Enable({Grid_Free}, n > 0);
      if (n > 0) {
        guikit::Grid_Rows(Grid_Free, n);
        for (int r = 1; r <= n; ++r) guikit::Grid_Label_Row(Grid_Free, r, Atom_Row_Label(r));
      }
      break;
    }
    case Spin_Blocks: pg.Set_Blocks(pg.Block_Count()); break;
    case Check_Zmatrix:
      pg.Recount();
      pg.Layout(guikit::Get_Check(Check_Zmatrix));
      break;
    case Grid_Free:
    case Grid_Blocks:
      if (e.values[0] == e.values[1]) Grid_Toggle_Code(e, 2, Format);
      if (e.values[0] == Grid_Blocks) pg.Recount();
      break;
    case Grid_Internal:
      if (e.values[0] == e.values[1] && !(pg.zmatrix && e.values[3] > 7)) Grid_Toggle_Code(e, 2, Format, 1);
      break;
    default: break;
  }
}

// Refine Positions, Refine B_iso and Fix All over the three grids.
void Rigid_Button(Page& pg, int button) {
  const int nfree = Enabled(Grid_Free) ? static_cast<int>(std::clamp(guikit::Get_Integer(Spin_Free), 0L, long{Max_Page_Atoms})) : 0;
  const int nblocks = pg.Block_Count();
  const int ninternal = Enabled(Grid_Internal) ? static_cast<int>(pg.internal_rows.size()) : 0;
  auto rewrite = [](int grid, int rows, std::initializer_list<int> columns, bool refine) {
    Rewrite_Columns(grid, rows, columns, refine, Format);
  };
  switch (button) {
    case Button_Positions:
      rewrite(Grid_Free, nfree, {3, 5, 7}, true);
      rewrite(Grid_Blocks, nblocks, {3, 5, 7, 9, 11, 13}, true);
      rewrite(Grid_Internal, ninternal, {2, 4, 6}, true);
      break;
    case Button_Biso:
      rewrite(Grid_Free, nfree, {9}, true);
      if (!pg.zmatrix) rewrite(Grid_Internal, ninternal, {8}, true);
      break;
    case Button_Fix:
      rewrite(Grid_Free, nfree, {3, 5, 7, 9, 11}, false);
      rewrite(Grid_Blocks, nblocks, {3, 5, 7, 9, 11, 13}, false);
      if (pg.zmatrix)
        rewrite(Grid_Internal, ninternal, {2, 4, 6}, false);
      else
        rewrite(Grid_Internal, ninternal, {2, 4, 6, 8, 10}, false);
      break;
    default: break;
  }
}

}  // namespace

void Rigid_Atoms_Page(Editor& ed, int& phase) {
  PCR_Model& m = ed.rc.Model;
  if (phase < 1 || phase > m.Nph) return;
  Page pg{m};
  pg.p = phase;
  pg.s = m.atoms_before(phase);
  const int nat = std::min(m.phase(phase).Nat, Max_Page_Atoms);
  Define();
  guikit::Dialog_Load(Rigid_Atoms_Dialog_Id);
  for (int f : {Spin_Free, Spin_Blocks}) {
    guikit::Field_Colour(f, -1, guikit::Rgb(255, 255, 0));
    guikit::Range_Integer(f, 0, Max_Page_Atoms);
  }
  guikit::Dialog_Title("Atoms Information: Phase " + std::to_string(phase));
  if (nat == 0) {
    guikit::Put_Integer(Spin_Free, 0);
    guikit::Put_Integer(Spin_Blocks, 0);
    Enable({Grid_Free, Grid_Blocks, Grid_Internal, Check_Zmatrix}, false);
  } else {
    pg.Open(nat);
  }
  Page_Events page;
  page.dialog = Rigid_Atoms_Dialog_Id;
  page.help_page = "dialog_refphaatm3.htm";
  page.changed = [&](const guikit::Event& e) { Rigid_Changed(pg, e); };
  page.button = [&](int button) { Rigid_Button(pg, button); };
  // Everything is read before anything is stored: an unreadable cell names
  // its area and the page stays open with the model unchanged.
  page.store = [&]() -> Store_Result {
    const bool was_z = pg.zmatrix;
    std::vector<Atom_Record> atoms;
    bool free_ok = true, blocks_ok = true;
    if (!pg.Read(atoms, free_ok, blocks_ok)) {
      Store_Result result;
      if (!free_ok) result.errors.push_back("Some Cells are undefined in free atoms area");
      if (!blocks_ok) result.errors.push_back("Some Cells are undefined in ridig blocks area");
      pg.Layout(was_z);
      return result;
    }
    Page_Records copy = Take_Atoms(m, pg.p);
    copy.atoms = std::move(atoms);
    return Store_Records(m, std::move(copy), {});
  };
  Run_Page(ed, page);
}

void Define_Rigid_Atoms_Dialog() {
  Define();
}

}  // namespace editor::dialogs
