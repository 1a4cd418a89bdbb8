// The resolution-file reader on arbitrary files in every dialect (the first
// byte chooses Res and Uni), then the width look-ups of the data it read.
// Links: engine_data engine_control engine_run orbelin
#include "data_fuzz.h"
#include "engine/data/resolution.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  struct Kind {
    int res, uni;
  };
  static const Kind kinds[] = {{1, 0}, {2, 0}, {3, 0}, {-1, 0}, {4, 0}, {8, 0},
                               {4, 2}, {5, 1}, {6, 1}, {7, 1},  {1, 2}};
  const Kind k = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
  data_fuzz::Job job(2);
  job.write("inst.irf", data + 1, size - 1);
  for (int n = 1; n <= 2; ++n) {
    auto& p = job.rc.Model.pattern(n);
    p.Res = k.res;
    p.Uni = k.uni;
    p.Resolution_File = "inst.irf";
  }
  for (int n = 1; n <= 2; ++n) {
    if (!job.run([&] { engine::data::Read_Resolution_File(job.rc, n); })) return 0;
    data_fuzz::check(!job.rc.Engine_Error.flag, "the file opens");
    const auto& R = engine::data::Pattern_Resolution(job.rc, n);
    data_fuzz::check(R.Table.size() <= engine::data::Resolution_Table_Rows, "table rows");
    for (std::size_t i = 1; i < R.Table.size(); ++i)
      data_fuzz::check(R.Table[i][0] > R.Table[i - 1][0], "increasing abscissae");
    for (float x : {-1.0f, 0.5f, 20.0f, 90.0f, 1.0e4f}) {
      if (k.uni == 1)
        engine::data::Resolution_Widths_TOF(job.rc, n, 1, x);
      else
        engine::data::Resolution_Widths_CW(job.rc, n, 1 + (n == 2), 1, x, 0.1f, 0.3f, 0.9f);
    }
  }
  return 0;
}
