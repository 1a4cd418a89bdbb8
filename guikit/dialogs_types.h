#pragma once
// The control, grid, dialog and field records and the error codes of
// dialogs.h, shared with the kit's model (backend.h).  Programs include
// dialogs.h.
#include <limits>
#include <string>
#include <vector>

namespace guikit {

enum class Control {
  Label,
  Group,          // a framed group box; controls name it as their container
  Text,           // one-line text field
  Text_Block,     // multi-line text field
  Integer,        // integer field (display format "(I5)", range)
  Real,           // real field (display format "(F10.4)", range)
  Spin,           // integer spin field (range, step)
  Real_Spin,      // real spin field (format, range, step)
  Check,          // check box
  Radio,          // radio button; `radio_group` names the first button of its group
  Drop_Down,      // option list: `items`
  List,           // list box: `items`; `multiple` allows several choices
  Push_Button,
  Picture_Button,  // a push button showing `image`
  Picture,         // an image field
  Tab,             // a tab control; its pages are Page controls naming it as container
  Page,            // one page of a tab control: `label` is the tab's text
  Trackbar,        // slider over an integer range
  Progress,        // progress bar over an integer range
  Grid,            // table of typed columns (`columns`)
  Tree,            // tree view of items with identifiers (Tree_Add)
};

enum class Column_Kind { Text, Integer, Real, Check, Drop_Down, Label };
struct Grid_Column {
  std::string label{};
  Column_Kind kind = Column_Kind::Text;
  int width = 10;        // characters
  std::string format{};    // for Integer and Real columns
  std::vector<std::string> items{};  // for Drop_Down columns
};

// The heading of a grid's check-box column beside a value: ticked, the
// value is refined (the programs' refinement codes).
inline constexpr const char* Refine_Heading = "Ref";

inline constexpr double No_Limit = std::numeric_limits<double>::infinity();

struct Control_Spec {
  int id = 0;
  Control kind = Control::Label;
  std::string label{};
  int container = 0;  // the Group or Page holding it; 0 the dialog itself
  int x = 0, y = 0, width = 0, height = 0;  // dialog units; width 0: laid out by the kit
  std::string format{};                       // display format of Integer, Real, Real_Spin
  double minimum = -No_Limit, maximum = No_Limit, step = 1;
  std::vector<std::string> items{};
  std::vector<Grid_Column> columns{};
  int rows = 0;        // grid rows at loading
  int radio_group = 0;  // Radio: the id of the first button of its group (0: itself)
  bool multiple = false;
  std::string image{};  // Picture_Button, Picture: an image file (.png, .bmp)
  // Laid out by the kit: placed on the row of the control declared before it
  // (in the same container) instead of a row of its own.
  bool same_row = false;
  // When a change of the field is reported: false (the default) once the edit
  // is committed (the field loses the focus, Enter, a spin arrow, a slider let
  // go); true at every keystroke or step.
  bool continuous = false;
};

struct Dialog_Spec {
  int id = 0;
  std::string title{};
  int width = 0, height = 0;  // dialog units; 0: from the layout
  std::vector<Control_Spec> controls{};
};

enum class Dialog_Mode { Modal, Modeless, Semi_Modeless };

// Field states.
enum class Field_State { Enabled, Disabled, Read_Only, Hidden };

// Error codes of the Get_ calls.
inline constexpr int Error_None = 0;
inline constexpr int Error_No_Field = 1;
inline constexpr int Error_Bad_Number = 2;
inline constexpr int Error_Out_Of_Range = 3;
inline constexpr int Error_Wrong_Kind = 4;

}  // namespace guikit
