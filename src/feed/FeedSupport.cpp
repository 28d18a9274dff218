/*
 * Reads the stored child id and an answer's "ret" into plain values, and keeps post videos as
 * local files. An address leads to one path, which openVideo either plays at once or downloads to.
 * After a good download the folder is pruned before the play. The files' modification time is the
 * shared record of use: openVideo refreshes it and pruneVideoFolder sorts by it.
 */
#include "feed/FeedSupport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/FileDownload.h"

namespace hl::feed {

// Only "-100" turns into `none`. When nothing is stored the result is "", whatever `none` is.
std::string childId(const std::string& none) {
  std::string child = kit::UserDefaults::standard().stringForKey("KEY_CURRENT_CHILERENID").value_or("");
  return child == "-100" ? none : child;
}

long answerRet(const kit::Json& answer) {
  if (!answer.is_object()) return -1;
  auto it = answer.find("ret");
  if (it == answer.end()) return -1;
  if (it->is_number_integer()) return it->get<long>();
  if (it->is_string()) {
    const std::string text = it->get<std::string>();
    // At most nine characters keep the value inside even a 32-bit long. The character test lets a
    // misplaced minus through: "--1" reaches stol, which throws, and the answer is -1.
    if (!text.empty() && text.size() < 10 && text.find_first_not_of("-0123456789") == std::string::npos) {
      try {
        return std::stol(text);
      } catch (...) {
        return -1;
      }
    }
  }
  return -1;
}

std::string videoFolder() { return kit::paths::join(kit::paths::documents(), "videoFile"); }

std::string videoFileName(const std::string& url) {
  std::string path = url;
  // The query and fragment are cut only for finding the extension. The hash below still takes the
  // whole address, so two addresses that differ only in their query get different files.
  if (const std::size_t cut = path.find_first_of("?#"); cut != std::string::npos) path.resize(cut);
  const std::size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string extension = ".mp4";
  // A dot in first place does not count, so ".mov" keeps ".mp4". "clip.MOV" gives ".MOV", while
  // "clip.jpeg2" falls back to ".mp4" because five characters are too many.
  if (const std::size_t dot = last.rfind('.'); dot != std::string::npos && dot > 0) {
    const std::string candidate = last.substr(dot + 1);
    const bool plain = !candidate.empty() && candidate.size() <= 4 &&
                       std::all_of(candidate.begin(), candidate.end(),
                                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
    if (plain) extension = "." + candidate;
  }
  return "video-" + kit::text::md5Hex(url) + extension;
}

std::string videoFilePath(const std::string& url) { return kit::paths::join(videoFolder(), videoFileName(url)); }

std::uintmax_t videoFolderMaxBytes() {
  constexpr std::int64_t kDefaultVideoFolderMaxBytes = 100LL * 1024 * 1024;
  const std::int64_t bound = kit::Config::shared().integer("feed.videoFolderMaxBytes", kDefaultVideoFolderMaxBytes);
  // A zero or negative setting means 0, not "no bound": pruning then removes all it may delete.
  // Casting a negative number directly would give a huge bound instead.
  return bound > 0 ? static_cast<std::uintmax_t>(bound) : 0;
}

void pruneVideoFolder(std::uintmax_t maxBytes, const std::string& keep) {
  struct StoredVideo {
    std::filesystem::path path;
    std::filesystem::file_time_type used;
    std::uintmax_t bytes;
  };
  std::vector<StoredVideo> videos;
  std::uintmax_t total = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(videoFolder(), error), end; !error && it != end; it.increment(error)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError) || entryError) continue;
    const std::filesystem::path& path = it->path();
    const std::uintmax_t bytes = it->file_size(entryError);
    if (entryError) continue;
    // Counted before the skips below, so unfinished and kept files use up the bound although they
    // cannot be deleted. The folder can therefore stay above `maxBytes`.
    total += bytes;
    // A download still being written is not ours to delete.
    if (path.extension() == ".part") continue;
    if (!keep.empty() && std::filesystem::equivalent(path, keep, entryError)) continue;
    const auto used = it->last_write_time(entryError);
    if (entryError) continue;
    videos.push_back({path, used, bytes});
  }
  if (total <= maxBytes) return;
  std::sort(videos.begin(), videos.end(), [](const StoredVideo& a, const StoredVideo& b) {
    return a.used != b.used ? a.used < b.used : a.path < b.path;
  });
  for (const StoredVideo& video : videos) {
    if (total <= maxBytes) break;
    std::error_code removeError;
    // A file that cannot be removed stays in the total, and the loop moves on to the next one.
    // With a bound of 100 and files of 60, 30 and 40, oldest first, removing the first brings 130
    // down to 70 and the loop stops.
    if (std::filesystem::remove(video.path, removeError)) total -= video.bytes;
  }
}

// Returns null when the local copy was played; neither `started` nor `failed` runs then. `started`
// may be empty, but `play` and `failed` are called unchecked and must be set.
std::shared_ptr<kit::net::FileDownload> openVideo(const std::string& url, std::function<void(const std::string&)> play,
                                                  std::function<void()> failed, std::function<void()> started) {
  const std::string path = videoFilePath(url);
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    // Played again: the folder's pruning goes by last use.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), error);
    play(path);
    return nullptr;
  }
  kit::paths::makePrivateDirectory(videoFolder());
  if (started) started();
  return kit::net::FileDownload::start(url, path, [play, failed](const kit::net::FileDownload::Result& result) {
    std::error_code readable;
    if (result.ok() && std::filesystem::is_regular_file(result.path, readable)) {
      // The new file is passed as `keep`, so it is still there to play even when it alone exceeds
      // the bound.
      pruneVideoFolder(videoFolderMaxBytes(), result.path);
      play(result.path);
    } else {
      failed();
    }
  });
}

}  // namespace hl::feed
