// The pattern-data dispatcher on arbitrary files: the first byte of the
// input chooses the data-format code (and for the PANalytical code the
// extension), the rest is the file.  A reading either stops with its
// message or leaves 1..MaxPOINT points with positive finite variances.
// Links: engine_data engine_control engine_run orbelin
#include "data_fuzz.h"
#include "engine/data/pattern_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 40000) return 0;
  static const int codes[] = {0, 1, 2, 3, 4, -4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -11, -14};
  static const char* exts[] = {".csv", ".udf", ".jcp", ".xrdml"};
  const int ins = codes[data[0] % (sizeof codes / sizeof codes[0])];
  const std::string ext = ins == 13 ? exts[(data[0] / 32) % 4] : ".dat";
  data_fuzz::Job job;
  job.write("pattern" + ext, data + 1, size - 1);
  job.rc.Data_File[0] = "pattern";
  job.rc.Data_Ext[0] = ext;
  auto& p = job.rc.Model.pattern(1);
  p.Ins = ins;
  p.Ste = data[0] % 3;
  if (!job.run([&] { engine::data::Read_Pattern_Data(job.rc, 1); })) return 0;
  data_fuzz::check(p.NPTS >= 1 && p.NPTS <= job.rc.Dims.MaxPOINT, "number of points");
  auto& A = job.rc.Arrays;
  for (int i = 1; i <= p.NPTS; ++i) {
    const float v = A.VAR(static_cast<std::size_t>(i), 1);
    data_fuzz::check(std::isfinite(v) && v > 0.0f, "variance");
    data_fuzz::check(std::isfinite(A.Y(static_cast<std::size_t>(i), 1)), "intensity");
  }
  return 0;
}
