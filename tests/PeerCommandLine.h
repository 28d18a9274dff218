// The command line of the test's helper processes (hl-im-peer, hl-chat-app): their
// words, with "--home DIR" taken out and "--config FILE" skipped (the settings read it
// themselves from argv).
#pragma once

#include <string>
#include <vector>

namespace hl::peer {

struct CommandLine {
  std::vector<std::string> words;
  std::string home;  // empty when not given
};

inline CommandLine readCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--config" || arg == "--home") && i + 1 < argc) {
      if (arg == "--home") line.home = argv[i + 1];
      ++i;
    } else {
      line.words.push_back(arg);
    }
  }
  return line;
}

}  // namespace hl::peer
