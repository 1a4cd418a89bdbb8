#pragma once
// orbelin/magnetic in one include.  Magnetic structures: the magnetic
// records, magnetic space groups as a magnetic CIF describes them and their
// structure, Shubnikov groups, the k-vector symmetry of a cell choice, the
// magnetic CIF reader and writer, the magnetic phase block of a structure
// file and the reports of a magnetic structure.

#include "orbelin/magnetic/cell_choice.h"
#include "orbelin/magnetic/group_reduction.h"
#include "orbelin/magnetic/magnetic_group.h"
#include "orbelin/magnetic/magnetic_records.h"
#include "orbelin/magnetic/mcif_reader.h"
#include "orbelin/magnetic/mcif_writer.h"
#include "orbelin/magnetic/phase_block.h"
#include "orbelin/magnetic/shubnikov.h"
#include "orbelin/magnetic/structure_report.h"
