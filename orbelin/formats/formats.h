#pragma once
// orbelin/formats in one include.  Structure files: the front door that reads a
// structure from a CIF, SHELX, QRL or control file, the readers and writers of
// each format, multi-phase locators and the CIF and SHELX templates.

#include "orbelin/formats/atom_conventions.h"
#include "orbelin/formats/cif_items.h"
#include "orbelin/formats/cif_structure.h"
#include "orbelin/formats/cif_templates.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/pcr_phase.h"
#include "orbelin/formats/phase_locators.h"
#include "orbelin/formats/qrl_molecules.h"
#include "orbelin/formats/qrl_reader.h"
#include "orbelin/formats/qrl_writer.h"
#include "orbelin/formats/shelx_reader.h"
#include "orbelin/formats/shelx_template.h"
#include "orbelin/formats/struct_job.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/formats/template_file.h"
