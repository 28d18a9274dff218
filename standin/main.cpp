// hearthline-standin: the stand-in school platform on the loopback ports of the
// settings, for running the app on one machine.
//
//   hearthline-standin [--config FILE] [--database FILE]
//
// Without --database the data lives in memory and is gone when the server stops.
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "standin/DemoSchool.h"
#include "standin/Platform.h"
#include "standin/PushChannel.h"
#include "standin/StandinCommands.h"

int main(int argc, char** argv) {
  std::string database = ":memory:";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--database" && i + 1 < argc) {
      database = argv[++i];
    } else if (arg.starts_with("--database=")) {
      database = std::string(arg.substr(11));
    }
  }
  if (!kit::Config::shared().loadFromEnvironment(argc, argv)) return 1;

  // Block the stop signals before any server thread starts, then wait for one here.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  standin::Platform platform(database);
  if (!platform.store().isOpen()) return 1;
  standin::installCommands(platform);
  standin::installDemoSchool(platform);
  if (!platform.start()) return 1;
  auto ports = platform.ports();
  // Ports of 0 in the settings are chosen by the system; this line names them all.
  kit::log::print("standin: terminal on port ", std::to_string(ports.terminal), ", class server on ",
                  std::to_string(ports.classServer), " and ", std::to_string(ports.classServerSecond),
                  ", content server on ", std::to_string(ports.content), ", push channel on ",
                  std::to_string(standin::PushChannel::shared().port()));
  std::cerr << standin::demo::accountsText();

  int received = 0;
  sigwait(&stopSignals, &received);
  kit::log::line("standin: stopping");
  platform.stop();
  standin::PushChannel::shared().stop();
  return 0;
}
