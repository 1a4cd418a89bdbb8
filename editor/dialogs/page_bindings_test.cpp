#include "editor/dialogs/page_bindings.h"

#include <cmath>
#include <map>
#include <sstream>

#include "editor/dialogs/hkl_shifts_page.h"
#include "editor/dialogs/instrumental_page.h"
#include "editor/dialogs/phase_pages.h"
#include "editor/dialogs/profile_page.h"
#include "editor/dialogs/size_strain_page.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "engine/control/model.h"
#include "guikit/format.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

// A page bound to the model: its dialog, its fields for a phase in a
// pattern, and the call that opens it.
struct Bound_Page {
  const char* name;
  int dialog;
  bool of_phase;
  std::function<Bindings(const engine::run::PCR_Model&, int phase, int pattern)> fields;
  std::function<void(Editor&, int& phase, int& pattern)> open;
};

std::vector<Bound_Page> Bound_Pages() {
  return {
      {"instrumental", Instrumental_Dialog_Id, false,
       [](const engine::run::PCR_Model& m, int, int n) { return Instrumental_Fields(m, n); },
       [](Editor& ed, int&, int& n) { Instrumental_Page(ed, n); }},
      {"profile", Profile_Dialog_Id, true, Profile_Fields, Profile_Page},
      {"further parameters", Further_Dialog_Id, true, Further_Fields, Further_Params_Page},
      {"integrated intensities", Intensities_Dialog_Id, true, Intensities_Fields, Intensities_Page},
      {"hkl shifts", Hkl_Shifts_Dialog_Id, true, Hkl_Shifts_Fields, Hkl_Shifts_Page},
      {"size and strain", Size_Strain_Dialog_Id, true, Size_Strain_Fields, Size_Strain_Page},
  };
}

// The model as "name = value" lines, by name.
std::map<std::string, std::string> Fields_Of(const engine::run::Run_Context& rc) {
  std::map<std::string, std::string> out;
  std::istringstream in(engine::control::Dump_Model(rc));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find(" = ");
    if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 3);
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

// What the user types to change a field: another number (one and a quarter
// more, which every display format shows), or another text.
std::string Other_Value(const Field_Binding& b, Page_Records& r) {
  const Place p = b.place(r);
  if (p.slot) return guikit::Format_Real(p.slot->value + 1.25, b.format);
  if (p.real) return guikit::Format_Real(*p.real + 1.25, b.format);
  if (p.integer) return std::to_string(*p.integer + 1);
  return "Edited";
}

class Page_Bindings : public Editor_Test {};

// Every bundled example and every bound page of its phases and patterns:
// OK without an edit changes nothing in the model (no value is rounded to
// the digits its field shows); an edit of one field changes one place, and
// a click on a refine box the code of its value alone.
TEST_F(Page_Bindings, AnUneditedPageChangesNothingAndAnEditChangesOnePlace) {
  int edits = 0;
  for (const testing::Example_File& e : testing::Bundled_Examples()) {
    SCOPED_TRACE(e.pcr);
    Place(testing::Example(e.pcr), "run", {e.data});
    ed->Doc.Current_Code = "run";
    Open_Current_Code(*ed);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front();
    engine::run::PCR_Model& m = ed->rc.Model;
    for (const Bound_Page& page : Bound_Pages())
      for (int n = 1; n <= m.NPATT; ++n)
        for (int k = page.of_phase ? 1 : 0; k <= (page.of_phase ? m.Nph : 0); ++k) {
          SCOPED_TRACE(std::string(page.name) + " phase " + std::to_string(k) + " pattern " + std::to_string(n));
          const auto before = Fields_Of(ed->rc);
          int phase = k, pattern = n;
          script->Button(page.dialog, 1);
          page.open(*ed, phase, pattern);
          ASSERT_EQ(Changed(before, Fields_Of(ed->rc)), std::vector<std::string>{});
          const Page_Records kept = Take_Records(m, k, n);
          for (const Field_Binding& b : page.fields(m, k, n)) {
            SCOPED_TRACE("field " + std::to_string(b.field) + " cell " + std::to_string(b.row) + "," +
                         std::to_string(b.column));
            Page_Records now = Take_Records(m, k, n);
            script->Button(page.dialog, 1, {{b.field, Other_Value(b, now), b.row, b.column}});
            page.open(*ed, phase, pattern);
            EXPECT_EQ(Changed(before, Fields_Of(ed->rc)).size(), 1u);
            Put_Back(m, Page_Records(kept));
            ++edits;
            // The refine box of a refinable value: its code alone.
            const dialogs::Place place = b.place(now);
            if (!place.slot) continue;
            const bool refined = std::abs(place.slot->code) > 0.001f;
            script->Button(page.dialog, 1, {{b.field, refined ? "0" : "1", b.row, b.column + 1}});
            page.open(*ed, phase, pattern);
            const std::vector<std::string> changed = Changed(before, Fields_Of(ed->rc));
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_NE(changed[0].find(".code"), std::string::npos) << changed[0];
            Put_Back(m, Page_Records(kept));
          }
        }
  }
  EXPECT_GT(edits, 0);
}

}  // namespace
}  // namespace editor::dialogs
