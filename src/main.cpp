// hearthline: loads the settings, prepares the sandbox, starts the application with
// its delegate (the launch sequence ends on the login screen) and runs the main run
// loop until SIGINT or SIGTERM.
//
//   hearthline [--config FILE] [--window] [--script FILE --shots DIR]
//
// --script runs the steps of FILE without a display, writes its screenshots to DIR
// (default "shots") and exits 1 naming the first step that failed. --window shows
// the screen in a desktop window (when built with SDL2); with --script as well the
// script runs in the window.
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "DeveloperScreens.h"
#include "app/AppDelegate.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/services/PushService.h"
#include "kit/sim/ScriptRunner.h"
#include "kit/ui/Application.h"
#if defined(HL_HAVE_SDL)
#include "kit/sim/SimWindow.h"
#endif

namespace {
volatile std::sig_atomic_t g_stopRequested = 0;
void onSignal(int) { g_stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string script, shots = "shots";
  bool window = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--script" && i + 1 < argc) script = argv[++i];
    else if (arg == "--shots" && i + 1 < argc) shots = argv[++i];
    else if (arg == "--window") window = true;
  }
  if (!kit::Config::shared().loadFromEnvironment(argc, argv)) return 2;
  kit::log::print("hearthline: sandbox ", kit::paths::home());

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  kit::RunLoop& loop = kit::RunLoop::main();
  hl::registerDeveloperScreens();
  std::shared_ptr<hl::AppDelegate> delegate = hl::startApplication();
  auto runScript = [&script, &shots] {
    kit::sim::ScriptRunner runner(shots);
    kit::sim::ScriptResult result = runner.runFile(script);
    if (!result.ok) {
      kit::log::print("hearthline: script failed: ", result.failure);
      return 1;
    }
    kit::log::print("hearthline: script done, ", std::to_string(result.shots.size()), " screenshots in ", shots);
    return 0;
  };
  if (!script.empty() && !window) {
    int status = runScript();
    kit::Application::shared().terminate();
    kit::PushService::shared().closeChannel();
    return status;
  }
  // Signals only set a flag; a short timer turns it into a clean stop on the loop.
  loop.every(0.1, [&loop] {
    if (g_stopRequested) loop.stop();
  });
#if defined(HL_HAVE_SDL)
  if (window) {
    // With a script the window shows its steps (and takes the mouse) as they run.
    int status = script.empty() ? kit::sim::runWindow() : kit::sim::runWindow({}, runScript);
    kit::Application::shared().terminate();
    kit::PushService::shared().closeChannel();
    return status;
  }
#else
  if (window) kit::log::line("hearthline: built without SDL2, no window");
#endif
  loop.run();
  kit::Application::shared().terminate();
  kit::PushService::shared().closeChannel();
  kit::log::line("hearthline: stopped");
  return 0;
}
