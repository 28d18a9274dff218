// hearthline: reads its command line (see appCommandLine), loads the settings,
// prepares the sandbox and its log file, starts the application with its delegate
// (the launch sequence ends on the login screen) and runs the main run loop until
// SIGINT or SIGTERM, or runs a script of steps without a display. In every mode
// SIGINT and SIGTERM stop it promptly (a script in the middle of a step too), by the
// same way out as the end of a run: the application terminates, then main returns.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "DeveloperScreens.h"
#include "app/AppDelegate.h"
#include "kit/foundation/CommandLine.h"
#include "kit/foundation/Config.h"
#include "kit/media/CaptureDevice.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/image/ImageCodec.h"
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

kit::CommandLine appCommandLine() {
  kit::CommandLine cli("hearthline", "The school–family client: runs the app in a desktop window (--window), through a\n"
                                     "script of steps without a display (--script), or else without a screen until stopped.",
                       {
                           {"config", "FILE", "merges the settings in FILE over the built-in ones"},
                           {"window", "", "shows the screen in a desktop window (mouse as the finger);\n"
                                          "with --script the steps run in the window"},
                           {"script", "FILE", "runs the steps of FILE without a display (see below) and\n"
                                              "exits 0 when all passed, 1 naming the first that failed"},
                           {"shots", "DIR", "where the script's screenshots go (default \"shots\")"},
                           {"verbose", "", "shows every log line on the console, not only notices,\n"
                                           "warnings and errors", 'v'},
                       });
  cli.addSection("Scripted steps (--script FILE):", std::string(kit::sim::ScriptRunner::stepsHelp()));
  cli.addSection("Settings:",
                 "A JSON object merged key by key over the built-in defaults (config/hearthline.json in\n"
                 "the source tree): server addresses and ports (servers.*), SDK keys, cipher keys and\n"
                 "salts, the sandbox folder (sandbox.home), the resources folder (resources.dir) and\n"
                 "the sound (audio.device: null, file or sdl; audio.fileIn, a 16 kHz mono WAV that a\n"
                 "headless run records from when hold-to-talk is pressed).\n");
  cli.addSection("Files:",
                 "The sandbox holds Documents, Library, Library/Caches, Library/Preferences and tmp.\n"
                 "The log file is Library/Logs/hearthline.log in it: every line with its time and\n"
                 "level (debug, info, notice, warning, error); the one before is kept as\n"
                 "hearthline.log.1 once it grows past 4 MB.\n");
  cli.addSection("Environment:",
                 "  HEARTHLINE_CONFIG  the settings file when --config is not given\n"
                 "  HEARTHLINE_HOME    the sandbox folder (before the setting sandbox.home)\n"
                 "  XDG_DATA_HOME      else the sandbox is $XDG_DATA_HOME/hearthline,\n"
                 "  HOME               else ~/.local/share/hearthline\n"
                 "  DISPLAY            the display the --window window opens on\n");
  return cli;
}
}  // namespace

int main(int argc, char** argv) {
  // Belt and braces: the sandbox's writers make their files 0600 and folders 0700
  // themselves, and whatever a library creates on its own is private too.
  ::umask(077);
  // Before any thread: the picture library writes the environment as it starts.
  kit::image::startImageLibrary();
  kit::media::installImagePickerCameraFeed();
  kit::CommandLine cli = appCommandLine();
  if (!cli.parse(argc, argv)) {
    std::fprintf(stderr, "hearthline: %s\n%s", cli.error().c_str(), cli.usage().c_str());
    return 2;
  }
  if (cli.has("help")) {
    std::fputs(cli.usage().c_str(), stdout);
    return 0;
  }
  const std::string script = cli.value("script");
  const std::string shots = cli.value("shots", "shots");
  const bool window = cli.has("window");
  if (cli.has("verbose")) kit::log::setConsoleLevel(kit::log::Level::Debug);
  if (!kit::Config::shared().loadFileOrEnvironment(cli.value("config"))) return 2;
  const std::string logs = kit::paths::join(kit::paths::library(), "Logs");
  if (kit::paths::makePrivateDirectory(logs)) kit::log::openFile(kit::paths::join(logs, "hearthline.log"));
  const std::string logFile = kit::log::filePath();
  kit::log::print("hearthline: sandbox ", kit::paths::home(), "; log file ", logFile.empty() ? "(none)" : logFile);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  kit::RunLoop& loop = kit::RunLoop::main();
  hl::registerDeveloperScreens();
  std::shared_ptr<hl::AppDelegate> delegate = hl::startApplication();
  auto runScript = [&script, &shots] {
    kit::sim::ScriptRunner runner(shots);
    runner.setStopRequested([] { return g_stopRequested != 0; });
    kit::sim::ScriptResult result = runner.runFile(script);
    if (result.stopped) {
      kit::log::print("hearthline: script stopped by a signal (", result.failure, ")");
      return 1;
    }
    if (!result.ok) {
      kit::log::error("hearthline: script failed: ", result.failure);
      return 1;
    }
    kit::log::print("hearthline: script done, ", std::to_string(result.shots.size()), " screenshots in ", shots);
    return 0;
  };
  if (!script.empty() && !window) {
    // A headless run records from the speech file the settings name (audio.fileIn),
    // so a scripted hold-to-talk says something.
    kit::Config& config = kit::Config::shared();
    if (!config.string("audio.fileIn").empty() && config.string("audio.device", "auto") == "auto") {
      config.set("audio.device", "file");
      if (config.string("audio.fileOut").empty()) {
        config.set("audio.fileOut", kit::paths::join(kit::paths::tmp(), "played.wav"));
      }
    }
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
  if (window) kit::log::warning("hearthline: built without SDL2, no window");
#endif
  loop.run();
  kit::Application::shared().terminate();
  kit::PushService::shared().closeChannel();
  kit::log::info("hearthline: stopped");
  return 0;
}
