// The further parameters of a phase after a cycle: mode amplitudes bounded
// and reported with the nullify note, TLS headings, and the call for
// pattern 1 that reports them.
#include "engine/results/mode_results.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/refine/test_support_test.h"
#include "engine/results/shifts.h"

namespace engine::results {
namespace {

using refine::testing::Scratch_Folder;
using refine::testing::Test_Context;

std::string text_of(std::fstream& s) {
  s.flush();
  s.seekg(0);
  std::stringstream t;
  t << s.rdbuf();
  s.clear();
  return t.str();
}

struct Further_Context : Test_Context {
  Scratch_Folder dir;
  explicit Further_Context(int npatt) : Test_Context(npatt, 1) {
    for (int ch : {run::Listing_Channel, run::Summary_Channel, run::Rpa_Channel})
      rc.Channels[ch] = std::make_shared<std::fstream>((dir.path / ("f" + std::to_string(ch))).string(),
                                                       std::ios::in | std::ios::out | std::ios::trunc);
    rc.Model.Rpa = 1;
  }
  std::string channel(int ch) { return text_of(*rc.Channels[ch]); }
};

// Value and sigma of one amplitude, with the phase's maximum amplitude:
// the value written (and kept in the model) and the summary's note.
TEST(FurtherResults, AmplitudesBoundedAndNoted) {
  struct Case {
    float value, sigma, max;
    bool max_given;
    float kept;
    bool note;
  };
  const Case cases[] = {
      {0.05f, 0.03f, 2.0f, false, 0.05f, true},    // r = 1.2
      {0.05f, 0.02f, 2.0f, false, 0.05f, false},   // r = 0.8
      {0.08f, 0.5f, 2.0f, false, 0.08f, false},    // not below 0.07
      {-0.7f, 0.01f, 0.5f, true, -0.5f, false},    // clamped to -A
      {0.9f, 0.01f, 0.5f, false, 0.9f, false},     // no bound asked for
      {0.00005f, 0.01f, 2.0f, false, 0.00005f, false},  // too small for the ratio
  };
  for (const Case& c : cases) {
    Further_Context t(1);
    model::PCR_Model& m = t.rc.Model;
    model::Phase_Record& ph = m.phase(1);
    ph.Jbt = 6;
    ph.Furth = 1;
    ph.Amplitudes = {{"GM4-_1", {}}};
    ph.Max_Amplitude = c.max;
    ph.Max_Amplitude_Given = c.max_given;
    m.phase_pattern(1, 1).Contribution = 1;
    const int k = model::Slot_Number(model::Phase_Slot::Further);
    m.phase_pattern(1, 1).slot_at(k).value = c.value;
    Cycle_Results_State& st = Cycle_Results(t.rc);
    st.Slot_Shift.assign(model::MPAR + 1, 0.0f);
    st.Slot_Sigma.assign(model::MPAR + 1, 0.0f);
    st.Slot_Shift[static_cast<std::size_t>(k)] = 0.001f;
    st.Slot_Sigma[static_cast<std::size_t>(k)] = c.sigma;
    Write_Further_Results(t.rc, 1, 1, true, true);
    EXPECT_EQ(m.phase_pattern(1, 1).slot_at(k).value, c.kept);
    const std::string l = t.channel(run::Listing_Channel), s = t.channel(run::Summary_Channel), r = t.channel(run::Rpa_Channel);
    EXPECT_NE(l.find(" => Amplitudes of symmetry modes ==>\n        Name             Value         Shift         Sigma\n"),
              std::string::npos);
    char v[64];
    std::snprintf(v, sizeof v, "%14.6f", static_cast<double>(c.kept));
    EXPECT_NE(l.find("    GM4-_1        " + std::string(v)), std::string::npos) << l;
    EXPECT_NE(r.find("GM4-_1        " + std::string(v)), std::string::npos) << r;
    EXPECT_EQ(s.find(" => Amplitude candidate to be nullified") != std::string::npos, c.note) << c.value << " " << c.sigma;
  }
}

// The report belongs to the call for pattern 1: a phase that takes no part
// in pattern 1 has its further parameters neither bounded nor reported, in
// any call.  A TLS phase gets its own headings; the record file gets the
// values only with the summary (once a run, not every cycle).
TEST(FurtherResults, PatternOneTlsHeadingsAndRecordFile) {
  for (const bool in_pattern_one : {false, true}) {
    SCOPED_TRACE(in_pattern_one);
    Further_Context t(2);
    model::PCR_Model& m = t.rc.Model;
    model::Phase_Record& ph = m.phase(1);
    ph.Jbt = 4;
    ph.Furth = 1;
    ph.Further = {{"T11"}};
    ph.Max_Amplitude = 0.5f;
    ph.Max_Amplitude_Given = true;
    m.phase_pattern(1, 1).Contribution = in_pattern_one ? 1 : 0;
    m.phase_pattern(1, 2).Contribution = 1;
    const int k = model::Slot_Number(model::Phase_Slot::Further);
    for (int n : {1, 2}) m.phase_pattern(1, n).slot_at(k).value = 0.9f;
    Cycle_Results_State& st = Cycle_Results(t.rc);
    st.Slot_Shift.assign(model::MPAR + 1, 0.0f);
    st.Slot_Sigma.assign(model::MPAR + 1, 0.0f);
    Write_Further_Results(t.rc, 2, 1, true, true);
    EXPECT_EQ(t.channel(run::Listing_Channel), "");
    EXPECT_EQ(m.phase_pattern(1, 2).slot_at(k).value, 0.9f);
    if (!in_pattern_one) continue;
    Write_Further_Results(t.rc, 1, 1, true, false);
    EXPECT_EQ(m.phase_pattern(1, 1).slot_at(k).value, 0.5f);
    EXPECT_EQ(t.channel(run::Rpa_Channel), "");
    Write_Further_Results(t.rc, 1, 1, true, true);
    const std::string l = t.channel(run::Listing_Channel), s = t.channel(run::Summary_Channel);
    EXPECT_NE(l.find(" => TLS parameters ==>\n     Name            Value         Shift         Sigma\n"), std::string::npos) << l;
    EXPECT_NE(s.find(" => TLS parameters  ==>\n        Name               Value         Sigma\n"), std::string::npos) << s;
    EXPECT_NE(s.find("     T11                 0.500000      0.000000\n\n \n"), std::string::npos) << s;
    EXPECT_EQ(t.channel(run::Rpa_Channel), "T11                 0.500000      0.000000\n");
  }
}

}  // namespace
}  // namespace engine::results
