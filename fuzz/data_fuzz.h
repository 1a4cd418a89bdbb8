// Shared body of the data-input fuzz targets: a job context with a reset
// control model and small work arrays in a scratch folder, the input
// written there as the file the reader opens, a stop hook that throws (a
// stop is a refusal with its message, never a crash) and the invariants
// checked after a reading that did not stop.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/control/model.h"
#include "engine/run/allocation.h"
#include "engine/run/run_context.h"
#include "engine/run/work_arrays.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"

namespace data_fuzz {

using namespace engine::run;
using namespace engine::model;

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

inline const std::string& scratch_folder() {
  static const std::string folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "data_fuzz_XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    check(made != nullptr, "scratch folder");
    return std::string(made) + "/";
  }();
  return folder;
}

struct Job {
  Run_Context rc;
  std::ostringstream out;
  std::istringstream in;
  Job(int npatt = 1) {
    rc.Console_Out = &out;
    rc.Console_In = &in;
    rc.Work_Folder = scratch_folder();
    rc.Code = "fuzz";
    rc.Stop = [](int status) { throw Program_Stop{status}; };
    rc.Model.NPATT = npatt;
    engine::control::Reset_PCR_Model(rc);
    rc.Dims.MaxPOINT = 2000;
    rc.Dims.MaxREFLX = 300;
    rc.Dims.MaxPARAM = 20;
    rc.Dims.MaxOVERL = 20;
    Allocate_Refinement_Arrays(rc);
  }
  void write(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream(scratch_folder() + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  void phase(const char* symbol, float a, float c) {
    Phase_Record& ph = rc.Model.phase(1);
    orbelin::crystal::Build_Crystal_Cell({a, a, c}, {90, 90, 90}, ph.Cell);
    ph.Symbol = symbol;
    orbelin::symmetry::Set_SpaceGroup(symbol, ph.Spg);
    const auto& G = ph.Cell.GR;
    const float metric[6] = {G[0][0], G[1][1], G[2][2], 2 * G[1][2], 2 * G[0][2], 2 * G[0][1]};
    for (int i = 0; i < 6; ++i) rc.Model.phase_pattern(1, 1).slot(Phase_Slot::Cell_A + i).value = metric[i];
  }
  // Runs the reading; false when it stopped.
  template <class F>
  bool run(F&& f) {
    try {
      f();
      return true;
    } catch (const Program_Stop&) {
      return false;
    }
  }
};

}  // namespace data_fuzz
