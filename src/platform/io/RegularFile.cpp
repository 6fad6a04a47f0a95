/*
 * Opens, checks and reads files through POSIX calls and lets only regular files through. Reading
 * uses the same open step, so the type test is made on the descriptor in hand and not on a name
 * that may point elsewhere a moment later. A failure leaves its reason in the caller's string, and
 * the descriptor is closed on the failing paths.
 */
#include "platform/io/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bw {

int RegularFile::open(const std::filesystem::path& file, int flags, std::string& problem) {
  int fd = -1;
  do {
    fd = ::open(file.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A FIFO opened for writing without a reader answers ENXIO: it is no file either way.
    problem = errno == ENXIO ? std::string("it is not a regular file") : std::string(std::strerror(errno));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = "it is not a regular file";
    ::close(fd);
    return -1;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

bool RegularFile::check(const std::filesystem::path& file, std::string& problem) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    problem = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    problem = "it is not a regular file";
    return false;
  }
  return true;
}

std::optional<std::string> RegularFile::read(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                             std::string& problem) {
  const int fd = open(file, O_RDONLY, problem);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && std::uintmax_t(st.st_size) > maxBytes) {
    problem = "it has " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
              " such a file may have";
    ::close(fd);
    return std::nullopt;
  }
  // The reported size is only a first guess; the loop runs until read gives 0. With 10 bytes
  // reported and a large limit, the buffer grows to 10 + 4096 + 5 = 4111 once they are in, and the
  // next read finds the end. The cap of maxBytes + 1 leaves one spare byte, enough to notice a
  // file that is too long.
  std::string text(st.st_size > 0 ? std::size_t(st.st_size) : 0, '\0');
  std::size_t got = 0;
  for (;;) {
    // Read one byte past the end so that a file that grew meanwhile is caught.
    if (got == text.size())
      text.resize(
          static_cast<std::size_t>(std::min<std::uintmax_t>(maxBytes + 1, text.size() + 4096 + text.size() / 2)));
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = std::string("it could not be read (") + std::strerror(errno) + ")";
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += std::size_t(n);
    if (got > maxBytes) {
      problem = "it has more than the " + std::to_string(maxBytes) + " bytes such a file may have";
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  // The buffer is usually longer than the content by now, so its zero padding is cut off.
  text.resize(got);
  return text;
}

}  // namespace bw
