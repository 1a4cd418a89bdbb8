#include "orbelin/text/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace orbelin::text {

namespace fs = std::filesystem;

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
fs::path final_target(fs::path p, std::string& reason) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    const fs::path t = fs::read_symlink(p, ec);
    if (ec) {
      reason = ec.message();
      return {};
    }
    p = t.is_absolute() ? t : p.parent_path() / t;
  }
  reason = std::strerror(ELOOP);
  return {};
}

std::string system_reason(int error) { return std::strerror(error); }

}  // namespace

int Remove_Stale_Temporaries(const std::string& path) {
  std::string reason;
  const fs::path target = final_target(fs::path(path), reason);
  if (target.empty()) return 0;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string head = "." + target.filename().string() + ".";
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != head.size() + 6 || name.compare(0, head.size(), head) != 0) continue;
    bool letters = true;
    for (std::size_t i = head.size(); i < name.size(); ++i)
      letters = letters && std::isalnum(static_cast<unsigned char>(name[i])) != 0;
    if (!letters) continue;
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

namespace {

// A new content on disk under its temporary name, not yet renamed.
struct Staged {
  fs::path target, temporary;
};

// Writes `contents` to a temporary file beside the final target of `path`,
// with the target's permission bits, synced and closed.
Replace_Outcome Stage(const std::string& path, std::string_view contents, Staged& staged,
                      std::string& reason, const Replace_Calls& calls) {
  staged.target = final_target(fs::path(path), reason);
  if (staged.target.empty()) return Replace_Outcome::Open_Failed;
  const fs::path& target = staged.target;
  // The permission bits of the file replaced, or those of a new file.
  mode_t mode = 0;
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string name = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int fd = calls.make_temporary(buffer.data());
  if (fd < 0) {
    reason = system_reason(errno);
    return Replace_Outcome::Open_Failed;
  }
  staged.temporary = buffer.data();
  auto fail = [&](int error, bool open_fd) {
    reason = system_reason(error);
    if (open_fd) calls.close(fd);
    ::unlink(staged.temporary.c_str());
    staged.temporary.clear();
    return Replace_Outcome::Write_Failed;
  };
  if (::fchmod(fd, mode) != 0) return fail(errno, true);
  std::size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = calls.write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO, true);
    done += static_cast<std::size_t>(n);
  }
  if (calls.sync(fd) != 0) return fail(errno, true);
  if (calls.close(fd) != 0) return fail(errno, false);
  return Replace_Outcome::Done;
}

// Renames a staged file over its target; the rename reaches the disk with
// the folder.
bool Commit(const Staged& staged, std::string& reason, const Replace_Calls& calls) {
  if (calls.rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
    reason = system_reason(errno);
    ::unlink(staged.temporary.c_str());
    return false;
  }
  const fs::path folder =
      staged.target.has_parent_path() ? staged.target.parent_path() : fs::path(".");
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

Replace_Outcome Replace_Files(const std::vector<File_Contents>& files, std::string& failed,
                              std::string& reason, const Replace_Calls& calls) {
  failed.clear();
  reason.clear();
  std::vector<Staged> staged(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    const Replace_Outcome outcome = Stage(files[k].path, files[k].contents, staged[k], reason, calls);
    if (outcome != Replace_Outcome::Done) {
      failed = files[k].path;
      for (std::size_t j = 0; j < k; ++j) ::unlink(staged[j].temporary.c_str());
      return outcome;
    }
  }
  for (std::size_t k = 0; k < files.size(); ++k)
    if (!Commit(staged[k], reason, calls)) {
      failed = files[k].path;
      for (std::size_t j = k + 1; j < files.size(); ++j) ::unlink(staged[j].temporary.c_str());
      return Replace_Outcome::Write_Failed;
    }
  return Replace_Outcome::Done;
}

Replace_Outcome Replace_File(const std::string& path, std::string_view contents,
                             std::string& reason, const Replace_Calls& calls) {
  reason.clear();
  Staged staged;
  const Replace_Outcome outcome = Stage(path, contents, staged, reason, calls);
  if (outcome != Replace_Outcome::Done) return outcome;
  return Commit(staged, reason, calls) ? Replace_Outcome::Done : Replace_Outcome::Write_Failed;
}

}  // namespace orbelin::text
