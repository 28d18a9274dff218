// hl-im-peer: one chat identity on the IM library alone, for end-to-end runs of two
// identities (two processes, as two devices would be) against the stand-in's IM HTTP
// service, its front and the broker.
//
//   hl-im-peer [--config FILE] [--home DIR] ACCOUNT PASSWORD
//
// Logs in (the HTTP service and the broker front of the settings), then follows one
// command a line on standard input:
//   text u|g ID TEXT            a text to a user (u) or a group (g)
//   picture u|g ID PATH         a picture (an image file)
//   voice u|g ID PATH SECONDS   a voice message (an Ogg Opus file)
//   command u|g ID ACTION       a command message
//   cancel N                    cancels the N-th send
//   logout                      logs out (pending sends fail)
//   quit                        ends the program
// and prints one line per event on standard output:
//   logged in ID | login failed CODE | connected CODE
//   sending N KIND | sent N state S | upload N ok|failed
//   received KIND from ID to ID chat C [text TEXT] [action TEXT]
//            [voice PATH SECONDS] [thumbnail PATH url URL] [file NAME url URL]
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "im/QuvMessage.h"
#include "im/net/QuvImKit.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Image.h"
#include "tests/PeerCommandLine.h"

namespace {

std::mutex g_peerOutMutex;

void peerSay(const std::string& line) {
  std::lock_guard lock(g_peerOutMutex);
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

const char* peerKindName(std::int32_t kind) {
  switch (kind) {
    case hl::im::kQuvMessageText: return "text";
    case hl::im::kQuvMessageVoice: return "voice";
    case hl::im::kQuvMessageImage: return "picture";
    case hl::im::kQuvMessageFile: return "file";
    case hl::im::kQuvMessageCMD: return "command";
    default: return "other";
  }
}

class PeerListener : public hl::im::WexImKitDelegate, public hl::im::WexImKitConnectDelegate {
 public:
  void recevieMessage(const hl::im::QuvMessagePtr& message) override {
    std::string line = std::string("received ") + peerKindName(message->mType) + " from " +
                       message->fromid.value_or("-") + " to " + message->toid.value_or("-") + " chat " +
                       std::to_string(message->chatType);
    if (auto* text = dynamic_cast<hl::im::QuvMessageText*>(message.get()))
      line += " text " + text->messageText.value_or("");
    if (auto* command = dynamic_cast<hl::im::QuvMessageCMD*>(message.get()))
      line += " action " + command->action.value_or("");
    if (auto* voice = dynamic_cast<hl::im::QuvMessageVoice*>(message.get()))
      line += " voice " + voice->path.value_or("-") + " " + std::to_string(voice->duration);
    if (auto* picture = dynamic_cast<hl::im::QuvMessageFileImage*>(message.get()))
      line += " thumbnail " + picture->thumbnailPath.value_or("-") + " url " + picture->remoteUrl.value_or("-");
    else if (auto* file = dynamic_cast<hl::im::QuvMessageFile*>(message.get()))
      line += " file " + file->fileName.value_or("-") + " url " + file->remoteUrl.value_or("-");
    peerSay(line);
  }
  void completionSendMessage(const hl::im::QuvMessagePtr& message) override {
    for (std::size_t i = 0; i < sends.size(); ++i) {
      if (sends[i] == message) peerSay("sent " + std::to_string(i + 1) + " state " + std::to_string(message->mStatus));
    }
  }
  void didConnect(std::int32_t code) override { peerSay("connected " + std::to_string(code)); }

  std::vector<hl::im::QuvMessagePtr> sends;  // main thread
};

// One command line, on the main run loop. False: quit.
bool peerFollow(const std::string& line, PeerListener& listener) {
  hl::im::QuvImKit& imKit = hl::im::QuvImKitInstance();
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb.empty()) return true;
  if (verb == "quit") return false;
  if (verb == "logout") {
    imKit.logout([](std::int32_t code) { peerSay("logged out " + std::to_string(code)); });
    return true;
  }
  if (verb == "cancel") {
    std::size_t n = 0;
    in >> n;
    if (n >= 1 && n <= listener.sends.size()) imKit.cancelMessage(listener.sends[n - 1]);
    return true;
  }
  std::string form;
  std::string to;
  in >> form >> to;
  const std::int32_t chatType = form == "g" ? hl::im::kQuvChatGroup : hl::im::kQuvChatSingle;
  std::string rest;
  std::getline(in >> std::ws, rest);
  hl::im::QuvMessagePtr message;
  if (verb == "text") {
    message = std::make_shared<hl::im::QuvMessageText>(chatType, to, rest);
  } else if (verb == "command") {
    message = std::make_shared<hl::im::QuvMessageCMD>(chatType, to, rest);
  } else if (verb == "picture") {
    auto image = kit::Image::fromFile(rest);
    if (!image) {
      peerSay("error no image " + rest);
      return true;
    }
    message = std::make_shared<hl::im::QuvMessageFileImage>(chatType, to, image);
  } else if (verb == "voice") {
    std::istringstream words(rest);
    std::string path;
    std::int32_t seconds = 0;
    words >> path >> seconds;
    auto voice = std::make_shared<hl::im::QuvMessageVoice>(chatType, to, std::filesystem::path(path).filename().string(),
                                                           seconds);
    voice->path = path;
    message = voice;
  } else {
    peerSay("error unknown command " + verb);
    return true;
  }
  listener.sends.push_back(message);
  const std::size_t n = listener.sends.size();
  peerSay("sending " + std::to_string(n) + " " + peerKindName(message->mType));
  imKit.sendeMessage(
      message, nullptr, [n](const hl::im::QuvMessagePtr&) { peerSay("upload " + std::to_string(n) + " ok"); },
      [n](const hl::im::QuvMessagePtr&) { peerSay("upload " + std::to_string(n) + " failed"); });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const hl::peer::CommandLine line = hl::peer::readCommandLine(argc, argv);
  const std::vector<std::string>& words = line.words;
  std::string home = line.home;
  if (words.size() != 2) {
    std::fprintf(stderr, "usage: hl-im-peer [--config FILE] [--home DIR] ACCOUNT PASSWORD\n");
    return 2;
  }
  if (!kit::Config::shared().loadFromEnvironment(argc, argv)) return 2;
  if (home.empty()) {
    home = (std::filesystem::temp_directory_path() / ("hl-im-peer-" + std::to_string(::getpid()))).string();
  }
  std::filesystem::create_directories(home);
  kit::paths::setHome(home);

  // The servers are the ones the test's stand-in started (their ports are picked by
  // the system and written into the settings it hands over).
  auto& config = kit::Config::shared();
  const std::int64_t httpPort = config.integer("servers.imHttp.port");
  const std::int64_t brokerPort = config.integer("servers.imBroker.port");
  if (httpPort <= 0 || brokerPort <= 0) {
    std::fprintf(stderr, "hl-im-peer: the settings name no servers.imHttp.port or servers.imBroker.port\n");
    return 2;
  }
  const std::string httpAddress = config.string("servers.imHttp.host", "127.0.0.1") + ":" + std::to_string(httpPort);
  auto listener = std::make_shared<PeerListener>();
  hl::im::QuvImKit& imKit = hl::im::QuvImKitInstance();
  imKit.setHttpServerAddress(httpAddress);
  imKit.addMessageListener(listener);
  imKit.connectHost(config.string("servers.imBroker.host", "127.0.0.1"),
                    static_cast<std::int32_t>(brokerPort), listener);
  imKit.session()->startMonitoringNetworkReachability();
  imKit.login(words[0], words[1], std::nullopt, false, [&imKit](std::int32_t code) {
    if (code == 0)
      peerSay("logged in " + imKit.userIdf());
    else
      peerSay("login failed " + std::to_string(code));
  });

  // Standard input is read on a thread of its own; each line is followed on the main loop.
  std::thread reader([listener] {
    std::string line;
    while (std::getline(std::cin, line)) {
      kit::dispatch::main([line, listener] {
        if (!peerFollow(line, *listener)) kit::RunLoop::main().stop();
      });
    }
    kit::dispatch::main([] { kit::RunLoop::main().stop(); });
  });
  reader.detach();
  kit::RunLoop::main().run();
  imKit.session()->clear();
  std::fflush(stdout);
  std::_Exit(0);  // the reader may still wait on standard input
}
