#pragma once
// orbelin/tables in one include.  Tabulated data: elements, X-ray and magnetic
// form factors, anomalous dispersion, the space-group settings, setting
// transformations, standard generators and Wyckoff positions.

#include "orbelin/tables/anomalous_table.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/tables/setting_transf_table.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/tables/standard_generators.h"
#include "orbelin/tables/wyckoff_table.h"
#include "orbelin/tables/xray_ff_table.h"
