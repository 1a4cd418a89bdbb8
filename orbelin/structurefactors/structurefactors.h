#pragma once
// orbelin/structurefactors in one include.  Structure factors: the scattering
// set-up of an atom list, the list tables and sums of a reflection list, the
// structure factor of one reflection with its derivatives, the phase-sum
// kernel, the module state and the reports.

#include "orbelin/structurefactors/list_sums.h"
#include "orbelin/structurefactors/list_tables.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/structurefactors/phase_sums.h"
#include "orbelin/structurefactors/reports.h"
#include "orbelin/structurefactors/scattering_setup.h"
#include "orbelin/structurefactors/single_reflection.h"
