/*
 * Writes output files so that a regular target holds either its old content or the complete new
 * one, and decides what to do with a file already there. Text streamed into a Replacing_File goes
 * to a temporary in the target's folder; finish() drains, syncs and closes it, and rename_over()
 * then puts it in place, in that order. Close_Together and Replace_Files split these two steps
 * over several files. Keep_User_File copies a file aside unless an Own_Output_Test recognises it,
 * and the builders at the end make such tests from lines, leading bytes or small layout patterns.
 */
#include "orbelin/text/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace orbelin::text {

namespace fs = std::filesystem;

// The table through which a replacement makes, writes, syncs, closes and renames its temporary; a
// caller may put its own functions in it. The calls around these (stat, fchmod, unlink, the sync
// of the folder) go to the system directly and do not pass through the table.
Replace_Calls System_Replace_Calls() {
  Replace_Calls c;
  c.make_temporary = [](char* name) { return ::mkstemp(name); };
  c.write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
  c.sync = [](int fd) { return ::fsync(fd); };
  c.close = [](int fd) { return ::close(fd); };
  c.rename = [](const char* from, const char* to) { return ::rename(from, to); };
  return c;
}

namespace {

// The final target of a chain of symbolic links (relative links are taken
// from the folder of the link); the path itself when it is no link.
// `absolute_hop`, when given, tells whether a link on the way holds an
// absolute path.
fs::path final_target(fs::path p, std::string& reason, bool* absolute_hop = nullptr) {
  // The limit on hops ends a cycle such as a -> b -> a, which gives an empty path and the ELOOP
  // text. A path that does not exist is no link, so a link to a missing file yields the name of
  // that missing file.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    const fs::path t = fs::read_symlink(p, ec);
    if (ec) {
      reason = ec.message();
      return {};
    }
    if (absolute_hop != nullptr && t.is_absolute()) *absolute_hop = true;
    // A relative link counts from its own folder: /out/run.txt -> ../data/a becomes
    // /out/../data/a, which is not normalised here.
    p = t.is_absolute() ? t : p.parent_path() / t;
  }
  reason = std::strerror(ELOOP);
  return {};
}

std::string system_reason(int error) { return std::strerror(error); }

}  // namespace

// Removes what an interrupted replacement of `path` left behind, and returns how many files went.
// The names sought are those open() makes: for out.txt, a dot, "out.txt", a dot and six letters or
// digits, as in .out.txt.a1B2c3. A change to the template in open() must be made here too.
int Remove_Stale_Temporaries(const std::string& path) {
  std::string reason;
  const fs::path target = final_target(fs::path(path), reason);
  if (target.empty()) return 0;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string head = "." + target.filename().string() + ".";
  std::error_code ec;
  // The names are gathered first and unlinked after the scan, so the folder does not change under
  // the iterator.
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != head.size() + 6 || name.compare(0, head.size(), head) != 0) continue;
    bool letters = true;
    for (std::size_t i = head.size(); i < name.size(); ++i)
      letters = letters && std::isalnum(static_cast<unsigned char>(name[i])) != 0;
    if (!letters) continue;
    // lstat does not follow links, so a symbolic link with a matching name is passed over, as is a
    // file owned by another user.
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    stale.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& p : stale)
    if (::unlink(p.c_str()) == 0) ++removed;
  return removed;
}

// The temporary file's stream buffer: blocks written with the replacement's
// write call, the first failure kept with its errno.
class Replacing_File::Buffer : public std::streambuf {
 public:
  // The buffer does not own the descriptor: it has no destructor that closes it, so
  // Replacing_File::discard() or finish() must do so.
  Buffer(int fd, Replace_Calls calls) : fd_(fd), calls_(std::move(calls)) {
    setp(block_, block_ + sizeof block_);
  }
  int fd() const { return fd_; }
  int error() const { return error_; }
  // Marks the descriptor as closed or about to be closed, so that a later discard() does not close
  // the same number twice.
  void release() { fd_ = -1; }
  // Writes out the whole block, going on after a short write and repeating one interrupted by a
  // signal. A write that returns 0 counts as EIO, since the loop would otherwise never end. The
  // error stays set: from then on the block is emptied without being written and the result is
  // false, so a failure in mid-stream is still seen by finish().
  bool drain() {
    const char* p = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0 && error_ == 0) {
      const ssize_t n = calls_.write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        break;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    setp(block_, block_ + sizeof block_);
    return error_ == 0;
  }

 protected:
  // Called when the block is full. After a successful drain the block is empty, so there is room
  // for `c`; an end-of-file value asks for the drain alone.
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  int fd_;
  Replace_Calls calls_;
  int error_ = 0;
  char block_[1 << 16];
};

// A stream without a buffer starts with badbit set, so output before a successful open() fails
// instead of being lost unnoticed.
Replacing_File::Replacing_File() : std::ostream(nullptr) {}

Replacing_File::Replacing_File(const std::string& path, const Replace_Calls& calls)
    : std::ostream(nullptr) {
  open(path, calls);
}

// Without a close() the new text is dropped and the temporary removed; a regular target keeps its
// old content.
Replacing_File::~Replacing_File() { discard(); }

Replacing_File::Replacing_File(Replacing_File&& other) noexcept
    : std::ostream(std::move(other)) {
  *this = std::move(other);
}

Replacing_File& Replacing_File::operator=(Replacing_File&& other) noexcept {
  if (this == &other) return *this;
  discard();
  // The state is read before the buffers change hands, because rdbuf() resets the state of the
  // stream it is called on and sets badbit for a null buffer. clear(state) below puts it back.
  const std::ios::iostate state = other.rdstate();
  buffer_ = std::move(other.buffer_);
  calls_ = std::move(other.calls_);
  path_ = std::move(other.path_);
  target_ = std::move(other.target_);
  temporary_ = std::move(other.temporary_);
  reason_ = std::move(other.reason_);
  outcome_ = other.outcome_;
  finished_ = other.finished_;
  in_place_ = other.in_place_;
  // A moved-from string has no guaranteed value. A name left here could be unlinked by discard()
  // after `other` is opened again on a device, where open() sets no temporary name.
  other.temporary_.clear();
  other.rdbuf(nullptr);
  rdbuf(buffer_.get());
  clear(state);
  return *this;
}

// Prepares the temporary and attaches the stream to it; the target itself is not touched unless it
// is a device or pipe. A replacement still under way on this object is discarded first. On failure
// the reason is kept, badbit is set and finish() returns the stored outcome.
bool Replacing_File::open(const std::string& path, const Replace_Calls& calls) {
  discard();
  calls_ = calls;
  path_ = path;
  reason_.clear();
  finished_ = false;
  in_place_ = false;
  outcome_ = Replace_Outcome::Done;
  clear();
  // Absolute, so that a change of the working folder before close() does not
  // move the files.
  std::error_code ec;
  // Links are followed first, so that the later rename replaces the file they lead to and leaves
  // the links themselves in place.
  fs::path target = final_target(fs::path(path), reason_);
  if (!target.empty()) target = fs::absolute(target, ec);
  // An error of 0 means that reason_ was already filled in by final_target().
  auto fail = [&](int error) {
    if (error != 0) reason_ = system_reason(error);
    outcome_ = Replace_Outcome::Open_Failed;
    setstate(std::ios::badbit);
    return false;
  };
  if (target.empty()) return fail(0);
  target_ = target.string();
  // The permission bits of the file replaced, or those of a new file.
  mode_t mode = 0;
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      // A device or a pipe is written in place: a rename would put a file
      // in the place of the device itself.
      const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0) return fail(errno);
      // With in_place_ set, temporary_ stays empty: discard() has nothing to unlink, finish()
      // skips the sync and rename_over() skips the rename.
      in_place_ = true;
      buffer_ = std::make_unique<Buffer>(fd, calls_);
      rdbuf(buffer_.get());
      return true;
    }
    mode = old.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is set to 0 and put back at once. With a mask
    // of 022 a new file gets 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // The temporary must lie in the target's own folder, since rename() does not work from one file
  // system to another.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp writes the chosen letters over the X's, so it needs a writable, null-terminated array.
  // temporary_ takes the name only after success, so a file that was never made is not unlinked.
  std::vector<char> chars(name.begin(), name.end());
  chars.push_back('\0');
  const int fd = calls_.make_temporary(chars.data());
  if (fd < 0) return fail(errno);
  temporary_ = chars.data();
  buffer_ = std::make_unique<Buffer>(fd, calls_);
  rdbuf(buffer_.get());
  // mkstemp creates the file for its owner alone (0600); without this step the replaced file would
  // lose its permission bits.
  if (::fchmod(fd, mode) != 0) {
    // Saved before discard(), whose close and unlink may change errno.
    const int error = errno;
    discard();
    outcome_ = Replace_Outcome::Write_Failed;
    reason_ = system_reason(error);
    setstate(std::ios::badbit);
    return false;
  }
  return true;
}

bool Replacing_File::is_open() const { return buffer_ != nullptr; }

// Gives up the replacement: closes the descriptor if it is still open and removes the temporary,
// without writing what remains in the block. It also works after finish(), when the descriptor is
// already released but the temporary still waits for its rename. outcome_ is left alone, so
// callers set it afterwards. Without a buffer it does nothing.
void Replacing_File::discard() {
  if (!buffer_) return;
  if (buffer_->fd() >= 0) calls_.close(buffer_->fd());
  buffer_->release();
  rdbuf(nullptr);
  buffer_.reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

// Brings the whole text to disk under the temporary name, leaving the rename to rename_over(). A
// second call returns the first result. A failure removes the temporary, and a regular target is
// as it was.
Replace_Outcome Replacing_File::finish() {
  if (finished_ || outcome_ != Replace_Outcome::Done) return outcome_;
  if (!buffer_) {
    outcome_ = Replace_Outcome::Open_Failed;
    return outcome_;
  }
  auto fail = [&](int error) {
    reason_ = system_reason(error);
    discard();
    outcome_ = Replace_Outcome::Write_Failed;
    setstate(std::ios::badbit);
    return outcome_;
  };
  if (!buffer_->drain()) return fail(buffer_->error());
  const int fd = buffer_->fd();
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file. A file written in place is not synced: fsync fails on a pipe.
  if (!in_place_ && calls_.sync(fd) != 0) return fail(errno);
  // Released before the close, so that discard() in the failure path does not close the descriptor
  // again.
  buffer_->release();
  if (calls_.close(fd) != 0) return fail(errno);
  finished_ = true;
  return outcome_;
}

// Puts the finished temporary in the target's place. It needs a successful finish() and works once
// for each: finished_ is reset at the start, so a repeated call returns false.
bool Replacing_File::rename_over() {
  if (!finished_) return false;
  finished_ = false;
  rdbuf(nullptr);
  buffer_.reset();
  if (in_place_) return true;
  const std::string temporary = temporary_;
  temporary_.clear();
  if (calls_.rename(temporary.c_str(), target_.c_str()) != 0) {
    // The reason is taken from errno before the unlink can change it.
    reason_ = system_reason(errno);
    ::unlink(temporary.c_str());
    outcome_ = Replace_Outcome::Write_Failed;
    setstate(std::ios::badbit);
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const fs::path target(target_);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The result of this sync is not reported: the rename has already taken effect, so the new file
  // is in place either way.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

// A failed rename is seen in the return value too, since rename_over() sets outcome_.
Replace_Outcome Replacing_File::close() {
  if (finish() != Replace_Outcome::Done) return outcome_;
  rename_over();
  return outcome_;
}

// Finishes all the files before it renames the first, so that a full disk met at the third file
// leaves all regular targets as they were. `failed` and `reason` tell of the first failure.
Replace_Outcome Close_Together(std::span<Replacing_File* const> files, std::string& failed,
                               std::string& reason) {
  failed.clear();
  reason.clear();
  Replace_Outcome outcome = Replace_Outcome::Done;
  // Once one file fails, the condition stops before finish() is called on those after it; they are
  // discarded below.
  for (Replacing_File* f : files)
    if (outcome == Replace_Outcome::Done && (outcome = f->finish()) != Replace_Outcome::Done) {
      failed = f->path();
      reason = f->reason();
    }
  if (outcome != Replace_Outcome::Done) {
    for (Replacing_File* f : files) f->discard();
    return outcome;
  }
  // Renames cannot be undone. If the second of three fails, the first target already has its new
  // content, while the second and third keep the old.
  for (std::size_t k = 0; k < files.size(); ++k)
    if (!files[k]->rename_over()) {
      failed = files[k]->path();
      reason = files[k]->reason();
      for (std::size_t j = k + 1; j < files.size(); ++j) files[j]->discard();
      return Replace_Outcome::Write_Failed;
    }
  return Replace_Outcome::Done;
}

// Opens and fills all files, then closes them together. On an early return the destructors discard
// the files opened so far. A path given twice gets two temporaries, and the later rename wins.
Replace_Outcome Replace_Files(const std::vector<File_Contents>& files, std::string& failed,
                              std::string& reason, const Replace_Calls& calls) {
  // Held by pointer, so that the addresses in `list` stay valid when this vector grows.
  std::vector<std::unique_ptr<Replacing_File>> open;
  std::vector<Replacing_File*> list;
  for (const File_Contents& f : files) {
    open.push_back(std::make_unique<Replacing_File>(f.path, calls));
    Replacing_File& r = *open.back();
    if (!r.is_open()) {
      failed = f.path;
      reason = r.reason();
      return Replace_Outcome::Open_Failed;
    }
    // A write error is not tested here: the buffer keeps it, and finish() reports it in
    // Close_Together.
    r.write(f.contents.data(), static_cast<std::streamsize>(f.contents.size()));
    list.push_back(&r);
  }
  return Close_Together(list, failed, reason);
}

// When the file could not be opened, close() returns the outcome open() stored, so the one return
// path serves both cases.
Replace_Outcome Replace_File(const std::string& path, std::string_view contents,
                             std::string& reason, const Replace_Calls& calls) {
  Replacing_File file(path, calls);
  if (file.is_open()) file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  const Replace_Outcome outcome = file.close();
  reason = file.reason();
  return outcome;
}

std::string Kept_File::message(const std::string& path) const {
  // The file replaced, and the words for the link that leads to it.
  std::string file = path, through;
  if (!link_target.empty()) {
    const fs::path t(link_target);
    // A relative link target counts from the folder of `path`: out/run.txt with ../data/a.txt is
    // told as data/a.txt.
    file = t.is_absolute() ? t.string() : (fs::path(path).parent_path() / t).lexically_normal().string();
    through = " (reached through the link " + path + ")";
  }
  const std::string copy = file + copy_suffix;
  switch (action) {
    case Keep_Action::Kept:
      return " => " + file + through + " is replaced: the old file is kept as " + copy;
    case Keep_Action::Failed:
      return " => " + file + through + " could not be kept as " + copy + " (" + reason +
             "): it is left as it was and the new one is not written";
    case Keep_Action::None: break;
  }
  return {};
}

namespace {

// The whole content of a regular file; false when it cannot be read.
bool read_whole(const fs::path& path, std::string& text, int& error) {
  // A stream need not set errno when it fails to open, so it is cleared first and EACCES stands in
  // when nothing was set.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = errno != 0 ? errno : EACCES;
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = EIO;
    return false;
  }
  return true;
}

// The part of a regular file that `own` reads to tell it (its first lines,
// each with its line end, and at least its first bytes), or the whole file;
// `whole` says whether that is all of it.  False when it cannot be read.
bool read_told_part(const fs::path& path, const Own_Output_Test& own, std::string& text, bool& whole, int& error) {
  if (!own || own.reads_whole()) {
    whole = true;
    return read_whole(path, text, error);
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = errno != 0 ? errno : EACCES;
    return false;
  }
  text.clear();
  std::string line;
  for (int k = 0; k < own.lines() && std::getline(in, line); ++k) {
    text += line;
    // A last line without a line end gets none here, so the text stays byte for byte the start of
    // the file.
    if (!in.eof()) text += '\n';
  }
  // The lines may hold fewer bytes than the test needs, so the rest is read on. gcount() cuts the
  // text back when the file ends first.
  if (text.size() < own.bytes() && in.good()) {
    std::string more(own.bytes() - text.size(), '\0');
    in.read(more.data(), static_cast<std::streamsize>(more.size()));
    more.resize(static_cast<std::size_t>(in.gcount()));
    text += more;
  }
  if (in.bad()) {
    error = EIO;
    return false;
  }
  // peek() also gives end-of-file when the file ends right after the last line read, so "a\n" read
  // for one line counts as whole.
  whole = in.peek() == std::ifstream::traits_type::eof();
  return true;
}

// Whether the regular file at `path` holds exactly `text`.
bool holds(const fs::path& path, const std::string& text) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(path, ec)) || fs::file_size(path, ec) != text.size() || ec) return false;
  std::string there;
  int error = 0;
  return read_whole(path, there, error) && there == text;
}

constexpr int Most_Copies = 999;

}  // namespace

// Copies the file at `path` aside before it is overwritten, unless it is missing, empty or
// recognised by `own`. The result is None when there is nothing to keep, Kept when a copy holds
// the old bytes, and Failed when the file could not be read or copied.
Kept_File Keep_User_File(const std::string& path, const Own_Output_Test& own) {
  Kept_File k;
  std::string reason;
  bool absolute_hop = false;
  const fs::path target = final_target(fs::path(path), reason, &absolute_hop);
  if (target.empty()) return k;  // a broken chain of links: nothing to keep
  if (target != fs::path(path)) {
    const fs::path folder = fs::path(path).parent_path();
    // With an absolute link on the way the target is told as an absolute path, else relative to
    // the folder of `path`, the form message() resolves again.
    k.link_target = absolute_hop ? fs::absolute(target).lexically_normal().string()
                                 : target.lexically_relative(folder.empty() ? fs::path(".") : folder).string();
  }
  const std::string file = target.string();
  Remove_Stale_Temporaries(file + ".bak");
  std::error_code ec;
  // An empty file holds nothing to keep.
  if (!fs::is_regular_file(fs::status(target, ec)) || fs::file_size(target, ec) == 0 || ec) return k;
  k.backup = file + k.copy_suffix;
  std::string old;
  int error = 0;
  bool whole = true;
  if (!read_told_part(target, own, old, whole, error)) {
    k.action = Keep_Action::Failed;
    k.reason = system_reason(error);
    return k;
  }
  if (own && own(old)) return k;
  // A file of the user's: the whole of it is copied.
  if (!whole && !read_whole(target, old, error)) {
    k.action = Keep_Action::Failed;
    k.reason = system_reason(error);
    return k;
  }
  // The first name that is free or holds these bytes already; a name taken
  // by something that is no regular file is tried, and its failure told.
  for (int n = 1; n <= Most_Copies; ++n) {
    // The names run .bak, .bak.2, .bak.3 and so on up to .bak.999.
    k.copy_suffix = n == 1 ? ".bak" : ".bak." + std::to_string(n);
    k.backup = file + k.copy_suffix;
    const fs::file_status there = fs::status(k.backup, ec);
    if (fs::is_regular_file(there)) {
      // An equal copy is enough, so keeping the same file again does not add another. A regular
      // file with other bytes is left alone and the next name is tried.
      if (holds(k.backup, old)) {
        k.action = Keep_Action::Kept;
        return k;
      }
      continue;
    }
    if (n > 1) Remove_Stale_Temporaries(k.backup);
    k.action = Replace_File(k.backup, old, k.reason) == Replace_Outcome::Done ? Keep_Action::Kept
                                                                              : Keep_Action::Failed;
    return k;
  }
  k.action = Keep_Action::Failed;
  k.reason = "every name of a copy up to " + fs::path(k.backup).filename().string() + " is taken";
  return k;
}

// Whether the file may be taken for the program's own: an empty regular file counts, while a
// missing or unreadable one does not.
bool Is_Program_Output(const std::string& path, const Own_Output_Test& own) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(path, ec)) || ec) return false;
  std::string text;
  int error = 0;
  bool whole = true;
  if (!read_told_part(path, own, text, whole, error)) return false;
  return (text.empty() && whole) || (own && own(text));
}

namespace {

// The first `lines` lines of a text, each without its line end.
std::vector<std::string_view> first_lines(std::string_view text, int lines) {
  // The views point into `text` and live no longer than it does. "a\r\nb\n" gives "a" and "b": the
  // carriage return is dropped, and no empty line follows the last line end.
  std::vector<std::string_view> first;
  for (std::size_t from = 0; static_cast<int>(first.size()) < lines && from < text.size();) {
    const std::size_t eol = std::min(text.find('\n', from), text.size());
    std::string_view line = text.substr(from, eol - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    first.push_back(line);
    from = eol + 1;
  }
  return first;
}

}  // namespace

// Holds when each wanted line stands, whole and in any order, among the first `lines` lines; an
// empty list accepts any text.
Own_Output_Test Whole_Lines_Test(std::vector<std::string> wanted, int lines) {
  return Own_Output_Test(
      [wanted = std::move(wanted), lines](std::string_view text) {
        const std::vector<std::string_view> first = first_lines(text, lines);
        for (const std::string& w : wanted)
          if (std::find(first.begin(), first.end(), std::string_view(w)) == first.end()) return false;
        return true;
      },
      std::max(lines, 1));
}

// Makes a text match itself in a layout: "a{b}" becomes "a{{b}". A closing brace needs no
// doubling, since outside a field it is an ordinary character.
std::string Layout_Literal(std::string_view text) {
  std::string out;
  for (const char c : text) {
    out += c;
    if (c == '{') out += '{';
  }
  return out;
}

namespace {

// Whether `f` is NaN or an infinity as a number field or a C stream writes
// it (NaN, Inf, Infinity, nan, -inf, ...): a run that diverged writes them.
bool special_number(std::string_view f) {
  if (!f.empty() && (f[0] == '+' || f[0] == '-')) f.remove_prefix(1);
  std::string word(f);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word == "nan" || word == "inf" || word == "infinity";
}

// Whether the field holds one number with blanks around it (a Fortran
// number field: Iw, Fw.d, Ew.d, Gw.d with its trailing blanks, NaN and
// infinities too), or only asterisks.
bool number_field(std::string_view f) {
  // The blanks around the number are cut off here; one that remains inside, as in "1 2", stops the
  // scan before the end and the field is refused.
  const std::size_t b = f.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  f = f.substr(b, f.find_last_not_of(' ') - b + 1);
  if (f.find_first_not_of('*') == std::string_view::npos || special_number(f)) return true;
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i;
    return i - from;
  };
  if (f[i] == '+' || f[i] == '-') ++i;
  // Digits before and after the point are counted together, so "5." and ".5" pass but "." and "-"
  // do not. For "-.5E+03" the counts are 0 and 1, then two exponent digits end the field.
  std::size_t n = digits();
  if (i < f.size() && f[i] == '.') {
    ++i;
    n += digits();
  }
  if (n == 0) return false;
  if (i < f.size() && (f[i] == 'E' || f[i] == 'e' || f[i] == 'D' || f[i] == 'd')) {
    ++i;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == f.size();
}

}  // namespace

// Matches a whole line against a layout: "{{" is a brace, "{*}" any text, "{#}" a number up to a
// blank, "{#8}" a number in 8 columns, "{8}" any 8 characters, and the rest stands for itself.
// "T={#6} {*}" accepts "T=  1.50 ok": the field takes "  1.50" and the star takes "ok".
bool Has_Line_Layout(std::string_view line, std::string_view layout) {
  while (!layout.empty()) {
    // This must come before the test for a single brace, which would read "{{" as the start of a
    // field.
    if (layout.substr(0, 2) == "{{") {
      if (line.empty() || line.front() != '{') return false;
      line.remove_prefix(1);
      layout.remove_prefix(2);
      continue;
    }
    if (layout.front() == '{') {
      const std::size_t close = layout.find('}');
      if (close == std::string_view::npos) return false;
      const std::string_view field = layout.substr(1, close - 1);
      layout.remove_prefix(close + 1);
      // Each star tries the rest of the layout at each remaining position, so several stars in one
      // layout multiply the work on a long line.
      if (field == "*") {
        // A text of any length: the rest of the layout is tried after each.
        for (std::size_t n = 0; n <= line.size(); ++n)
          if (Has_Line_Layout(line.substr(n), layout)) return true;
        return false;
      }
      const bool number = !field.empty() && field.front() == '#';
      if (field == "#") {
        // A number in as many characters as it takes, up to a blank.
        const std::size_t width = std::min(line.find(' '), line.size());
        // A width of 0 means the line is at its end or at a blank: this form takes no leading
        // blanks, unlike a field with a width.
        if (width == 0 || !number_field(line.substr(0, width))) return false;
        line.remove_prefix(width);
        continue;
      }
      std::size_t width = 0;
      for (const char c : number ? field.substr(1) : field) {
        if (c < '0' || c > '9') return false;
        width = 10 * width + static_cast<std::size_t>(c - '0');
      }
      if (line.size() < width || (number && !number_field(line.substr(0, width)))) return false;
      line.remove_prefix(width);
      continue;
    }
    if (line.empty() || line.front() != layout.front()) return false;
    line.remove_prefix(1);
    layout.remove_prefix(1);
  }
  return line.empty();
}

// One line among the first `lines` that fits one of the layouts is enough.
Own_Output_Test Line_Layouts_Test(std::vector<std::string> layouts, int lines) {
  return Own_Output_Test(
      [layouts = std::move(layouts), lines](std::string_view text) {
        for (const std::string_view line : first_lines(text, lines))
          for (const std::string& layout : layouts)
            if (Has_Line_Layout(line, layout)) return true;
        return false;
      },
      std::max(lines, 1));
}

namespace {

// The part of a file that all of `tests` read: the largest of theirs, or the
// whole file when one of them reads it whole.
std::pair<int, std::size_t> joined_part(const std::vector<Own_Output_Test>& tests) {
  int lines = 0;
  std::size_t bytes = 0;
  for (const Own_Output_Test& t : tests) {
    // {0, 0} asks for the whole file. Otherwise tests of 2 lines and 0 bytes and of 1 line and 16
    // bytes join to {2, 16}, so a test may be handed more text than it asked for and must limit
    // itself to its own part.
    if (t.reads_whole()) return {0, 0};
    lines = std::max(lines, t.lines());
    bytes = std::max(bytes, t.bytes());
  }
  return {lines, bytes};
}

}  // namespace

Own_Output_Test Any_Of_Test(std::vector<Own_Output_Test> tests) {
  // Taken before `tests` is moved into the function below. With no tests at all, Any_Of_Test
  // refuses each text and All_Of_Test accepts it.
  const auto [lines, bytes] = joined_part(tests);
  return Own_Output_Test(
      [tests = std::move(tests)](std::string_view text) {
        return std::any_of(tests.begin(), tests.end(), [&](const Own_Output_Test& t) { return t(text); });
      },
      lines, bytes);
}

Own_Output_Test All_Of_Test(std::vector<Own_Output_Test> tests) {
  const auto [lines, bytes] = joined_part(tests);
  return Own_Output_Test(
      [tests = std::move(tests)](std::string_view text) {
        return std::all_of(tests.begin(), tests.end(), [&](const Own_Output_Test& t) { return t(text); });
      },
      lines, bytes);
}

Own_Output_Test Leading_Bytes_Test(std::string head) {
  // The size is taken first, because `head` is moved from in the same call that uses it. A file
  // shorter than `head` does not match.
  const std::size_t size = head.size();
  return Own_Output_Test([head = std::move(head)](std::string_view bytes) { return bytes.substr(0, head.size()) == head; },
                         0, std::max<std::size_t>(size, 1));
}

// A layout for a row of equal columns: 3 and 8 give "{#8}{#8}{#8}".
std::string Number_Fields(int count, int width) {
  std::string row;
  for (int i = 0; i < count; ++i) row += "{#" + std::to_string(width) + "}";
  return row;
}

Own_Output_Test Line_By_Line_Test(std::vector<std::vector<std::string>> lines) {
  const int count = std::max(static_cast<int>(lines.size()), 1);
  return Own_Output_Test(
      [lines = std::move(lines)](std::string_view text) {
        const std::vector<std::string_view> first = first_lines(text, static_cast<int>(lines.size()));
        if (first.size() < lines.size()) return false;
        // Line k is held against the k-th list alone and must fit one of its layouts; an empty
        // list fits no line, so the test then fails.
        for (std::size_t k = 0; k < lines.size(); ++k)
          if (std::none_of(lines[k].begin(), lines[k].end(),
                           [&](const std::string& layout) { return Has_Line_Layout(first[k], layout); }))
            return false;
        return true;
      },
      count);
}

}  // namespace orbelin::text
