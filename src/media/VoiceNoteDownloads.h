#pragma once
// The voice notes fetched by address during this run. Each address is downloaded
// once into a new time-named file of the voice folder; later asks for it get that
// file while it exists, and asks that come while its download runs wait for it. Each
// ask is answered through its own handler, so an asker only ever gets the file of
// the address it asked for. Only http and https addresses are fetched.
//
// One per process; main thread only (handlers run on the main run loop).
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hl {

class VoiceNoteDownloads {
 public:
  // The local path, or nullopt when the note could not be fetched or stored.
  using Handler = std::function<void(const std::optional<std::string>& path)>;

  static VoiceNoteDownloads& shared();

  // Hands `handler` the file of `url`: at once when it is here (or the address is
  // refused), else when its download ends.
  void fetch(const std::string& url, Handler handler);
  // Whether the address may be fetched (http or https).
  static bool isFetchable(const std::string& url);

  // Downloads started for `url` so far (tests).
  int downloadsStarted(const std::string& url) const;
  // Forgets every file and count (tests; downloads in flight answer nobody).
  void reset();

 private:
  VoiceNoteDownloads() = default;
  void finished(const std::string& url, unsigned generation, const std::optional<std::string>& path);

  std::map<std::string, std::string> m_files;  // address → path
  std::map<std::string, std::vector<Handler>> m_waiting;
  std::map<std::string, int> m_started;
  unsigned m_generation{0};
};

}  // namespace hl
