/*
 * Holds the kit's whole state in one Kit_State and mirrors changes to the installed backend. A
 * typical call looks up a window by handle, changes its model, records the operation and then
 * calls a backend hook if that hook is set, so the backend finds the model already updated. Menus
 * and toolbars are declared under numbers first; opening a window copies the declared menu into
 * it, while toolbars are looked up by number when needed. Events run the other way: they are
 * queued, and Next_Event hands them out, pumping the backend when the queue is empty. Menu calls
 * act on the current window, so the order of opening and selecting windows matters.
 */
#include "guikit/guikit.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "guikit/kit_state.h"
#include "guikit/system.h"

namespace guikit {

// The state is built on the first call, so it is ready even for code that runs during static
// initialisation elsewhere.
Kit_State& Kit() {
  static Kit_State s;
  return s;
}

namespace {

Kit_State& state() { return Kit(); }

// Fills the palette with a grey ramp: entry 128 becomes 128 + 32768 + 8388608 = 8421504, the same
// value as Grey.
void init_palette(Kit_State& s) {
  for (int i = 0; i < 256; ++i) s.palette[static_cast<std::size_t>(i)] = Rgb(i, i, i);
}

// Stores a fresh model under the handle, overwriting one already there; that is how a second
// Open_Main_Window starts from defaults. The reference returned is to the stored entry, not to the
// local copy, so what callers set afterwards is kept.
Window_Model& make_window(int handle, Window_Kind kind) {
  Window_Model w;
  w.handle = handle;
  w.kind = kind;
  auto& slot = state().windows[handle];
  slot = w;
  return slot;
}

// Menus and toolbars must be declared before this runs: the menu is copied here, and the toolbar's
// buttons are read here to set up their states.
void apply_spec(Window_Model& w, const Window_Spec& spec) {
  w.title = spec.title;
  // A size of zero or less leaves the model's default in place.
  if (spec.width > 0) w.width = spec.width;
  if (spec.height > 0) w.height = spec.height;
  w.x = spec.x;
  w.y = spec.y;
  w.menu = spec.menu;
  w.toolbar = spec.toolbar;
  w.status_parts = spec.status_parts;
  // One empty text per part, because Status_Bar_Text takes the number of texts as its upper limit.
  w.status_texts.assign(spec.status_parts.size(), "");
  w.content = spec.content;
  w.has_editor = spec.content == Content::Text_View || spec.content == Content::Text_Editor;
  // The window gets its own copy of the items, so checking, disabling or inserting items here
  // leaves the declared menu and other windows alone. An undeclared number gives an empty menu.
  auto m = state().menus.find(spec.menu);
  w.menu_items = m == state().menus.end() ? std::vector<Menu_Item>{} : m->second;
  w.toolbar_items.clear();
  if (const Toolbar_Model* t = Toolbar_Of(spec.toolbar))
    for (const auto& b : t->buttons) {
      // Command 0 stands for no command, so such a button has no state to hold.
      if (b.command == 0) continue;
      // A toggle button and a menu item with the same command share one state, so the item must be
      // checkable too.
      if (b.toggle)
        for (auto& item : w.menu_items)
          if (item.command == b.command) item.checkable = true;
      auto in_menu = [&](const std::vector<Menu_Item>& items) {
        return std::any_of(items.begin(), items.end(), [&](const Menu_Item& i) { return i.command == b.command; });
      };
      // A command missing from the menu gets an item of its own to hold its states. Looking in
      // toolbar_items as well keeps two buttons with the same command from getting two items.
      if (!in_menu(w.menu_items) && !in_menu(w.toolbar_items))
        w.toolbar_items.push_back(Menu_Item{0, b.command, b.text, b.tip, false, true, b.toggle});
    }
}

// The item of the current window's menu with the command, nullptr when none.
Menu_Item* menu_item(int command) {
  // The menu is searched before the toolbar items and the first match wins. The pointer leads into
  // a vector, so adding or removing items can invalidate it; use it at once and don't keep it.
  Window_Model* w = Window_Of(state().current_window);
  if (!w || command == 0) return nullptr;
  for (auto& item : w->menu_items)
    if (item.command == command) return &item;
  for (auto& item : w->toolbar_items)
    if (item.command == command) return &item;
  return nullptr;
}

// The item that holds a command's states: the menu's, else (with `create`)
// one kept for a command that only buttons of declared toolbars carry.
Menu_Item* state_item(int command, bool create) {
  if (Menu_Item* item = menu_item(command)) return item;
  Window_Model* w = Window_Of(state().current_window);
  if (!w || command == 0) return nullptr;
  // Queries pass `create` as false, so asking for a state never adds an item.
  if (!create) return nullptr;
  // All declared toolbars are searched, not just those the window shows, so a program can set a
  // button's state before it shows the bar.
  bool on_a_toolbar = false, toggle = false;
  for (const auto& [id, bar] : state().toolbars)
    for (const auto& b : bar.buttons)
      if (b.command == command) {
        on_a_toolbar = true;
        // One toggle button among those with the command is enough to make the item checkable.
        toggle = toggle || b.toggle;
      }
  if (!on_a_toolbar) return nullptr;
  Menu_Item item;
  item.level = -1;
  item.command = command;
  item.checkable = toggle;
  // The next call finds this item through menu_item, so a command gets just one.
  w->toolbar_items.push_back(item);
  return &w->toolbar_items.back();
}

// Menu_Insert and Menu_Remove pass command 0 to say that the list itself changed, not one item.
void menu_changed(int command) {
  if (state().backend.menu_changed) state().backend.menu_changed(state().current_window, command);
}

// Reports that the whole text was replaced. Appended text goes through the text_appended hook
// instead, which gets just the new piece.
void text_changed(Window_Model& w) {
  if (state().backend.window_changed) state().backend.window_changed(w.handle, Window_Change::Text_Set);
}

}  // namespace

// Handles count upwards, so that of a closed window is not given out again before Reset_Kit
// restarts the count.
int New_Handle() { return state().next_handle++; }

void Record(std::string_view operation, std::vector<int> numbers, std::vector<std::string> texts) {
  if (state().backend.record) state().backend.record(operation, std::move(numbers), std::move(texts));
}

// Puts windows, events, handles and the last button back to their starting values, but carries the
// backend and the declared dialogs, menus and toolbars across. Pointers obtained earlier from
// Window_Of must not be used afterwards.
void Reset_Kit() {
  Kit_State& s = state();
  Backend b = s.backend;
  auto specs = std::move(s.dialog_specs);
  auto menus = std::move(s.menus);
  auto toolbars = std::move(s.toolbars);
  // Whatever is to survive must have been moved out above, since this assignment replaces every
  // field; the palette is filled again last for the same reason.
  s = Kit_State{};
  s.backend = b;
  s.dialog_specs = std::move(specs);
  s.menus = std::move(menus);
  s.toolbars = std::move(toolbars);
  init_palette(s);
}

void Set_Backend(const Backend& backend) {
  // Stored before the reset, because Reset_Kit saves and restores whichever backend the state
  // holds. Declarations survive, so a program may make them before it chooses a backend.
  state().backend = backend;
  Reset_Kit();
}

const Backend& Current_Backend() { return state().backend; }

void Use_Console_Backend() { Set_Backend(Console_Backend()); }

// Returns nullptr for an unknown handle, which most callers use to ignore the call. The pointer is
// to the stored model and must not be used once that window is closed.
Window_Model* Window_Of(int handle) {
  auto it = state().windows.find(handle);
  return it == state().windows.end() ? nullptr : &it->second;
}

const Toolbar_Model* Toolbar_Of(int toolbar) {
  auto it = state().toolbars.find(toolbar);
  return it == state().toolbars.end() ? nullptr : &it->second;
}

void Post_Event(const Event& event) { state().events.push_back(event); }

// Goes to the front of the queue, ahead of events already waiting. Putting back A and then B
// therefore delivers B first.
void Put_Back_Event(const Event& event) { state().events.push_front(event); }

// ---------------------------------------------------------------- boxes

void Message_Box(int buttons, int icon, int default_button, std::string_view message,
                 std::string_view title) {
  Record("message_box", {buttons, icon, default_button}, {std::string(message), std::string(title)});
  const Backend& b = state().backend;
  // Without a message_box hook the default button counts as the answer, so Last_Button is set
  // either way.
  state().last_button = b.message_box ? b.message_box(buttons, icon, default_button, message, title)
                                      : default_button;
}

int Last_Button() { return state().last_button; }

// Gives 0 when the backend has no hook for the size, so check before dividing by it.
int Screen_Width() {
  Record("screen_width");
  return state().backend.screen_width ? state().backend.screen_width() : 0;
}

int Screen_Height() {
  Record("screen_height");
  return state().backend.screen_height ? state().backend.screen_height() : 0;
}

// ---------------------------------------------------------------- windows

void Open_Main_Window(const Window_Spec& spec) {
  Window_Model& w = make_window(Main_Window, Window_Kind::Window);
  apply_spec(w, spec);
  // Set before the window_opened hook runs, so a backend that asks for the current window there
  // already gets this one.
  state().current_window = Main_Window;
  state().target = Main_Window;
  Record("open_window", {Main_Window, w.width, w.height, spec.menu, spec.toolbar}, {spec.title});
  if (state().backend.window_opened) state().backend.window_opened(Main_Window);
}

int Open_Child(const Window_Spec& spec) {
  int h = New_Handle();
  Window_Model& w = make_window(h, Window_Kind::Window);
  apply_spec(w, spec);
  // The main window is the parent even when another child was current at the time.
  w.parent = Main_Window;
  state().current_window = h;
  state().target = h;
  Record("open_window", {h, w.width, w.height, spec.menu, spec.toolbar}, {spec.title});
  if (state().backend.window_opened) state().backend.window_opened(h);
  return h;
}

void Close_Window(int handle) {
  Window_Model* w = Window_Of(handle);
  if (!w) return;
  Record("close_window", {handle});
  // Copied because the list is still needed for the target check below, after the window's entry
  // has been erased.
  std::vector<int> panes = w->panes;
  // The backend is told while the models still exist, so it can look up the window and its panes
  // one last time.
  if (state().backend.window_closed) state().backend.window_closed(handle);
  for (int p : panes) state().windows.erase(p);
  state().windows.erase(handle);
  // Falls back to the main window, whichever window was current before this one.
  if (state().current_window == handle) state().current_window = Main_Window;
  // The target may be one of the erased panes rather than the window itself, so both are checked.
  if (state().target == handle ||
      std::find(panes.begin(), panes.end(), state().target) != panes.end())
    state().target = Main_Window;
}

bool Window_Open(int handle) {
  Window_Model* w = Window_Of(handle);
  // Bitmaps share the map with windows, so finding the handle is not enough. Panes do count as
  // open.
  return w && w->kind != Window_Kind::Bitmap;
}

void Set_Window_Title(int handle, std::string_view title) {
  Window_Model* w = Window_Of(handle);
  if (!w) return;
  w->title = title;
  Record("set_title", {handle}, {std::string(title)});
  if (state().backend.window_changed) state().backend.window_changed(handle, Window_Change::Title);
}

std::string Window_Title(int handle) {
  Window_Model* w = Window_Of(handle);
  return w ? w->title : std::string();
}

Pixel_Size Window_Size(int handle) {
  Window_Model* w = Window_Of(handle);
  return w ? Pixel_Size{w->width, w->height} : Pixel_Size{};
}

void Select_Window(int handle) {
  // An unknown handle leaves the selection as it was. The target is not changed here, unlike in
  // Open_Child.
  if (Window_Of(handle)) state().current_window = handle;
}

int Current_Window() { return state().current_window; }

std::vector<int> Split_Window(int window, Split direction, const std::vector<int>& shares,
                              const std::vector<Content>& contents) {
  Window_Model* w = Window_Of(window);
  if (!w || shares.empty()) return {};
  std::vector<int> handles;
  long total = 0;
  // Shares below 1 count as 1, so the total is never zero and no pane gets a share of nothing.
  for (int s : shares) total += std::max(s, 1);
  // The size is copied here because the loop adds windows to the map and does not go through `w`
  // again.
  int width = w->width, height = w->height;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    int h = New_Handle();
    Window_Model& p = make_window(h, Window_Kind::Pane);
    p.parent = window;
    // Panes beyond the end of `contents` become canvases.
    p.content = i < contents.size() ? contents[i] : Content::Canvas;
    p.has_editor = p.content == Content::Text_View || p.content == Content::Text_Editor;
    // With a width of 640 and shares 1 and 3 the panes get 160 and 480 pixels. Fractions are cut
    // off: a width of 100 in three equal shares gives 33 each, leaving one pixel over. The other
    // dimension is taken over whole.
    double share = static_cast<double>(std::max(shares[i], 1)) / static_cast<double>(total);
    p.width = direction == Split::Side_By_Side ? static_cast<int>(width * share) : width;
    p.height = direction == Split::Stacked ? static_cast<int>(height * share) : height;
    handles.push_back(h);
  }
  w = Window_Of(window);  // the map may have grown
  w->split = direction;
  w->panes = handles;
  w->shares = shares;
  // The record holds the window, 1 for side by side or 2 for stacked, and then the shares as
  // passed in, not raised to 1.
  std::vector<int> numbers{window, direction == Split::Side_By_Side ? 1 : 2};
  numbers.insert(numbers.end(), shares.begin(), shares.end());
  Record("split_window", numbers);
  if (state().backend.window_split) state().backend.window_split(window);
  return handles;
}

// ---------------------------------------------------------------- text windows

int Open_Child_Window(std::string_view title, int height) {
  // Unlike Open_Child, this leaves the current window and the target alone, so menu calls go on
  // acting on the window selected before.
  int h = New_Handle();
  Window_Model& w = make_window(h, Window_Kind::Window);
  w.title = title;
  w.parent = Main_Window;
  if (height > 0) w.height = height;
  Record("open_child_window", {height, h}, {std::string(title)});
  if (state().backend.window_opened) state().backend.window_opened(h);
  return h;
}

void Attach_Text_Editor(int handle, int font, int options) {
  // Recorded before the lookup, so a call with an unknown handle still shows in the record. Font
  // and options go no further than the record.
  Record("attach_text_editor", {handle, font, options});
  Window_Model* w = Window_Of(handle);
  if (!w) return;
  w->has_editor = true;
  w->content = Content::Text_Editor;
  if (state().backend.window_changed) state().backend.window_changed(handle, Window_Change::Content);
}

void Append_Editor_Text(int handle, std::string_view text) {
  Window_Model* w = Window_Of(handle);
  // A window without an editor is skipped before recording, so ignored text leaves no trace.
  if (!w || !w->has_editor) return;
  Record("append_editor_text", {handle}, {std::string(text)});
  w->text += text;
  if (state().backend.text_appended) state().backend.text_appended(handle, text);
}

void Close_Child_Window(int handle) {
  // Erases just the window's own entry and does not look at panes; a window that was split belongs
  // to Close_Window.
  Record("close_child_window", {handle});
  Window_Model* w = Window_Of(handle);
  if (!w) return;
  if (state().backend.window_closed) state().backend.window_closed(handle);
  state().windows.erase(handle);
  if (state().current_window == handle) state().current_window = Main_Window;
  if (state().target == handle) state().target = Main_Window;
}

int Open_Text_Window(std::string_view title, std::string_view path, bool editable, int width,
                     int height) {
  // The file is opened before any window, so a failure returns 0 with nothing shown. Binary mode
  // keeps the line ends as they are in the file.
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) return 0;
  std::ostringstream text;
  text << in.rdbuf();
  Window_Spec spec;
  spec.title = title;
  spec.width = width;
  spec.height = height;
  spec.content = editable ? Content::Text_Editor : Content::Text_View;
  int h = Open_Child(spec);
  // Must follow Open_Child, which sets has_editor from the content; Set_Text ignores a window
  // without it.
  Set_Text(h, text.str());
  return h;
}

int Show_Text_File(std::string_view title, std::string_view path) {
  const int h = Open_Text_Window(title, path, false, 640, 480);
  // Marks the window so that Next_Event closes it itself. The test matters because 0, the failure
  // result, is also the main window's handle, which must not be marked.
  if (h != 0) state().self_closing.insert(h);
  return h;
}

void Set_Text(int handle, std::string_view text) {
  Window_Model* w = Window_Of(handle);
  if (!w || !w->has_editor) return;
  w->text = text;
  text_changed(*w);
}

void Append_Text(int handle, std::string_view text) { Append_Editor_Text(handle, text); }

std::string Text_Of(int handle) {
  Window_Model* w = Window_Of(handle);
  return w ? w->text : std::string();
}

bool Load_Text_File(int handle, std::string_view path) {
  Window_Model* w = Window_Of(handle);
  if (!w) return false;
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  // Set_Text ignores a window without an editor, so this has to come first. It is reached only
  // once the file is open, so a failed load leaves the window unchanged.
  w->has_editor = true;
  Record("load_text_file", {handle}, {std::string(path)});
  Set_Text(handle, text.str());
  return true;
}

bool Save_Text_File(int handle, std::string_view path) {
  Window_Model* w = Window_Of(handle);
  if (!w) return false;
  std::ofstream out{std::string(path), std::ios::binary};
  out << w->text;
  // Closing writes out what is still buffered, so an error such as a full disk shows in the
  // stream's state before it is returned.
  out.close();
  return static_cast<bool>(out);
}

// ---------------------------------------------------------------- menus and toolbars

void Define_Menu(int menu, const std::vector<Menu_Item>& items) {
  // Replaces any earlier declaration of this number. Windows already open keep the copies they
  // took.
  std::vector<Menu_Item>& kept = state().menus[menu];
  kept = items;
  // An item declared as checked must also be checkable, even if the declaration left that out.
  for (Menu_Item& item : kept) item.checkable = item.checkable || item.checked;
}

namespace {

// The buttons of the toolbars a window shows, in order.
std::vector<const Toolbar_Button*> shown_buttons(const Window_Model& w) {
  // The pointers lead into the declared toolbars, so they hold only until one of these is defined
  // again. The window's own bar comes first, so its button wins when both bars carry a command.
  std::vector<const Toolbar_Button*> out;
  for (int bar : {w.toolbar, w.second_toolbar})
    if (const Toolbar_Model* t = Toolbar_Of(bar))
      for (const auto& b : t->buttons)
        if (b.command != 0) out.push_back(&b);
  return out;
}

// Drops a single "&" and turns a doubled one into one: "&File" gives "File" and "A&&B" gives
// "A&B". An "&" at the very end stays.
std::string without_access_marks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
    out += text[i];
  }
  return out;
}

}  // namespace

std::string Toolbar_Caption(int window, int command) {
  const Window_Model* w = Window_Of(window);
  if (!w || command == 0) return {};
  for (const Toolbar_Button* b : shown_buttons(*w)) {
    if (b->command != command) continue;
    if (!b->text.empty()) return b->text;
    if (!b->tip.empty()) return b->tip;
    for (const auto& item : w->menu_items)
      if (item.command == command) return without_access_marks(item.text);
    // With neither text, tip nor menu item the number itself is the caption, so command 42 gives
    // "42".
    return std::to_string(command);
  }
  return {};
}

bool Command_Reachable(int window, int command) {
  const Window_Model* w = Window_Of(window);
  if (!w || command == 0) return false;
  // The menu is a flat list in which the level alone shows nesting: an item followed by one of a
  // higher level is a popup.
  const auto& items = w->menu_items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].command != command) continue;
    // A popup opens its items; it is no command to pick.
    if (i + 1 < items.size() && items[i + 1].level > items[i].level) continue;
    bool open = items[i].enabled;
    // The popups above the item, nearest first.
    int level = items[i].level;
    // Walks back to each enclosing popup. For File (level 0), Export (1) and PNG (2), starting at
    // PNG, Export is checked and the level drops to 1, then File is checked and the level reaches
    // 0, ending the walk. Siblings are passed over because their level is not lower.
    for (std::size_t j = i; j-- > 0 && level > 0;)
      if (items[j].level < level) {
        open = open && items[j].enabled;
        level = items[j].level;
      }
    // One open occurrence is enough; if this one is shut, a later item or a toolbar button may
    // still offer the command.
    if (open) return true;
  }
  for (const Toolbar_Button* b : shown_buttons(*w)) {
    if (b->command != command) continue;
    // A button with no item holding its state counts as enabled. Otherwise the item's own flag
    // decides, so a button stays usable even when a popup above its menu item is disabled.
    bool enabled = true;
    for (const auto* list : {&w->menu_items, &w->toolbar_items})
      for (const auto& item : *list)
        if (item.command == command) enabled = item.enabled;
    if (enabled) return true;
  }
  return false;
}

void Menu_Set_Checked(int command, bool checked) {
  Record("menu_checked", {command, checked ? 1 : 0});
  if (Menu_Item* item = state_item(command, true)) {
    item->checked = checked;
    // Checking makes an item checkable, while unchecking leaves that property as it is.
    if (checked) item->checkable = true;
    menu_changed(command);
  }
}

void Menu_Set_Enabled(int command, bool enabled) {
  Record("menu_enabled", {command, enabled ? 1 : 0});
  if (Menu_Item* item = state_item(command, true)) {
    item->enabled = enabled;
    menu_changed(command);
  }
}

void Menu_Set_Text(int command, std::string_view text) {
  Record("menu_text", {command}, {std::string(text)});
  // Uses menu_item, not state_item: no item is created just to hold a text.
  if (Menu_Item* item = menu_item(command)) {
    item->text = text;
    menu_changed(command);
  }
}

bool Menu_Checked(int command) {
  // False means either unchecked or unknown in the current window.
  Menu_Item* item = state_item(command, false);
  return item && item->checked;
}

bool Menu_Enabled(int command) {
  Menu_Item* item = state_item(command, false);
  return item && item->enabled;
}

std::string Menu_Text(int command) {
  Menu_Item* item = menu_item(command);
  return item ? item->text : std::string();
}

void Menu_Insert(int after, const Menu_Item& item) {
  Window_Model* w = Window_Of(state().current_window);
  if (!w) return;
  // `after` 0 matches nothing, since items without a command carry 0 as well. With no match,
  // nothing is inserted or recorded.
  auto it = std::find_if(w->menu_items.begin(), w->menu_items.end(),
                         [&](const Menu_Item& m) { return m.command == after && after != 0; });
  if (it == w->menu_items.end()) return;
  Record("menu_insert", {after, item.command}, {item.text});
  Menu_Item copy = item;
  // The level of the item passed in is overridden, so the new item lands in the same popup as its
  // neighbour.
  copy.level = it->level;
  w->menu_items.insert(it + 1, copy);
  menu_changed(0);
}

void Menu_Remove(int command) {
  Window_Model* w = Window_Of(state().current_window);
  if (!w || command == 0) return;
  // The size before and after shows whether anything went. Every menu item with the command is
  // removed, but toolbar_items is left alone.
  auto before = w->menu_items.size();
  std::erase_if(w->menu_items, [&](const Menu_Item& m) { return m.command == command; });
  if (w->menu_items.size() == before) return;
  Record("menu_remove", {command});
  menu_changed(0);
}

void Define_Toolbar(int toolbar, std::string_view image_strip,
                    const std::vector<Toolbar_Button>& buttons) {
  // Windows refer to a toolbar by number, so a new declaration under the same number is what their
  // next lookup finds.
  state().toolbars[toolbar] = Toolbar_Model{std::string(image_strip), buttons};
}

void Status_Bar_Parts(int window, const std::vector<int>& percents) {
  Window_Model* w = Window_Of(window);
  if (!w) return;
  w->status_parts = percents;
  // Texts of the parts that remain are kept and new parts start empty.
  w->status_texts.resize(percents.size());
  Record("status_parts", percents);
  if (state().backend.window_changed) state().backend.window_changed(window, Window_Change::Status);
}

void Set_Toolbar(int window, int toolbar) {
  Window_Model* w = Window_Of(window);
  // Setting the bar already shown is a no-op, without a record or a backend call. States for new
  // buttons are made on demand by state_item.
  if (!w || w->toolbar == toolbar) return;
  w->toolbar = toolbar;
  Record("toolbar", {window, toolbar});
  if (state().backend.window_changed) state().backend.window_changed(window, Window_Change::Toolbar);
}

int Window_Toolbar(int window) {
  const Window_Model* w = Window_Of(window);
  return w ? w->toolbar : 0;
}

void Set_Second_Toolbar(int window, int toolbar) {
  Window_Model* w = Window_Of(window);
  if (!w || w->second_toolbar == toolbar) return;
  w->second_toolbar = toolbar;
  // Its buttons are usable until the program sets their states, as those of
  // the window's own toolbar are.
  if (const Toolbar_Model* t = Toolbar_Of(toolbar))
    for (const auto& b : t->buttons) {
      if (b.command == 0) continue;
      auto held = [&](const std::vector<Menu_Item>& items) {
        return std::any_of(items.begin(), items.end(), [&](const Menu_Item& i) { return i.command == b.command; });
      };
      // Items already held keep their states, so switching between bars does not reset what the
      // program set earlier.
      if (!held(w->menu_items) && !held(w->toolbar_items))
        w->toolbar_items.push_back(Menu_Item{0, b.command, b.text, b.tip, false, true});
    }
  Record("second_toolbar", {window, toolbar});
  if (state().backend.window_changed) state().backend.window_changed(window, Window_Change::Toolbar);
}

int Second_Toolbar(int window) {
  const Window_Model* w = Window_Of(window);
  return w ? w->second_toolbar : 0;
}

void Status_Bar_Text(int window, int part, std::string_view text) {
  Window_Model* w = Window_Of(window);
  // Parts run from 1 to the number of texts; part 1 is index 0. Anything outside is ignored and
  // not recorded.
  if (!w || part < 1 || part > static_cast<int>(w->status_texts.size())) return;
  w->status_texts[static_cast<std::size_t>(part - 1)] = text;
  Record("status_text", {window, part}, {std::string(text)});
  if (state().backend.window_changed) state().backend.window_changed(window, Window_Change::Status);
}

std::string Status_Text(int window, int part) {
  Window_Model* w = Window_Of(window);
  if (!w || part < 1 || part > static_cast<int>(w->status_texts.size())) return {};
  return w->status_texts[static_cast<std::size_t>(part - 1)];
}

// ---------------------------------------------------------------- events

Event Next_Event(bool wait) {
  Kit_State& s = state();
  for (;;) {
    while (!s.events.empty()) {
      Event e = s.events.front();
      s.events.pop_front();
      // Filtering happens on delivery, not on queueing: a kind switched on again before its events
      // are reached still gets them.
      if (s.not_reported.count(e.kind)) continue;
      // The erase tests the mark and removes it in one step. The window is closed here and the
      // loop goes on, so the caller never sees the request.
      if (e.kind == Event_Kind::Close_Request && s.self_closing.erase(e.window) != 0) {
        Close_Window(e.window);
        continue;
      }
      return e;
    }
    // Without a pump no event can arrive, so even a waiting call returns an empty event instead of
    // looping for ever.
    if (!s.backend.pump) return Event{};
    // A pump that returns false ends the wait only if it queued nothing; events it did queue are
    // delivered first.
    if (!s.backend.pump(wait) && s.events.empty()) return Event{};
    // A call that does not wait gives up once a pump leaves the queue empty. If all pumped events
    // were dropped above, either kind of call pumps again.
    if (!wait && s.events.empty()) return Event{};
  }
}

// The set holds the kinds switched off, so an empty set reports everything.
void Report_Events(Event_Kind kind, bool on) {
  if (on)
    state().not_reported.erase(kind);
  else
    state().not_reported.insert(kind);
}

bool Reported(Event_Kind kind) { return state().not_reported.count(kind) == 0; }

void Start_Timer(int id, int milliseconds, bool repeat) {
  Record("start_timer", {id, milliseconds, repeat ? 1 : 0});
  if (state().backend.timer) state().backend.timer(id, milliseconds, repeat, true);
}

void Stop_Timer(int id) {
  Record("stop_timer", {id});
  // The same hook starts and stops timers: the last argument is true in Start_Timer and false
  // here.
  if (state().backend.timer) state().backend.timer(id, 0, false, false);
}

void Busy_Cursor(bool busy) {
  if (state().backend.busy_cursor) state().backend.busy_cursor(busy);
}

void Set_Cursor(int window, Cursor_Shape shape) {
  Window_Model* w = Window_Of(window);
  if (!w) return;
  // Kept in the model so that Cursor_Of can answer without asking the backend.
  w->cursor = shape;
  Record("set_cursor", {window, static_cast<int>(shape)});
  if (state().backend.window_changed) state().backend.window_changed(window, Window_Change::Cursor);
}

Cursor_Shape Cursor_Of(int window) {
  const Window_Model* w = Window_Of(window);
  return w ? w->cursor : Cursor_Shape::Arrow;
}

void Update_Windows() {
  Record("update_windows", {});
  if (state().backend.update_windows) state().backend.update_windows();
}

// ---------------------------------------------------------------- choosers

File_Choice Select_File(const File_Request& request) {
  Record("select_file", {static_cast<int>(request.mode)},
         {request.title, request.filter, request.initial});
  File_Choice c;
  if (state().backend.select_file) c = state().backend.select_file(request);
  // A backend may fill in just `path` or just `paths`; these two lines complete the other, so
  // callers can read either.
  if (c.ok && c.paths.empty()) c.paths.push_back(c.path);
  if (c.ok && c.path.empty() && !c.paths.empty()) c.path = c.paths.front();
  state().last_button = c.ok ? Button_OK : Button_Cancel;
  if (c.ok && request.change_folder) {
    auto slash = c.path.find_last_of('/');
    // "/data/a.pcr" changes to "/data". For "/a.pcr" the slash is at 0, so one character is kept
    // to give "/" rather than an empty name. A path without a slash changes no folder.
    if (slash != std::string::npos) Change_Folder(c.path.substr(0, slash == 0 ? 1 : slash));
  }
  return c;
}

std::optional<std::string> Select_Folder(std::string_view title, std::string_view initial,
                                         bool change_folder) {
  Record("select_folder", {}, {std::string(title), std::string(initial)});
  std::optional<std::string> c;
  if (state().backend.select_folder) c = state().backend.select_folder(title, initial);
  // No value means cancelled, which is also the result when the backend has no hook.
  state().last_button = c ? Button_OK : Button_Cancel;
  if (c && change_folder) Change_Folder(*c);
  return c;
}

std::optional<int> Select_Colour(int initial) {
  Record("select_colour", {initial});
  std::optional<int> c;
  if (state().backend.select_colour) c = state().backend.select_colour(initial);
  // Tests whether a colour is present, not its value: Black is 0 and still counts as OK.
  state().last_button = c ? Button_OK : Button_Cancel;
  return c;
}

std::vector<std::string> Filter_Patterns(std::string_view filter) {
  // Fields alternate: description, patterns, description, patterns, ...
  std::vector<std::string> fields;
  std::string cur;
  for (char ch : filter) {
    if (ch == '|') {
      fields.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  // The last field needs no closing bar; this adds what is left over.
  if (!cur.empty()) fields.push_back(cur);
  std::vector<std::string> out;
  // Patterns sit at the odd indexes: "Data|*.pcr;*.new|All|*" gives "*.pcr", "*.new" and "*". A
  // filter with a description alone gives none.
  for (std::size_t i = 1; i < fields.size(); i += 2) {
    std::string p;
    // The added semicolon makes the loop store the last pattern too.
    for (char ch : fields[i] + ";") {
      if (ch == ';' || ch == ' ' || ch == ',') {
        // The empty test lets a run such as "; " act as one separator.
        if (!p.empty()) out.push_back(p);
        p.clear();
      } else {
        p += ch;
      }
    }
  }
  return out;
}

}  // namespace guikit
