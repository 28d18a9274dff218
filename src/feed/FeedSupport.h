#pragma once
// What the feed screens share besides their records: the child id a request
// carries, the answers' "ret", and the local copies of post videos (one folder,
// one safe file name per address, a download kept only when complete).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Json.h"

namespace kit::net {
class FileDownload;
}

namespace hl::feed {

// The current child ("KEY_CURRENT_CHILERENID") with "-100" (no child) replaced by
// `none`: "" for praise and reply, "0" for every other request.
std::string childId(const std::string& none);

// An answer's "ret" read as a number (a text of digits counts); -1 when missing.
long answerRet(const kit::Json& answer);

// --- Post videos --------------------------------------------------------------------------
// Documents/videoFile, the folder of downloaded post videos.
std::string videoFolder();
// One safe file name for a video address: "video-" and the MD5 of the whole address
// in hex, then the extension of the address's last path part when it is a short run
// of letters and digits (".mp4" otherwise). Different addresses never share a file,
// however alike their last parts, and one address always finds its file again.
std::string videoFileName(const std::string& url);
std::string videoFilePath(const std::string& url);
// Deletes downloaded videos, the least recently used first (by modification time: a
// play from the folder counts as a use), until the folder holds at most `maxBytes`;
// `keep` (a path in the folder) and unfinished downloads are never deleted.
void pruneVideoFolder(std::uintmax_t maxBytes, const std::string& keep = {});
// The folder's size bound: the setting "feed.videoFolderMaxBytes" (default 100 MB).
std::uintmax_t videoFolderMaxBytes();
// Plays from the local copy when there is one (`play` at once, no request);
// otherwise downloads it into the folder (kept only when complete) and then plays
// it, or calls `failed`. `started` runs when a download begins. A completed download
// then prunes the folder to its size bound.
std::shared_ptr<kit::net::FileDownload> openVideo(const std::string& url, std::function<void(const std::string& path)> play,
                                                  std::function<void()> failed, std::function<void()> started = {});

}  // namespace hl::feed
