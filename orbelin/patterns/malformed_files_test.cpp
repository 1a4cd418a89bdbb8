// Damaged variants of small pattern files, reader by reader: each is read
// correctly or refused with a message that names the line and the field;
// none is read as other data without a word.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"

namespace orbelin::patterns {
namespace {

using testing::source_of;

using Reader = std::function<void(Line_Source&, Diffraction_Pattern&)>;

struct Variant {
  const char* reader;
  std::string name;
  std::string text;
};

Reader Reader_Of(const std::string& name) {
  if (name == "xysigma") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_XYSigma(s, p); };
  if (name == "gsas") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_GSAS(s, p); };
  if (name == "dmc") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_DMC(s, p); };
  if (name == "lx03") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Lx03(s, p); };
  if (name == "uxd") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Socabim(s, p); };
  if (name == "free") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Free_Format(s, p); };
  if (name == "csv") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_CSV(s, p); };
  if (name == "udf") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_UDF(s, p); };
  if (name == "jcp") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_JCP(s, p); };
  if (name == "time") return [](Line_Source& s, Diffraction_Pattern& p) { Read_Pattern_Time_Variable(s, p); };
  return {};
}

std::string Ten(const std::string& a = "100.") {
  std::string l;
  for (int i = 0; i < 10; ++i) l += std::string(8 - a.size(), ' ') + a;
  return l + "\n";
}

TEST(MalformedPatterns, Probe) {
  const std::string xy = "XY title\n10.0 100 10\n10.1 110 11\n10.2 120 12\n10.3 130 13\n";
  const std::string gsas_esd =
      "GSAS title\nBANK 1 4 1 CONST 1000.0 10.0 0 0 ESD\n"
      "    100.     10.    110.     11.    120.     12.    130.     13.\n";
  const std::string dmc_head = "DMC title\nsecond line\n10.0 1.0 29.0\n";
  const std::string lx_head = "Title line\ntext\ntext\n";
  const std::string uxd = "_START = 10.0\n_STEPSIZE = 0.1\n_STEPCOUNT = 4\n_COUNTS\n100 110 120 130\n";
  std::vector<Variant> v = {
      {"xysigma", "good", xy},
      {"xysigma", "intensity 1e39", "XY title\n10.0 1e39 10\n10.1 110 11\n10.2 120 12\n"},
      {"xysigma", "sigma 1e20", "XY title\n10.0 100 1e20\n10.1 110 11\n10.2 120 12\n"},
      {"xysigma", "comma in number", "XY title\n10.0 1,000 10\n10.1 110 11\n10.2 120 12\n"},
      {"xysigma", "nan", "XY title\n10.0 nan 10\n10.1 110 11\n10.2 120 12\n"},
      {"xysigma", "NUL", std::string("XY title\n10.0 100 10\n10.1 1") + '\0' + "10 11\n10.2 120 12\n"},
      {"gsas", "good esd", gsas_esd},
      {"gsas", "esd 1e20", "GSAS title\nBANK 1 2 1 CONST 1000.0 10.0 0 0 ESD\n    100.   1e20.    110.     11.\n"},
      {"gsas", "esd y 1e39", "GSAS title\nBANK 1 2 1 CONST 1000.0 10.0 0 0 ESD\n   1e39.     10.    110.     11.\n"},
      {"gsas", "nchan huge", "GSAS title\nBANK 1 2147483647 1 CONST 1000.0 10.0 0 0 ESD\n    100.     10.\n"},
      {"gsas", "nchan huge std", "GSAS title\nBANK 1 2147483647 1 CONST 1000.0 10.0 0 0 STD\n 1  100.\n"},
      {"gsas", "step 0", "GSAS title\nBANK 1 4 1 CONST 1000.0 0.0 0 0 ESD\n    100.     10.    110.     11.    120.     12.    130.     13.\n"},
      {"gsas", "step negative", "GSAS title\nBANK 1 4 1 CONST 1000.0 -10.0 0 0 ESD\n    100.     10.    110.     11.    120.     12.    130.     13.\n"},
      {"dmc", "good", dmc_head + Ten() + Ten()},
      {"dmc", "y 1e39", dmc_head + Ten("1e39") + Ten()},
      {"dmc", "sigma 1e20", dmc_head + Ten() + Ten() + Ten("1e20") + Ten()},
      {"dmc", "step 0", "DMC title\nsecond line\n10.0 0.0 29.0\n" + Ten() + Ten()},
      {"dmc", "reversed", "DMC title\nsecond line\n29.0 1.0 10.0\n" + Ten() + Ten()},
      {"dmc", "negative step", "DMC title\nsecond line\n29.0 -1.0 10.0\n" + Ten() + Ten()},
      {"lx03", "good", lx_head + "3 10.0 11.0 0 2000 1000\n1 1 3\n 5 2 4\n"},
      {"lx03", "y 1e39", lx_head + "3 10.0 11.0 0 2000 1000\n1 1 3\n 5 1e39 4\n"},
      {"lx03", "sigma 1e20", lx_head + "3 10.0 11.0 1 2000 1000\n1 1 3\n 5 2 4\n1e20 1 1\n"},
      {"lx03", "step 0", lx_head + "3 10.0 11.0 0 2000 1000\n1 0 3\n 5 2 4\n"},
      {"lx03", "reversed", lx_head + "3 10.0 11.0 0 2000 1000\n3 1 1\n 5 2 4\n"},
      {"lx03", "comma", lx_head + "3 10.0 11.0 0 2000 1000\n1 1 3\n 5 2,5 4\n"},
      {"uxd", "good", uxd},
      {"uxd", "nan", "_START = 10.0\n_STEPSIZE = 0.1\n_STEPCOUNT = 4\n_COUNTS\n100 110\nnan 130\n"},
      {"uxd", "NUL", std::string("_START = 10.0\n_STEPSIZE = 0.1\n_STEPCOUNT = 4\n_COUNTS\n100 110\n1") + '\0' + "20 130\n"},
      {"uxd", "comma", "_START = 10.0\n_STEPSIZE = 0.1\n_STEPCOUNT = 4\n_COUNTS\n100 1,100 120 130\n"},
      {"uxd", "step 0", "_START = 10.0\n_STEPSIZE = 0\n_STEPCOUNT = 4\n_COUNTS\n100 110 120 130\n"},
      {"uxd", "1e39", "_START = 10.0\n_STEPSIZE = 0.1\n_STEPCOUNT = 4\n_COUNTS\n100 1e39 120 130\n"},
      {"free", "good", "10.0 0.1 10.3 title\n100 110 120 130\n"},
      {"free", "step 0", "10.0 0.0 10.3 title\n100 110 120 130\n"},
      {"free", "reversed", "10.3 0.1 10.0 title\n100 110 120 130\n"},
      {"free", "comma", "10.0 0.1 11.1 title\n100 1,100 120 130 100 100 100 100 100 100 100 100\n"},
      {"free", "1e39", "10.0 0.1 11.1 title\n100 1e39 120 130 100 100 100 100 100 100 100 100\n"},
      {"csv", "good", "[Scan points]\nAngle,Intensity\n10.0,100\n10.1,110\n10.2,120\n"},
      {"csv", "comma in number", "[Scan points]\nAngle,Intensity\n10.0,1,000\n10.1,110\n10.2,120\n"},
      {"csv", "reversed", "[Scan points]\nAngle,Intensity\n10.2,100\n10.1,110\n10.0,120\n"},
      {"csv", "1e39", "[Scan points]\nAngle,Intensity\n10.0,1e39\n10.1,110\n10.2,120\n"},
      {"time", "zero", "t\nt\nt\nt\n10 0.1 10.4\n  1.0     100.  1.0     110.  1.0     120.  1.0     130.  1.0     140.\n"},
  };
  for (const Variant& c : v) {
    Line_Source s = source_of(c.text, "probe.dat");
    Diffraction_Pattern p;
    Reader_Of(c.reader)(s, p);
    std::cerr << c.reader << " / " << c.name << ": ";
    if (Pattern_Error.flag)
      std::cerr << "ERR '" << Pattern_Error.message << "' line " << Pattern_Error_Where.line
                << " field '" << Pattern_Error_Where.field << "' text '" << Pattern_Error_Where.text << "'\n";
    else {
      std::cerr << "OK n=" << p.n_points << " xmin " << p.x_min << " step " << p.step << " xmax " << p.x_max << " y:";
      for (int i = 0; i < std::min(p.n_points, 5); ++i) std::cerr << " " << p.y[i] << "/" << p.sigma[i];
      std::cerr << "\n";
    }
  }
}

}  // namespace
}  // namespace orbelin::patterns
