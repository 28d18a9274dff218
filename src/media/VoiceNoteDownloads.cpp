/*
 * Keeps finished voice notes in a map from address to file and queues further asks behind the one
 * transfer running for an address. fetch starts a transfer and finished empties its queue; both
 * use the same maps with no lock, so they must run on one thread. A generation number ties each
 * transfer to the state it started under.
 */
#include "media/VoiceNoteDownloads.h"

#include <filesystem>

#include "kit/foundation/Log.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"

namespace hl {

VoiceNoteDownloads& VoiceNoteDownloads::shared() {
  static VoiceNoteDownloads* downloads = new VoiceNoteDownloads();  // lives for the process
  return *downloads;
}

bool VoiceNoteDownloads::isFetchable(const std::string& url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

void VoiceNoteDownloads::fetch(const std::string& url, Handler handler) {
  if (!isFetchable(url)) {
    kit::log::print("voice: not fetched, the address is neither http nor https");
    if (handler) handler(std::nullopt);
    return;
  }
  if (auto file = m_files.find(url); file != m_files.end()) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(file->second, ignored)) {
      if (handler) handler(file->second);
      return;
    }
    m_files.erase(file);  // deleted since: fetched again
  }
  // The first ask makes the list one long and starts the transfer; a second makes it two and only
  // waits.
  auto& waiting = m_waiting[url];
  waiting.push_back(std::move(handler));
  if (waiting.size() > 1) return;  // its download runs
  ++m_started[url];
  const unsigned generation = m_generation;
  HttpConnctionManager::sharedInstance().downloadAudioFile(
      LocalImageHelper::getAudioNameFromCurrentTime(), url,
      [url, generation](const std::optional<std::string>& path) { shared().finished(url, generation, path); });
}

void VoiceNoteDownloads::finished(const std::string& url, unsigned generation, const std::optional<std::string>& path) {
  if (generation != m_generation) return;
  // The list leaves the map before any handler runs, so a handler that fetches the same address
  // again starts a new list instead of growing the one being walked.
  auto node = m_waiting.extract(url);
  // A failure stores nothing, so the next ask downloads again.
  if (path) m_files[url] = *path;
  if (node.empty()) return;
  for (auto& handler : node.mapped())
    if (handler) handler(path);
}

int VoiceNoteDownloads::downloadsStarted(const std::string& url) const {
  auto it = m_started.find(url);
  return it == m_started.end() ? 0 : it->second;
}

void VoiceNoteDownloads::reset() {
  m_files.clear();
  m_waiting.clear();
  m_started.clear();
  // A transfer started under generation 0 now finds 1 and returns before touching the emptied
  // maps.
  ++m_generation;
}

}  // namespace hl
