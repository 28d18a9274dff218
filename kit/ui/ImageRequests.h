#pragma once
// A recording of every picture name Image::named() is asked for: a test starts one,
// opens screens, and checks that each name it saw has a file, so that no picture is
// left out because nobody thought to list its name. Each name is kept once, in the
// order first asked for (cached lookups count), with whether a file provides it; the
// empty name asks for no picture and is not kept. One recording at a time; nothing is
// kept while none runs. Safe on any thread.
#include <string>
#include <vector>

namespace kit::imageRequests {

struct Request {
  std::string name;
  bool found = false;  // a file provides the picture (else it draws as a grey panel)
};

// Starts a recording, forgetting what an earlier one kept.
void start();
// Ends the recording and hands over what it kept.
std::vector<Request> stop();

}  // namespace kit::imageRequests
