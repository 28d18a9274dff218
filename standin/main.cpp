// hearthline-standin: the stand-in school platform on the loopback ports of the
// settings, for running the app on one machine. See its --help.
//
// Without --database the data lives in memory and is gone when the server stops.
// With the servers it starts the IM broker: a mosquitto child on a free loopback
// port (its configuration and log beside the database, or in a scratch folder) and
// the IM front on the port of "servers.imBroker"; stopping the stand-in stops both.
// A broker that ends by itself is started again (the log says so).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "kit/foundation/CommandLine.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/image/ImageCodec.h"
#include "standin/Broker.h"
#include "standin/DemoSchool.h"
#include "standin/GroupCommands.h"
#include "standin/ImFront.h"
#include "standin/ImHttpService.h"
#include "standin/Platform.h"
#include "standin/PushChannel.h"
#include "standin/StandinCommands.h"
#include "standin/TopicCommands.h"

namespace {

kit::CommandLine standinCommandLine() {
  kit::CommandLine cli("hearthline-standin",
                       "The stand-in school platform: serves the platform's wire protocols on the loopback\n"
                       "ports of the settings with a demo school, until SIGINT or SIGTERM.",
                       {
                           {"config", "FILE", "merges the settings in FILE over the built-in ones"},
                           {"drawing-topics", "", "adds five topics whose pages draw the most backgrounds on\n"
                                                  "one screen (nested, stacked, 1-pixel and squeezed tiles of\n"
                                                  "small pictures), for measuring a frame of a page"},
                           {"database", "FILE", "keeps the data in the SQLite file FILE (made with the demo\n"
                                                "school on first start); without it the data lives in memory"},
                           {"log", "FILE", "appends every log line, with its time and level, to FILE"},
                           {"verbose", "", "shows every log line on the console, not only notices,\n"
                                           "warnings and errors", 'v'},
                       });
  cli.addSection("Settings:",
                 "A JSON object merged key by key over the built-in defaults (config/hearthline.json in\n"
                 "the source tree); the servers listen on the hosts and ports of servers.* and\n"
                 "services.push.channel (port 0: one the system picks).\n");
  cli.addSection("Environment:", "  HEARTHLINE_CONFIG  the settings file when --config is not given\n");
  return cli;
}

}  // namespace

int main(int argc, char** argv) {
  kit::image::startImageLibrary();  // before any thread: it writes the environment
  kit::CommandLine cli = standinCommandLine();
  if (!cli.parse(argc, argv)) {
    std::fprintf(stderr, "hearthline-standin: %s\n%s", cli.error().c_str(), cli.usage().c_str());
    return 2;
  }
  if (cli.has("help")) {
    std::fputs(cli.usage().c_str(), stdout);
    return 0;
  }
  const std::string database = cli.value("database", ":memory:");
  if (cli.has("verbose")) kit::log::setConsoleLevel(kit::log::Level::Debug);
  if (cli.has("log") && !kit::log::openFile(cli.value("log"))) return 1;
  if (!kit::Config::shared().loadFileOrEnvironment(cli.value("config"))) return 1;

  // Block the stop signals before any server thread starts, then wait for one here.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  standin::Platform platform(database);
  if (!platform.store().isOpen()) return 1;
  // The commands' tables and the demo school in one transaction: a fresh file is
  // written and synced once, so the servers start at once even on a busy disk.
  platform.store().transaction([&] {
    standin::installCommands(platform);
    standin::installDemoSchool(platform);
    if (cli.has("drawing-topics")) standin::topics::addDrawingTopics(platform);
    return true;
  });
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
  std::error_code folderError;
  std::filesystem::create_directories(brokerFolder, folderError);
  // What the broker took and its receivers have not, beside the broker's own save:
  // read before the broker starts, which takes up its save or not by what it says.
  if (!front.setJournalFolder(brokerFolder.string())) {
    kit::log::error("standin: the IM front cannot keep its journal in " + brokerFolder.string());
    return 1;
  }
  // A journal found damaged, at this start or an earlier one, may lack texts the
  // broker's save still holds.
  broker.keepSaveAfterDeath(front.journalDamagedAtSomeOpen());
  // A stand-in that ended while it handed a broker the journal, or a broker that ended
  // unsaved: the journal holds more than the save, and the front hands it at its start
  // (beside the save, whatever it lacks, when the journal was once found damaged).
  if (front.journalSupersedesSave(broker.savePath())) broker.discardSaveAtNextStart();
  if (!broker.start()) {
    kit::log::error("standin: the IM broker did not start; its log is in " + brokerFolder.string());
    return 1;
  }
  front.setBrokerLogin(broker.frontUser(), broker.frontPassword());
  if (!front.start(frontPort, broker.port())) {
    kit::log::error("standin: the IM front cannot listen on port " + std::to_string(frontPort) +
                   " (servers.imBroker.port)");
    return 1;
  }
  // A broker that dies is started again on its port and folder, and the front makes
  // the receivers' sessions again. Stopped before the front goes (on any return).
  broker.watch([&front] { front.brokerRestarted(); }, [&front] { front.brokerDied(); });
  struct BrokerStopper {
    standin::Broker& broker;
    ~BrokerStopper() { broker.stop(); }
  } brokerStopper{broker};
  // A changed group membership reaches the member's live IM connections.
  standin::setGroupMembershipListener([&front](const std::string& userId) { front.refreshSubscriptions(userId); });
  struct MembershipListenerReset {
    ~MembershipListenerReset() { standin::setGroupMembershipListener(nullptr); }
  } membershipListenerReset;
  standin::ImHttpService imHttp(platform.store(), front);
  if (!imHttp.start()) return 1;
  if (!platform.start()) return 1;
  auto ports = platform.ports();
  // Ports of 0 in the settings are chosen by the system; this line names them all.
  kit::log::print("standin: terminal on port ", std::to_string(ports.terminal), ", class server on ",
                  std::to_string(ports.classServer), " and ", std::to_string(ports.classServerSecond),
                  ", content server on ", std::to_string(ports.content), ", push channel on ",
                  std::to_string(standin::PushChannel::shared().port()));
  // The demo school's accounts, a notice a line, so the console and the log show them.
  const std::string accounts = standin::demo::accountsText();
  for (std::size_t start = 0; start < accounts.size();) {
    std::size_t end = accounts.find('\n', start);
    if (end == std::string::npos) end = accounts.size();
    kit::log::line(std::string_view(accounts).substr(start, end - start));
    start = end + 1;
  }

  kit::log::print("standin: IM HTTP service on port ", std::to_string(imHttp.port()), ", IM front on port ",
                  std::to_string(front.port()), ", broker on port ",
                  std::to_string(broker.port()), " (process ", std::to_string(broker.pid()), ")");

  int received = 0;
  sigwait(&stopSignals, &received);
  kit::log::info("standin: stopping");
  imHttp.stop();
  front.stop();
  broker.stop();
  platform.stop();
  standin::PushChannel::shared().stop();
  return 0;
}
