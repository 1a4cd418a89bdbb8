#pragma once
// orbelin/patterns in one include.  Diffraction patterns: the pattern record,
// the readers and writers of the pattern formats, reading by file name and
// operations on patterns.

#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/pattern.h"
#include "orbelin/patterns/pattern_operations.h"
#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/pattern_writers.h"
#include "orbelin/patterns/read_pattern_file.h"
