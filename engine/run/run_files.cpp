#include "engine/run/run_files.h"

#include <filesystem>
#include <initializer_list>

#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::run {

using orbelin::text::Trim_Right;
using orbelin::text::Write_I;

namespace {

enum class Mode { create_new, create_new_read_write, existing_read, existing_read_write, appended,
                  open_or_create };

bool file_exists(const Run_Context& rc, const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Run_Path(rc, name), ec);
}

// Opens Run_File_Name on the channel in the mode; true on success.
bool open_on(Run_Context& rc, int channel, Mode mode) {
  Close_Channel(rc, channel);
  rc.Run_File_Channel = channel;
  const std::string path = Run_Path(rc, rc.Run_File_Name);
  const bool exists = file_exists(rc, rc.Run_File_Name);
  std::ios::openmode m{};
  switch (mode) {
    case Mode::create_new:
      m = std::ios::out | std::ios::trunc;
      break;
    case Mode::create_new_read_write:
      m = std::ios::in | std::ios::out | std::ios::trunc;
      break;
    case Mode::existing_read:
      if (!exists) return false;
      m = std::ios::in;
      break;
    case Mode::existing_read_write:
      if (!exists) return false;
      m = std::ios::in | std::ios::out;
      break;
    case Mode::appended:
      m = exists ? (std::ios::out | std::ios::app) : (std::ios::out | std::ios::trunc);
      break;
    case Mode::open_or_create:
      m = exists ? (std::ios::in | std::ios::out)
                 : (std::ios::in | std::ios::out | std::ios::trunc);
      break;
  }
  auto stream = std::make_shared<std::fstream>(path, m);
  if (!stream->is_open()) return false;
  rc.Channels[channel] = std::move(stream);
  return true;
}

std::string suffix(const Run_Context& rc) { return std::string(Trim_Right(rc.Pattern_Suffix)); }
std::string code(const Run_Context& rc) { return std::string(Trim_Right(rc.Code)); }

void set_failure(Run_Context& rc, std::string text) {
  if (text.size() > 132) text.resize(132);
  rc.Engine_Error.set(text);
}

}  // namespace

void Open_Run_File(Run_Context& rc, int nopf, int n, int k) {
  if (nopf == 1000) {
    rc.Multi_Pattern_Naming = true;
    return;
  }
  rc.Pattern_Suffix.clear();
  if (rc.Multi_Pattern_Naming) rc.Pattern_Suffix = n >= 1 ? "_" + std::to_string(n) : "_";
  const std::string S = suffix(rc);
  const std::string C = code(rc);

  // The parts that name a pattern's data file or a phase must lie in their
  // tables; a number outside them is refused before any name is built.
  auto data_file = [&](std::string& out) {
    if (n < 1 || n > NPATT_Max) {
      set_failure(rc, " => Illegal pattern number:" + Write_I(n, 4) + " for file kind" +
                          Write_I(nopf, 4));
      return false;
    }
    out.assign(Trim_Right(rc.Data_File[n - 1]));
    return true;
  };
  auto phase_tag = [&](int phase, std::string& out) {
    if (phase < 1 || phase > NPHT) {
      set_failure(rc, " => Illegal phase number:" + Write_I(phase, 4) + " for file kind" +
                          Write_I(nopf, 4));
      return false;
    }
    out = std::to_string(phase);
    return true;
  };
  auto open_named = [&](std::string name, int channel, Mode mode) {
    rc.Run_File_Name = std::move(name);
    if (!open_on(rc, channel, mode)) {
      Report_Open_Error(rc, channel);
      return false;
    }
    return true;
  };

  std::string D, P;
  switch (nopf) {
    case -12: {
      if (!data_file(D)) return;
      rc.Run_File_Name = C + S + ".bac";
      if (open_on(rc, 12, Mode::open_or_create)) return;
      rc.Run_File_Name = D + ".bac";
      if (open_on(rc, 12, Mode::open_or_create)) return;
      set_failure(rc, " => Error opening a BAC-file: " + D + ".bac");
      return;
    }
    case -1:
      open_named(C + ".new", 1, Mode::existing_read_write);
      return;
    case 1:
      open_named(C + ".pcr", 1, Mode::existing_read_write);
      return;
    case 2:
      if (!open_named(C + ".out", 7, Mode::create_new)) return;
      open_named(C + ".sum", 8, Mode::create_new);
      return;
    case 3:
      open_named(C + ".sym", 3, Mode::create_new);
      return;
    case 4:
      open_named(C + ".rpa", 2, Mode::appended);
      return;
    case 5: {
      if (!data_file(D)) return;
      std::string& ext = rc.Data_Ext[n - 1];
      if (Trim_Right(ext).empty()) ext = ".dat";
      rc.Run_File_Name = D + std::string(Trim_Right(ext));
      if (open_on(rc, 4, Mode::existing_read)) return;
      for (const char* e : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
        ext = e;
        rc.Run_File_Name = D + e;
        if (open_on(rc, 4, Mode::existing_read)) return;
      }
      set_failure(rc,
                  " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
                      D + " Unit:" + Write_I(4, 2));
      return;
    }
    case 6: {
      if (!data_file(D) || !phase_tag(k, P)) return;
      rc.Hkl_Fallback = 0;
      const bool with_int = n <= static_cast<int>(rc.Model.Patterns.size()) &&
                            rc.Model.pattern(n).Int;
      bool try_code = true;
      if (with_int) {
        rc.Run_File_Name = D + std::string(Trim_Right(rc.Data_Ext[n - 1]));
        if (open_on(rc, 15, Mode::existing_read_write)) return;
        try_code = false;
      }
      if (try_code) {
        rc.Run_File_Name = C + P + S + ".hkl";
        if (open_on(rc, 15, Mode::existing_read_write)) return;
      }
      rc.Hkl_Fallback = 1;
      for (const std::string& name : {D + S + ".int", "hkl" + P + S + ".hkl", C + P + S + ".int"}) {
        rc.Run_File_Name = name;
        if (open_on(rc, 15, Mode::existing_read_write)) return;
      }
      set_failure(rc, " => Error opening a (hkl)-file: " + C + P + ".hkl" + "," + "hkl" + P +
                          ".hkl" + "," + D + S + ".int" + " Unit:" + Write_I(15, 2));
      return;
    }
    case 7:
      open_named(C + S + ".fou", 9, Mode::create_new_read_write);
      return;
    case 8:
      open_named(C + S + ".hkl", 10, Mode::create_new);
      return;
    case 9:
      open_named(C + ".sav", 11, Mode::appended);
      return;
    case 10:
      if (!phase_tag(k, P)) return;
      open_named((rc.Hkl_Fallback == 1 ? std::string("hkl_out") : C) + P + S + ".hkl", 16,
                 Mode::create_new);
      return;
    case 11:
      if (k <= -2) {
        if (!phase_tag(-k, P)) return;
        open_named(C + S + P + ".prf", 17, Mode::create_new);
      } else {
        open_named(C + S + ".prf", 17, Mode::create_new);
      }
      return;
    case 12: {
      if (!data_file(D)) return;
      for (const std::string& name : {C + S + ".bac", D + ".bac"}) {
        rc.Run_File_Name = name;
        if (file_exists(rc, name) && open_on(rc, 12, Mode::existing_read)) return;
      }
      set_failure(rc, " => Error opening a BAC-file: " + C + S + ".bac   - or - " + D + ".bac");
      return;
    }
    case 13: {
      if (n < 1 || n > static_cast<int>(rc.Model.Patterns.size())) {
        set_failure(rc, " => Illegal pattern number:" + Write_I(n, 4) + " for file kind" +
                            Write_I(nopf, 4));
        return;
      }
      const std::string name(Trim_Right(rc.Model.pattern(n).Resolution_File));
      rc.Run_File_Name = name;
      if (!open_on(rc, 13, Mode::existing_read))
        rc.Engine_Error.set("Error opening Instrumental Resolution File: " + name);
      return;
    }
    case 14:
      open_named(C + ".sim", 14, Mode::create_new);
      return;
    case 15:
      if (!phase_tag(k, P)) return;
      open_named(C + P + ".sch", 18, Mode::create_new);
      return;
    case 17:
      open_named(C + (n == 0 ? ".ins" : ".inp"), 21, Mode::create_new);
      return;
    case 18:
      if (!phase_tag(k, P)) return;
      open_named(C + P + ".atm", 22, Mode::create_new);
      return;
    case 19:
      if (!phase_tag(k, P)) return;
      open_named(C + P + S + ".sub", 23, Mode::create_new);
      return;
    case 20:
      rc.Run_File_Name = C + ".shp";
      if (open_on(rc, 24, Mode::existing_read)) return;
      open_named("global.shp", 24, Mode::existing_read);
      return;
    case 21:
      rc.Run_File_Name = C + S + ".cor";
      if (open_on(rc, 25, Mode::existing_read)) return;
      open_named("cor" + S + ".cor", 25, Mode::existing_read);
      return;
    case 22:
      if (!phase_tag(k, P)) return;
      open_named(C + P + (n <= 1 ? std::string() : S) + "_cltr.int", 26, Mode::create_new);
      return;
    case 24:
      if (!phase_tag(k, P)) return;
      open_named(C + P + S + ".mic", 29, Mode::create_new);
      return;
    case 25:
      open_named(C + ".spf", 31, Mode::create_new);
      return;
    case 26:
      open_named("edma.input", 32, Mode::create_new);
      return;
    default:
      set_failure(rc, " => Illegal option nopf:" + Write_I(nopf, 4));
      return;
  }
}

}  // namespace engine::run
