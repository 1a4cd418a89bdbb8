/*
 * Turns the job statements of a text into a Struct_Job in two passes. The first sorts line indices
 * by keyword, which fixes the counts; the arrays are then sized and zeroed, and the second pass
 * fills them by position. Pattern lines go through the free-format reader and then Derive_Pattern,
 * which puts defaults in place of absent numbers and computes the limits in sin(theta)/lambda, Q
 * and d. Entry k of the per-pattern arrays therefore belongs to the k-th PATT_ line, whatever
 * number that line carries.
 */
#include "orbelin/formats/struct_job.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "orbelin/formats/format_error.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float deg = pi / 180.0f;
constexpr float infinity = std::numeric_limits<float>::infinity();

// The size test comes first because substr throws when its start lies beyond the end; a length
// that runs past the end is simply clipped.
std::string Cut(std::string_view text, std::size_t from, std::size_t length) {
  if (from >= text.size()) return "";
  return std::string(text::Trim_Right(text.substr(from, length)));
}

// From s = 1/(2d); s = 0, as at 2theta = 0, gives an unbounded d.
float Half_Over(float s) { return s == 0.0f ? infinity : 0.5f / s; }

// Sets the limits of pattern k from its kind and numbers.
void Derive_Pattern(Struct_Job& job, std::size_t k, const std::string& kind,
                    std::array<float, 5> p) {
  // Kinds are compared on exactly nine characters: "NEUT_TOF" gains a blank and "XRAY_2THETA" is
  // cut to "XRAY_2THE". A kind that matches no branch leaves the limits at zero.
  std::string key = text::Upper_Case(kind).substr(0, 9);
  key.resize(9, ' ');
  if (key == "XRAY_2THE" || key == "NEUT_2THE" || key == "XRAY_SXTA" || key == "NEUT_SXTA") {
    if (p[0] <= 1.0e-6f) p[0] = 1.5405f;
    if (p[1] <= 1.0e-6f) {
      p[1] = p[0];
      p[2] = 0.0f;
    }
    if (p[4] <= p[3]) p[4] = 120.0f;
    job.Wavelengths[k] = {p[0], p[1]};
    job.Wavelength_Ratio[k] = p[2];
    job.Two_Theta_Limits[k] = {p[3], p[4]};
    // The lower limit uses the first wavelength and the upper the second. For 120 degrees and
    // 1.5405, s = sin(60) / 1.5405 = 0.5622 and the smallest d is 0.5 / 0.5622 = 0.889; the pair
    // is swapped for d because d falls as s grows.
    const Limits s{std::sin(0.5f * p[3] * deg) / p[0], std::sin(0.5f * p[4] * deg) / p[1]};
    job.Sinthl_Limits[k] = s;
    job.Q_Limits[k] = {4.0f * pi * s[0], 4.0f * pi * s[1]};
    job.D_Limits[k] = {Half_Over(s[1]), Half_Over(s[0])};
  } else if (key == "NEUT_TOF ") {
    // Here p holds dtt1, dtt2 and the time limits. An upper limit not above the lower becomes
    // twice the lower's absolute value, so 5000 and 0 give 5000 to 10000.
    if (p[0] <= 1.0e-6f) p[0] = 1000.0f;
    if (p[3] <= p[2]) p[3] = 2.0f * std::fabs(p[2]);
    job.Dtt1[k] = p[0];
    job.Dtt2[k] = p[1];
    job.Tof_Limits[k] = {p[2], p[3]};
    const Limits d{Tof_To_D(p[2], p[0], p[1]), Tof_To_D(p[3], p[0], p[1])};
    job.D_Limits[k] = d;
    const Limits s{Half_Over(d[1]), Half_Over(d[0])};
    job.Sinthl_Limits[k] = s;
    job.Q_Limits[k] = {4.0f * pi * s[0], 4.0f * pi * s[1]};
  } else if (key == "XRAY_ENER") {
    if (p[0] <= 1.0e-6f) p[0] = 12.4f;
    job.Dtt1[k] = p[0];
    job.Dtt2[k] = 0.0f;
    // Stored before the defaults below, so this array keeps zeros as read while d and s use 0.01
    // and 2.
    job.Energy_Limits[k] = {p[2], p[3]};
    if (p[2] <= 1.0e-5f) p[2] = 0.01f;
    if (p[3] <= 1.0e-5f) p[3] = 2.0f;
    job.D_Limits[k] = {p[0] / p[3], p[0] / p[2]};
    const Limits s{0.5f * p[2] / p[0], 0.5f * p[3] / p[0]};
    job.Sinthl_Limits[k] = s;
    job.Q_Limits[k] = {4.0f * pi * s[0], 4.0f * pi * s[1]};
  }
}

}  // namespace

void Reset_Struct_Job(Struct_Job& job) { job = Struct_Job{}; }

float Tof_To_D(float tof, float dtt1, float dtt2) {
  // d = 2 TOF / (dtt1 + sqrt(dtt1^2 + 4 dtt2 TOF)): the positive root without
  // the cancellation of the textbook form, and TOF/dtt1 for dtt2 = 0.
  const double disc = std::max(0.0, double(dtt1) * dtt1 + 4.0 * double(dtt2) * tof);
  // For TOF 5000, dtt1 1000 and dtt2 10 the square root is 1095.4 and d = 10000 / 2095.4 = 4.772.
  const double den = dtt1 + std::sqrt(disc);
  if (den == 0.0) return 0.0f;
  return static_cast<float>(2.0 * tof / den);
}

void Read_Struct_Job(std::span<const std::string> lines, int first, int last, Struct_Job& job) {
  Reset_Struct_Job(job);
  text::Init_Free_Format_Reader(first + 1);
  job.Job_Title = " General Job: Orbelin";

  std::vector<int> phase_lines, command_lines, pattern_lines;
  const int end = std::min(last, static_cast<int>(lines.size()) - 1);
  for (int i = std::max(first, 0); i <= end; ++i) {
    const std::string line = text::Upper_Case(text::Adjust_Left(lines[i])).substr(0, 120);
    if (line.compare(0, 5, "TITLE") == 0)
      job.Job_Title = Cut(line, 6, 114);
    else if (line.compare(0, 6, "PHASE_") == 0)
      phase_lines.push_back(i);
    else if (line.compare(0, 4, "CMDL") == 0)
      command_lines.push_back(i);
    else if (line.compare(0, 5, "PATT_") == 0)
      pattern_lines.push_back(i);
    // NPATT has no lasting effect: the patterns are the PATT_ lines.
  }

  // At least one phase and one pattern are counted, so index 0 exists for the defaults filled in
  // below.
  job.Phase_Count = std::max<int>(1, static_cast<int>(phase_lines.size()));
  job.Pattern_Count = std::max<int>(1, static_cast<int>(pattern_lines.size()));
  job.Command_Count = static_cast<int>(command_lines.size());
  const std::size_t np = static_cast<std::size_t>(job.Pattern_Count);
  job.Pattern_Kind.assign(np, "");
  for (auto* v : {&job.Sinthl_Limits, &job.Q_Limits, &job.D_Limits, &job.Two_Theta_Limits,
                  &job.Energy_Limits, &job.Tof_Limits, &job.Wavelengths})
    v->assign(np, Limits{0.0f, 0.0f});
  for (auto* v : {&job.Wavelength_Ratio, &job.Dtt1, &job.Dtt2}) v->assign(np, 0.0f);
  job.Phase_Name.assign(static_cast<std::size_t>(job.Phase_Count), "");
  job.Command_Line.assign(command_lines.size(), "");

  if (pattern_lines.empty()) {
    job.Pattern_Kind[0] = "XRAY_2THE";
    Derive_Pattern(job, 0, "XRAY_2THE", {1.5405f, 1.5405f, 0.0f, 0.0f, 120.0f});
  }
  for (std::size_t k = 0; k < pattern_lines.size(); ++k) {
    const int i = pattern_lines[k];
    std::string data = Cut(text::Upper_Case(text::Adjust_Left(lines[i])).substr(0, 120), 7, 113);
    std::string format;
    text::Read_Free_Format_Line(nullptr, data, "9fffff", format);
    std::string kind;
    std::array<float, 5> p{};
    // The format is used only if it was built without error; the message below comes from
    // whichever step failed.
    bool ok = text::FreeFormat_Error.error_code == 0 &&
              text::Read_Formatted(data, format, {&kind, &p[0], &p[1], &p[2], &p[3], &p[4]});
    if (!ok) {
      std::string why = text::FreeFormat_Error.error_code != 0
                            ? std::string(text::Trim_Right(text::FreeFormat_Error.report[0]))
                            : text::Edit_Error.message;
      Keep_First_Format_Error(
          " Error reading a pattern statement of the job: " + text::Adjust_Left(why), i, "PATT_");
      // The entry keeps its empty kind and zeros, and the next pattern still lands at its own
      // index.
      continue;
    }
    job.Pattern_Kind[k] = kind;
    Derive_Pattern(job, k, kind, p);
  }

  if (phase_lines.empty()) {
    job.Phase_Name[0] = job.Job_Title;
  } else {
    // Cut from the original line, not the upper-cased one, so the case of the names survives.
    for (std::size_t k = 0; k < phase_lines.size(); ++k)
      job.Phase_Name[k] = text::Adjust_Left(Cut(text::Adjust_Left(lines[phase_lines[k]]), 7, 113));
  }
  for (std::size_t k = 0; k < command_lines.size(); ++k)
    job.Command_Line[k] =
        text::Adjust_Left(Cut(text::Adjust_Left(lines[command_lines[k]]), 7, 121));
}

}  // namespace orbelin::formats
