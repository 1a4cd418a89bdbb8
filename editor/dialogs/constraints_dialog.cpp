/*
 * Shows which refinable parameters share a number and lets the user edit those groups. Opening the
 * dialog renumbers the model's codes, builds the parameter names and collects one list of
 * relations per tab; these lists mirror the trees, and the item ids link the two. An operation
 * finds its code again from the name in the item's text, writes it straight into the model and
 * updates list and tree together. OK puts the former parameter names back and renumbers the codes
 * if an operation ran; closing in another way leaves the codes as the operations set them.
 */
#include "editor/dialogs/constraints_dialog.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/page_bindings.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "engine/refine/codewords.h"
#include "engine/refine/param_names.h"
#include "engine/refine/symmetry_constraints.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using engine::model::PCR_Model;
using guikit::Control;

using namespace constraints;

// Ties a tab's page and tree to the kind of code it shows; key selects the same kind for
// Build_Refined_Names.
struct Tab {
  int page, tree;
  Code_Kind kind;
  const char* key;
};
// The order counts: the captions in Define and the lists of Constraints_Page use the same index,
// and Constraints_Dialog takes index 3 to be the vectors.
constexpr Tab Tabs_Of[4] = {{Page_Global, Tree_Global, Code_Kind::Pattern, "glb"},
                            {Page_Atomic, Tree_Atomic, Code_Kind::Atom, "xl"},
                            {Page_Profile, Tree_Profile, Code_Kind::Phase, "par"},
                            {Page_Vectors, Tree_Vectors, Code_Kind::Vector, "nvk"}};

void Define() {
  // Both dialogs are declared together, so finding the first one is enough to skip the second as
  // well.
  if (guikit::Dialog_Description(Constraints_Dialog_Id)) return;
  guikit::Dialog_Spec d;
  d.id = Constraints_Dialog_Id;
  d.title = "Constraints Definitions";
  d.controls.push_back(Control_Of(1007, Control::Label, "Refine Parameters"));
  d.controls.push_back(Control_Of(Tabs, Control::Tab, ""));
  const char* captions[4] = {"Global Parameters", "Atomic Parameters", "Profile Parameters", "Propagation Vectors"};
  for (int k = 0; k < 4; ++k) {
    d.controls.push_back(Control_Of(Tabs_Of[k].page, Control::Page, captions[k], Tabs));
    d.controls.push_back(Control_Of(Tabs_Of[k].tree, Control::Tree, "", Tabs_Of[k].page));
  }
  d.controls.push_back(Control_Of(Button_New, Control::Push_Button, "New Constraint Relation"));
  d.controls.push_back(Control_Of(Button_Add, Control::Push_Button, "Add Constraint"));
  d.controls.push_back(Control_Of(Button_Delete, Control::Push_Button, "Delete Constraint"));
  d.controls.push_back(Control_Of(Button_Modify, Control::Push_Button, "Modify Constraint"));
  Add_Dialog_Buttons(d);
  guikit::Define_Dialog(d);

  guikit::Dialog_Spec p;
  p.id = Parameter_Dialog_Id;
  p.title = "Parameters Information";
  p.controls.push_back(List_Of(List_Names, "List Parameters on actual PCR File", {}));
  p.controls.push_back(Real_Of(Field_Factor, "Factor:", "(f12.4)", -guikit::No_Limit, guikit::No_Limit));
  p.controls.push_back(Control_Of(1, Control::Push_Button, "OK"));
  p.controls.push_back(Control_Of(2, Control::Push_Button, "Cancel"));
  guikit::Define_Dialog(p);
}

std::string Padded(std::string s, std::size_t width) {
  // Cuts a longer text as well as filling a shorter one, so the result has exactly this width.
  s.resize(width, ' ');
  return s;
}

// The parameter number is the code's size divided by 10, without the fraction: 31.0 and -31.5 both
// give 3. A result of 0, as for 1.0, means that the code carries no number yet or is not refined.
int Number_Of(float c) { return static_cast<int>(std::fabs(c) / 10.0f); }

// The code of a named place; null when the name names no place.
float* Code_Of(PCR_Model& m, std::string_view name) {
  int error = 0;
  // Numbers in the parsed name start at 1, and each is checked against the model before it is used
  // as an index. The pointer returned goes straight into the model's storage, so it must not be
  // kept across anything that resizes those containers.
  const engine::refine::Parsed_Name p = engine::refine::Parse_Param_Name(m, orbelin::text::Trim(name), error);
  if (error != 0) return nullptr;
  switch (p.kind) {
    case 1:
      if (p.pattern < 1 || p.pattern > m.NPATT || p.slot < 1 || p.slot > engine::model::NGL) return nullptr;
      return &m.pattern(p.pattern).Global[static_cast<std::size_t>(p.slot - 1)].code;
    case 2:
      if (p.atom < 1 || p.atom > static_cast<int>(m.Atoms.size()) || p.slot < 1 || p.slot > engine::model::NAT_P)
        return nullptr;
      return &m.atom(p.atom).C_at(p.slot);
    case 3:
      if (p.phase < 1 || p.phase > m.Nph || p.pattern < 1 || p.pattern > m.NPATT || p.slot < 1 ||
          p.slot > engine::model::MPAR)
        return nullptr;
      return &m.phase_pattern(p.phase, p.pattern).slot_at(p.slot).code;
    case 4: {
      if (p.phase < 1 || p.phase > m.Nph) return nullptr;
      auto& v = m.phase(p.phase).Vectors;
      if (p.vector < 1 || p.vector > static_cast<int>(v.size()) || p.slot < 1 || p.slot > 3) return nullptr;
      return &v[static_cast<std::size_t>(p.vector - 1)].Code[static_cast<std::size_t>(p.slot - 1)];
    }
    default: return nullptr;
  }
}

// Every code of the model with its name, in the members' order: by pattern
// the phase slots and the pattern slots, then by phase the atoms and the
// vectors.
template <class F>
void For_Each_Named_Code(PCR_Model& m, F&& f) {
  // The counts are held to the sizes of the containers, so a count larger than its container does
  // not lead past the end.
  const int npatt = std::min<int>(m.NPATT, static_cast<int>(m.Patterns.size()));
  const int nph = std::min<int>(m.Nph, static_cast<int>(m.Phases.size()));
  for (int n = 1; n <= npatt; ++n) {
    for (int k = 1; k <= nph; ++k)
      for (int s = 1; s <= engine::model::MPAR; ++s) {
        const float c = m.phase_pattern(k, n).slot_at(s).code;
        // Codes without a number are passed over. The name comes as a callable, so it is built
        // only for the codes whose visitor asks for it; it captures the loop variables by
        // reference and must be called before f returns.
        if (Number_Of(c) != 0) f(c, [&] { return engine::refine::Phase_Param_Name(m, k, s, n); });
      }
    for (int s = 1; s <= engine::model::NGL; ++s) {
      const float c = m.pattern(n).Global[static_cast<std::size_t>(s - 1)].code;
      if (Number_Of(c) != 0) f(c, [&] { return engine::refine::Pattern_Param_Name(m, s, n); });
    }
  }
  // Runs on over all phases, as the atoms of the phases follow one another in a single list.
  int atom = 0;
  for (int k = 1; k <= nph; ++k) {
    for (int i = 1; i <= m.phase(k).Nat && atom < static_cast<int>(m.Atoms.size()); ++i) {
      ++atom;
      for (int s = 1; s <= engine::model::NAT_P; ++s) {
        const float c = m.atom(atom).C_at(s);
        if (Number_Of(c) != 0) f(c, [&] { return engine::refine::Atom_Param_Name(m, atom, s, k); });
      }
    }
    const auto& vectors = m.phase(k).Vectors;
    for (int v = 1; v <= std::min<int>(m.phase(k).Nvk, static_cast<int>(vectors.size())); ++v)
      for (int c = 1; c <= 3; ++c) {
        const float code = vectors[static_cast<std::size_t>(v - 1)].Code[static_cast<std::size_t>(c - 1)];
        if (Number_Of(code) != 0) f(code, [&] { return engine::refine::Kvec_Param_Name(k, v, c); });
      }
  }
}

std::string Name_Of_Number(const Editor& ed, int p) {
  // The array has its own lower bound, so the index is checked from there; a number outside it, or
  // an array not allocated, gives an empty name.
  const auto& names = ed.rc.Arrays.NAMPAR;
  if (!names.allocated || p < names.lower || p - names.lower >= static_cast<int>(names.data.size())) return {};
  return std::string(orbelin::text::Trim_Right(names(p)));
}

void Fill_Tree(int tree, const std::vector<Constraint_Relation>& relations) {
  // The tree is built anew from the list. Roots hang under item 0 and members under their root's
  // id, so the ids must be right before this is called.
  guikit::Clear_Field(tree);
  for (const Constraint_Relation& r : relations) {
    guikit::Tree_Add(tree, r.id, 0, r.root);
    for (std::size_t j = 0; j < r.members.size(); ++j) guikit::Tree_Add(tree, r.member_ids[j], r.id, r.members[j]);
  }
}

// The name part of an item's text: before "Factor:".
std::string Name_Part(const std::string& text) {
  const std::size_t at = text.find("Factor:");
  return std::string(orbelin::text::Trim(at == std::string::npos ? text : text.substr(0, at)));
}

// ok stays false unless the page is stored, which is how the callers recognise a cancelled choice.
struct Parameter_Choice {
  bool ok = false;
  std::string name;
  float factor = 1.0f;
};

// Dialog 246: a name of the tab's kind and a factor.  With `fixed_name` the
// list shows that name and cannot change.
Parameter_Choice Choose_Parameter(Editor& ed, Code_Kind kind, const std::string* fixed_name, float factor) {
  PCR_Model& m = ed.rc.Model;
  const Refined_Name_List& names = Refined_Names(kind);
  // Only the first count entries are taken, or fewer if the list itself is shorter.
  std::vector<std::string> items(names.names.begin(),
                                 names.names.begin() + std::min<std::size_t>(names.names.size(),
                                                                            static_cast<std::size_t>(names.count)));
  guikit::Dialog_Load(Parameter_Dialog_Id);
  // Entries count from 1. A fixed name missing from the list leaves the first entry shown, and an
  // empty list has entry 0.
  int chosen = 1;
  if (fixed_name) {
    for (std::size_t k = 0; k < items.size(); ++k)
      if (orbelin::text::Trim(items[k]) == orbelin::text::Trim(*fixed_name)) chosen = static_cast<int>(k) + 1;
  }
  guikit::Put_Options(List_Names, items, items.empty() ? 0 : chosen);
  // Proposes the factor that the chosen parameter's code has in the model now, or 1 if the name
  // leads to no place.
  auto show_factor = [&]() {
    float f = 1.0f;
    const int e = guikit::Get_Option(List_Names);
    if (e >= 1 && e <= static_cast<int>(items.size()))
      if (const float* c = Code_Of(m, items[static_cast<std::size_t>(e - 1)])) f = Split_Codeword(*c).m;
    guikit::Put_Real(Field_Factor, f, "(f12.4)");
  };
  if (fixed_name) {
    guikit::Put_Real(Field_Factor, factor, "(f12.4)");
    Enable({List_Names}, false);
  } else {
    show_factor();
  }
  Parameter_Choice choice;
  Page_Events page;
  page.dialog = Parameter_Dialog_Id;
  page.changed = [&](const guikit::Event& e) {
    if (e.values[0] == List_Names && !fixed_name) show_factor();
  };
  page.store = [&] {
    const int entry = guikit::Get_Option(List_Names);
    choice.name = entry >= 1 && entry <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(entry - 1)]
                                                                          : std::string();
    // The fixed name wins over the list entry, so the result is right even when the list does not
    // contain it.
    if (fixed_name) choice.name = *fixed_name;
    // If no number can be read from the field, the factor stays at the 1 set in Parameter_Choice.
    if (const auto v = Read_Real(Field_Factor)) choice.factor = static_cast<float>(*v);
    choice.ok = true;
    return Store_Result();
  };
  Run_Page(ed, page);
  // Makes the constraints dialog current again before returning, because the callers go on to
  // change its tree.
  guikit::Dialog_Select(Constraints_Dialog_Id);
  return choice;
}

// Makes the ids follow the positions again after a deletion: the second relation gets id 2 and its
// members 2001, 2002 and so on. The lookups by r - 1 and j - 1 depend on this.
void Renumber_Relations(std::vector<Constraint_Relation>& relations) {
  for (std::size_t r = 0; r < relations.size(); ++r) {
    Constraint_Relation& rel = relations[r];
    rel.id = static_cast<int>(r) + 1;
    for (std::size_t j = 0; j < rel.member_ids.size(); ++j)
      rel.member_ids[j] = 1000 * rel.id + static_cast<int>(j) + 1;
  }
}

}  // namespace

std::string Relation_Text(std::string_view name, float factor, bool member, bool with_blank) {
  char number[16];
  std::snprintf(number, sizeof number, "%12.4f", factor);
  // The name is cut to 20 characters and then padded, which brings "Factor:" to a fixed column. A
  // root takes 29 + 7 + 12 = 48 characters, or 49 with the blank, so a factor that fits its 12
  // columns stays within the limit of 50.
  std::string text = Padded(std::string(name).substr(0, 20), member ? 27 : 29);
  text += with_blank ? "Factor: " : "Factor:";
  text += number;
  return std::string(orbelin::text::Trim_Right(text)).substr(0, 50);
}

int Refresh_Parameter_Numbers(Editor& ed, bool names, std::vector<std::string>* names_before) {
  PCR_Model& m = ed.rc.Model;
  for (int k = 1; k <= std::min<int>(m.Nph, static_cast<int>(m.Phases.size())); ++k) {
    engine::model::Phase_Record& ph = m.phase(k);
    // Brings a doubled vector list back to its first half, so 4 vectors become 2. Clearing the
    // flag keeps a second call from halving the list again.
    if (ph.Minus_K == 'Y' && ph.Nvk_Doubled) {
      ph.Nvk /= 2;
      ph.Vectors.resize(static_cast<std::size_t>(std::max(ph.Nvk, 0)));
      ph.Nvk_Doubled = false;
    }
  }
  // New codes get their numbers first, then the symmetry constraints are applied, and only then
  // are the codes decoded and encoded again. A stop request from any step skips the remaining
  // ones; the highest number is then read from the codes as they stand.
  try {
    Number_New_Codes(ed);
    engine::refine::Set_Phase_Symmetry_Constraints(ed.rc);
    engine::refine::Decode_Codewords(ed.rc);
    Close_Parameter_Numbers(ed);
    engine::refine::Encode_Codewords(ed.rc);
  } catch (const Engine_Stop_Request&) {
  }
  const int npar = engine::refine::Highest_Param_Number(m);
  // The old names have to be copied before Build_Param_Names replaces them. A number below the
  // array's lower bound gets a blank entry, so that entry p - 1 still belongs to parameter p.
  if (names && names_before) {
    names_before->clear();
    const auto& held = ed.rc.Arrays.NAMPAR;
    if (held.allocated)
      for (int p = 1; p <= npar && p - held.lower < static_cast<int>(held.data.size()); ++p)
        names_before->push_back(p >= held.lower ? held(p) : std::string());
  }
  if (names && npar >= 1) engine::refine::Build_Param_Names(ed.rc, npar);
  return npar;
}

void Restore_Parameter_Names(Editor& ed, const std::vector<std::string>& names_before) {
  auto& held = ed.rc.Arrays.NAMPAR;
  if (!held.allocated) return;
  for (int p = 1; p <= static_cast<int>(names_before.size()); ++p) {
    const std::string& name = names_before[static_cast<std::size_t>(p - 1)];
    // Blank entries and numbers outside the array are passed over, leaving the name held there.
    if (p >= held.lower && p - held.lower < static_cast<int>(held.data.size()) && !orbelin::text::Trim(name).empty())
      held(p) = name;
  }
}

std::vector<Constraint_Relation> Build_Constraint_Relations(Editor& ed, Code_Kind kind) {
  PCR_Model& m = ed.rc.Model;
  std::vector<Constraint_Relation> relations;
  // Several codes of the kind may carry the same number; the first one makes the relation and the
  // others are skipped here.
  std::set<int> seen;
  engine::model::PCR_Model& model = m;
  auto visit = [&](float c) {
    const int p = Number_Of(c);
    if (p == 0 || seen.count(p)) return;
    const int partners = Codeword_Sharers(model, c);
    if (partners < 1) return;
    // A vector relation with too many partners is left out as a whole, while for the other kinds
    // the member list is cut at the limit below.
    if (kind == Code_Kind::Vector && partners > Max_Relation_Members) return;
    if (static_cast<int>(relations.size()) >= Max_Relations) return;
    seen.insert(p);
    Constraint_Relation r;
    r.id = static_cast<int>(relations.size()) + 1;
    // The name is taken from the parameter names, so they must have been built for the present
    // numbers, as Refresh_Parameter_Numbers does when asked for names.
    const std::string root_name = Name_Of_Number(ed, p);
    r.root = Relation_Text(root_name, Split_Codeword(c).m, false);
    // The whole model is searched, not just this kind, so an atom relation also lists a profile
    // code with the same number. The code bearing the root's own name is left out, as it is the
    // root.
    For_Each_Named_Code(m, [&](float code, auto name_of) {
      if (Number_Of(code) != p || static_cast<int>(r.members.size()) >= Max_Relation_Members) return;
      const std::string name = name_of();
      if (name == root_name) return;
      r.members.push_back(Relation_Text(name, Split_Codeword(code).m, true));
      r.member_ids.push_back(1000 * r.id + static_cast<int>(r.members.size()));
    });
    relations.push_back(std::move(r));
  };
  const int npatt = std::min<int>(m.NPATT, static_cast<int>(m.Patterns.size()));
  const int nph = std::min<int>(m.Nph, static_cast<int>(m.Phases.size()));
  switch (kind) {
    case Code_Kind::Pattern:
      for (int n = 1; n <= npatt; ++n)
        for (const auto& s : m.pattern(n).Global) visit(s.code);
      break;
    case Code_Kind::Atom: {
      int atom = 0;
      for (int k = 1; k <= nph; ++k)
        for (int i = 1; i <= m.phase(k).Nat && atom < static_cast<int>(m.Atoms.size()); ++i) {
          ++atom;
          for (const auto& s : m.atom(atom).Par) visit(s.code);
        }
      break;
    }
    case Code_Kind::Phase:
      for (int n = 1; n <= npatt; ++n)
        for (int k = 1; k <= nph; ++k)
          for (const auto& s : m.phase_pattern(k, n).Profile) visit(s.code);
      break;
    case Code_Kind::Vector:
      for (int k = 1; k <= nph; ++k) {
        const auto& v = m.phase(k).Vectors;
        for (int j = 0; j < std::min<int>(m.phase(k).Nvk, static_cast<int>(v.size())); ++j)
          for (float c : v[static_cast<std::size_t>(j)].Code) visit(c);
      }
      break;
  }
  return relations;
}

namespace {

// One opening of the dialog: the relations of each tab, and whether an
// operation changed the codes.
struct Constraints_Page {
  Editor& ed;
  PCR_Model& m;
  int npar = 0;
  std::array<std::vector<Constraint_Relation>, 4> lists{};
  bool changed = false;

  // Gives the index into Tabs_Of and lists. Page 0 counts as the first tab; an unknown page gives
  // -1, on which Button does nothing.
  int Tab() const {
    const int page = guikit::Get_Tab(Tabs);
    for (int k = 0; k < 4; ++k)
      if (Tabs_Of[k].page == page) return k;
    return page == 0 ? 0 : -1;
  }
  void New_Relation(int t);
  void Add_Member(int t);
  void Modify(int t);
  void Delete(int t);
  void Button(int button) {
    const int t = Tab();
    if (t >= 0) switch (button) {
        case Button_New: New_Relation(t); break;
        case Button_Add: Add_Member(t); break;
        case Button_Modify: Modify(t); break;
        case Button_Delete: Delete(t); break;
        default: break;
      }
    // An operation may have opened the parameter dialog or a message, so this dialog is made
    // current again.
    guikit::Dialog_Select(Constraints_Dialog_Id);
  }
};

void Constraints_Page::New_Relation(int t) {
  auto& rel = lists[static_cast<std::size_t>(t)];
  // There cannot be more relations than parameters: with npar 12, a thirteenth is refused. The
  // fixed limit keeps relation ids below 1000, apart from the member ids.
  if (static_cast<int>(rel.size()) >= std::min(npar, Max_Relations)) {
    orbelin::messages::Error_Message_Box("Exceed limits on List Constraints");
    return;
  }
  const Parameter_Choice c = Choose_Parameter(ed, Tabs_Of[t].kind, nullptr, 1.0f);
  if (!c.ok) return;
  // A new relation is only a list entry and a tree item; no code is written until a member is
  // added or a factor modified.
  Constraint_Relation r;
  r.id = static_cast<int>(rel.size()) + 1;
  r.root = Relation_Text(c.name, c.factor, false, true);
  rel.push_back(r);
  guikit::Tree_Add(Tabs_Of[t].tree, r.id, 0, r.root);
  changed = true;
}

void Constraints_Page::Add_Member(int t) {
  auto& rel = lists[static_cast<std::size_t>(t)];
  const int i = guikit::Tree_Selected(Tabs_Of[t].tree);
  // Either a root or one of its members may be selected: 2003 and 2 both lead to relation 2. With
  // nothing selected the result is not a valid relation and the message follows.
  const int r = i > 1000 ? i / 1000 : i;
  if (r <= 0 || r > static_cast<int>(rel.size())) {
    orbelin::messages::Error_Message_Box("Not found the Parent");
    return;
  }
  Constraint_Relation& relation = rel[static_cast<std::size_t>(r - 1)];
  // The number to share is read from the root's code in the model, since the relation's id is only
  // its place in the list.
  const float* root_code = Code_Of(m, Name_Part(relation.root));
  const int p = root_code ? Number_Of(*root_code) : 0;
  if (p == 0) {
    orbelin::messages::Error_Message_Box("The relation " + Name_Part(relation.root) + " has no refined parameter to share");
    return;
  }
  if (static_cast<int>(relation.members.size()) >= Max_Relation_Members) {
    orbelin::messages::Error_Message_Box("A relation holds at most 50 constraints");
    return;
  }
  const Parameter_Choice c = Choose_Parameter(ed, Tabs_Of[t].kind, nullptr, 1.0f);
  if (!c.ok) return;
  // The place is looked up before list and tree are touched, so a name that leads nowhere adds
  // nothing.
  float* code = Code_Of(m, c.name);
  if (!code) return;
  relation.members.push_back(Relation_Text(c.name, c.factor, true, true));
  relation.member_ids.push_back(1000 * r + static_cast<int>(relation.members.size()));
  guikit::Tree_Add(Tabs_Of[t].tree, relation.member_ids.back(), r, relation.members.back());
  *code = Make_Codeword(p, c.factor);
  changed = true;
}

void Constraints_Page::Modify(int t) {
  auto& rel = lists[static_cast<std::size_t>(t)];
  const int i = guikit::Tree_Selected(Tabs_Of[t].tree);
  if (i <= 0) return;
  const std::string text = guikit::Tree_Text(Tabs_Of[t].tree, i);
  const std::string name = Name_Part(text);
  float* code = Code_Of(m, name);
  // The factor in the item's text is only a fallback, with 1 if it cannot be read; 7 is the length
  // of "Factor:". Where the name leads to a code, the factor in the model replaces it.
  float factor = 1.0f;
  const std::size_t at = text.find("Factor:");
  if (at != std::string::npos) {
    try {
      factor = std::stof(text.substr(at + 7));
    } catch (...) {
    }
  }
  if (code) factor = Split_Codeword(*code).m;
  const Parameter_Choice c = Choose_Parameter(ed, Tabs_Of[t].kind, &name, factor);
  if (!c.ok) return;
  const bool member = i > 1000;
  const std::string new_text = Relation_Text(name, c.factor, member, true);
  guikit::Tree_Set_Text(Tabs_Of[t].tree, i, new_text);
  const int r = member ? i / 1000 : i;
  // The list gets the new text too; otherwise the next Fill_Tree would bring the old one back. For
  // item 2003, r is 2 and j is 3.
  if (r >= 1 && r <= static_cast<int>(rel.size())) {
    Constraint_Relation& relation = rel[static_cast<std::size_t>(r - 1)];
    const int j = i % 1000;
    if (!member)
      relation.root = new_text;
    else if (j >= 1 && j <= static_cast<int>(relation.members.size()))
      relation.members[static_cast<std::size_t>(j - 1)] = new_text;
  }
  // The number stays and only the factor changes, so the code remains in its relation.
  if (code) *code = Make_Codeword(Number_Of(*code), c.factor);
  changed = true;
}

void Constraints_Page::Delete(int t) {
  auto& rel = lists[static_cast<std::size_t>(t)];
  const int i = guikit::Tree_Selected(Tabs_Of[t].tree);
  const int r = i > 1000 ? i / 1000 : i;
  const int j = i > 1000 ? i % 1000 : 0;
  if (r <= 0 || r > static_cast<int>(rel.size())) {
    orbelin::messages::Error_Message_Box("Not found the Parent");
    return;
  }
  // Both are read while the tree still has its old items, as Fill_Tree clears them below.
  const bool expanded = guikit::Tree_Expanded(Tabs_Of[t].tree, r);
  const std::string text = guikit::Tree_Text(Tabs_Of[t].tree, i);
  // The code 1.0 has no number, so the parameter leaves the relation but remains refined;
  // renumbering on OK gives it a number of its own.
  if (float* code = Code_Of(m, Name_Part(text))) *code = 1.0f;
  Constraint_Relation& relation = rel[static_cast<std::size_t>(r - 1)];
  // Deleting the root or the only member removes the relation, since a root alone shares nothing.
  // With two or more members just the selected one goes.
  if (j == 0 || relation.members.size() < 2) {
    rel.erase(rel.begin() + (r - 1));
  } else if (j <= static_cast<int>(relation.members.size())) {
    relation.members.erase(relation.members.begin() + (j - 1));
    // Dropping the last id is enough, whichever member went, because Renumber_Relations rewrites
    // the rest by position. It must run before Fill_Tree, which uses the ids.
    relation.member_ids.pop_back();
  }
  Renumber_Relations(rel);
  Fill_Tree(Tabs_Of[t].tree, rel);
  if (j != 0 && r <= static_cast<int>(rel.size())) guikit::Tree_Expand(Tabs_Of[t].tree, r, expanded);
  changed = true;
}

}  // namespace

void Constraints_Dialog(Editor& ed) {
  Constraints_Page pg{ed, ed.rc.Model};
  PCR_Model& m = pg.m;
  // The lists show the names the dialog builds; the parameters keep theirs.
  std::vector<std::string> names_before;
  pg.npar = Refresh_Parameter_Numbers(ed, true, &names_before);
  // The names go back once only. They are kept by the numbers valid at opening, so a second
  // restore after OK has renumbered the codes would give them to the wrong parameters.
  bool names_back = false;
  auto restore_names = [&] {
    if (!names_back) Restore_Parameter_Names(ed, names_before);
    names_back = true;
  };
  if (pg.npar < 1) {
    restore_names();
    orbelin::messages::Error_Message_Box("Nor refinable parameters were found!");
    return;
  }
  Free_Refined_Names();
  // The name lists serve Choose_Parameter, and the relations take their root names from the
  // parameter names built above. Both are made before those names are put back.
  for (int k = 0; k < 4; ++k) {
    Build_Refined_Names(m, Tabs_Of[k].key);
    pg.lists[static_cast<std::size_t>(k)] = Build_Constraint_Relations(ed, Tabs_Of[k].kind);
  }
  Define();
  guikit::Dialog_Load(Constraints_Dialog_Id);
  // Without a propagation vector in any phase the fourth tab is disabled and its tree is not
  // filled.
  bool vectors = false;
  for (int k = 1; k <= std::min<int>(m.Nph, static_cast<int>(m.Phases.size())); ++k)
    if (m.phase(k).Nvk != 0) vectors = true;
  if (!vectors) guikit::Tab_State(Tabs, Page_Vectors, guikit::Field_State::Disabled);
  for (int k = 0; k < 4; ++k)
    if (k < 3 || vectors) Fill_Tree(Tabs_Of[k].tree, pg.lists[static_cast<std::size_t>(k)]);
  // The operations change the codes at once; OK numbers them again.
  Page_Events page;
  page.dialog = Constraints_Dialog_Id;
  page.help = [&] {
    Show_Help_Page(ed, "dialog_constraints.htm");
    guikit::Dialog_Select(Constraints_Dialog_Id);
  };
  page.button = [&](int button) { pg.Button(button); };
  page.store = [&] {
    // The names go with their parameters when the codes are numbered again.
    restore_names();
    // Without an operation the codes are left alone. The names are not built again here, so those
    // just restored remain.
    if (pg.changed) Refresh_Parameter_Numbers(ed, false);
    return Store_Result();
  };
  Run_Page(ed, page);
  // Takes effect when the dialog closes without storing; after OK the names are already back.
  restore_names();
  Free_Refined_Names();
}

void Define_Constraints_Dialogs() {
  Define();
}

}  // namespace editor::dialogs
