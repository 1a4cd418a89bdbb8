#pragma once
// Replacing a file on disk so that a failure at any step leaves it as it
// was: the new contents go to a temporary file in the same folder, every
// write is checked, the file is synced and closed, and only then renamed over
// the old one.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelin::text {

enum class Replace_Outcome { Done, Open_Failed, Write_Failed };

// The system calls the replacement makes, in the order it makes them; tests
// replace one to make it fail.
struct Replace_Calls {
  std::function<int(char* name_template)> make_temporary;  // mkstemp
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> sync;  // fsync
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
};
// The calls of the system.
Replace_Calls System_Replace_Calls();

// Replaces the file `path` by `contents`.  A path that is a symbolic link is
// followed to its final target, which is replaced; an existing target keeps
// its permission bits, a new one gets those of a newly created file.  On
// failure the target is untouched, the temporary file removed, and `reason`
// holds the system's explanation.
Replace_Outcome Replace_File(const std::string& path, std::string_view contents,
                             std::string& reason,
                             const Replace_Calls& calls = System_Replace_Calls());

// One file of a replacement of several.
struct File_Contents {
  std::string path;
  std::string contents;
};

// Replaces several files as one: every new content is written to its
// temporary file, synced and closed first; only when all of them are on disk
// are they renamed over their targets, in order.  A failure before the
// renames (a full disk, a folder that cannot be written) leaves every target
// as it was and removes every temporary file; `failed` names the file
// concerned and `reason` holds the system's explanation.
Replace_Outcome Replace_Files(const std::vector<File_Contents>& files, std::string& failed,
                              std::string& reason,
                              const Replace_Calls& calls = System_Replace_Calls());

// Removes the temporary files a replacement of `path` left behind when it
// was killed before its rename: the regular files of the current user named
// "." + the target's name + "." + six letters or digits, in the target's
// folder.  Returns the number removed.
int Remove_Stale_Temporaries(const std::string& path);

}  // namespace orbelin::text
