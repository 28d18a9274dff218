/*
 * Keeps one JSON tree of settings and reads it by dotted path. reset() builds the tree from the
 * compiled-in defaults and the overlay, loadFile() merges a file over whatever is there, and set()
 * changes a single path. The typed reads all go through find() and check the type before
 * converting. Nothing here takes a lock, so a change must not run alongside a read.
 */
#include "kit/foundation/Config.h"

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "kit/foundation/Log.h"

namespace kit {
namespace {

const char* const kDefaults =
#include "kit/DefaultConfig.inc"
    ;

}  // namespace

Config& Config::shared() {
  static Config config;
  return config;
}

Config::Config() { reset(); }

void Config::reset() {
  m_settings = Json::parse(kDefaults);
  m_settings.merge_patch(m_resetOverlay);
}

void Config::setResetOverlay(Json overlay) {
  // Merging a patch that is not an object would replace the whole tree, so such an overlay counts
  // as empty. Settings merged by an earlier overlay stay until the next reset().
  m_resetOverlay = overlay.is_object() ? std::move(overlay) : Json::object();
  m_settings.merge_patch(m_resetOverlay);
}

bool Config::loadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::error("config: cannot read ", path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The false turns exceptions off: bad text gives a discarded value, which is caught below before
  // anything is merged.
  Json patch = Json::parse(text.str(), nullptr, false);
  if (patch.is_discarded() || !patch.is_object()) {
    log::error("config: ", path, " is not a JSON object; keeping the defaults");
    return false;
  }
  // A merge patch joins objects key by key, replaces lists and plain values whole, and removes a
  // key whose new value is null.
  m_settings.merge_patch(patch);
  return true;
}

bool Config::loadFromEnvironment(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--config") {
      // The first --config found decides. If its file fails to load, the environment is not tried.
      if (i + 1 < argc) return loadFile(argv[i + 1]);
      log::error("config: --config needs a file name");
      return false;
    }
    if (arg.starts_with("--config=")) return loadFile(std::string(arg.substr(9)));
  }
  return loadFileOrEnvironment({});
}

bool Config::loadFileOrEnvironment(const std::string& file) {
  if (!file.empty()) return loadFile(file);
  // A variable set to nothing counts as unset. With no file named at all the current settings
  // stand, which is a success.
  if (const char* env = std::getenv("HEARTHLINE_CONFIG"); env && *env) return loadFile(env);
  return true;
}

const Json* Config::find(std::string_view path) const {
  const Json* node = &m_settings;
  size_t start = 0;
  // "device.screenWidth" looks up "device", then "screenWidth" inside it. The <= gives an empty
  // path one round, which looks up the key "" and not the root.
  while (start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string key(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (!node->is_object()) return nullptr;
    auto it = node->find(key);
    if (it == node->end()) return nullptr;
    node = &*it;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return node;
}

std::string Config::string(std::string_view path, std::string fallback) const {
  const Json* v = find(path);
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

std::int64_t Config::integer(std::string_view path, std::int64_t fallback) const {
  const Json* v = find(path);
  if (!v || !v->is_number()) return fallback;
  // Settings come from a file: a number out of range reads as missing rather than
  // wrapping (or, for a double, being undefined to convert).
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? fallback
                                                                                    : static_cast<std::int64_t>(u);
  }
  if (v->is_number_float()) {
    double d = v->get<double>();
    // The bounds lie just inside the 64-bit limits of about 9.22e18. The fraction is cut off, and
    // NaN fails both comparisons and gives the fallback.
    return d >= -9.2e18 && d <= 9.2e18 ? static_cast<std::int64_t>(d) : fallback;
  }
  return v->get<std::int64_t>();
}

double Config::number(std::string_view path, double fallback) const {
  const Json* v = find(path);
  return v && v->is_number() ? v->get<double>() : fallback;
}

bool Config::boolean(std::string_view path, bool fallback) const {
  const Json* v = find(path);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

Json Config::value(std::string_view path) const {
  const Json* v = find(path);
  return v ? *v : Json();
}

void Config::set(std::string_view path, Json value) {
  // Walks the same dotted keys as find(); a key may hold any character but '.', and a
  // step that is not an object yet becomes one.
  Json* node = &m_settings;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = path.find('.', start);
    std::string key(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    // A missing key is created as null by the operator[] below and becomes an object on the next
    // round. A plain value in the way is lost: setting "a.b" over a text at "a" drops the text.
    if (!node->is_object()) *node = Json::object();
    node = &(*node)[key];
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  *node = std::move(value);
}

}  // namespace kit
