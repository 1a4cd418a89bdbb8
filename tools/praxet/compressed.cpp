/*
 * Reads a whole LZW file into a string through libarchive, and ties a temporary directory to the
 * life of an object. The two parts share no state; the object must outlive every use of the files
 * in its folder.
 */
#include "tools/praxet/compressed.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace tools::praxet {

bool Expand_Compressed_File(const std::string& path, std::string& content, std::string& error) {
  content.clear();
  error.clear();
  std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
  if (!a) {
    error = "no memory to expand " + path;
    return false;
  }
  // Only the compress filter and the raw format: the file is one stream.
  archive_read_support_filter_compress(a.get());
  archive_read_support_format_raw(a.get());
  if (archive_read_open_filename(a.get(), path.c_str(), 1 << 16) != ARCHIVE_OK) {
    error = "cannot open " + path + ": " + archive_error_string(a.get());
    return false;
  }
  // The raw format takes any bytes as one entry, so a plain file can open without error; this
  // check turns it away. The filter is known only after the open.
  if (archive_filter_code(a.get(), 0) != ARCHIVE_FILTER_COMPRESS) {
    error = path + " is not a compressed (.Z) file";
    return false;
  }
  archive_entry* entry = nullptr;
  if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) {
    error = "cannot expand " + path + ": " + archive_error_string(a.get());
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      error = "cannot expand " + path + ": " + archive_error_string(a.get());
      // Drops what was expanded before the damage, so a failure never leaves half a file.
      content.clear();
      return false;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

Private_Folder::~Private_Folder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

const std::string& Private_Folder::path() {
  if (!path_.empty()) return path_;
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "praxet-XXXXXX").string();
  if (ec) return path_;
  // mkdtemp overwrites the six X in place, hence the writable buffer. On failure path_ stays empty
  // and the next call tries again.
  if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl + "/";
  return path_;
}

}  // namespace tools::praxet
