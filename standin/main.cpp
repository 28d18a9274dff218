// hearthline-standin: the stand-in school platform on the loopback ports of the
// settings, for running the app on one machine.
//
//   hearthline-standin [--config FILE] [--database FILE]
//
// Without --database the data lives in memory and is gone when the server stops.
// With the servers it starts the IM broker: a mosquitto child on a free loopback
// port (its configuration and log beside the database, or in a scratch folder) and
// the IM front on the port of "servers.imBroker"; stopping the stand-in stops both.
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "standin/Broker.h"
#include "standin/DemoSchool.h"
#include "standin/ImFront.h"
#include "standin/Platform.h"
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
  // The IM broker behind its front, started first: a failure then leaves nothing
  // else to stop. Its folder: beside the database, else scratch.
  namespace fs = std::filesystem;
  const bool scratch = database == ":memory:";
  fs::path brokerFolder = scratch ? fs::temp_directory_path() / ("hearthline-standin-broker-" + std::to_string(::getpid()))
                                  : fs::absolute(database).parent_path() / "broker";
  // A scratch folder goes when main returns, after the broker (declared later) stopped.
  struct ScratchFolder {
    fs::path path;
    ~ScratchFolder() {
      std::error_code error;
      if (!path.empty()) fs::remove_all(path, error);
    }
  } scratchFolder{scratch ? brokerFolder : fs::path()};
  standin::Broker broker(brokerFolder.string());
  standin::ImFront front(platform.store());
  const auto frontPort = static_cast<std::uint16_t>(kit::Config::shared().integer("servers.imBroker.port", 0));
  if (!broker.start()) {
    kit::log::line("standin: the IM broker did not start; its log is in " + brokerFolder.string());
    return 1;
  }
  if (!front.start(frontPort, broker.port())) {
    kit::log::line("standin: the IM front cannot listen on port " + std::to_string(frontPort) +
                   " (servers.imBroker.port)");
    return 1;
  }
  if (!platform.start()) return 1;
  auto ports = platform.ports();
  kit::log::print("standin: terminal on port ", std::to_string(ports.terminal), ", class server on ",
                  std::to_string(ports.classServer), " and ", std::to_string(ports.classServerSecond),
                  ", content server on ", std::to_string(ports.content));
  std::cerr << standin::demo::accountsText();

  kit::log::print("standin: IM front on port ", std::to_string(front.port()), ", broker on port ",
                  std::to_string(broker.port()), " (process ", std::to_string(broker.pid()), ")");

  int received = 0;
  sigwait(&stopSignals, &received);
  kit::log::line("standin: stopping");
  front.stop();
  broker.stop();
  platform.stop();
  return 0;
}
