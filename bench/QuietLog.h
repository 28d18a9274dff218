#pragma once
// While a benchmark runs, the program's log lines go nowhere but errors to the
// console (its output would swamp what is measured), as when the app runs with no
// log file: a line nobody takes is then not even put together.
#include "kit/foundation/Log.h"

namespace bench {

inline kit::log::Level& levelBeforeQuiet() {
  static kit::log::Level level = kit::log::Level::Notice;
  return level;
}
inline void quietLog() {
  levelBeforeQuiet() = kit::log::consoleLevel();
  kit::log::setConsoleLevel(kit::log::Level::Error);
}
inline void restoreLog() { kit::log::setConsoleLevel(levelBeforeQuiet()); }

}  // namespace bench
