#pragma once
// One command table per window: each command once, with what a QAction
// holds — its id, its place in the menu, its toolbar caption and tip, its
// check box and states — and its handler.  The window's menu and toolbars
// are declared from the table (Define_Menu, Define_Toolbar) and its
// Menu_Select events dispatched through it (Run), so a menu, a toolbar and a
// switch of command numbers cannot disagree; Check lists what does.
//
// A menu place is the texts of the popups and of the item joined by "|":
// "&File|Save peaks|Free Format".  A command whose place is the start of
// later places is their popup (a popup may carry an id, to be enabled and
// checked as a whole); "&File|-" is a separator in the File popup.  Rows are
// given in menu order.
//
//   guikit::Command_Table<My_State> t;
//   t.Add({40014, "&File|Open Pattern file (*.dat)", "Open", "Open Pattern file (*.dat)"});
//   t.Separator("&File");
//   t.Add({40005, "&File|E&xit", "Exit"});
//   t.Handle(40014, [](My_State& st, int) { Open(st); });
//   t.Define_Menu(Main_Menu);
//   t.Define_Toolbar(Main_Toolbar, "", {40014, 0, 40005});
//   ...
//   case Event_Kind::Menu_Select: t.Run(st, event.values[0]); break;
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "guikit/guikit_types.h"

namespace guikit {

struct Command {
  int id = 0;
  std::string menu{};    // the menu place; empty: on toolbars only
  std::string button{};  // the toolbar caption; empty: the tip, else the menu text
  std::string tip{};     // the button's tooltip and the menu item's hint
  bool checkable = false;
  bool checked = false, enabled = true;  // the states at the window's opening
  int image = -1;        // the icon in the toolbar's image strip, from 0
  bool toggle = false;   // a toolbar button that stays pressed while checked
};

// The table without its handlers (the declarations and the checks).
class Command_List {
 public:
  void Add(const Command& command);
  void Separator(std::string_view popup);
  const Command* Find(int id) const;
  const std::vector<Command>& Commands() const { return commands_; }

  // The kit's menu table of the places, in order.
  std::vector<Menu_Item> Menu_Items() const;
  void Define_Menu(int menu) const;
  // A toolbar of the commands named in order (0 a separator), with their
  // captions, tips and icons; the ids are remembered as reachable.
  std::vector<Toolbar_Button> Toolbar_Buttons(const std::vector<int>& ids) const;
  void Define_Toolbar(int toolbar, std::string_view image_strip, const std::vector<int>& ids);
  // A toolbar kept in the table and declared with the others by
  // Define_Toolbars (a table built once, its toolbars declared again after
  // a program's declarations were replaced).
  void Toolbar(int toolbar, const std::vector<int>& ids, std::string_view image_strip = {});
  void Define_Toolbars() const;

  bool Handled(int id) const { return handled_.count(id) != 0; }
  // What disagrees: a command of a menu item or a toolbar button without a
  // handler; a handled command in no menu or toolbar and not among
  // `reached_elsewhere` (commands a program gives itself, or from another
  // window); a toolbar naming a command the table does not declare; an id
  // declared twice.
  std::vector<std::string> Check(const std::vector<int>& reached_elsewhere = {}) const;

 protected:
  std::set<int> handled_;

 private:
  bool is_popup(std::size_t row) const;
  std::vector<Command> commands_;
  std::set<int> on_toolbars_;
  struct Kept_Toolbar {
    int id;
    std::string strip;
    std::vector<int> ids;
  };
  std::vector<Kept_Toolbar> toolbars_;
  std::vector<std::string> problems_;
};

template <class State>
class Command_Table : public Command_List {
 public:
  // The handler gets the program's state and the command picked (one
  // handler may serve several commands).
  using Handler = std::function<void(State&, int)>;

  void Handle(int id, Handler handler) {
    handlers_[id] = std::move(handler);
    handled_.insert(id);
  }
  void Handle(std::initializer_list<int> ids, const Handler& handler) {
    for (int id : ids) Handle(id, handler);
  }
  // Runs the handler of a command; false when it has none.
  bool Run(State& state, int id) const {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return false;
    it->second(state, id);
    return true;
  }

 private:
  std::map<int, Handler> handlers_;
};

}  // namespace guikit
