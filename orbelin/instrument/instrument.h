#pragma once
// orbelin/instrument in one include.  Instruments and their data: the current
// diffractometer, its frames and setting angles, orientation matrices,
// azimuthal settings, area detectors, detector calibration, and the numor files
// of the powder and single-crystal instruments with their readers and the
// detector image of a frame.

#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/azimuth_settings.h"
#include "orbelin/instrument/calibration.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/diffractometer_frames.h"
#include "orbelin/instrument/frame_image.h"
#include "orbelin/instrument/numor_blocks.h"
#include "orbelin/instrument/numor_info.h"
#include "orbelin/instrument/numor_location.h"
#include "orbelin/instrument/numor_records.h"
#include "orbelin/instrument/orientation_matrices.h"
#include "orbelin/instrument/powder_patterns.h"
#include "orbelin/instrument/powder_readers.h"
#include "orbelin/instrument/setting_angles.h"
#include "orbelin/instrument/sxtal_readers.h"
