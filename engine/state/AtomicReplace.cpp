/*
 * Replaces a file's contents by writing them to a freshly made temporary file beside it, syncing
 * that to the disk and renaming it over the target, so the target holds either its old or its new
 * text as a whole. Every failure after the temporary file exists removes it and returns the
 * system's reason as a sentence.
 */
#include "engine/state/AtomicReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "engine/state/StateFileLimits.h"

namespace quelma {

namespace fs = std::filesystem;

std::string ReplaceFileWith(const std::string& FileName, std::string_view Text) {
  std::error_code ec;
  fs::path target = FileName;
  // Saving through a symbolic link replaces the file it points to.
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec)
      target = resolved;
  }
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode))
    return "A folder or another non-file has that name.";

  std::string tmp;
  int fd = -1;
  // O_EXCL refuses a name that already exists, so a leftover temporary file moves on to the next
  // number (name.tmp4242-0, then name.tmp4242-1); any other error stops at once and leaves errno
  // for the message below.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = target.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  // The temporary file fails for the same reasons the file itself would.
  if (fd < 0)
    return errno == EEXIST ? "No temporary file could be made beside it." : SystemErrorText(errno);

  int error = 0;
  const char* p = Text.data();
  std::size_t left = Text.size();
  while (!error && left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      error = errno;
    else if (n == 0)
      error = EIO;
    else {
      p += n;
      left -= std::size_t(n);
    }
  }
  // The new file was created as 0666 less the umask, so copying the old mode keeps the replaced
  // file's permissions.
  if (!error && existed)
    ::fchmod(fd, old.st_mode & 07777);
  // Syncing before the rename keeps a crash from leaving the target name on a file whose data
  // never reached the disk.
  if (!error && ::fsync(fd) != 0)
    error = errno;
  if (::close(fd) != 0 && !error)
    error = errno;
  if (!error && ::rename(tmp.c_str(), target.c_str()) != 0)
    error = errno;
  if (error) {
    ::unlink(tmp.c_str());
    return SystemErrorText(error);
  }
  return {};
}

} // namespace quelma
