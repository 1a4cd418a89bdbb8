#pragma once
// A control file saved as the user wrote it, changed only where the model
// changed.  The editor keeps the file it read (`read`) and its own writing
// of the model as read (`base`, the engine's writer after the editor's save
// steps).  A save writes the model again (`now`); the lines and values that
// are the same in `now` as in `base` are the user's, and are written as the
// file had them: the digits the user typed (104.2, not 104.199997), the
// layout (no blanks added, the classical one-pattern header), the comments,
// and the values the reader or the save steps normalise (a code numbered
// again, a cell that its Laue class ties), which the engine reads to the
// same model.  What changed is written as the writer writes it.
//
// The patch is made of lines: the data lines of `read` are paired with those
// of `base` in order (the reader reads them in the order the writer writes
// them), the lines of `base` with those of `now` (equal lines, then lines of
// the same shape between them); a value of a line that changed keeps the
// text `read` gives it when `now` still holds the value `base` holds.  A
// comment of `read` that `base` holds as it is, is the writer's heading:
// when `now` writes it otherwise (the layout changed with the model: a kind
// of calculation, a list numbered anew) the new heading stands in its
// place; the user's own comments stay.  The caller tells whether a patch reads back to the model (it reads and writes
// it again) and takes the next form when it does not.
#include <string>
#include <string_view>

namespace editor {

enum class Patch_Form {
  // The file as read with the changes: the lines the writer adds that the
  // file did not have are left out while unchanged.
  Whole,
  // The same with the writer's added data lines kept.
  With_Writer_Lines,
  // The writer's text, each value the model holds as the file had it taking
  // the file's digits (a value read as 0.3333 is not written 0.33330).
  Digits,
};

std::string Patched_Text(std::string_view read, std::string_view base, std::string_view now, Patch_Form form);

}  // namespace editor
