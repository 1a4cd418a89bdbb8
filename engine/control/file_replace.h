#pragma once
// Replacing a file on disk so that a failure at any step leaves it as it
// was: the new contents go to a temporary file in the same folder, every
// write is checked, the file is synced and closed, and only then renamed over
// the old one.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace engine::control {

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
// Removes the temporary files a replacement of `path` left behind when it
// was killed before its rename: the regular files of the current user named
// "." + the target's name + "." + six letters or digits, in the target's
// folder.  Returns the number removed.
int Remove_Stale_Temporaries(const std::string& path);

Replace_Outcome Replace_File(const std::string& path, std::string_view contents,
                             std::string& reason,
                             const Replace_Calls& calls = System_Replace_Calls());

}  // namespace engine::control
