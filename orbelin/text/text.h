#pragma once
// orbelin/text in one include.  Text: the basic string routines, Fortran-style
// edit descriptors, free-format and list-directed input, small parsers of
// crystallographic input, text files held in memory, files replaced through a
// temporary file renamed over them, binary records of the map files, the
// working folder and the refinement programs' version text.

#include "orbelin/text/binary_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "orbelin/text/work_directory.h"
