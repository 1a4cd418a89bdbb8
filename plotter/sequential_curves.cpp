/*
 * Reads a file of successive refinement results, finds where each block begins, and takes the
 * names of the plottable quantities from the first block. A dialog then lets the user tick one
 * abscissa and up to forty curves, and the choices are kept in the graphics state for the next
 * opening. From them the point arrays are filled by looking up each quantity again in every block.
 * Quantities are numbered from 1: temperature, global chi squared, three values of the first
 * phase, then the refined parameters. The first five are found by their line offset and the others
 * by name, so names have to be read before any curve can be filled.
 */
#include <algorithm>
#include <cctype>
#include <fstream>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "plotter/generic_graphics.h"

// The curves of a sequential-refinement file: one block of results per
// refinement, the quantities chosen in a dialog, one point per block.
namespace plotter {

namespace {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;

// The three plot types are one radio group, read by position: PolyLine is 1, Histogram 2, Polar 3.
constexpr int PolyLine = 1638, Histogram = 1639, Polar = 1640, Title_Field = 1635,
              X_Legend_Field = 1636, Y_Legend_Field = 1637, X_Grid = 1633, Y_Grid = 1634;
// Applied twice: the dialog refuses a further tick, and Fill_Sequential_Curves cuts the count
// again.
constexpr int Max_Curves = 40;
// Indexes of g.seq_choice, not grid columns: in the Y grid the curve tick is column 1, the error
// bar 3, the marker 4 and the legend 5.
enum Column { Abscissa, Curve, Error_Bar, Marker, Legend };

// Shows the message and gives the 1 that Read_Sequential_File returns on failure. Cancel returns 1
// as well, but without a box.
int fail(const char* message) {
  orbelin::messages::Error_Message_Box(message);
  return 1;
}

std::vector<std::string> words(const std::string& line) {
  // The splitter fills a list of fixed size, so room for 64 words is made first and the unused
  // ones are cut off afterwards.
  std::vector<std::string> w(64);
  int n = 0;
  orbelin::text::Split_Words(line, w, n);
  w.resize(static_cast<std::size_t>(std::max(n, 0)));
  return w;
}

// The words of a quantity's line: its number, its name, its value and its
// standard deviation.  The engine writes the number of a refined parameter
// in six columns followed at once by its name ("     1Zero_pat1   -0.25E-01
// 0.33E-03"): a line of three words whose first is a number glued to a name
// is read as the four.
std::vector<std::string> quantity_words(const std::string& line) {
  std::vector<std::string> w = words(line);
  if (w.size() != 3) return w;
  const std::string& first = w[0];
  const std::size_t digits = first.find_first_not_of("0123456789");
  // No leading digit means no number, and digits throughout mean no glued name; either way the
  // words stay as they are.
  if (digits == 0 || digits == std::string::npos) return w;
  const char c = first[digits];
  // Only a letter or an underscore starts a name, so a first word such as "1.5" is not torn apart
  // at its point.
  if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_')) return w;
  // "1Zero_pat1" becomes "1" and "Zero_pat1". The reference first is used again below: it still
  // names w[0], because words leaves a capacity of 64 and the insertion is behind the first
  // element. A list built to its exact size could be reallocated here.
  w.insert(w.begin() + 1, first.substr(digits));
  w[0] = first.substr(0, digits);
  return w;
}

// The name of a quantity from the words of its line (quantity_words): the
// second word up to a colon, at most 50 characters.
std::string quantity_name(const std::vector<std::string>& w) { return w[1].substr(0, w[1].find(':')).substr(0, 50); }

// A word beyond the end of the line counts as 0, so a line without a standard deviation gives an
// error of 0.
float word_value(const std::vector<std::string>& w, std::size_t k) {
  float v = 0;
  if (k < w.size()) orbelin::text::Parse_Real(w[k], v);
  return v;
}

// Reads the integer behind a key within a range of lines. Exactly one number has to follow the
// key; otherwise the result is false and value keeps what it had.
bool number(const std::vector<std::string>& lines, int from, int to, const char* key, int& value) {
  std::array<float, 8> reals{};
  std::array<int, 8> integers{};
  // The search takes its start line by reference and may move it, hence the copy.
  int n = 0, start = from;
  orbelin::text::Find_Key_Numbers(lines, start, to, key, reals, integers, n);
  if (n != 1) return false;
  value = integers[0];
  return true;
}

// Puts the stored title, legends and ticks into the freshly loaded dialog, so that a second
// opening shows the last choices. Row r of both grids is quantity r.
void fill_dialog(const Generic_Graphics_State& g) {
  const int rows = std::max(static_cast<int>(g.seq_names.size()), 4);
  guikit::Put_Text(Title_Field, g.title);
  // A blank legend is not written, which leaves the field as the dialog was loaded.
  if (!Trim(g.x_legend).empty()) guikit::Put_Text(X_Legend_Field, g.x_legend);
  if (!Trim(g.y_legend).empty()) guikit::Put_Text(Y_Legend_Field, g.y_legend);
  guikit::Grid_Rows(X_Grid, rows);
  guikit::Grid_Rows(Y_Grid, rows);
  const bool poly = g.plot_type == "polyl";
  for (int r = 1; r <= rows; ++r) {
    const std::size_t k = static_cast<std::size_t>(r - 1);
    if (k >= g.seq_names.size()) {
      for (int c = 1; c <= 2; ++c) guikit::Grid_Cell_State(X_Grid, r, c, guikit::Field_State::Disabled);
      for (int c = 1; c <= 5; ++c) guikit::Grid_Cell_State(Y_Grid, r, c, guikit::Field_State::Disabled);
      continue;
    }
    guikit::Grid_Put_Text(X_Grid, r, 2, g.seq_names[k]);
    guikit::Grid_Put_Text(Y_Grid, r, 2, g.seq_names[k]);
    guikit::Grid_Put_Check(X_Grid, r, 1, g.seq_choice[Abscissa][k] == 1);
    guikit::Grid_Put_Check(Y_Grid, r, 1, g.seq_choice[Curve][k] == 1);
    guikit::Grid_Put_Check(Y_Grid, r, 5, g.seq_choice[Legend][k] == 1);
    // Markers and error bars belong to polylines only; for the other types their ticks are not
    // shown, and the two columns are disabled below.
    if (poly) {
      guikit::Grid_Put_Check(Y_Grid, r, 4, g.seq_choice[Marker][k] == 1);
      guikit::Grid_Put_Check(Y_Grid, r, 3, g.seq_choice[Error_Bar][k] == 1);
    }
  }
  for (int c : {3, 4})
    guikit::Grid_Column_State(Y_Grid, c, poly ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
}

// The dialog's own loop; false on Cancel.
bool run_dialog(Generic_Graphics_State& g) {
  const int n = static_cast<int>(g.seq_names.size());
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Sequential_Dialog) {
      // Closing the graphics window while the dialog is open counts as Cancel. Other events from
      // outside the dialog are dropped.
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == g.window) return false;
      continue;
    }
    guikit::Dialog_Select(Sequential_Dialog);
    if (e.kind == guikit::Event_Kind::Push_Button) {
      if (e.values[0] == 1) return true;
      if (e.values[0] == 2) return false;
      continue;
    }
    // Only events whose first two values name the same field are handled; the third and fourth
    // then give the row and the column in a grid.
    if (e.kind != guikit::Event_Kind::Field_Changed || e.values[0] != e.values[1]) continue;
    const int row = e.values[2], column = e.values[3];
    if (e.values[0] == X_Grid && row >= 1 && row <= n) {
      // The X grid works like a radio group: a change in one row clears all the others, so at most
      // one abscissa stays ticked.
      for (int r = 1; r <= n; ++r)
        if (r != row) guikit::Grid_Put_Check(X_Grid, r, 1, false);
    } else if (e.values[0] == Y_Grid && column == 1 && row >= 1 && row <= n) {
      // The count already includes the new tick, so the 41st is the one that is taken back.
      int ticked = 0;
      for (int r = 1; r <= n; ++r) ticked += guikit::Grid_Get_Check(Y_Grid, r, 1) ? 1 : 0;
      if (ticked > Max_Curves) {
        orbelin::messages::Info_Message_Box("Maximum number of curves attained!");
        guikit::Grid_Put_Check(Y_Grid, row, 1, false);
      }
    } else if (e.values[0] == PolyLine || e.values[0] == Histogram || e.values[0] == Polar) {
      const bool poly = guikit::Get_Radio(PolyLine) == 1;
      // The same rule as in fill_dialog, applied again whenever the plot type changes.
      for (int c : {3, 4})
        guikit::Grid_Column_State(Y_Grid, c, poly ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
    }
  }
}

}  // namespace

int Sequential_Line(const Generic_Graphics_State& g, int s, int k) {
  return k <= 5 ? s + 3 + k : s + 3 * g.seq_phases + k;
}

// Finds quantity k (from 1) in block b (from 0) and gives its line, or -1 when the block does not
// hold it. Callers have to test for -1 before using it as an index.
int Sequential_Quantity_Line(const Generic_Graphics_State& g, int b, int k) {
  const auto [first, last] = g.seq_blocks[static_cast<std::size_t>(b)];
  // A block's end is held to the lines actually stored.
  const int end = std::min(last, static_cast<int>(g.lines.size()) - 1);
  if (k <= 5) {
    // The fixed quantities are found by offset alone, so only the range is checked here, not what
    // the line says.
    const int line = Sequential_Line(g, first, k);
    return line >= 0 && line <= end ? line : -1;
  }
  // A refined parameter by its name: the blocks that a series appends with
  // another control file hold other parameters, or the same at other lines.
  const std::string& name = g.seq_names[static_cast<std::size_t>(k - 1)];
  // The search begins behind the head line and the first match wins. Names are compared in the
  // same shortened form in which they were stored, without the colon and at most 50 characters
  // long.
  for (int line = first + 1; line <= end; ++line) {
    const auto w = quantity_words(g.lines[static_cast<std::size_t>(line)]);
    if (w.size() == 4 && quantity_name(w) == name) return line;
  }
  return -1;
}

void Define_Sequential_Dialog() {
  using guikit::Column_Kind;
  using guikit::Control;
  guikit::Dialog_Spec d{Sequential_Dialog, "Generic Graphics Plots", 0, 0, {}};
  d.controls = {{1055, Control::Group, "Plot Type"},
                {PolyLine, Control::Radio, "PolyLine", 1055},
                {Histogram, Control::Radio, "Histogram", 1055},
                {Polar, Control::Radio, "Polar", 1055},
                {1056, Control::Group, "Legends"},
                {Title_Field, Control::Text, "Title:", 1056},
                {X_Legend_Field, Control::Text, "X axis:", 1056},
                {Y_Legend_Field, Control::Text, "Y axis:", 1056},
                {1001, Control::Group, "X Axis Plot"},
                {X_Grid, Control::Grid, "", 1001},
                {1019, Control::Group, "Y Axis Plot"},
                {Y_Grid, Control::Grid, "", 1019},
                {1008, Control::Label, "E=Error bar;  M= Marker;   L=Legend"},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  // The settings below address controls by their place in the list above: 1 to 3 are the radio
  // buttons, 9 the X grid and 11 the Y grid. A control inserted further up shifts these numbers.
  for (int i : {1, 2, 3}) d.controls[static_cast<std::size_t>(i)].radio_group = PolyLine;
  d.controls[9].columns = {{"X", Column_Kind::Check, 3}, {"Quantity", Column_Kind::Label, 30}};
  // The order of these columns gives the numbers 1 to 5 that fill_dialog, run_dialog and the
  // reading after OK use.
  d.controls[11].columns = {{"Y", Column_Kind::Check, 3},
                            {"Quantity", Column_Kind::Label, 30},
                            {"E", Column_Kind::Check, 3},
                            {"M", Column_Kind::Check, 3},
                            {"L", Column_Kind::Check, 3}};
  guikit::Define_Dialog(d);
}

namespace {

// Block numbers in rising order as a short text: a run of three or more as
// its ends ("4 to 61"), others one by one ("2, 4 to 61, 63").
std::string Block_Numbers_Text(const std::vector<int>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size();) {
    // j is moved to the end of the run that starts at i. For 1, 2, 3, 7, 8 the first run is
    // written "1 to 3"; the second has only two members and gives "7, 8".
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    const std::string first = std::to_string(numbers[i]);
    text += (text.empty() ? "" : ", ") +
            (j >= i + 2 ? first + " to " + std::to_string(numbers[j])
                        : j == i + 1 ? first + ", " + std::to_string(numbers[j]) : first);
    i = j + 1;
  }
  return text;
}

// The curves of the quantities the dialog ticked, against its abscissa (the
// temperature when none is ticked), a point for each block that holds both.
void Fill_Sequential_Curves(Generic_Graphics_State& g) {
  const int n = static_cast<int>(g.seq_names.size());
  // Without a ticked abscissa the temperature is taken.
  int abscissa = 1;
  for (int k = 0; k < n; ++k)
    if (g.seq_choice[Abscissa][static_cast<std::size_t>(k)] == 1) {
      // Quantities count from 1 while the choice lists count from 0.
      abscissa = k + 1;
      break;
    }
  int curves = 0;
  // The choices are 0 or 1, so their sum is the number of ticked curves.
  for (int v : g.seq_choice[Curve]) curves += v;
  curves = std::min(curves, Max_Curves);
  const int blocks = static_cast<int>(g.seq_blocks.size());
  g.curves = curves;
  // Every curve gets room for one point per block. This is also the distance between the starts of
  // two curves in x, y and e.
  g.max_points = blocks;
  g.points.fill(blocks);
  const std::size_t size = static_cast<std::size_t>(blocks) * static_cast<std::size_t>(curves);
  g.x.assign(size, 0);
  g.y.assign(size, 0);
  g.e.assign(size, 0);
  // All slots are reset, so that flags of an earlier, larger selection do not survive in slots not
  // filled this time.
  g.legend.fill(false);
  g.marker.fill(false);
  g.errbar.fill(false);
  g.scatter.fill(false);
  // The words of quantity k in block b (none when the block lacks it).
  const auto line_words = [&](int b, int k) {
    const int line = Sequential_Quantity_Line(g, b, k);
    if (line < 0) return std::vector<std::string>{};
    const std::string& text = g.lines[static_cast<std::size_t>(line)];
    // Temperature and chi squared are split as they stand; the lines from quantity 3 on may carry
    // a number glued to the name.
    return k >= 3 ? quantity_words(text) : words(text);
  };
  // A curve has a point for each block that holds both its quantity and the
  // abscissa; the blocks without them are said.
  std::string missing;
  int c = 0;
  // k runs over the quantities and c over the curves, which advance only on a tick. Reaching the
  // curve limit ends the loop.
  for (int k = 1; k <= n && c < curves; ++k) {
    const std::size_t u = static_cast<std::size_t>(k - 1);
    if (g.seq_choice[Curve][u] != 1) continue;
    const std::size_t cu = static_cast<std::size_t>(c);
    g.legend[cu] = g.seq_choice[Legend][u] == 1;
    g.marker[cu] = g.seq_choice[Marker][u] == 1;
    g.errbar[cu] = g.seq_choice[Error_Bar][u] == 1;
    g.names[cu] = g.seq_names[u].substr(0, 40);
    int points = 0;
    std::vector<int> lacking;
    for (int b = 0; b < blocks; ++b) {
      const auto w = line_words(b, k), xw = line_words(b, abscissa);
      // A point needs both values; a block lacking either is noted with its number counted from 1.
      if (w.empty() || xw.empty()) {
        lacking.push_back(b + 1);
        continue;
      }
      // Points are packed without gaps from the start of the curve's stretch. With 10 blocks, the
      // third point of the second curve (c = 1) goes to 1 * 10 + 2 = 12, whichever block it came
      // from.
      const std::size_t at = static_cast<std::size_t>(c * blocks + points);
      // The value is the third word of a line, except for chi squared, where it directly follows
      // the key as the second.
      g.x[at] = word_value(xw, abscissa == 2 ? 1 : 2);
      g.y[at] = word_value(w, k == 2 ? 1 : 2);
      // Only quantities from 3 on have a standard deviation, in the fourth word.
      g.e[at] = k >= 3 ? word_value(w, 3) : 0;
      ++points;
    }
    // The true number of points; the places behind them up to the block count stay 0 and are not
    // part of the curve.
    g.points[cu] = points;
    if (!lacking.empty())
      missing += (missing.empty() ? "" : "\n") + orbelin::text::Trim_Right_String(g.seq_names[u]) + ": no point for block" +
                 (lacking.size() == 1 ? " " : "s ") + Block_Numbers_Text(lacking) + " of the file, which " +
                 (lacking.size() == 1 ? "does" : "do") + " not hold it";
    ++c;
  }
  // The gaps of all curves are collected and shown in one box, not one box per curve.
  if (!missing.empty())
    orbelin::messages::Info_Message_Box(missing + "\n(a parameter not refined in those refinements, or blocks of another "
                                        "control file)");
}

}  // namespace

// Returns 0 once the curves are filled and 1 after an error or Cancel. The file is parsed on the
// first call or when reread is set; otherwise the stored lines, names and ticks serve again and
// the new reading only shows that the file still has lines.
int Read_Sequential_File(Generic_Graphics_State& g, const std::string& file, bool reread) {
  std::vector<std::string> lines;
  {
    orbelin::text::Text_Input in(file);
    std::string line;
    while (orbelin::text::Read_Text_Line(in, line)) {
      lines.push_back(line.substr(0, 132));
    }
  }
  if (lines.empty()) return fail("No lines could be read");
  if (reread || g.seq_names.empty()) {
    g.lines = lines;
    g.seq_blocks.clear();
    const int last = static_cast<int>(lines.size()) - 1;
    for (int i = 0; i <= last; ++i) {
      const std::string head = orbelin::text::Lower_Case(
          orbelin::text::Adjust_Left(lines[static_cast<std::size_t>(i)]).substr(0, 7));
      if (head == "new_ref") {
        if (!g.seq_blocks.empty()) g.seq_blocks.back()[1] = i - 1;
        g.seq_blocks.push_back({i, last});
      }
    }
    if (g.seq_blocks.empty()) return fail("No Sequential Blocks was found!");
    const auto [b0, b1] = g.seq_blocks[0];
    // A title already present is kept; only a blank one is replaced by the text behind the key of
    // the first block.
    if (Trim(g.title).empty()) {
      int start = b0;
      std::string rest;
      orbelin::text::Find_Key_Text(lines, start, b1, "NEW_REFINEMENT", rest);
      g.title = rest.substr(0, 132);
    }
    // Each parameter has a line of the block, and each phase three: counts
    // beyond the lines of the file are no counts (a damaged file).
    const int block_lines = b1 - b0 + 1;
    int n = 0, m = 0, p = 0;
    if (!number(lines, b0, b1, "NUMPAR", n) || n < 0 || n > block_lines)
      return fail("Error reading the number of Parameters!");
    // The number of patterns has to be readable, but nothing below uses its value.
    if (!number(lines, b0, b1, "N_PATT", m)) return fail("Error reading the number of Patterns!");
    if (!number(lines, b0, b1, "NPHASE", p) || p < 0 || p > block_lines / 3)
      return fail("Error reading the number of Phases!");
    g.seq_phases = p;
    // Five fixed quantities come before the n refined ones.
    std::vector<std::string> names(static_cast<std::size_t>(n + 5));
    names[0] = "Temperature";
    names[1] = "Global Chi**2";
    int gline = b0;
    {
      std::string rest;
      int start = b0;
      orbelin::text::Find_Key_Text(lines, start, b1, "GLOBAL_CHI_2", rest);
      // The key counts as found when text follows it or the search moved on from its start line.
      if (!rest.empty() || start != b0) gline = start;
    }
    const auto name_at = [&](int line, std::string& name) {
      if (line < 0 || line > static_cast<int>(lines.size()) - 1) return false;
      const auto w = quantity_words(lines[static_cast<std::size_t>(line)]);
      // After the splitting of a glued number, a quantity's line has exactly four words; any other
      // line means that the expected layout is not met.
      if (w.size() != 4) return false;
      name = quantity_name(w);
      return true;
    };
    // Only the first phase's three lines become quantities; further phases are stepped over by the
    // 3 * p below.
    for (int k = 0; k < 3; ++k)
      if (!name_at(gline + 1 + k, names[static_cast<std::size_t>(2 + k)]))
        return fail("Error reading the Phase Parameters!");
    // With two phases the first refined parameter is expected 7 lines behind the chi squared line,
    // which agrees with Sequential_Line.
    for (int k = 0; k < n; ++k)
      if (!name_at(gline + 3 * p + 1 + k, names[static_cast<std::size_t>(5 + k)]))
        return fail("Error reading the Plot Parameters!");
    g.seq_names = names;
    // The choices always have as many entries as there are names; fill_dialog and the curve
    // filling index them without a further check.
    for (auto& c : g.seq_choice) c.assign(names.size(), 0);
    g.seq_choice[Abscissa][0] = 1;
  }
  // The dialog.
  guikit::Dialog_Load(Sequential_Dialog, g.window);
  fill_dialog(g);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  // run_dialog depends on these events for its tick rules. They are switched off again on both
  // ways out.
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  const bool ok = run_dialog(g);
  guikit::Dialog_Select(Sequential_Dialog);
  // Cancel leaves before anything is read back, so the stored ticks, legends and plot type stay as
  // they were.
  if (!ok) {
    guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
    guikit::Dialog_Unload(Sequential_Dialog);
    return 1;
  }
  // Everything is read while the dialog is still loaded; the unload follows after the ticks.
  const int radio = guikit::Get_Radio(PolyLine);
  if (radio == 1) g.plot_type = "polyl";
  if (radio == 2) g.plot_type = "histo";
  if (radio == 3) g.plot_type = "polar";
  g.title = guikit::Get_Text(Title_Field).substr(0, 132);
  g.x_legend = guikit::Get_Text(X_Legend_Field).substr(0, 132);
  g.y_legend = guikit::Get_Text(Y_Legend_Field).substr(0, 132);
  const int n = static_cast<int>(g.seq_names.size());
  const bool poly = g.plot_type == "polyl";
  for (int r = 1; r <= n; ++r) {
    const std::size_t k = static_cast<std::size_t>(r - 1);
    g.seq_choice[Abscissa][k] = guikit::Grid_Get_Check(X_Grid, r, 1) ? 1 : 0;
    g.seq_choice[Legend][k] = guikit::Grid_Get_Check(Y_Grid, r, 5) ? 1 : 0;
    // For a histogram or polar plot the two columns were disabled, so the stored marker and error
    // bar choices are kept for a later return to polylines.
    if (poly) {
      g.seq_choice[Marker][k] = guikit::Grid_Get_Check(Y_Grid, r, 4) ? 1 : 0;
      g.seq_choice[Error_Bar][k] = guikit::Grid_Get_Check(Y_Grid, r, 3) ? 1 : 0;
    }
    g.seq_choice[Curve][k] = guikit::Grid_Get_Check(Y_Grid, r, 1) ? 1 : 0;
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Sequential_Dialog);
  Fill_Sequential_Curves(g);
  return 0;
}

}  // namespace plotter
