/*
 * Stands in for the user and the screen: the functions put into a Backend answer the kit from the
 * queues of one shared Script and append what the kit did to its lists. A test calls
 * Use_Scripted_Backend, fills the queues through the Script helpers, runs the program's code and
 * then reads the calls, the drawing log and the problems. Each call of scripted_pump takes at most
 * one queued event and applies its field settings before posting it. The drawing log holds
 * differences, so what a shape writes depends on what was drawn before it.
 */
#include "guikit/scripted_backend.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "guikit/kit_state.h"

namespace guikit {

namespace {

Script script;

// What the drawing log last wrote, so that only changes are written.
struct Log_State {
  int target = -2;
  // Empty strings differ from every formatted value, so the first use of an attribute is written;
  // clip starts at its usual text, so a drawing that never clips has no clip line.
  std::string area, units, colour, line, fill, xor_mode, marker, font, justify;
  std::string clip = "off";
};
Log_State logged;

void log_line(std::string line) { script.drawing.push_back(std::move(line)); }

std::string numbers(std::initializer_list<double> v) {
  std::string s;
  for (double x : v) s += (s.empty() ? "" : " ") + Log_Number(x);
  return s;
}

// The lowest byte is written first: 0x030201 gives "1 2 3".
std::string rgb(int c) {
  return std::to_string(c & 255) + " " + std::to_string((c >> 8) & 255) + " " +
         std::to_string((c >> 16) & 255);
}

// The formatted texts are compared, not the values, so widths 1.00001 and 1.00002 both read "1"
// and write no second line.
void changed(std::string& last, const std::string& now, const char* name) {
  if (last == now) return;
  last = now;
  log_line(std::string(name) + " " + now);
}

const char* style_name(Line_Style s) {
  switch (s) {
    case Line_Style::Dashed:
      return "dashed";
    case Line_Style::Dotted:
      return "dotted";
    case Line_Style::Dash_Dot:
      return "dash_dot";
    default:
      return "solid";
  }
}

const char* fill_name(Fill f) {
  switch (f) {
    case Fill::Solid:
      return "solid";
    case Fill::Hatched:
      return "hatched";
    case Fill::Cross_Hatched:
      return "cross_hatched";
    default:
      return "outline";
  }
}

const char* marker_name(Marker m) {
  static const char* names[] = {"dot",    "plus",          "cross",    "star",
                                "square", "filled_square", "circle",   "filled_circle",
                                "triangle", "filled_triangle", "diamond", "filled_diamond"};
  // The enumerator's value is the index, so the names must stay in the order of Marker and a new
  // marker needs its name at the matching place.
  return names[static_cast<int>(m)];
}

const char* justify_name(Justify j) {
  return j == Justify::Centre ? "centre" : j == Justify::Right ? "right" : "left";
}

const char* font_style_name(Font_Style s) {
  switch (s) {
    case Font_Style::Bold:
      return "bold";
    case Font_Style::Italic:
      return "italic";
    case Font_Style::Bold_Italic:
      return "bold_italic";
    default:
      return "normal";
  }
}

// Coordinates are written in pairs, x before y; y must hold at least as many values as x.
std::string points(const Draw_Command& c) {
  std::string s;
  for (std::size_t i = 0; i < c.x.size(); ++i)
    s += (i ? " " : "") + Log_Number(c.x[i]) + " " + Log_Number(c.y[i]);
  return s;
}

// Attribute lines precede the shape they apply to, and just those the operation uses are compared:
// a fill changed before a polyline is written at the next closed shape.
void scripted_draw(int target, const Draw_Command& c) {
  if (logged.target != target) {
    logged.target = target;
    log_line("target " + std::to_string(target));
    // Area and units are forgotten so that they are written again for the new target even when
    // equal. Colour, line and the other attributes carry over, and a reader of the log has to
    // carry them over too.
    logged.area.clear();
    logged.units.clear();
  }
  changed(logged.area, numbers({c.area.x1, c.area.y1, c.area.x2, c.area.y2}), "area");
  changed(logged.units, numbers({c.units.x1, c.units.y1, c.units.x2, c.units.y2}), "units");
  const Draw_Attributes& a = c.att;
  // Clearing and images return before the clip, colour and xor comparisons; a change in those
  // stays pending until the next operation that uses them.
  if (c.op == Draw_Op::Clear) {
    log_line("clear " + rgb(a.background));
    return;
  }
  if (c.op == Draw_Op::Image) {
    log_line("image " + points(c) + " " + std::to_string(c.image_width) + " " +
             std::to_string(c.image_height));
    return;
  }
  changed(logged.clip, a.clip ? "on" : "off", "clip");
  changed(logged.colour, rgb(a.colour), "colour");
  changed(logged.xor_mode, a.xor_mode ? "on" : "off", "xor");
  switch (c.op) {
    case Draw_Op::Markers:
      changed(logged.marker, std::string(marker_name(a.marker)) + " " + Log_Number(a.marker_size),
              "marker");
      log_line("markers " + points(c));
      return;
    case Draw_Op::Text:
      changed(logged.font,
              a.font + " " + font_style_name(a.font_style) + " " +
                  numbers({a.char_width, a.char_height}),
              "font");
      changed(logged.justify, std::string(justify_name(a.justify)) + " " + Log_Number(a.angle),
              "justify");
      log_line("text " + points(c) + " \"" + c.text + "\"");
      return;
    default:
      break;
  }
  changed(logged.line, std::string(style_name(a.style)) + " " + Log_Number(a.width), "line");
  // An arc counts as closed here, so its fill is logged as well.
  bool closed = c.op == Draw_Op::Polygon || c.op == Draw_Op::Rectangle ||
                c.op == Draw_Op::Ellipse || c.op == Draw_Op::Arc;
  if (closed) changed(logged.fill, fill_name(a.fill), "fill");
  switch (c.op) {
    case Draw_Op::Polyline:
      log_line("polyline " + points(c));
      break;
    case Draw_Op::Polygon:
      log_line("polygon " + points(c));
      break;
    case Draw_Op::Rectangle:
      log_line("rectangle " + points(c));
      break;
    case Draw_Op::Ellipse:
      // A negative b marks a circle, logged with its one size: a = 2 and b = -1 end in "2", while
      // a = 2 and b = 1 give an ellipse ending in "2 1".
      if (c.b < 0)
        log_line("circle " + points(c) + " " + Log_Number(c.a));
      else
        log_line("ellipse " + points(c) + " " + numbers({c.a, c.b}));
      break;
    case Draw_Op::Arc:
      log_line("arc " + points(c) + " " + numbers({c.a, c.c, c.d}));
      break;
    case Draw_Op::Arrow:
      log_line("arrow " + points(c));
      break;
    default:
      break;
  }
}

void scripted_bitmap_put(int bitmap, int target) {
  log_line("bitmap_put " + std::to_string(bitmap) + " " + std::to_string(target));
}

// Logs the sizes of the store instead of its coordinates. The line is complete each time and
// leaves the remembered attributes alone, so the next drawing call compares with the state before
// the scene.
void scripted_scene_draw(int target, const Scene_View& view) {
  const Scene_Store& s = Scene();
  log_line("scene target " + std::to_string(target) + " render " +
           std::to_string(static_cast<int>(view.render)) + " eye " +
           numbers({view.eye[0], view.eye[1], view.eye[2]}) + " light " +
           numbers({view.light[0], view.light[1], view.light[2]}) + " vertices " +
           std::to_string(s.x.size()) + " facets " + std::to_string(s.facets.size()));
}

void scripted_record(std::string_view operation, std::vector<int> numbers,
                     std::vector<std::string> texts) {
  script.calls.push_back({std::string(operation), std::move(numbers), std::move(texts)});
}

int scripted_message_box(int, int, int default_button, std::string_view, std::string_view) {
  if (script.buttons.empty()) return default_button;
  int b = script.buttons.front();
  script.buttons.pop_front();
  return b;
}

int scripted_screen_width() { return script.screen_width; }
int scripted_screen_height() { return script.screen_height; }

void scripted_text_appended(int handle, std::string_view text) { script.editor_text[handle] += text; }

void scripted_window_changed(int handle, Window_Change change) {
  // Setting the text replaces what earlier appends had gathered for this handle; other changes
  // leave it as it is.
  if (change == Window_Change::Text_Set)
    if (Window_Model* w = Window_Of(handle)) script.editor_text[handle] = w->text;
}

// Indexing the map creates an empty entry, so a test can find the window before it has any text;
// an entry already there keeps its text.
void scripted_window_opened(int handle) { script.editor_text[handle]; }

bool scripted_pump(bool wait) {
  if (script.events.empty()) {
    if (!wait) return false;
    // The count grows with each wait on an empty queue and events do not reset it: the first 100
    // waits get a close request and the next one throws.
    if (++script.exhausted > 100)
      throw std::runtime_error("the scripted events are exhausted and the program keeps waiting");
    Event close;
    close.kind = Event_Kind::Close_Request;
    close.window = Main_Window;
    Post_Event(close);
    return true;
  }
  // Copied out before the pop, which destroys the queued entry.
  Scripted_Event e = script.events.front();
  script.events.pop_front();
  // Checked on delivery, not when queued, because earlier events may have enabled or disabled the
  // command. A refused pick is used up, its field settings are not applied, and the pump still
  // returns true.
  if (e.event.kind == Event_Kind::Menu_Select && !Command_Reachable(e.event.window, e.event.values[0])) {
    // The user cannot pick what no menu item or toolbar button offers.
    script.problems.push_back("command " + std::to_string(e.event.values[0]) + " cannot be picked in window " +
                              std::to_string(e.event.window) +
                              ": no enabled menu item or toolbar button of the window carries it");
    return true;
  }
  // The fields are set before the event is posted, so its handler finds the new values.
  for (const auto& set : e.sets)
    if (!User_Set_Field(e.event.window, set))
      script.problems.push_back("no field " + std::to_string(set.field) + " in dialog " +
                                std::to_string(e.event.window));
  Post_Event(e.event);
  return true;
}

int scripted_dialog_show(int id, Dialog_Mode mode) {
  // A dialog that is not modal takes nothing from the queue, so the answers stay lined up with the
  // modal ones.
  if (mode != Dialog_Mode::Modal) return 0;
  if (script.dialogs.empty()) return 2;
  Dialog_Answer a = script.dialogs.front();
  script.dialogs.pop_front();
  // The answer has already been taken, so a mismatch uses it up and the next modal dialog gets the
  // one after it.
  if (a.dialog != id) {
    script.problems.push_back("dialog " + std::to_string(id) + " shown, the answer is for " +
                              std::to_string(a.dialog));
    return 2;
  }
  for (const auto& set : a.sets) {
    // The user cannot change a field the program disabled.
    Dialog_Model* d = Dialog_Of(id);
    const Field_Model* f = d ? d->field(set.field) : nullptr;
    if (f && f->state == Field_State::Disabled)
      script.problems.push_back("field " + std::to_string(set.field) + " of dialog " + std::to_string(id) +
                                " is disabled");
    if (!User_Set_Field(id, set))
      script.problems.push_back("no field " + std::to_string(set.field) + " in dialog " +
                                std::to_string(id));
  }
  return a.button;
}

File_Choice scripted_select_file(const File_Request&) {
  if (script.files.empty()) return {};
  File_Choice c = script.files.front();
  script.files.pop_front();
  return c;
}

std::optional<std::string> scripted_select_folder(std::string_view, std::string_view) {
  // A queued nullopt and an empty queue look the same to the caller: no folder chosen. Colours
  // work alike.
  if (script.folders.empty()) return std::nullopt;
  auto c = script.folders.front();
  script.folders.pop_front();
  return c;
}

std::optional<int> scripted_select_colour(int) {
  if (script.colours.empty()) return std::nullopt;
  auto c = script.colours.front();
  script.colours.pop_front();
  return c;
}

// Draws on the same queue as scripted_select_file, so answers must be queued in the order in which
// file choosers and hardcopy dialogs will appear. The path is left alone when the answer is a
// cancel.
bool scripted_hardcopy_options(Hardcopy& h) {
  if (script.files.empty()) return false;
  File_Choice c = script.files.front();
  script.files.pop_front();
  if (c.ok) h.path = c.path;
  return c.ok;
}

Process_Result scripted_start(const std::string& program, const std::vector<std::string>& args,
                              const std::string& folder, bool wait) {
  script.started.push_back({program, args, folder, wait});
  Process_Result r;
  r.started = true;
  // Just a waited start takes a status: with 3 and 5 queued, a waited, an unwaited and another
  // waited start get 3, the default and 5.
  if (wait && !script.exit_statuses.empty()) {
    r.exit_status = script.exit_statuses.front();
    script.exit_statuses.pop_front();
  }
  return r;
}

// Fills the first two values; a caller that needs more sets them on events.back() afterwards, as
// Field_Change does.
void queue(Event_Kind kind, int window, std::vector<Field_Set> sets, int v0 = 0, int v1 = 0,
           double x = 0, double y = 0) {
  Scripted_Event e;
  e.event.kind = kind;
  e.event.window = window;
  e.event.values[0] = v0;
  e.event.values[1] = v1;
  e.event.x = x;
  e.event.y = y;
  e.sets = std::move(sets);
  script.events.push_back(std::move(e));
}

}  // namespace

std::string Log_Number(double v) {
  // Turns rounding residue into 0: the cosine of a right angle comes out near 6e-17.
  if (std::abs(v) < 5e-13) v = 0;
  char buf[32];
  // 1234.56 gives "1235" and 123456 gives "1.235e+05".
  std::snprintf(buf, sizeof buf, "%.4g", v);
  std::string s = buf;
  if (s == "-0") s = "0";
  return s;
}

void Script::Menu(int command, int window) { queue(Event_Kind::Menu_Select, window, {}, command); }

void Script::Button(int dialog, int button, std::vector<Field_Set> sets) {
  queue(Event_Kind::Push_Button, dialog, std::move(sets), button);
}

void Script::Field_Change(int dialog, int field, std::vector<Field_Set> sets) {
  // A change of a grid cell reports the cell the user set.
  int row = 0, column = 0;
  // This runs before the sets are moved into the queue. Row 0 means no grid cell, and if several
  // cells of the field are set the last one is reported.
  for (const Field_Set& set : sets)
    if (set.field == field && set.row > 0) row = set.row, column = set.column;
  queue(Event_Kind::Field_Changed, dialog, std::move(sets), field, field);
  script.events.back().event.values[2] = row;
  script.events.back().event.values[3] = column;
}

void Script::Type(int dialog, int field, const std::string& text) {
  bool continuous = false;
  // The description is looked up when the typing is queued, and a dialog or field not found there
  // counts as not continuous.
  if (const Dialog_Spec* d = Dialog_Description(dialog))
    for (const Control_Spec& c : d->controls)
      if (c.id == field) continuous = c.continuous;
  if (!continuous) {
    Field_Change(dialog, field, {{field, text}});
    return;
  }
  // "abc" queues three changes, carrying "a", "ab" and "abc".
  for (std::size_t n = 1; n <= text.size(); ++n) Field_Change(dialog, field, {{field, text.substr(0, n)}});
}

void Script::Mouse(Event_Kind kind, int button, double x, double y, int window) {
  queue(kind, window, {}, button, 0, x, y);
}

void Script::Key(int code, int window) { queue(Event_Kind::Key_Down, window, {}, code); }

void Script::Close(int window) { queue(Event_Kind::Close_Request, window, {}); }

void Script::Tick(int timer, int window) { queue(Event_Kind::Timer, window, {}, timer); }

// Goes into the queue of modal answers, separate from the events; scripted_dialog_show takes them
// in the order queued.
void Script::Answer(int dialog, int button, std::vector<Field_Set> sets) {
  dialogs.push_back({dialog, std::move(sets), button});
}

void Script::File(std::string path) {
  File_Choice c;
  c.ok = true;
  c.path = path;
  // The path is given in both forms, so a request for one file and a request for several are both
  // answered.
  c.paths = {path};
  files.push_back(std::move(c));
}

// Returns copies, so the result stays valid while further calls are recorded.
std::vector<Recorded_Call> Script::Calls(std::string_view operation) const {
  std::vector<Recorded_Call> out;
  for (const auto& c : calls)
    if (c.operation == operation) out.push_back(c);
  return out;
}

Script& Use_Scripted_Backend() {
  // Assigned in place, so references from earlier calls stay valid but now show the empty script.
  // The drawing state must be reset with it, or the first shapes of a new test would omit
  // attributes left over from the last.
  script = Script{};
  logged = Log_State{};
  Backend b;
  b.message_box = scripted_message_box;
  b.screen_width = scripted_screen_width;
  b.screen_height = scripted_screen_height;
  b.record = scripted_record;
  b.window_opened = scripted_window_opened;
  b.window_changed = scripted_window_changed;
  b.text_appended = scripted_text_appended;
  b.pump = scripted_pump;
  b.select_file = scripted_select_file;
  b.select_folder = scripted_select_folder;
  b.select_colour = scripted_select_colour;
  b.dialog_show = scripted_dialog_show;
  b.draw = scripted_draw;
  b.bitmap_put = scripted_bitmap_put;
  b.scene_draw = scripted_scene_draw;
  b.hardcopy_options = scripted_hardcopy_options;
  b.start = scripted_start;
  Set_Backend(b);
  return script;
}

Script& Current_Script() { return script; }

}  // namespace guikit
