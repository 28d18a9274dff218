// hearthline: loads the settings, prepares the sandbox and runs the main run loop
// until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"

namespace {
volatile std::sig_atomic_t g_stopRequested = 0;
void onSignal(int) { g_stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  if (!kit::Config::shared().loadFromEnvironment(argc, argv)) return 2;
  kit::log::print("hearthline: sandbox ", kit::paths::home());

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  kit::RunLoop& loop = kit::RunLoop::main();
  // Signals only set a flag; a short timer turns it into a clean stop on the loop.
  loop.every(0.1, [&loop] {
    if (g_stopRequested) loop.stop();
  });
  loop.run();
  kit::log::line("hearthline: stopped");
  return 0;
}
