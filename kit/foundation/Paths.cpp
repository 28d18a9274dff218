/*
 * Picks the sandbox root, derives the folder paths from it, and creates folders and files with
 * owner-only modes. The root sits in a process-wide string behind a mutex, where empty means not
 * chosen yet: home() then picks one and creates its folders, while setHome() replaces it outright.
 * The folder getters go through home(), so the first of them may touch the disk; resources() does
 * not depend on the root.
 */
#include "kit/foundation/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"

namespace kit::paths {
namespace {

std::mutex g_mutex;
std::string g_home;

// A variable that is set but empty counts as unset. Runs while home() holds the mutex, so nothing
// called from here may ask for home() again.
std::string defaultHome() {
  if (const char* env = std::getenv("HEARTHLINE_HOME"); env && *env) return env;
  std::string configured = Config::shared().string("sandbox.home");
  if (!configured.empty()) return configured;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return join(xdg, "hearthline");
  const char* user = std::getenv("HOME");
  return join(user && *user ? user : "/tmp", ".local/share/hearthline");
}

void createFolders(const std::string& root) {
  for (const char* sub : {"", "Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"}) {
    makePrivateDirectory(*sub ? join(root, sub) : root);
  }
}

}  // namespace

// Adds or drops one slash at the seam: "a" and "b", or "a/" and "/b", both give "a/b". An empty
// side returns the other unchanged.
std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
  return b.front() == '/' ? a + b : a + "/" + b;
}

bool makePrivateDirectory(const std::string& dir) {
  // Each missing folder on the way is made here, 0700, rather than by
  // create_directories, which would leave the parents it makes open to everyone.
  std::filesystem::path path = std::filesystem::path(dir).lexically_normal();
  std::filesystem::path partial;
  for (const std::filesystem::path& piece : path) {
    partial /= piece;
    // A trailing slash yields an empty last piece; it and the root or dot pieces need no mkdir.
    if (piece.empty() || piece == "/" || piece == "." || piece == "..") continue;
    // Trying mkdir first also copes with a folder that another process makes meanwhile.
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    log::error("paths: cannot create ", partial.string(), ": ", std::strerror(errno));
    return false;
  }
  std::error_code ec;
  // EEXIST lets a plain file through as the last piece, so the result is checked here.
  if (!std::filesystem::is_directory(path, ec)) {
    log::error("paths: cannot create ", dir, ": not a folder");
    return false;
  }
  ::chmod(dir.c_str(), 0700);
  return true;
}

std::FILE* openPrivateFile(const std::string& path, const char* mode) {
  const std::string_view m(mode);
  if (!m.starts_with('w') && !m.starts_with('a')) {
    errno = EINVAL;
    return nullptr;
  }
  int flags = m.find('+') != std::string_view::npos ? O_RDWR : O_WRONLY;
  flags |= O_CREAT | O_CLOEXEC;
  flags |= m.starts_with('a') ? O_APPEND : O_TRUNC;
  // For example, "wbx" opens write-only with create, truncate and exclusive flags, and the stream
  // gets "wb".
  if (m.find('x') != std::string_view::npos) flags |= O_EXCL;
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return nullptr;
  std::string streamMode;
  for (char c : m) {
    if (c != 'x') streamMode += c;
  }
  std::FILE* file = ::fdopen(fd, streamMode.c_str());
  if (!file) {
    // close() may change errno, and the caller needs the reason fdopen() failed.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

bool writePrivateFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = openPrivateFile(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose() comes first so that the stream is closed even after a short write; it also reports
  // buffered bytes that could not be flushed.
  return std::fclose(file) == 0 && written;
}

void setHome(const std::string& root) {
  std::lock_guard lock(g_mutex);
  g_home = root;
  createFolders(g_home);
}

const std::string& home() {
  std::lock_guard lock(g_mutex);
  if (g_home.empty()) {
    g_home = defaultHome();
    createFolders(g_home);
  }
  return g_home;
}

std::string documents() { return join(home(), "Documents"); }
std::string library() { return join(home(), "Library"); }
std::string caches() { return join(home(), "Library/Caches"); }
std::string preferences() { return join(home(), "Library/Preferences"); }
std::string tmp() { return join(home(), "tmp"); }

std::string resources() {
  std::string configured = Config::shared().string("resources.dir");
  if (!configured.empty()) return configured;
  return join(HL_SOURCE_DIR, "resources");
}

}  // namespace kit::paths
