#pragma once
// The shell that the windowed programs share around their own work: where a
// settings file lives, its replacement on disk with a warning when that
// fails, the value of a "Key = value" line, the one-line last-folder files,
// and the About box.  Each program passes its own file names, texts and
// dialog fields; the formats of its files stay its own.  The help items
// show the suite's documents through Show_Suite_Document.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace guikit {

// The folder ".zxq" of the home folder that holds the programs' settings on
// Unix: $HOME (as it is set, blanks kept) + separator + ".zxq", made when
// missing if `make` is set.
std::string Home_Settings_Folder(char separator, bool make);

// The path of the settings file `name`: on Unix in Home_Settings_Folder; on
// Windows in `suite_folder` (blanks at its end dropped), or the bare name
// (the current folder) when that is blank.  The path is composed whole,
// however long it is.
std::string Settings_File_Path(bool unix_system, std::string_view suite_folder, std::string_view name,
                               char separator, bool make_folder);

// Replaces the settings file `path` by `text` through a rename: on failure
// the old file stays as it was and a box titled `box_title` says "The
// settings file PATH could not be written: REASON".  True when written.
bool Write_Settings_File(const std::string& path, std::string_view text,
                         std::string_view box_title = "Warning Message");

// The value of a "Key = value" line: the text after the first "=", blanks at
// both ends removed; empty when there is no "=".
std::string Settings_Value(std::string_view line);

// The folder on the first line of a last-folder file, blanks at its end
// removed; empty when the file is missing or empty.  The whole line is read.
std::string Read_Last_Folder(const std::string& path);
// Writes `folder` (blanks at its end removed) as the file's one line, as
// Write_Settings_File does.
bool Write_Last_Folder(const std::string& path, std::string_view folder,
                       std::string_view box_title = "Warning Message");

// One text of an About box: the field's id and what it shows.
using About_Field = std::pair<int, std::string>;
// Loads the About dialog `dialog` over `parent`, puts the texts in their
// fields and shows it modal; `unload` then unloads it.
void Show_About_Box(int dialog, const std::vector<About_Field>& fields, int parent = 0, bool unload = true);

// The user's guide, below the suite folder (the build's bin/ and an
// installed suite's <prefix>/bin hold it).
inline constexpr std::string_view User_Guide = "docs/user-guide.md";

// Shows the suite's document `below` (such as "tolvex_htman/index.htm")
// with `viewer` (a program and its options; empty: the desktop's viewer
// for the file).  A document that is not there is named with where it was
// looked for, and the user's guide is offered in its place (Yes shows it
// with `guide_viewer`, empty: the desktop's viewer) when the suite holds
// it; a guide whose viewer cannot be started opens in the kit's own text
// window.  A viewer that cannot be found is said in one line.
void Show_Suite_Document(std::string_view suite_folder, std::string_view below,
                         const std::vector<std::string>& viewer,
                         const std::vector<std::string>& guide_viewer = {});

}  // namespace guikit
