/*
 * Puts the soft distance, angle and moment restraints of a model's first phase on three dialog
 * pages and reads them back. Define_Soft_Restraint_Pages builds the controls,
 * Fill_Soft_Restraint_Pages copies the phase into them, Soft_Restraint_Count_Changed keeps a grid
 * as long as its count field says, and Read_Soft_Restraints gathers all rows before it touches the
 * phase record. The column numbers used when filling and reading are the 1-based positions of the
 * columns set up at definition, so the three must change together. Angles and moments exclude each
 * other: a magnetic phase has moments, any other has angles.
 */
#include "editor/dialogs/soft_restraints.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "editor/dialogs/dialog_support.h"
#include "editor/dialogs/page_bindings.h"
#include "engine/model/dimensions.h"
#include "engine/model/flag_codes.h"
#include "guikit/graphics_types.h"
#include "orbelin/text/string_utilities.h"

namespace editor::dialogs {

namespace {

using guikit::Column_Kind;
using guikit::Control;
using orbelin::text::Trim;

using namespace soft_restraints;
namespace tail = engine::model::tail_lines;

// The limit the count fields are defined with; filling the pages widens it through Most when the
// phase already holds more.
constexpr int Max_Count = 100;
// The phase field and the name label of each page.
constexpr std::array<std::array<int, 3>, 3> Phase_Fields{{{Page_Distances, 1507, 1254},
                                                          {Page_Angles, 1537, 1534},
                                                          {Page_Moments, 1547, 1544}}};

// Element i is operator i + 1, so the order is part of the stored data: moving a string would give
// the Symop numbers already in models another rotation. The first 24 belong to the non-hexagonal
// frames, the last 12 to the hexagonal ones.
const std::array<const char*, 36>& Rotations() {
  static const std::array<const char*, 36> r{
      "( x, y, z)", "(-x,-y, z)", "(-x, y,-z)", "( x,-y,-z)", "( z, x, y)", "( z,-x,-y)", "(-z,-x, y)",
      "(-z, x,-y)", "( y, z, x)", "(-y, z,-x)", "( y,-z,-x)", "(-y,-z, x)", "( y, x,-z)", "(-y,-x,-z)",
      "( y,-x, z)", "(-y, x, z)", "( x, z,-y)", "(-x, z, y)", "(-x,-z,-y)", "( x,-z, y)", "( z, y,-x)",
      "( z,-y, x)", "(-z, y, x)", "(-z,-y,-x)", "( x,    y, z)", "(  -y, x-y, z)", "(-x+y,-x  , z)",
      "(-x   ,   -y, z)", "(   y,-x+y, z)", "( x-y, x  , z)", "(    y, x  ,-z)", "( x-y,   -y,-z)",
      "(-x   ,-x+y,-z)", "(   -y,-x   ,-z)", "(-x+y,   y,-z)", "( x   , x-y,-z)"};
  return r;
}
// The drop-down list, counted from 1: entry 1 is blank, 2 and 27 are headings, 3 to 26 and 28 to
// 39 are operators. Operator_Of_Entry and Entry_Of_Operator have these positions built in, so an
// entry added here must be matched there.
std::vector<std::string> Rotation_Entries() {
  std::vector<std::string> e{" ", "Non-Hexagonal Frames"};
  for (int i = 0; i < 24; ++i) e.emplace_back(Rotations()[static_cast<std::size_t>(i)]);
  e.emplace_back("Hexagonal Frames");
  for (int i = 24; i < 36; ++i) e.emplace_back(Rotations()[static_cast<std::size_t>(i)]);
  return e;
}

std::string Translation_Text(const orbelin::Vec3F& t, int width, int decimals) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%*.*f%*.*f%*.*f", width, decimals, static_cast<double>(t[0]), width, decimals,
                static_cast<double>(t[1]), width, decimals, static_cast<double>(t[2]));
  return buf;
}

// The sign of Jbt plays no part. The answer decides which of the angle and moment pages is in use,
// both when filling and when reading.
bool Magnetic(const engine::model::Phase_Record& ph) { return std::abs(ph.Jbt) == engine::model::jbt::Magnetic || std::abs(ph.Jbt) == engine::model::jbt::Cone; }

// With no rows the grid is only disabled and its row count is left as it was, so the code that
// reads must go by the count field and not by the grid.
void Rows(int grid, int n) {
  Enable({grid}, n > 0);
  if (n > 0) guikit::Grid_Rows(grid, n);
}

// The clamp keeps a count from running past the engine's limit NCONST, or below zero, when it sets
// the rows of a grid or ends a reading loop.
int Count(int spin) { return static_cast<int>(std::clamp(guikit::Get_Integer(spin), 0L, long{engine::model::NCONST})); }

// The rows a count may reach: 100, or as many as the phase holds up to the
// engine's limit, so that an OK keeps them all.
int Most(int held) { return std::max(Max_Count, std::min(held, engine::model::NCONST)); }

// The operator of a rotation column and its "C" box; false for an entry
// that names no operator.
bool Read_Operator(int grid, int row, int column, int& op) {
  // Entry 12 is operator 10, or -10 when the box in the next column is ticked. For a blank or a
  // heading op keeps its earlier value.
  const int o = Operator_Of_Entry(guikit::Grid_Get_Option(grid, row, column));
  if (o == 0) return false;
  op = guikit::Grid_Get_Check(grid, row, column + 1) ? -o : o;
  return true;
}

}  // namespace

int Operator_Of_Entry(int entry) {
  if (entry >= 3 && entry <= 26) return entry - 2;
  // The heading at entry 27 takes one place, hence the offset of 3 in place of 2: entry 28 is
  // operator 25.
  if (entry >= 28 && entry <= 39) return entry - 3;
  return 0;
}

int Entry_Of_Operator(int op) {
  // The sign is dropped because the "C" box shows it. A stored operator of 0 falls through to the
  // blank entry, which Read_Operator refuses, so OK waits until a rotation is chosen.
  const int a = std::abs(op);
  if (a >= 1 && a <= 24) return a + 2;
  if (a >= 25 && a <= 36) return a + 3;
  return 1;
}

// Commas count as blanks, so "0,0,1" and "0 0 1" read alike. The target is written only on
// success, and whatever follows the third number is ignored.
bool Read_Translation(const std::string& text, orbelin::Vec3F& t) {
  std::string s = text;
  for (char& c : s)
    if (c == ',') c = ' ';
  // An empty cell is a valid zero translation, not an error; this has to be settled before the
  // loop, where a missing number is a failure.
  if (Trim(s).empty()) {
    t = {0.0f, 0.0f, 0.0f};
    return true;
  }
  const char* p = s.c_str();
  orbelin::Vec3F v{};
  for (int k = 0; k < 3; ++k) {
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    // strtod leaves end at p when it finds no number, which covers both a word and a text that
    // ends too early, such as "0.5 0.5" on its third turn.
    if (end == p) return false;
    v[static_cast<std::size_t>(k)] = static_cast<float>(x);
    p = end;
  }
  t = v;
  return true;
}

// The translation of a cell that still shows it as it was put there keeps
// its digits.
bool Read_Translation(int grid, int row, int column, int width, int decimals, orbelin::Vec3F& t) {
  const std::string text = guikit::Grid_Get_Text(grid, row, column);
  // On entry t holds the stored translation. A stored 0.33333 shows as 0.3333 with 4 decimals; the
  // text still matches, so t is left alone and does not become 0.3333. Only an altered text is
  // parsed.
  return text == Translation_Text(t, width, decimals) || Read_Translation(text, t);
}

void Define_Soft_Restraint_Pages(guikit::Dialog_Spec& d, int tabs) {
  auto& c = d.controls;
  const std::vector<std::string> rotations = Rotation_Entries();
  c.push_back(Control_Of(Page_Distances, Control::Page, "Atoms distance restraints", tabs));
  c.push_back(Control_Of(Page_Angles, Control::Page, "Atoms angle restraints", tabs));
  c.push_back(Control_Of(Page_Moments, Control::Page, "Magnetic momements restraints", tabs));
  // Labels are numbered upwards from 1560: the loop takes three numbers, one per page, and the
  // three count labels follow as 1563 to 1565. Another label added with this counter shifts those
  // after it.
  int label = 1560;
  for (const auto& [page, spin, name] : Phase_Fields) {
    c.push_back(Control_Of(label++, Control::Label, "Phase:", page));
    c.push_back(Spin_Of(spin, "", 1, 16, page));
    c.push_back(Control_Of(name, Control::Label, "", page));
  }
  c.push_back(Control_Of(label++, Control::Label, "Number of Distance Restraints:", Page_Distances));
  c.push_back(Spin_Of(Spin_Distances, "", 0, Max_Count, Page_Distances));
  guikit::Control_Spec dist = Control_Of(Grid_Distances, Control::Grid, "", Page_Distances);
  // The columns of the line's fields; the rotation and its "C" box show the
  // symmetry code, a translation text the three values of a translation.
  const engine::model::Control_Line& distance = tail::Soft_Distance_Line;
  // Seven columns stand for eight fields of the line. Fields 2 to 5, the symmetry code and three
  // translation values, become columns 3 to 5, so the heading of field 6 sits over column 6 and
  // that of field 7 over column 7.
  dist.columns = {Col(Field_Heading(distance, 0), Column_Kind::Text, 4),
                  Col(Field_Heading(distance, 1), Column_Kind::Text, 4),
                  Col("Rotation Part #2", Column_Kind::Drop_Down, 18, {}, rotations),
                  Col("C", Column_Kind::Check, 2),
                  Col("Traslation #2", Column_Kind::Text, 27),
                  Col(Field_Heading(distance, 6), Column_Kind::Real, 8, "(f8.4)"),
                  Col(Field_Heading(distance, 7), Column_Kind::Real, 8, "(f8.4)")};
  c.push_back(dist);
  c.push_back(Control_Of(label++, Control::Label, "Number of Angle Restraints:", Page_Angles));
  c.push_back(Spin_Of(Spin_Angles, "", 0, Max_Count, Page_Angles));
  guikit::Control_Spec ang = Control_Of(Grid_Angles, Control::Grid, "", Page_Angles);
  const engine::model::Control_Line& angle = tail::Soft_Angle_Line;
  // Eleven columns for thirteen fields: two symmetry codes and two translations, fields 3 to 10,
  // take columns 4 to 9, which puts field 11 over column 10 and field 12 over column 11.
  ang.columns = {Col(Field_Heading(angle, 0), Column_Kind::Text, 4),
                 Col(Field_Heading(angle, 1), Column_Kind::Text, 4),
                 Col(Field_Heading(angle, 2), Column_Kind::Text, 4),
                 Col("Rotation Part #2", Column_Kind::Drop_Down, 18, {}, rotations),
                 Col("C", Column_Kind::Check, 2),
                 Col("Rotarion Part #3", Column_Kind::Drop_Down, 18, {}, rotations),
                 Col("C", Column_Kind::Check, 2),
                 Col("Traslation #2", Column_Kind::Text, 33),
                 Col("Traslation #3", Column_Kind::Text, 33),
                 Col(Field_Heading(angle, 11), Column_Kind::Real, 8, "(f8.4)"),
                 Col(Field_Heading(angle, 12), Column_Kind::Real, 8, "(f8.4)")};
  c.push_back(ang);
  c.push_back(Control_Of(label++, Control::Label, "Number of Magnetic Moment Restraints:", Page_Moments));
  c.push_back(Spin_Of(Spin_Moments, "", 0, Max_Count, Page_Moments));
  guikit::Control_Spec mom = Control_Of(Grid_Moments, Control::Grid, "", Page_Moments);
  const engine::model::Control_Line& moment = tail::Soft_Moment_Line;
  // No symmetry columns here, so field n is simply column n + 1.
  mom.columns = {Col(Field_Heading(moment, 0), Column_Kind::Text, 2),
                 Col(Field_Heading(moment, 1), Column_Kind::Real, 8, "(f8.5)"),
                 Col(Field_Heading(moment, 2), Column_Kind::Real, 8, "(f8.5)")};
  c.push_back(mom);
}

// Expects the pages to be defined and loaded already. It sets ranges before values and row counts
// before cells, since a cell can only be filled in a row that exists.
void Fill_Soft_Restraint_Pages(const engine::model::PCR_Model& m, int tabs) {
  // Without a phase there is no record to show; the pages are switched off before phase(1) is
  // asked for.
  if (m.Nph < 1 || m.Phases.empty()) {
    for (int page : {Page_Distances, Page_Angles, Page_Moments}) guikit::Tab_State(tabs, page, guikit::Field_State::Disabled);
    return;
  }
  const engine::model::Phase_Record& ph = m.phase(1);
  const int yellow = guikit::Rgb(255, 255, 0);
  for (const auto& [page, spin, name] : Phase_Fields) {
    guikit::Field_Colour(spin, -1, yellow);
    guikit::Range_Integer(spin, 1, m.Nph);
    guikit::Put_Integer(spin, 1);
    guikit::Put_Text(name, Trim(ph.Name));
  }
  const std::pair<int, int> counts[] = {{Spin_Distances, ph.Dis}, {Spin_Angles, ph.Ang}, {Spin_Moments, ph.Moment_Count}};
  for (const auto& [spin, held] : counts) {
    guikit::Field_Colour(spin, -1, yellow);
    // A phase with 40 restraints keeps the limit of 100; one with 150 gets 150, provided NCONST
    // allows it. The range has to be widened before the count is put into the field.
    guikit::Range_Integer(spin, 0, Most(held));
  }
  // The count in the record and the length of its vector can differ, so the smaller one rules: a
  // Dis of 5 with 3 stored records shows 3 rows. This keeps the index below inside the vector, and
  // a negative count is shown as 0.
  const int nd = std::min<int>({ph.Dis, static_cast<int>(ph.Distances.size()), Most(ph.Dis)});
  guikit::Put_Integer(Spin_Distances, std::max(nd, 0));
  Rows(Grid_Distances, nd);
  for (int r = 1; r <= nd; ++r) {
    const engine::model::Soft_Distance& s = ph.Distances[static_cast<std::size_t>(r - 1)];
    guikit::Grid_Put_Text(Grid_Distances, r, 1, Trim(s.Label1));
    guikit::Grid_Put_Text(Grid_Distances, r, 2, Trim(s.Label2));
    // One signed number is spread over two cells: -30 selects entry 33 and ticks the box beside
    // it.
    guikit::Grid_Put_Option(Grid_Distances, r, 3, Entry_Of_Operator(s.Symop));
    guikit::Grid_Put_Check(Grid_Distances, r, 4, s.Symop < 0);
    guikit::Grid_Put_Text(Grid_Distances, r, 5, Translation_Text(s.Translation, 9, 4));
    guikit::Grid_Put_Real(Grid_Distances, r, 6, s.Distance, "(f8.4)");
    guikit::Grid_Put_Real(Grid_Distances, r, 7, s.Sigma, "(f8.4)");
  }
  // Only the page that applies is filled. The other is disabled with its count not set here, and
  // Read_Soft_Restraints leaves it out by the same test.
  if (Magnetic(ph)) {
    guikit::Tab_State(tabs, Page_Angles, guikit::Field_State::Disabled);
    const int nm = std::min<int>({ph.Moment_Count, static_cast<int>(ph.Moments.size()), Most(ph.Moment_Count)});
    guikit::Put_Integer(Spin_Moments, std::max(nm, 0));
    Rows(Grid_Moments, nm);
    for (int r = 1; r <= nm; ++r) {
      const engine::model::Soft_Moment& s = ph.Moments[static_cast<std::size_t>(r - 1)];
      guikit::Grid_Put_Text(Grid_Moments, r, 1, Trim(s.Label));
      guikit::Grid_Put_Real(Grid_Moments, r, 2, s.Moment, "(f8.5)");
      guikit::Grid_Put_Real(Grid_Moments, r, 3, s.Sigma, "(f8.5)");
    }
  } else {
    guikit::Tab_State(tabs, Page_Moments, guikit::Field_State::Disabled);
    const int na = std::min<int>({ph.Ang, static_cast<int>(ph.Angles.size()), Most(ph.Ang)});
    guikit::Put_Integer(Spin_Angles, std::max(na, 0));
    Rows(Grid_Angles, na);
    for (int r = 1; r <= na; ++r) {
      const engine::model::Soft_Angle& s = ph.Angles[static_cast<std::size_t>(r - 1)];
      guikit::Grid_Put_Text(Grid_Angles, r, 1, Trim(s.Label1));
      guikit::Grid_Put_Text(Grid_Angles, r, 2, Trim(s.Label2));
      guikit::Grid_Put_Text(Grid_Angles, r, 3, Trim(s.Label3));
      guikit::Grid_Put_Option(Grid_Angles, r, 4, Entry_Of_Operator(s.Symop1));
      guikit::Grid_Put_Check(Grid_Angles, r, 5, s.Symop1 < 0);
      guikit::Grid_Put_Option(Grid_Angles, r, 6, Entry_Of_Operator(s.Symop2));
      guikit::Grid_Put_Check(Grid_Angles, r, 7, s.Symop2 < 0);
      guikit::Grid_Put_Text(Grid_Angles, r, 8, Translation_Text(s.Translation1, 11, 5));
      guikit::Grid_Put_Text(Grid_Angles, r, 9, Translation_Text(s.Translation2, 11, 5));
      guikit::Grid_Put_Real(Grid_Angles, r, 10, s.Angle, "(f8.4)");
      guikit::Grid_Put_Real(Grid_Angles, r, 11, s.Sigma, "(f8.4)");
    }
  }
}

bool Soft_Restraint_Count_Changed(int field) {
  // 0 stands for "no grid", which works because no grid has that number; the caller learns from
  // false that the field belongs to somebody else.
  const int grid = field == Spin_Distances ? Grid_Distances
                   : field == Spin_Angles  ? Grid_Angles
                   : field == Spin_Moments ? Grid_Moments
                                           : 0;
  if (grid == 0) return false;
  Rows(grid, Count(field));
  return true;
}

// The rows are collected in local vectors and moved into the record only at the end, so a failure
// in any cell leaves ph as it was.
bool Read_Soft_Restraints(const engine::model::PCR_Model& m, engine::model::Phase_Record& ph, std::string& message) {
  message.clear();
  if (m.Nph < 1) return true;
  // A page switched off reads as no restraints.
  const bool magnetic = Magnetic(ph);
  std::vector<engine::model::Soft_Distance> distances;
  // A value its cell still shows as it was read keeps its digits (a sigma
  // of 0.00001 is no 0.0000).
  bool cells = true;
  // The result is dropped on purpose: the call is there so that an earlier error is not blamed on
  // the cells read below.
  guikit::Info_Error();
  for (int r = 1; r <= Count(Spin_Distances); ++r) {
    // Each row starts from the stored record at the same position, which supplies the old values
    // that the translation and real readers compare with their cells. Rows beyond the stored ones
    // start from a default record.
    engine::model::Soft_Distance s = r <= static_cast<int>(ph.Distances.size()) ? ph.Distances[static_cast<std::size_t>(r - 1)]
                                                                              : engine::model::Soft_Distance{};
    // Labels are trimmed first and then cut to 4 characters, so leading blanks do not use up the
    // width.
    s.Label1 = std::string(Trim(guikit::Grid_Get_Text(Grid_Distances, r, 1))).substr(0, 4);
    s.Label2 = std::string(Trim(guikit::Grid_Get_Text(Grid_Distances, r, 2))).substr(0, 4);
    // The comma expression sets the message and then yields false as the result.
    if (!Read_Operator(Grid_Distances, r, 3, s.Symop)) return message = "Option no valid", false;
    if (!Read_Translation(Grid_Distances, r, 5, 9, 4, s.Translation))
      return message = "Three reals are expected", false;
    // The read stands to the left of && so that it still runs after an earlier cell has failed;
    // the other way round, the remaining cells would be skipped.
    cells = Read_Shown_Real(Grid_Distances, r, 6, "(f8.4)", s.Distance) && cells;
    cells = Read_Shown_Real(Grid_Distances, r, 7, "(f8.4)", s.Sigma) && cells;
    distances.push_back(std::move(s));
  }
  // The message is still empty here, so the caller refuses the OK without a text to show.
  if (guikit::Info_Error() != guikit::Error_None || !cells) return false;
  std::vector<engine::model::Soft_Angle> angles;
  // For a magnetic phase the loop does not run, the vector stays empty and the phase ends up with
  // Ang 0, whatever it held before.
  for (int r = 1; !magnetic && r <= Count(Spin_Angles); ++r) {
    engine::model::Soft_Angle s = r <= static_cast<int>(ph.Angles.size()) ? ph.Angles[static_cast<std::size_t>(r - 1)]
                                                                        : engine::model::Soft_Angle{};
    s.Label1 = std::string(Trim(guikit::Grid_Get_Text(Grid_Angles, r, 1))).substr(0, 4);
    s.Label2 = std::string(Trim(guikit::Grid_Get_Text(Grid_Angles, r, 2))).substr(0, 4);
    s.Label3 = std::string(Trim(guikit::Grid_Get_Text(Grid_Angles, r, 3))).substr(0, 4);
    if (!Read_Operator(Grid_Angles, r, 4, s.Symop1) || !Read_Operator(Grid_Angles, r, 6, s.Symop2))
      return message = "Option no valid", false;
    if (!Read_Translation(Grid_Angles, r, 8, 11, 5, s.Translation1) ||
        !Read_Translation(Grid_Angles, r, 9, 11, 5, s.Translation2))
      return message = "Three reals are expected", false;
    cells = Read_Shown_Real(Grid_Angles, r, 10, "(f8.4)", s.Angle) && cells;
    cells = Read_Shown_Real(Grid_Angles, r, 11, "(f8.4)", s.Sigma) && cells;
    angles.push_back(std::move(s));
  }
  if (guikit::Info_Error() != guikit::Error_None || !cells) return false;
  std::vector<engine::model::Soft_Moment> moments;
  // The mirror of the angle loop: a phase that is not magnetic ends up with no moments.
  for (int r = 1; magnetic && r <= Count(Spin_Moments); ++r) {
    engine::model::Soft_Moment s = r <= static_cast<int>(ph.Moments.size()) ? ph.Moments[static_cast<std::size_t>(r - 1)]
                                                                          : engine::model::Soft_Moment{};
    s.Label = std::string(Trim(guikit::Grid_Get_Text(Grid_Moments, r, 1))).substr(0, 2);
    cells = Read_Shown_Real(Grid_Moments, r, 2, "(f8.5)", s.Moment) && cells;
    cells = Read_Shown_Real(Grid_Moments, r, 3, "(f8.5)", s.Sigma) && cells;
    moments.push_back(std::move(s));
  }
  if (guikit::Info_Error() != guikit::Error_None || !cells) return message = "Fields undefined", false;
  // Each count is taken before its vector is moved away, so that count and vector agree in the
  // record.
  ph.Dis = static_cast<int>(distances.size());
  ph.Distances = std::move(distances);
  ph.Ang = static_cast<int>(angles.size());
  ph.Angles = std::move(angles);
  ph.Moment_Count = static_cast<int>(moments.size());
  ph.Moments = std::move(moments);
  return true;
}

}  // namespace editor::dialogs
