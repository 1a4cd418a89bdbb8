// The engine's own fixed layouts (the 400-cell scan, the blocked scan with
// its calibration code and the x, intensity, deviation triples) on
// arbitrary files, the first byte choosing the layout.
// Links: engine_data engine_control engine_run orbelin
#include "data_fuzz.h"
#include "engine/data/pattern_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 40000) return 0;
  static const int codes[] = {2, -4, 7};
  data_fuzz::Job job;
  job.write("layout.dat", data + 1, size - 1);
  job.rc.Data_File[0] = "layout";
  job.rc.Data_Ext[0] = ".dat";
  auto& p = job.rc.Model.pattern(1);
  p.Ins = codes[data[0] % 3];
  if (!job.run([&] { engine::data::Read_Pattern_Data(job.rc, 1); })) return 0;
  data_fuzz::check(p.NPTS >= 1 && p.NPTS <= job.rc.Dims.MaxPOINT, "number of points");
  auto& A = job.rc.Arrays;
  for (int i = 1; i <= p.NPTS; ++i) {
    const float v = A.VAR(static_cast<std::size_t>(i), 1);
    data_fuzz::check(std::isfinite(v) && v > 0.0f, "variance");
  }
  data_fuzz::check(std::isfinite(p.Cnorm), "variance scale");
  return 0;
}
