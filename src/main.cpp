// hearthline: loads the settings, prepares the sandbox, starts the application with
// its delegate (the launch sequence ends on the login screen) and runs the main run
// loop until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>

#include "app/AppDelegate.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/services/PushService.h"
#include "kit/ui/Application.h"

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
  std::shared_ptr<hl::AppDelegate> delegate = hl::startApplication();
  // Signals only set a flag; a short timer turns it into a clean stop on the loop.
  loop.every(0.1, [&loop] {
    if (g_stopRequested) loop.stop();
  });
  loop.run();
  kit::Application::shared().terminate();
  kit::PushService::shared().closeChannel();
  kit::log::line("hearthline: stopped");
  return 0;
}
