#pragma once
// Keeps, while it lives, the log lines that contain a given text, whatever thread
// writes them; the console and the log file take the lines again when it goes. One
// at a time: it replaces the log's sink for its life.
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Log.h"

namespace kit::testing {

class LogLines {
 public:
  explicit LogLines(std::string part) : m_part(std::move(part)) {
    kit::log::setSink([this](const std::string& line) {
      if (line.find(m_part) == std::string::npos) return;
      std::lock_guard lock(m_mutex);
      m_lines.push_back(line);
    });
  }
  ~LogLines() { kit::log::setSink(nullptr); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }
  // The lines kept, each ended by a newline.
  std::string text() const {
    std::lock_guard lock(m_mutex);
    std::string joined;
    for (const std::string& line : m_lines) joined += line + "\n";
    return joined;
  }
  void clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
  }

 private:
  const std::string m_part;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

}  // namespace kit::testing
