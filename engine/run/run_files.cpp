#include "engine/run/run_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::run {

using orbelin::text::Trim_Right;
using orbelin::text::Write_I;

namespace {

enum class Mode { existing_read, existing_read_write };

bool file_exists(const Run_Context& rc, const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(Run_Path(rc, name), ec);
}

// Opens Run_File_Name, a file the run reads, on the channel; true on
// success.  The files the run writes open through Output_File.
bool open_on(Run_Context& rc, int channel, Mode mode) {
  Close_Channel(rc, channel);
  rc.Run_File_Channel = channel;
  const std::string path = Run_Path(rc, rc.Run_File_Name);
  if (!file_exists(rc, rc.Run_File_Name)) return false;
  const std::ios::openmode m = mode == Mode::existing_read ? std::ios::in : std::ios::in | std::ios::out;
  auto stream = std::make_shared<std::fstream>(path, m);
  if (!stream->is_open()) return false;
  // An input of the run is read from after its byte-order mark.
  orbelin::text::Skip_Byte_Order_Mark(*stream);
  rc.Channels[channel] = std::move(stream);
  return true;
}

// The key of a written file: its path made normal, so that two spellings
// of one name meet.
std::string written_key(const Run_Context& rc, std::string_view name) {
  return std::filesystem::path(Run_Path(rc, name)).lexically_normal().string();
}

}  // namespace

bool Run_Wrote(const Run_Context& rc, std::string_view name) {
  return rc.Files_Written.count(written_key(rc, name)) != 0;
}

std::string Pattern_Results_Name(const Run_Context& rc, int p) {
  const auto data = [&rc](int n) {
    const auto i = static_cast<std::size_t>(n - 1);
    return std::string(Trim_Right(rc.Data_File[i])) + std::string(Trim_Right(rc.Data_Ext[i]));
  };
  std::string name(Trim_Right(rc.Data_File[static_cast<std::size_t>(p - 1)]));
  for (int n = 1; n <= std::min(rc.Model.NPATT, model::NPATT_Max); ++n)
    if (n != p && data(n) == data(p)) return name + "_" + std::to_string(p);
  return name;
}

bool Keep_User_File(Run_Context& rc, std::string_view name, const orbelin::text::Own_Output_Test& own) {
  using orbelin::text::Keep_Action;
  const orbelin::text::Kept_File k = orbelin::text::Keep_User_File(Run_Path(rc, name), own);
  if (k.action == Keep_Action::None) return true;
  const std::string text = k.message(std::string(name));
  Write_Msg_Shown(rc, text);
  if (rc.Message_Channel != Listing_Channel)
    if (std::fstream* listing = Channel_Stream(rc, Listing_Channel)) *listing << text << '\n';
  // An output that is not written ends the run with a non-zero status.
  if (k.action == Keep_Action::Failed) rc.Job_Status = 1;
  return k.action == Keep_Action::Kept;
}

void Output_Not_Written(Run_Context& rc, std::string_view text) {
  Write_Msg_Shown(rc, text);
  rc.Job_Status = 1;
}

Output_File::Output_File() = default;

Output_File::Output_File(Run_Context& rc, std::string name, Output_Form form) : rc_(&rc), name_(std::move(name)) {
  if (form.own && !Keep_User_File(rc, name_, form.own)) {
    not_kept_ = true;
    if (form.flag_failure) rc.Engine_Error.set(" => The file " + name_ + " is not replaced: the old one could not be kept");
    return;
  }
  if (form.replace) {
    // The temporary files of a replacement killed before its rename go first.
    orbelin::text::Remove_Stale_Temporaries(Run_Path(rc, name_));
    auto replacing = std::make_unique<orbelin::text::Replacing_File>();
    if (!replacing->open(Run_Path(rc, name_))) {
      reason_ = replacing->reason();
      not_opened(rc, form);
      return;
    }
    replacing_ = std::move(replacing);
    rc.Files_Written.insert(written_key(rc, name_));
    return;
  }
  auto file = std::make_shared<std::fstream>();
  if (!form.stream_buffer.empty())
    file->rdbuf()->pubsetbuf(form.stream_buffer.data(), static_cast<std::streamsize>(form.stream_buffer.size()));
  errno = 0;
  file->open(Run_Path(rc, name_), form.open_mode);
  if (!file->is_open()) {
    const int error = errno;
    reason_ = error != 0 ? std::strerror(error) : "some output was not written";
    not_opened(rc, form);
    return;
  }
  file_ = std::move(file);
  rc.Files_Written.insert(written_key(rc, name_));
}

void Output_File::not_opened(Run_Context& rc, const Output_Form& form) const {
  std::string text = form.not_opened.empty() ? " => Error opening file: " + name_ : form.not_opened;
  if (form.reason) text += ": " + reason_;
  if (form.flag_failure) {
    rc.Engine_Error.set(text);
    rc.Job_Status = 1;
  } else {
    Output_Not_Written(rc, text);
  }
}

Output_File::~Output_File() { close(); }

Output_File::Output_File(Output_File&& other) noexcept
    : rc_(other.rc_),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      sink_(std::move(other.sink_)),
      replacing_(std::move(other.replacing_)),
      reason_(std::move(other.reason_)),
      not_kept_(other.not_kept_) {}

Output_File& Output_File::operator=(Output_File&& other) noexcept {
  if (this != &other) {
    close();
    rc_ = other.rc_;
    name_ = std::move(other.name_);
    file_ = std::move(other.file_);
    sink_ = std::move(other.sink_);
    replacing_ = std::move(other.replacing_);
    reason_ = std::move(other.reason_);
    not_kept_ = other.not_kept_;
  }
  return *this;
}

std::ostream& Output_File::stream() {
  if (file_) return *file_;
  if (replacing_) return *replacing_;
  if (!sink_) sink_ = std::make_unique<std::ostream>(nullptr);
  return *sink_;
}

bool Output_File::close() {
  if (replacing_) {
    const std::unique_ptr<orbelin::text::Replacing_File> file = std::move(replacing_);
    if (file->close() == orbelin::text::Replace_Outcome::Done) return true;
    reason_ = file->reason();
    Report_Write_Failure(*rc_, name_, reason_);
    return false;
  }
  if (!file_) return false;
  const std::shared_ptr<std::fstream> file = std::move(file_);
  return Close_Written_File(*rc_, *file, name_);
}

void Output_File::discard() {
  if (replacing_) replacing_->discard();
  replacing_.reset();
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

using orbelin::text::Layout_Literal;
using orbelin::text::Line_By_Line_Test;
using orbelin::text::Own_Output_Test;

using orbelin::text::All_Of_Test;
using orbelin::text::Any_Of_Test;
using orbelin::text::Number_Fields;

// The rows of one to `count` numbers of `width` columns (the last row of a
// list may be short).
std::vector<std::string> short_rows(int count, int width) {
  std::vector<std::string> rows;
  for (int c = 1; c <= count; ++c) rows.push_back(Number_Fields(c, width));
  return rows;
}

// The banner that opens the listing and the summary (in the listing, the
// line that the summary's name was taken by a file of the user's may come
// first).
Own_Output_Test listing_test() {
  const Own_Output_Test stars = orbelin::text::Whole_Lines_Test({"        " + std::string(58, '*')}, 4);
  const Own_Output_Test banner = orbelin::text::Line_Layouts_Test({"        ** PROGRAM {*} **"}, 4);
  return All_Of_Test({stars, banner});
}

// The background file of Ppl 2 to 4: the XY heading of the difference with
// the background, or the range (or "!") heading of the background or the
// difference, then its first row.
Own_Output_Test background_test() {
  return Any_Of_Test(
      {Line_By_Line_Test({{"XYDATA"}, {"Zero-corrected difference pattern + background of:{*}"}}),
       Line_By_Line_Test({{Number_Fields(3, 16) + "  Background of: {*}", Number_Fields(3, 16) + "  Difference of: {*}"},
                          {"{#14}{*}"}}),
       Line_By_Line_Test({{"!  Background of: {*}", "!  Difference pattern for : {*}"}, {Number_Fields(2, 14)}})});
}

// The profile file of every Prf that writes it: the title line with the
// cell (Prf 1 and 3), the IGOR heading (Prf 2), the integrated phase's list
// heading.
Own_Output_Test profile_test() {
  return Any_Of_Test({Line_By_Line_Test({{"{*}    CELL: " + Number_Fields(6, 10) + "   SPGR: {*}"}}),
                      Line_By_Line_Test({{"IGOR"}, {"WAVES{*}"}, {"BEGIN"}}),
                      Line_By_Line_Test({{"{*}"},
                                         {" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
                                          "        Additional information            "}})});
}

// The micro-structure file: its heading at constant wavelength, its one
// line for time of flight.
Own_Output_Test micro_structure_test() {
  return Any_Of_Test({Line_By_Line_Test({{"!  MICRO-STRUCTURAL ANALYSIS FROM QUORVANE (still under development!)"},
                                         {"!  " + std::string(66, '=')}}),
                      Line_By_Line_Test({{"!   Microstructural analysis not available at present for T.O.F."}})});
}

// The SHELX file: the fixed refinement lines whole, in a row.
bool shelx_ins(std::string_view text) {
  std::string block = "\n";
  for (const char* fixed : SHELX_Fixed_Lines) block += std::string(fixed) + "\n";
  return text.find(block) != std::string_view::npos;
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
  // A file the run writes, through the one opener: a file of the user's
  // under its name (one the kind's test does not take for an earlier run's)
  // is kept first; the open file becomes the kind's channel.  A failure is
  // left in Engine_Error, the open error's message when the file could not
  // be opened.
  enum class Written { opened, not_opened, not_kept };
  Written write_on(const std::string& name, int channel, std::ios::openmode mode = std::ios::out | std::ios::trunc) const {
    Close_Channel(rc, channel);
    rc.Run_File_Channel = channel;
    rc.Run_File_Name = name;
    Output_File file(rc, name,
                     Output_Form{}.mode(mode).told_by(Written_File_Test(nopf, n)).flagged().said(
                         Open_Error_Text(name, channel)));
    if (file.not_kept()) return Written::not_kept;
    if (!file.is_open()) return Written::not_opened;
    file.to_channel(channel);
    return Written::opened;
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
    // A user's file that could not be kept stops the opening there, said.
    constexpr std::ios::openmode fresh = std::ios::in | std::ios::out | std::ios::trunc;
    const int status = rc.Job_Status;
    Written w = write_on(C + S + ".bac", Background_Channel, fresh);
    if (w != Written::not_opened) return;
    // The code's name could not be opened: the data file's name takes its
    // place, and only a failure there is the run's.
    rc.Engine_Error.clear();
    rc.Job_Status = status;
    const std::string base = std::filesystem::path(D).filename().string() + ".bac";
    w = write_on(base, Background_Channel, fresh);
    if (w == Written::not_opened) set_failure(rc, " => Error opening a BAC-file: " + base);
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
    errno = 0;
    if (open_on(rc, Data_Channel, Mode::existing_read)) return;
    const int error = errno;
    // A file that is there under the name given but cannot be read is named
    // with the system's reason: the other extensions are not tried.
    std::error_code ec;
    if (std::filesystem::is_regular_file(Run_Path(rc, given), ec)) {
      set_failure(rc, " ==> The data file " + given + " cannot be read: " +
                          (error != 0 ? std::strerror(error) : "it cannot be opened"));
      return;
    }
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

  // A file of phase k that the run writes: <code><phase><middle><tail> on
  // the channel.
  void phase_file(std::string_view middle, std::string_view tail, int channel) const {
    std::string P;
    if (!phase_tag(k, P)) return;
    write_on(C + P + std::string(middle) + std::string(tail), channel);
  }

  // A file read under the code's name, else under a common one.
  void own_or_common(std::string own, std::string common, int channel) const {
    rc.Run_File_Name = std::move(own);
    if (open_on(rc, channel, Mode::existing_read)) return;
    open_named(std::move(common), channel, Mode::existing_read);
  }
};

}  // namespace

Own_Output_Test Written_File_Test(int nopf, int n) {
  switch (nopf) {
    case -12: return background_test();
    case 2: return listing_test();
    case 3:
      return Line_By_Line_Test({{" {*}"}, {""}, {"            " + std::string(32, '-')},
                                {"            SYMMETRY INFORMATION ON PHASE:{#2}"}});
    case 7: {
      // The phase heading, or (|Fou| 7 and the integrated intensities'
      // file, which has no heading) the rows of h, k, l and the values of
      // |Fou| 1 to 5, or the merged rows that |Fou| 5 leaves there.
      const std::string hkl = Number_Fields(3, 4);
      const std::vector<std::string> rows = {Number_Fields(3, 5) + Number_Fields(4, 10),
                                             hkl + Number_Fields(2, 8),
                                             hkl + Number_Fields(3, 10) + Number_Fields(1, 8),
                                             hkl + Number_Fields(3, 12),
                                             hkl + Number_Fields(5, 14),
                                             hkl + Number_Fields(2, 14) + Number_Fields(1, 12)};
      return Any_Of_Test({Line_By_Line_Test({{" Phase no.: {#3} {30}"}}), Line_By_Line_Test({rows, rows})});
    }
    case 8: return Reflection_File_Test();
    case 10: return phase_list_test();
    case 11: return profile_test();
    case 14: return Line_By_Line_Test({{Number_Fields(3, 16) + "  {*}"}, short_rows(8, 10)});
    case 15: return Line_By_Line_Test({{"TITL {*}"}, {"Remark: {*}"}, {"CELL " + Number_Fields(6, 10)}});
    case 17:
      if (n == 0) return shelx_ins;
      return Line_By_Line_Test({{"  ! Template file to be used with the program Ombrix"}, {"  ! Title of the job"}});
    case 18: return Line_By_Line_Test({{"TITLE  Atom coordinates of phase no:{#3}"}, {"CELL {*}"}, {"SPGR {*}"}});
    case 19:
      return Any_Of_Test({Line_By_Line_Test({{Number_Fields(3, 10) + "   ! Phase No: {#3} {*}"}, short_rows(10, 8)}),
                          Line_By_Line_Test({{"! Phase No: {#3} {*}"}, {Number_Fields(2, 14)}})});
    case 22: {
      std::vector<std::string> formats;
      for (std::string f : {"(4i4,2f16.5,i4,3f14.4)", "(3i4,2f16.5,i4,3f14.4)"}) {
        f.resize(40, ' ');
        formats.push_back(Layout_Literal(f));
      }
      return Line_By_Line_Test({{"! Phase No: {#3} {30}{76}"}, formats});
    }
    case 24: return micro_structure_test();
    case 25: return Line_By_Line_Test({{"# Superflip input file from Quorvane"}});
    case 26: return Line_By_Line_Test({{"# EDMA input file from Quorvane"}});
    default: return {};
  }
}

bool Copy_Run_File(Run_Context& rc, const std::string& from, const std::string& to,
                   const orbelin::text::Own_Output_Test& own, std::string& reason) {
  std::ifstream in(Run_Path(rc, from), std::ios::binary);
  if (!in.is_open()) {
    reason = "it cannot be read";
    rc.Job_Status = 1;
    return false;
  }
  // Opened for writing, a target that is the source would be emptied before
  // it is read.
  if (orbelin::text::Same_File(Run_Path(rc, from), Run_Path(rc, to))) return true;
  // The failure is the caller's to say: the run's error state stays as it was.
  const Engine_Error_State before = rc.Engine_Error;
  // The copy is put in place when complete: one that fails (a full disk)
  // leaves no cut file under the target's name.
  Output_File out(rc, to, Output_Form{}.told_by(own).flagged().replaced());
  rc.Engine_Error = before;
  if (!out.is_open()) {
    reason = out.not_kept() ? "the old file could not be kept" : out.reason();
    return false;
  }
  std::ostream& copy = out.stream();
  std::uintmax_t copied = 0;
  std::vector<char> chunk(1 << 16);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    copy.write(chunk.data(), in.gcount());
    copied += static_cast<std::uintmax_t>(in.gcount());
  }
  // A source that could not be read to its end would give a shorter copy.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(Run_Path(rc, from), ec);
  if (ec || in.bad() || copied != size) {
    out.discard();
    reason = "it could not be read to its end";
    rc.Job_Status = 1;
    return false;
  }
  if (!out.close()) {
    reason = out.reason();
    return false;
  }
  return true;
}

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
  // An existing file is written at its end, a missing one created.
  constexpr std::ios::openmode appended = std::ios::out | std::ios::app;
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
      if (f.write_on(C + ".out", Listing_Channel) != File_Opener::Written::opened) return;
      f.write_on(C + ".sum", Summary_Channel);
      return;
    case 3:
      f.write_on(C + ".sym", Symmetry_Channel);
      return;
    case 4:
      f.write_on(C + ".rpa", Rpa_Channel, appended);
      return;
    case 5:
      f.pattern_data();
      return;
    case 6:
      f.reflection_list();
      return;
    case 7:
      f.write_on(C + S + ".fou", Fourier_Channel, std::ios::in | std::ios::out | std::ios::trunc);
      return;
    case 8:
      f.write_on(C + S + ".hkl", Hkl_Out_Channel);
      return;
    case 9:
      f.write_on(C + ".sav", Save_Channel, appended);
      return;
    case 10: {
      std::string P;
      if (!f.phase_tag(k, P)) return;
      f.write_on((rc.Hkl_Fallback == 1 ? std::string("hkl_out") : C) + P + S + ".hkl", Phase_Hkl_Channel);
      return;
    }
    case 11:
      if (k <= -2) {
        std::string P;
        if (!f.phase_tag(-k, P)) return;
        f.write_on(C + S + P + ".prf", Profile_Channel);
      } else {
        f.write_on(C + S + ".prf", Profile_Channel);
      }
      return;
    case 12:
      f.background_in();
      return;
    case 13:
      f.resolution();
      return;
    case 14:
      f.write_on(C + ".sim", Simulation_Channel);
      return;
    case 15:
      f.phase_file("", ".sch", Polyhedra_Channel);
      return;
    case 17:
      f.write_on(C + (n == 0 ? ".ins" : ".inp"), Ins_Channel);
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
      f.write_on(C + ".spf", Spf_Channel);
      return;
    case 26:
      f.write_on("edma.input", Edma_Channel);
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
