#include "engine/run/run_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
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
  if (mode != Mode::existing_read && mode != Mode::existing_read_write)
    rc.Written_Channels[channel] = std::string(Trim_Right(rc.Run_File_Name));
  return true;
}

}  // namespace

bool Keep_User_File(Run_Context& rc, std::string_view name, const orbelin::text::Own_Output_Test& own) {
  using orbelin::text::Keep_Action;
  const orbelin::text::Kept_File k = orbelin::text::Keep_User_File(Run_Path(rc, name), own);
  if (k.action == Keep_Action::None) return true;
  const std::string text = k.message(std::string(name));
  Write_Msg(rc, text);
  if (rc.Message_Channel != Listing_Channel)
    if (std::fstream* listing = Channel_Stream(rc, Listing_Channel)) *listing << text << '\n';
  // An output that is not written ends the run with a non-zero status.
  if (k.action == Keep_Action::Failed) rc.Job_Status = 1;
  return k.action == Keep_Action::Kept;
}

void Output_Not_Written(Run_Context& rc, std::string_view text) {
  Write_Msg(rc, text);
  rc.Job_Status = 1;
}

Output_File::Output_File() = default;

Output_File::Output_File(Run_Context& rc, std::string name, Output_Form form) : rc_(&rc), name_(std::move(name)) {
  if (form.own && !Keep_User_File(rc, name_, form.own)) return;
  auto file = std::make_shared<std::fstream>();
  if (!form.stream_buffer.empty())
    file->rdbuf()->pubsetbuf(form.stream_buffer.data(), static_cast<std::streamsize>(form.stream_buffer.size()));
  errno = 0;
  file->open(Run_Path(rc, name_), form.open_mode);
  if (!file->is_open()) {
    const int error = errno;
    std::string text = form.not_opened.empty() ? " => Error opening file: " + name_ : form.not_opened;
    if (form.reason) text += std::string(": ") + (error != 0 ? std::strerror(error) : "some output was not written");
    Output_Not_Written(rc, text);
    return;
  }
  file_ = std::move(file);
}

Output_File::~Output_File() { close(); }

Output_File::Output_File(Output_File&& other) noexcept
    : rc_(other.rc_), name_(std::move(other.name_)), file_(std::move(other.file_)), sink_(std::move(other.sink_)) {}

Output_File& Output_File::operator=(Output_File&& other) noexcept {
  if (this != &other) {
    close();
    rc_ = other.rc_;
    name_ = std::move(other.name_);
    file_ = std::move(other.file_);
    sink_ = std::move(other.sink_);
  }
  return *this;
}

std::ostream& Output_File::stream() {
  if (file_) return *file_;
  if (!sink_) sink_ = std::make_unique<std::ostream>(nullptr);
  return *sink_;
}

bool Output_File::close() {
  if (!file_) return false;
  const std::shared_ptr<std::fstream> file = std::move(file_);
  return Close_Written_File(*rc_, *file, name_);
}

void Output_File::to_channel(int channel) {
  if (!file_) return;
  Close_Channel(*rc_, channel);
  rc_->Channels[channel] = std::move(file_);
  rc_->Written_Channels[channel] = name_;
}

std::string Not_A_File_Kind(const Run_Context& rc, std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path = Run_Path(rc, Trim_Right(name));
  const fs::file_status link = fs::symlink_status(path, ec);
  if (ec || link.type() == fs::file_type::not_found) return "";
  const fs::file_status target = fs::status(path, ec);
  if (ec) {
    if (fs::is_symlink(link)) return "a symbolic link that leads nowhere (" + ec.message() + ")";
    return "a name that cannot be read (" + ec.message() + ")";
  }
  switch (target.type()) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::not_found:
      return "a symbolic link to nothing";
    default: return "";
  }
}

orbelin::text::Own_Output_Test Reflection_File_Test() {
  return orbelin::text::Line_Layouts_Test(
      {">  h   k   l          Fwhm         F2 ",
       ">Phase no.: {3} {15} {6} reflections, N&T: {8}{8}    (The # of eff. reflections may be lower)",
       " => Flipping Ratios (I+/I-):"},
      1);
}

namespace {

// The first line of a phase's reflection list an earlier run wrote, whole:
// the profile-matching list's heading or the magnetic structure-factor
// list's.
orbelin::text::Own_Output_Test phase_list_test() {
  return orbelin::text::Line_Layouts_Test(
      {" Pattern#{3} Phase No: {3} {20} Lambda: {9} CELL: {60}", "! Phase No: {3} {30}"}, 1);
}

std::string suffix(const Run_Context& rc) { return std::string(Trim_Right(rc.Pattern_Suffix)); }
std::string code(const Run_Context& rc) { return std::string(Trim_Right(rc.Code)); }

void set_failure(Run_Context& rc, std::string text) {
  if (text.size() > 132) text.resize(132);
  rc.Engine_Error.set(text);
}

// The opening of one kind of run file (nopf) for pattern n and phase k.
struct File_Opener {
  Run_Context& rc;
  const int nopf, n, k;
  const std::string S, C;  // the pattern suffix and the code

  // The parts that name a pattern's data file or a phase must lie in their
  // tables; a number outside them is refused before any name is built.
  bool data_file(std::string& out) const {
    if (n < 1 || n > model::NPATT_Max) {
      set_failure(rc, " => Illegal pattern number:" + Write_I(n, 4) + " for file kind" +
                          Write_I(nopf, 4));
      return false;
    }
    out.assign(Trim_Right(rc.Data_File[n - 1]));
    return true;
  }
  bool phase_tag(int phase, std::string& out) const {
    if (phase < 1 || phase > model::NPHT) {
      set_failure(rc, " => Illegal phase number:" + Write_I(phase, 4) + " for file kind" +
                          Write_I(nopf, 4));
      return false;
    }
    out = std::to_string(phase);
    return true;
  }
  bool open_named(std::string name, int channel, Mode mode) const {
    rc.Run_File_Name = std::move(name);
    if (!open_on(rc, channel, mode)) {
      Report_Open_Error(rc, channel);
      return false;
    }
    return true;
  }
  // A reflection file the run writes, told by its first line (`own`): a
  // file of the user's of that name is kept first.
  bool open_output(const std::string& name, int channel, const orbelin::text::Own_Output_Test& own) const {
    if (!Keep_User_File(rc, name, own)) {
      set_failure(rc, " => The file " + name + " is not replaced: the old one could not be kept");
      return false;
    }
    return open_named(name, channel, Mode::create_new);
  }

  // The control file, read and rewritten at the end of the run: one that
  // is there but can only be read is read, its reason kept, so that the run
  // writes the .new file in its place (a control file that asks for no
  // updated file is not touched either way); one that cannot be read at
  // all is refused as such.
  void control_file(const std::string& name) const {
    rc.Run_File_Name = name;
    rc.Control_File = name;
    rc.Control_Read_Only.clear();
    if (open_on(rc, Control_Channel, Mode::existing_read_write)) return;
    const int error = errno;
    const std::string what = Not_A_File_Kind(rc, name);
    if (!what.empty()) {
      set_failure(rc, " => The control file " + name + " is " + what + ", not a file");
    } else if (file_exists(rc, name) && open_on(rc, Control_Channel, Mode::existing_read)) {
      rc.Control_Read_Only = std::strerror(error);
    } else if (file_exists(rc, name)) {
      set_failure(rc, " => The control file " + name + " cannot be read (" + std::strerror(error) +
                          "): make it readable or run a copy");
    } else {
      Report_Open_Error(rc, Control_Channel);
    }
  }

  // The background file to write, named by the code or by the data file.
  // The background file to write, fresh (a shorter file over a longer one
  // would keep the old tail); else the data file's base name, in the
  // working folder too (never beside the data).
  void background_out() const {
    std::string D;
    if (!data_file(D)) return;
    rc.Run_File_Name = C + S + ".bac";
    if (open_on(rc, Background_Channel, Mode::create_new_read_write)) return;
    const std::string base = std::filesystem::path(D).filename().string() + ".bac";
    rc.Run_File_Name = base;
    if (open_on(rc, Background_Channel, Mode::create_new_read_write)) return;
    set_failure(rc, " => Error opening a BAC-file: " + base);
  }

  // The background file to read.
  void background_in() const {
    std::string D;
    if (!data_file(D)) return;
    for (const std::string& name : {C + S + ".bac", D + ".bac"}) {
      rc.Run_File_Name = name;
      if (file_exists(rc, name) && open_on(rc, Background_Channel, Mode::existing_read)) return;
    }
    set_failure(rc, " => Error opening a BAC-file: " + C + S + ".bac   - or - " + D + ".bac");
  }

  // The data file, by its extension or by the known ones in turn.
  void pattern_data() const {
    std::string D;
    if (!data_file(D)) return;
    std::string& ext = rc.Data_Ext[n - 1];
    if (Trim_Right(ext).empty()) ext = ".dat";
    rc.Run_File_Name = D + std::string(Trim_Right(ext));
    const std::string given = rc.Run_File_Name;
    if (open_on(rc, Data_Channel, Mode::existing_read)) return;
    for (const char* e : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
      ext = e;
      rc.Run_File_Name = D + e;
      if (open_on(rc, Data_Channel, Mode::existing_read)) return;
    }
    // A name given with its extension that is there but no regular file is
    // named for what it is.
    for (const std::string& name : {given, D}) {
      const std::string what = Not_A_File_Kind(rc, name);
      if (!what.empty()) {
        set_failure(rc, " ==> The data file " + name + " is " + what + ", not a file");
        return;
      }
    }
    set_failure(rc,
                " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" +
                    D + " Unit:" + Write_I(Data_Channel, 2));
  }

  // The reflection (or integrated-intensity) file of phase k: the data
  // file of integrated data, the code's file, then the fall-back names.
  void reflection_list() const {
    std::string D, P;
    if (!data_file(D) || !phase_tag(k, P)) return;
    rc.Hkl_Fallback = 0;
    const bool with_int = n <= static_cast<int>(rc.Model.Patterns.size()) &&
                          rc.Model.pattern(n).Int;
    bool try_code = true;
    if (with_int) {
      rc.Run_File_Name = D + std::string(Trim_Right(rc.Data_Ext[n - 1]));
      if (open_on(rc, Reflection_Channel, Mode::existing_read_write)) return;
      try_code = false;
    }
    if (try_code) {
      rc.Run_File_Name = C + P + S + ".hkl";
      if (open_on(rc, Reflection_Channel, Mode::existing_read_write)) return;
    }
    rc.Hkl_Fallback = 1;
    for (const std::string& name : {D + S + ".int", "hkl" + P + S + ".hkl", C + P + S + ".int"}) {
      rc.Run_File_Name = name;
      if (open_on(rc, Reflection_Channel, Mode::existing_read_write)) return;
    }
    set_failure(rc, " => Error opening a (hkl)-file: " + C + P + ".hkl" + "," + "hkl" + P +
                        ".hkl" + "," + D + S + ".int" + " Unit:" + Write_I(Reflection_Channel, 2));
  }

  void resolution() const {
    if (n < 1 || n > static_cast<int>(rc.Model.Patterns.size())) {
      set_failure(rc, " => Illegal pattern number:" + Write_I(n, 4) + " for file kind" +
                          Write_I(nopf, 4));
      return;
    }
    const std::string name(Trim_Right(rc.Model.pattern(n).Resolution_File));
    rc.Run_File_Name = name;
    if (!open_on(rc, Resolution_Channel, Mode::existing_read))
      rc.Engine_Error.set("Error opening Instrumental Resolution File: " + name);
  }

  // A file of phase k: <code><phase><middle><tail> on the channel.
  void phase_file(std::string_view middle, std::string_view tail, int channel) const {
    std::string P;
    if (!phase_tag(k, P)) return;
    open_named(C + P + std::string(middle) + std::string(tail), channel, Mode::create_new);
  }

  // A file read under the code's name, else under a common one.
  void own_or_common(std::string own, std::string common, int channel) const {
    rc.Run_File_Name = std::move(own);
    if (open_on(rc, channel, Mode::existing_read)) return;
    open_named(std::move(common), channel, Mode::existing_read);
  }
};

}  // namespace

void Open_Run_File(Run_Context& rc, int nopf, int n, int k) {
  if (nopf == 1000) {
    rc.Multi_Pattern_Naming = true;
    return;
  }
  rc.Pattern_Suffix.clear();
  if (rc.Multi_Pattern_Naming) rc.Pattern_Suffix = n >= 1 ? "_" + std::to_string(n) : "_";
  const File_Opener f{rc, nopf, n, k, suffix(rc), code(rc)};
  const std::string& S = f.S;
  const std::string& C = f.C;
  switch (nopf) {
    case -12:
      f.background_out();
      return;
    case -1:
      f.control_file(C + ".new");
      return;
    case 1:
      f.control_file(C + ".pcr");
      return;
    case 2:
      if (!f.open_named(C + ".out", Listing_Channel, Mode::create_new)) return;
      f.open_named(C + ".sum", Summary_Channel, Mode::create_new);
      return;
    case 3:
      f.open_named(C + ".sym", Symmetry_Channel, Mode::create_new);
      return;
    case 4:
      f.open_named(C + ".rpa", Rpa_Channel, Mode::appended);
      return;
    case 5:
      f.pattern_data();
      return;
    case 6:
      f.reflection_list();
      return;
    case 7:
      f.open_named(C + S + ".fou", Fourier_Channel, Mode::create_new_read_write);
      return;
    case 8:
      f.open_output(C + S + ".hkl", Hkl_Out_Channel, Reflection_File_Test());
      return;
    case 9:
      f.open_named(C + ".sav", Save_Channel, Mode::appended);
      return;
    case 10: {
      std::string P;
      if (!f.phase_tag(k, P)) return;
      f.open_output((rc.Hkl_Fallback == 1 ? std::string("hkl_out") : C) + P + S + ".hkl", Phase_Hkl_Channel, phase_list_test());
      return;
    }
    case 11:
      if (k <= -2) {
        std::string P;
        if (!f.phase_tag(-k, P)) return;
        f.open_named(C + S + P + ".prf", Profile_Channel, Mode::create_new);
      } else {
        f.open_named(C + S + ".prf", Profile_Channel, Mode::create_new);
      }
      return;
    case 12:
      f.background_in();
      return;
    case 13:
      f.resolution();
      return;
    case 14:
      f.open_named(C + ".sim", Simulation_Channel, Mode::create_new);
      return;
    case 15:
      f.phase_file("", ".sch", Polyhedra_Channel);
      return;
    case 17:
      f.open_named(C + (n == 0 ? ".ins" : ".inp"), Ins_Channel, Mode::create_new);
      return;
    case 18:
      f.phase_file("", ".atm", Atom_Channel);
      return;
    case 19:
      f.phase_file(S, ".sub", Sub_Channel);
      return;
    case 20:
      f.own_or_common(C + ".shp", "global.shp", Shape_Channel);
      return;
    case 21:
      f.own_or_common(C + S + ".cor", "cor" + S + ".cor", Correction_Channel);
      return;
    case 22:
      f.phase_file(n <= 1 ? std::string() : S, "_cltr.int", Cluster_Channel);
      return;
    case 24:
      f.phase_file(S, ".mic", Mic_Channel);
      return;
    case 25:
      f.open_named(C + ".spf", Spf_Channel, Mode::create_new);
      return;
    case 26:
      f.open_named("edma.input", Edma_Channel, Mode::create_new);
      return;
    default:
      set_failure(rc, " => Illegal option nopf:" + Write_I(nopf, 4));
      return;
  }
}

}  // namespace engine::run

namespace engine::run {

std::string Points_File_Name(const Run_Context& rc, int n) {
  std::string name(orbelin::text::Trim_Right(rc.Model.pattern(n).SPR_File));
  if (name.find('.') == std::string::npos) name += ".spr";
  return name;
}

std::string Points_File_Name_Fault(const Run_Context& rc, int n) {
  namespace fs = std::filesystem;
  const std::string name = Points_File_Name(rc, n);
  const fs::path given(name);
  const fs::path relative = given.lexically_normal();
  if (given.is_absolute() || given.has_root_name() || name.find('\\') != std::string::npos ||
      (!relative.empty() && *relative.begin() == ".."))
    return "the points file " + name + " of pattern " + std::to_string(n) + " leaves the working folder";
  // The same file as one of the run's inputs, by its path in the folder.
  const fs::path target = fs::path(Run_Path(rc, name)).lexically_normal();
  auto same = [&](const std::string& other) {
    if (Trim_Right(other).empty()) return false;
    const fs::path p = fs::path(Run_Path(rc, Trim_Right(other))).lexically_normal();
    std::error_code ec;
    return p == target || fs::equivalent(p, target, ec);
  };
  if (same(code(rc) + ".pcr"))
    return "the points file " + name + " of pattern " + std::to_string(n) + " is the control file of the run";
  for (int k = 1; k <= rc.Model.NPATT && k <= model::NPATT_Max; ++k) {
    const std::string data(Trim_Right(rc.Data_File[static_cast<std::size_t>(k - 1)]));
    if (same(data) || same(data + std::string(Trim_Right(rc.Data_Ext[static_cast<std::size_t>(k - 1)]))))
      return "the points file " + name + " of pattern " + std::to_string(n) + " is the data file of pattern " +
             std::to_string(k);
  }
  return "";
}

}  // namespace engine::run
