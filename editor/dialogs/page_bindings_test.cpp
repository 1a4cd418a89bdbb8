#include "editor/dialogs/page_bindings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "editor/dialogs/atoms_page.h"
#include "editor/dialogs/background_dialogs.h"
#include "editor/dialogs/background_pages.h"
#include "editor/dialogs/cone_atoms_page.h"
#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/contribution_dialog.h"
#include "editor/dialogs/data_file_dialog.h"
#include "editor/dialogs/fourier_atoms_pages.h"
#include "editor/dialogs/general_dialog.h"
#include "editor/dialogs/geometry_dialog.h"
#include "editor/dialogs/hkl_shifts_page.h"
#include "editor/dialogs/instrumental_page.h"
#include "editor/dialogs/magnetic_atoms_page.h"
#include "editor/dialogs/output_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phase_dialog.h"
#include "editor/dialogs/phase_pages.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "editor/dialogs/size_strain_page.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/control/model.h"
#include "engine/model/flag_codes.h"
#include "guikit/dialogs.h"
#include "guikit/format.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

// What a page edits: the model, a pattern, a phase or a phase in a pattern.
enum class Scope { Model, Pattern, Phase, Phase_Pattern };

// A page bound to the model: its dialog, what it edits, the phases it
// opens for, its fields and records for a phase in a pattern (0 where the
// scope has none), and the call that opens it.
struct Bound_Page {
  const char* name;
  int dialog;
  Scope scope;
  std::function<Bindings(Editor&, int phase, int pattern)> fields;
  std::function<void(Editor&, int& phase, int& pattern)> open;
  std::function<Page_Records(const engine::model::PCR_Model&, int phase, int pattern)> take = Take_Records;
  std::function<bool(const engine::model::PCR_Model&, int phase, int pattern)> applies =
      [](const engine::model::PCR_Model&, int, int) { return true; };
  // Opening the page numbers the codes of the model again (and halves the
  // doubled -k vectors, a form the writer knows): an opening with Cancel
  // comes first, and OK may change nothing more.
  bool renumbers = false;
};

using Model = engine::model::PCR_Model;

// The pattern whose page the contribution dialog opens on.
int First_Contribution(const Model& m, int phase) {
  for (int j = 1; j <= std::min(m.NPATT, 7); ++j)
    if (m.phase_pattern(phase, j).Contribution != 0) return j;
  return 1;
}

// The fields of a page that are found from the model alone.
template <class F>
std::function<Bindings(Editor&, int, int)> on_model(F f) {
  return [f](Editor& ed, int k, int n) { return f(ed.rc.Model, k, n); };
}

std::vector<Bound_Page> Bound_Pages() {
  auto whole = [](const Model& m, int, int) { return Take_Model(m); };
  auto atoms = [](const Model& m, int k, int) { return Take_Atoms(m, k); };
  auto always = [](const Model&, int, int) { return true; };
  // The atoms page of a phase follows |Jbt|, the background page of a
  // pattern its Nba.
  auto jbt = [](int kind) { return [kind](const Model& m, int k, int) { return std::abs(m.phase(k).Jbt) == kind; }; };
  auto background = [](int kind) {
    return [kind](const Model& m, int, int n) { return Background_Page_Kind(m.pattern(n).Nba) == kind; };
  };
  auto of_model = [](Bindings (*f)(const Model&)) { return on_model([f](const Model& m, int, int) { return f(m); }); };
  auto of_pattern = [](Bindings (*f)(const Model&, int)) {
    return on_model([f](const Model& m, int, int n) { return f(m, n); });
  };
  auto of_phase = [](Bindings (*f)(const Model&, int)) {
    return on_model([f](const Model& m, int k, int) { return f(m, k); });
  };
  return {
      {"general", General_Dialog_Id, Scope::Model, of_model(General_Fields),
       [](Editor& ed, int&, int&) { General_Dialog(ed); }, whole},
      {"annealing", Annealing_Dialog_Id, Scope::Model, of_model(Annealing_Fields),
       [](Editor& ed, int&, int&) { Annealing_Options_Dialog(ed); }, whole},
      {"output", Output_Dialog_Id, Scope::Model, of_model(Output_Fields), [](Editor& ed, int&, int&) { Output_Dialog(ed); },
       whole},
      {"restraints", Restraints_Dialog_Id, Scope::Model, [](Editor& ed, int, int) { return Restraints_Fields(ed); },
       [](Editor& ed, int&, int&) { Restraints_Dialog(ed); }, whole, always, true},
      {"constraints", Constraints_Dialog_Id, Scope::Model, [](Editor&, int, int) { return Bindings{}; },
       [](Editor& ed, int&, int&) { Constraints_Dialog(ed); }, whole, always, true},
      {"patterns", Patterns_Dialog_Id, Scope::Pattern,
       on_model([](const Model& m, int, int n) { return n == 1 ? Patterns_Fields(m, n) : Bindings{}; }),
       [](Editor& ed, int&, int&) { Patterns_Dialog(ed); }},
      {"data file", Data_File_Dialog_Id, Scope::Pattern, of_pattern(Data_File_Fields),
       [](Editor& ed, int&, int& n) { Pattern_Data_File_Dialog(ed, n); }},
      {"background type", Background_Dialog_Id, Scope::Pattern, of_pattern(Background_Type_Fields),
       [](Editor& ed, int&, int& n) { Background_Type_Dialog(ed, n); }},
      {"excluded regions", Excluded_Dialog_Id, Scope::Pattern, of_pattern(Excluded_Fields),
       [](Editor& ed, int&, int& n) { Excluded_Regions_Dialog(ed, n); }},
      {"geometry", Geometry_Dialog_Id, Scope::Pattern, of_pattern(Geometry_Fields),
       [](Editor& ed, int&, int& n) { Pattern_Geometry_Dialog(ed, n); }},
      {"phases", Phase_Dialog_Id, Scope::Phase,
       on_model([](const Model& m, int k, int) { return k == 1 ? Phase_Fields(m, k) : Bindings{}; }),
       [](Editor& ed, int&, int&) { Phase_Dialog(ed); }},
      {"contribution", Contribution_Dialog_Id, Scope::Phase_Pattern,
       on_model([](const Model& m, int k, int n) {
         return n == First_Contribution(m, k) ? Contribution_Fields(m, k, n) : Bindings{};
       }),
       [](Editor& ed, int& k, int&) { Pattern_Contribution_Dialog(ed, k); }},
      {"atoms", Atoms_Dialog_Id, Scope::Phase, of_phase(Atoms_Fields), [](Editor& ed, int& k, int&) { Atoms_Page(ed, k); },
       atoms, [](const Model& m, int k, int) { return std::abs(m.phase(k).Jbt) == engine::model::jbt::Nuclear || std::abs(m.phase(k).Jbt) == engine::model::jbt::Profile_Matching; }},
      {"symmetry-mode atoms", Modes_Atoms_Dialog_Id, Scope::Phase, of_phase(Atoms_Fields),
       [](Editor& ed, int& k, int&) { Symmetry_Modes_Page(ed, k); }, atoms, jbt(6)},
      {"magnetic atoms", Magnetic_Atoms_Dialog_Id, Scope::Phase, of_phase(Magnetic_Atoms_Fields),
       [](Editor& ed, int& k, int&) { Magnetic_Atoms_Page(ed, k); }, atoms, jbt(1)},
      {"conical atoms", Cone_Atoms_Dialog_Id, Scope::Phase, of_phase(Cone_Atoms_Fields),
       [](Editor& ed, int& k, int&) { Cone_Atoms_Page(ed, k); }, atoms, jbt(5)},
      {"nuclear and magnetic atoms", Fourier_Atoms_Dialog_Id, Scope::Phase, of_phase(Fourier_Atoms_Fields),
       [](Editor& ed, int& k, int&) { Fourier_Atoms_Page(ed, k); }, atoms, jbt(10)},
      {"modulated atoms", Modulated_Atoms_Dialog_Id, Scope::Phase, of_phase(Modulated_Atoms_Fields),
       [](Editor& ed, int& k, int&) { Modulated_Atoms_Page(ed, k); }, atoms, jbt(15)},
      {"background points", Background_Points_Dialog_Id, Scope::Pattern, of_pattern(Background_Points_Fields),
       [](Editor& ed, int&, int& n) { Background_Points_Page(ed, n); }, Take_Records, background(1)},
      {"background models", Background_Models_Dialog_Id, Scope::Pattern, of_pattern(Background_Models_Fields),
       [](Editor& ed, int&, int& n) { Background_Models_Page(ed, n); }, Take_Records, background(2)},
      {"instrumental", Instrumental_Dialog_Id, Scope::Pattern, of_pattern(Instrumental_Fields),
       [](Editor& ed, int&, int& n) { Instrumental_Page(ed, n); }},
      {"profile", Profile_Dialog_Id, Scope::Phase_Pattern, on_model(Profile_Fields), Profile_Page},
      {"further parameters", Further_Dialog_Id, Scope::Phase_Pattern, on_model(Further_Fields), Further_Params_Page},
      {"integrated intensities", Intensities_Dialog_Id, Scope::Phase_Pattern, on_model(Intensities_Fields),
       Intensities_Page},
      {"hkl shifts", Hkl_Shifts_Dialog_Id, Scope::Phase_Pattern, on_model(Hkl_Shifts_Fields), Hkl_Shifts_Page},
      {"size and strain", Size_Strain_Dialog_Id, Scope::Phase_Pattern, on_model(Size_Strain_Fields), Size_Strain_Page},
  };
}

// The model as "name = value" lines, by name.
std::map<std::string, std::string> Fields_Of(const engine::run::Run_Context& rc) {
  std::map<std::string, std::string> out;
  std::istringstream in(engine::control::Dump_Model(rc));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find(" = ");
    // The names of the refined parameters are rebuilt by the dialogs that
    // list them.
    if (eq != std::string::npos && line.rfind("NAMPAR[", 0) != 0) out[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return out;
}

std::vector<std::string> Changed(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b) {
  std::vector<std::string> out;
  for (const auto& [k, v] : a) {
    const auto it = b.find(k);
    if (it == b.end() || it->second != v) out.push_back(k);
  }
  for (const auto& [k, v] : b)
    if (!a.count(k)) out.push_back(k);
  return out;
}

// The range of a plain field of a dialog (none for a grid cell).
std::pair<double, double> Range_Of(int dialog, const Field_Binding& b) {
  if (b.row == 0)
    if (const guikit::Dialog_Spec* d = guikit::Dialog_Description(dialog))
      for (const guikit::Control_Spec& c : d->controls)
        if (c.id == b.field) return {c.minimum, c.maximum};
  return {-guikit::No_Limit, guikit::No_Limit};
}

// What the user types to change a field: another number (one and a quarter
// more, which every display format shows, or halfway to the field's limit
// when that passes it), or another text.
std::string Other_Value(int dialog, const Field_Binding& b, Page_Records& r) {
  const Place p = b.place(r);
  const auto [low, high] = Range_Of(dialog, b);
  auto other = [&](double v) {
    if (v + 1.25 <= high) return v + 1.25;
    return v > low ? (v + low) / 2 : (v + high) / 2;
  };
  if (p.slot) return guikit::Format_Real(other(p.slot->value), b.format);
  if (p.real && p.whole) return std::to_string(std::lround(*p.real) + 1);
  if (p.real) return guikit::Format_Real(other(p.magnitude ? std::fabs(*p.real) : *p.real), b.format);
  if (p.integer) {
    const long v = p.positive_only && *p.integer <= 0 ? 0 : *p.integer;
    return std::to_string(v + 1 <= high ? v + 1 : v - 1);
  }
  return "Edited";
}

// An edit of a choice: the last entry that gives the value another value
// (any other entry when none does), the value it gives, and what the user
// sets for it.
struct Choice_Edit {
  int entry = 0, value = 0;
  std::vector<guikit::Field_Set> sets;
};
std::optional<Choice_Edit> Edit_Choice(const Field_Binding& b, const Place& p) {
  const int v = *p.choice.value, now = p.choice.entry(v);
  const int first = p.shown == Shown::Check ? 0 : 1;
  std::optional<Choice_Edit> edit;
  for (int e = first; e <= p.choice.entries; ++e) {
    if (e == now) continue;
    const int gives = p.choice.take(e, v);
    if (edit && gives == v) continue;
    edit = Choice_Edit{e, gives, {}};
  }
  if (!edit) return edit;
  switch (p.shown) {
    case Shown::Check: edit->sets = {{b.field, edit->entry == 1 ? "1" : "0", b.row, b.column}}; break;
    case Shown::Option: edit->sets = {{b.field, std::to_string(edit->entry), b.row, b.column}}; break;
    case Shown::Radio: edit->sets = {{p.radios[static_cast<std::size_t>(edit->entry - 1)], "1"}}; break;
    case Shown::Ticked_Row:
      for (int r = 1; r <= p.choice.entries; ++r) edit->sets.push_back({b.field, r == edit->entry ? "1" : "0", r, b.column});
      break;
  }
  return edit;
}

class Page_Bindings : public Editor_Test {};

// Every bundled example and every bound page of its phases and patterns:
// OK without an edit changes nothing in the model (no value is rounded to
// the digits its field shows, no text loses its blanks, no value a list
// cannot name is replaced); an edit of one field changes one place (a
// choice: to the value its entry gives, or nothing when the page refuses
// it with a box), and a click on a refine box the code of its value alone.
// Models the examples do not hold, made from them: background points and
// excluded regions, a conical magnetic phase, a modulated one.
struct Variant {
  const char* name;
  std::string pcr, data;
  std::function<void(Model&)> change;
};
std::vector<Variant> Variants() {
  std::vector<Variant> v;
  for (const testing::Example_File& e : testing::Bundled_Examples()) v.push_back({"", e.pcr, e.data, {}});
  v.push_back({" with points and regions", "pbso4/pbso4.pcr", "pbso4.dat", [](Model& m) {
                 engine::model::Pattern_Record& p = m.pattern(1);
                 p.Nba = 3;
                 p.Bkg_Positions = {11.0f, 80.5f, 155.25f};
                 for (int k = 1; k <= 3; ++k) p.background(k) = {200.0f + 10.0f * k, k == 2 ? 21.0f : 0.0f, 0};
                 p.Nex = 2;
                 p.Excluded = {{0.0f, 10.5f}, {155.5f, 180.0f}};
               }});
  v.push_back({" with a linear restraint", "pbso4/pbso4.pcr", "pbso4.dat", [](Model& m) {
                 engine::model::Linear_Restraint r;
                 r.Id = "Occ";
                 r.N = 2;
                 r.Value = 1.0f;
                 r.Sigma = 0.01f;
                 r.Coeff = {1.0f, -0.5f};
                 r.Param = {1, 2};
                 m.Restraints = {r};
                 m.NLI = 1;
               }});
  v.push_back({" with a conical phase", "mnf2/mnf2.pcr", "mnf2.dat", [](Model& m) { m.phase(2).Jbt = 5; }});
  v.push_back({" with a modulated phase", "mnf2/mnf2.pcr", "mnf2.dat", [](Model& m) {
                 m.phase(2).Jbt = 15;
                 m.atom(m.atoms_before(2) + 1).Nki = 1;
               }});
  return v;
}

TEST_F(Page_Bindings, AnUneditedPageChangesNothingAndAnEditChangesOnePlace) {
  int edits = 0;
  for (const Variant& e : Variants()) {
    SCOPED_TRACE(e.pcr + e.name);
    Place(testing::Example(e.pcr), "run", {e.data});
    ed->Doc.Current_Code = "run";
    const std::size_t boxes_before = Boxes().size();
    Open_Current_Code(*ed);
    ASSERT_EQ(Boxes().size(), boxes_before) << Boxes().back();
    engine::model::PCR_Model& m = ed->rc.Model;
    if (e.change) e.change(m);
    // A file without annealing lines holds Nsolu 0, below the range of its
    // field (1 to 1000), which shows 1 and stores what it shows (tested on
    // the Qt backend): the pages are checked on values their fields show as
    // the model holds them.
    m.Nsolu = std::max(m.Nsolu, 1);
    for (const Bound_Page& page : Bound_Pages()) {
      const bool of_pattern = page.scope == Scope::Pattern || page.scope == Scope::Phase_Pattern;
      const bool of_phase = page.scope == Scope::Phase || page.scope == Scope::Phase_Pattern;
      for (int n = of_pattern ? 1 : 0; n <= (of_pattern ? m.NPATT : 0); ++n)
        for (int k = of_phase ? 1 : 0; k <= (of_phase ? m.Nph : 0); ++k) {
          if (!page.applies(m, k, n)) continue;
          SCOPED_TRACE(std::string(page.name) + " phase " + std::to_string(k) + " pattern " + std::to_string(n));
          int phase = k, pattern = n;
          // The page run on the script's events.  A page whose OK is refused
          // waits until the script runs out, which then closes the main
          // window; the page's loop leaves that close to the main loop,
          // which this test does not run: it is dropped.
          auto open = [&] {
            page.open(*ed, phase, pattern);
            while (guikit::Next_Event(false).kind != guikit::Event_Kind::None) {
            }
          };
          if (page.renumbers) {
            script->Button(page.dialog, 2);
            open();
          }
          const auto before = Fields_Of(ed->rc);
          const Model kept = m;
          script->Button(page.dialog, 1);
          open();
          ASSERT_EQ(Changed(before, Fields_Of(ed->rc)), std::vector<std::string>{});
          m = kept;
          for (const Field_Binding& b : page.fields(*ed, k, n)) {
            SCOPED_TRACE("field " + std::to_string(b.field) + " cell " + std::to_string(b.row) + "," +
                         std::to_string(b.column));
            Page_Records now = page.take(m, k, n);
            const dialogs::Place place = b.place(now);
            if (place.choice.value || place.flag) {
              Choice_Edit edit;
              if (place.flag) {
                edit = {0, 0, {{b.field, *place.flag ? "0" : "1", b.row, b.column}}};
              } else if (const auto found = Edit_Choice(b, place)) {
                edit = *found;
              } else {
                continue;
              }
              const std::size_t boxes = Boxes().size();
              script->Button(page.dialog, 1, edit.sets);
              open();
              const bool refused = Boxes().size() > boxes;
              const bool changes = place.flag || edit.value != *place.choice.value;
              EXPECT_EQ(Changed(before, Fields_Of(ed->rc)).size(), changes && !refused ? 1u : 0u)
                  << "entry " << edit.entry;
              m = kept;
              ++edits;
              continue;
            }
            script->Button(page.dialog, 1, {{b.field, Other_Value(page.dialog, b, now), b.row, b.column}});
            open();
            EXPECT_EQ(Changed(before, Fields_Of(ed->rc)).size(), 1u);
            m = kept;
            ++edits;
            // The refine box of a refinable value: its code alone.
            if (!place.slot) continue;
            const bool refined = std::abs(place.slot->code) > 0.001f;
            script->Button(page.dialog, 1, {{b.field, refined ? "0" : "1", b.row, b.column + 1}});
            open();
            const std::vector<std::string> changed = Changed(before, Fields_Of(ed->rc));
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_TRUE(changed[0].find(".code") != std::string::npos || changed[0].find(".C[") != std::string::npos)
                << changed[0];
            m = kept;
          }
        }
    }
  }
  EXPECT_GT(edits, 0);
}

}  // namespace
}  // namespace editor::dialogs
