/*
 * Turns a flat list of rows, each placed by texts joined with "|", into the kit's menu items and
 * toolbar buttons. Add and Separator append rows; the menu is worked out afresh from them on each
 * call, and toolbar ids are looked up through Find. Disagreements met while the table is built
 * collect in problems_, and Check adds those that need the finished table. Rows must therefore be
 * added before the toolbars that name them.
 */
#include "guikit/commands.h"

#include <algorithm>

#include "guikit/guikit.h"

namespace guikit {

namespace {

// Gives at least one part, which Menu_Items relies on when it takes the last: "&File|-" gives
// "&File" and "-", and an empty place gives one empty string.
std::vector<std::string> segments(std::string_view place) {
  std::vector<std::string> out;
  std::size_t i = 0;
  for (;;) {
    const std::size_t bar = place.find('|', i);
    out.emplace_back(place.substr(i, bar == std::string_view::npos ? std::string_view::npos : bar - i));
    if (bar == std::string_view::npos) return out;
    i = bar + 1;
  }
}

std::string joined(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += (k ? "|" : "") + parts[k];
  return out;
}

}  // namespace

void Command_List::Add(const Command& command) {
  // Id 0 is exempt because separators share it. A repeated id is noted but its row is still kept,
  // and Find goes on returning the first one.
  if (command.id != 0 && Find(command.id))
    problems_.push_back("command " + std::to_string(command.id) + " is declared twice");
  commands_.push_back(command);
}

void Command_List::Separator(std::string_view popup) {
  Command c;
  c.menu = std::string(popup) + "|-";
  commands_.push_back(c);
}

const Command* Command_List::Find(int id) const {
  if (id == 0) return nullptr;
  for (const Command& c : commands_)
    if (c.id == id) return &c;
  return nullptr;
}

bool Command_List::is_popup(std::size_t row) const {
  const std::string& place = commands_[row].menu;
  if (place.empty()) return false;
  // Only later rows count, and the added "|" ends the match at a whole part: "&File" is the popup
  // of "&File|Exit" but not of "&Files|Exit".
  for (std::size_t k = row + 1; k < commands_.size(); ++k)
    if (commands_[k].menu.rfind(place + "|", 0) == 0) return true;
  return false;
}

std::vector<Menu_Item> Command_List::Menu_Items() const {
  std::vector<Menu_Item> items;
  std::set<std::string> opened;  // the popups emitted so far
  for (std::size_t row = 0; row < commands_.size(); ++row) {
    const Command& c = commands_[row];
    if (c.menu.empty()) continue;
    const std::vector<std::string> parts = segments(c.menu);
    // The popups above the place that no row has opened yet.
    for (std::size_t k = 1; k < parts.size(); ++k) {
      // For "&File|Save peaks|Free Format" with nothing opened, this emits "&File" at level 0 and
      // "Save peaks" at level 1; the item itself follows at level 2.
      const std::string prefix = joined(parts, k);
      if (opened.insert(prefix).second)
        items.push_back(Menu_Item{static_cast<int>(k) - 1, 0, parts[k - 1]});
    }
    const int level = static_cast<int>(parts.size()) - 1;
    if (c.id == 0 && parts.back() == "-") {
      items.push_back(Menu_Item{level, 0, ""});
      continue;
    }
    if (is_popup(row)) {
      // A popup already opened by an earlier row is not emitted again, so its id, tip and states
      // count only if its own row precedes its children.
      if (!opened.insert(c.menu).second) continue;
      items.push_back(Menu_Item{level, c.id, parts.back(), c.tip, c.checked, c.enabled, c.checkable});
      continue;
    }
    items.push_back(Menu_Item{level, c.id, parts.back(), c.tip, c.checked, c.enabled,
                              c.checkable || c.toggle});
  }
  return items;
}

void Command_List::Define_Menu(int menu) const { guikit::Define_Menu(menu, Menu_Items()); }

std::vector<Toolbar_Button> Command_List::Toolbar_Buttons(const std::vector<int>& ids) const {
  std::vector<Toolbar_Button> out;
  for (int id : ids) {
    Toolbar_Button b;
    b.command = id;
    // Find gives null for 0 and for undeclared ids, so those buttons carry just their number.
    if (const Command* c = Find(id)) {
      b.text = c->button;
      b.tip = c->tip;
      b.image = c->image;
      b.toggle = c->toggle;
    }
    out.push_back(b);
  }
  return out;
}

void Command_List::Toolbar(int toolbar, const std::vector<int>& ids, std::string_view image_strip) {
  toolbars_.push_back({toolbar, std::string(image_strip), ids});
  for (int id : ids) {
    if (id == 0) continue;
    on_toolbars_.insert(id);
    if (!Find(id))
      problems_.push_back("toolbar " + std::to_string(toolbar) + " names command " + std::to_string(id) +
                          ", which the table does not declare");
  }
}

void Command_List::Define_Toolbars() const {
  for (const Kept_Toolbar& t : toolbars_) guikit::Define_Toolbar(t.id, t.strip, Toolbar_Buttons(t.ids));
}

void Command_List::Define_Toolbar(int toolbar, std::string_view image_strip, const std::vector<int>& ids) {
  // Keeping the toolbar as well lets Define_Toolbars declare it again later.
  Toolbar(toolbar, ids, image_strip);
  guikit::Define_Toolbar(toolbar, image_strip, Toolbar_Buttons(ids));
}

std::vector<std::string> Command_List::Check(const std::vector<int>& reached_elsewhere) const {
  std::vector<std::string> out = problems_;
  std::set<int> in_menu, popups;
  for (std::size_t row = 0; row < commands_.size(); ++row) {
    const Command& c = commands_[row];
    if (c.id == 0 || c.menu.empty()) continue;
    (is_popup(row) ? popups : in_menu).insert(c.id);
  }
  for (int id : in_menu)
    if (!Handled(id)) out.push_back("menu command " + std::to_string(id) + " has no handler");
  // A popup's id needs no handler, even on a toolbar.
  for (int id : on_toolbars_)
    if (!Handled(id) && !popups.count(id)) out.push_back("toolbar command " + std::to_string(id) + " has no handler");
  for (int id : handled_) {
    const bool elsewhere =
        std::find(reached_elsewhere.begin(), reached_elsewhere.end(), id) != reached_elsewhere.end();
    if (!in_menu.count(id) && !on_toolbars_.count(id) && !elsewhere)
      out.push_back("handled command " + std::to_string(id) + " is in no menu or toolbar");
  }
  return out;
}

}  // namespace guikit
