// The reflection-file reader on arbitrary files: the first byte chooses Irf
// (1 to 3), the magnetic kind and a propagation vector.  A reading either
// stops with its message or leaves its slots within the arrays, in order.
// Links: engine_data engine_control engine_run orbelin
#include "data_fuzz.h"
#include "engine/data/reflection_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  data_fuzz::Job job;
  job.write("fuzz1.hkl", data + 1, size - 1);
  job.rc.Data_File[0] = "fuzz";
  job.phase("P 4/m m m", 4.0f, 6.0f);
  auto& m = job.rc.Model;
  auto& ph = m.phase(1);
  auto& pp = m.phase_pattern(1, 1);
  pp.Irf = 1 + data[0] % 3;
  pp.Npr = 5;
  ph.Jbt = (data[0] & 8) != 0 ? 1 : (data[0] & 16) != 0 ? 2 : 0;
  if ((data[0] & 32) != 0) {
    ph.Nvk = 1;
    ph.Vectors.resize(1);
    ph.Vectors[0].K = {0.0f, 0.0f, 0.5f};
  }
  m.pattern(1).Thmax = 120.0f;
  if (!job.run([&] { engine::data::Generate_Reflections(job.rc, 1, job.rc.Dims.MaxREFLX, 1); }))
    return 0;
  data_fuzz::check(pp.Reflection_Count >= 0 && pp.Reflection_Count <= job.rc.Dims.MaxREFLX,
                   "slots");
  auto& A = job.rc.Arrays;
  for (int r = 2; r <= pp.Reflection_Count; ++r)
    data_fuzz::check(!(A.REFS(static_cast<std::size_t>(r), engine::model::Refs_Column::Position, 1) <
                       A.REFS(static_cast<std::size_t>(r - 1), engine::model::Refs_Column::Position, 1)),
                     "sorted positions");
  return 0;
}
