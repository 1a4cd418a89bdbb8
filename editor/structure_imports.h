#pragma once
// A control model started from a crystal structure: a SHELX instruction or
// result file, a CIF, or a keyword file (title, cell, spgr, atom).  Each
// import replaces the model by one pattern and one phase holding the
// structure's title, cell, space group and atoms; everything else keeps the
// defaults of a reset model.
#include <string>

#include "editor/editor_state.h"

namespace editor {

// The file dialogs of the three imports; the chosen file becomes the code of
// the control file (its path without extension) and is imported.
void Select_Shelx_Structure_File(Editor& ed);
void Select_Cif_Structure_File(Editor& ed);
void Select_Ascii_Structure_File(Editor& ed);

// The imports of a named file.  False, with the model untouched, when the
// file is missing, has no lines or (keyword files) has no cell of six
// numbers; a box says why.
bool Import_Shelx_Structure(Editor& ed, const std::string& file);
bool Import_Cif_Structure(Editor& ed, const std::string& file);
bool Import_Keyword_Structure(Editor& ed, const std::string& file);

}  // namespace editor
