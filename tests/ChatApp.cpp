// hl-chat-app: the app's receiving end of the chat in a process of its own — the chat
// bridge signed in as a user, storing what it receives in the app's message table —
// for tests that kill the app (-9) or make it quit while it takes texts in, then
// start it again on the same sandbox.
//
//   hl-chat-app --home DIR USER_ID
//
// Signs USER_ID in (its login file and KEY_REMOTEID in DIR), logs the bridge in to
// the IM service and the broker front of the settings, then follows one command a
// line on standard input:
//   table PEER_ACCOUNT          checks the texts "n K" the peer wrote in the table
//   quit                        ends as the app does (the chat stops, main returns)
// and prints one line per event on standard output:
//   stored TOTAL                after each batch written, the texts written in this run
//   table COUNT DISTINCT ORDERED  the peer's texts stored, how many different numbers,
//                               and 1 when they are 1, 2, … in that order
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "chat/IMServerManager.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "store/LoginUserUtil.h"
#include "store/SqliteDataManager.h"
#include "store/sqliteADO.h"
#include "tests/PeerCommandLine.h"

namespace {

std::mutex g_chatAppOutMutex;

void chatAppSay(const std::string& line) {
  std::lock_guard lock(g_chatAppOutMutex);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The open chat screen: counts what the bridge stored and announced.
class ChatAppScreen : public hl::IMServerManagerDelegate {
 public:
  void onReceivedNewMessagesCallback(const std::vector<hl::ADTChatMessage>& messages) override {
    stored += messages.size();
    chatAppSay("stored " + std::to_string(stored));
  }
  std::size_t stored = 0;
};

// The peer's numbered texts ("n K") in the table, as the "table" line reports them.
std::string chatAppTable(const std::string& peerAccount) {
  std::vector<long> numbers;
  for (const hl::ADTChatMessage& row :
       hl::sqliteADO::queryAllMessagesWithChatId(peerAccount).value_or(std::vector<hl::ADTChatMessage>{})) {
    if (row.m_isFromSelf != 0 || row.m_strMessageBody.rfind("n ", 0) != 0) continue;
    numbers.push_back(std::strtol(row.m_strMessageBody.c_str() + 2, nullptr, 10));
  }
  const std::set<long> distinct(numbers.begin(), numbers.end());
  bool ordered = true;
  for (std::size_t i = 0; i < numbers.size(); ++i) ordered = ordered && numbers[i] == static_cast<long>(i + 1);
  return "table " + std::to_string(numbers.size()) + " " + std::to_string(distinct.size()) + " " +
         (ordered ? "1" : "0");
}

}  // namespace

int main(int argc, char** argv) {
  const hl::peer::CommandLine line = hl::peer::readCommandLine(argc, argv);
  const std::vector<std::string>& words = line.words;
  std::string home = line.home;
  if (words.size() != 1 || home.empty()) {
    std::fprintf(stderr, "usage: hl-chat-app [--config FILE] --home DIR USER_ID\n");
    return 2;
  }
  if (!kit::Config::shared().loadFromEnvironment(argc, argv)) return 2;
  std::filesystem::create_directories(home);
  kit::paths::setHome(home);

  const std::string& userId = words[0];
  hl::SqliteDataManager::resetSharedInstance();
  hl::sqliteADO::initDatabase();
  hl::LoginUserUtil::writeDictionaryToPlist(
      kit::Json{{"userId", userId}, {"type", 1}, {"userName", "user " + userId}, {"id", "im" + userId}});
  kit::UserDefaults::standard().setString("KEY_REMOTEID", userId);

  auto screen = std::make_shared<ChatAppScreen>();
  hl::IMServerManager& bridge = hl::IMServerManager::sharedInstance();
  bridge.setIMDelegate(screen);
  bridge.startCreateConnter();
  bridge.loginIM();

  // Standard input is read on a thread of its own; each line is followed on the main loop.
  std::thread reader([] {
    std::string line;
    while (std::getline(std::cin, line)) {
      kit::dispatch::main([line] {
        std::istringstream in(line);
        std::string verb, argument;
        in >> verb >> argument;
        if (verb == "quit") kit::RunLoop::main().stop();
        if (verb == "table") chatAppSay(chatAppTable(argument));
      });
    }
  });
  reader.detach();
  kit::RunLoop::main().run();
  // The app's own end: the chat stops writing, then main returns and the process's
  // statics (the stores among them) go.
  bridge.stopForExit();
  std::fflush(stdout);
  return 0;
}
