#pragma once
// The settings of the whole process: server addresses, ports, SDK keys, cipher keys
// and salts. Built-in defaults (config/hearthline.json, compiled in) point at the
// local stand-ins; a file named by --config or HEARTHLINE_CONFIG is merged over them.
// Loaded once at start-up on the main thread; reads are safe from any thread after.
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"

namespace kit {

class Config {
 public:
  static Config& shared();

  // Merges the JSON object in `path` over the current settings. False (and a log
  // line) when the file cannot be read or is not a JSON object; nothing changes then.
  bool loadFile(const std::string& path);
  // Start-up: --config <file> or --config=<file> in argv, else HEARTHLINE_CONFIG.
  bool loadFromEnvironment(int argc, char** argv);
  // Start-up with the command line read: `file` when not empty, else HEARTHLINE_CONFIG.
  bool loadFileOrEnvironment(const std::string& file);
  // Back to the built-in defaults, with the reset overlay merged over them (tests).
  void reset();
  // Settings merged over the built-in defaults now and by every later reset(): the
  // test main points the servers of the defaults at a port nobody answers on.
  void setResetOverlay(Json overlay);

  // Typed reads by dotted path ("platform.terminalPort"); `fallback` when the path
  // is missing or holds another type.
  std::string string(std::string_view path, std::string fallback = {}) const;
  std::int64_t integer(std::string_view path, std::int64_t fallback = 0) const;
  double number(std::string_view path, double fallback = 0) const;
  bool boolean(std::string_view path, bool fallback = false) const;
  Json value(std::string_view path) const;  // null when missing

  // Changes one setting (tests and the stand-in's port choice).
  void set(std::string_view path, Json value);

  const Json& all() const { return m_settings; }

 private:
  Config();
  const Json* find(std::string_view path) const;

  Json m_settings;
  Json m_resetOverlay = Json::object();
};

}  // namespace kit
