#include "kit/foundation/Paths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"

namespace kit::paths {
namespace {

std::mutex g_mutex;
std::string g_home;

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

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.back() == '/') return b.front() == '/' ? a + b.substr(1) : a + b;
  return b.front() == '/' ? a + b : a + "/" + b;
}

bool makePrivateDirectory(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    log::error("paths: cannot create ", dir, ": ", ec.message());
    return false;
  }
  ::chmod(dir.c_str(), 0700);
  return true;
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
