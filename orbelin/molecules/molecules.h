#pragma once
// orbelin/molecules in one include.  Molecules: the molecule record, its
// coordinate descriptions and their conversions, Z-matrices and connectivity,
// reference frames and orientation, formulas, free atoms, molecular crystals,
// their readers and reports.

#include "orbelin/molecules/atom_lists.h"
#include "orbelin/molecules/connectivity.h"
#include "orbelin/molecules/conversion_frame.h"
#include "orbelin/molecules/conversions.h"
#include "orbelin/molecules/formula.h"
#include "orbelin/molecules/frame_geometry.h"
#include "orbelin/molecules/free_atoms.h"
#include "orbelin/molecules/molecular_crystal.h"
#include "orbelin/molecules/molecule.h"
#include "orbelin/molecules/molecule_readers.h"
#include "orbelin/molecules/molecule_report.h"
#include "orbelin/molecules/orientation.h"
#include "orbelin/molecules/reference_frame.h"
#include "orbelin/molecules/zmatrix_atom.h"
