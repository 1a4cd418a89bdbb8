/*
 * Fills the current instrument with one of two built-in diffractometers, Laue or four-circle, and
 * then sets the orientation. The branch on laue sets what differs, including the first motor and
 * the pixel counts; the lines after it set what both share and size the efficiency table from
 * those counts, so they must follow it.
 */
#include "orbelin/instrument/current_instrument.h"

namespace orbelin::instrument {

void Set_Default_Diffractometer(bool laue, std::optional<std::array<float, 2>> wave_limits) {
  Current_Instrm_Type& c = Current_Instrm;
  // Motor tables cleared, setting vectors, offsets.
  c.ang_names = {};
  c.ang_limits = {};
  c.disp_names = {};
  c.disp_limits = {};
  c.disp_offsets = {};
  c.num_disp = 0;
  c.setting = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  c.det_offsets = {0, 0, 0};
  float wave;
  if (laue) {
    c.info = "Default Laue diffractrometer";
    c.name = "LaueDiff";
    c.geom = "Laue";
    c.igeom = 3;
    c.wave_min = wave_limits ? (*wave_limits)[0] : 0.7f;
    c.wave_max = wave_limits ? (*wave_limits)[1] : 5.5f;
    wave = 2.0f;
    c.horiz_size = 256.0f;
    c.vert_size = 198.0f;
    c.horiz_pixels = 2560;
    c.vert_pixels = 1980;
    c.anode_gap = c.cathode_gap = 0.0f;
    c.ang_names[0] = "Gamma";
    c.ang_limits[0] = {2.0f, 175.0f};
  } else {
    // This branch neither uses wave_limits nor assigns wave_min and wave_max, so the limits
    // already in the record stay.
    c.info = "Default 4-cercles diffractrometer";
    c.name = "4C-Diff";
    c.geom = std::string("4C-Diff High-Chi, Eulerian cradle").substr(0, 15);
    c.igeom = 2;
    wave = 0.71f;
    c.horiz_size = c.vert_size = 64.0f;
    c.horiz_pixels = c.vert_pixels = 32;
    c.anode_gap = c.cathode_gap = 2.0f;
    c.ang_names[0] = "2Theta";
    c.ang_limits[0] = {2.0f, 130.0f};
  }
  c.bl_frame = "z-up";
  c.dist_units = "mm";
  c.angl_units = "deg";
  c.det_type = "Flat_rect";
  c.ipsd = 2;
  c.dist_det = 488.0f;
  c.num_ang = 4;
  c.ang_names[1] = "Omega";
  c.ang_names[2] = "Chi";
  c.ang_names[3] = "Phi";
  c.ang_limits[1] = {1.0f, 49.0f};
  c.ang_limits[2] = {77.0f, 202.0f};
  c.ang_limits[3] = {-180.0f, 180.0f};
  c.det_alphas.clear();
  c.det_alphas.resize(c.horiz_pixels, c.vert_pixels, 1.0f);
  const Mat3F ub{{{-0.0989455f, 0.0045075f, -0.1588914f},
                  {0.0671905f, -0.1487497f, -0.0460609f},
                  {-0.1005396f, -0.0642365f, 0.0607861f}}};
  // No setting is passed, which agrees with the identity stored in c.setting above. The
  // determinant of ub is about 0.0043, well above the 1e-5 limit, so the matrix is accepted.
  Set_Current_Instrm_UB(wave, ub);
  Instrm_Set = true;
}

}  // namespace orbelin::instrument
