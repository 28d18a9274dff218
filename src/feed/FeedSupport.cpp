#include "feed/FeedSupport.h"

#include <filesystem>

#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/FileDownload.h"

namespace hl::feed {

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
  const std::size_t cut = path.find_first_of("?#");
  const bool query = cut != std::string::npos;
  if (query) path.resize(cut);
  const std::size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string name;
  for (char c : last) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') name += c;
  }
  const bool usable = !name.empty() && name != "." && name != ".." && name.size() <= 100 && name.front() != '.';
  if (usable && !query && name == last) return name;
  // Named after the whole address, keeping a recognisable extension.
  std::string extension = ".mp4";
  if (usable) {
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && name.size() - dot <= 5) {
      extension = name.substr(dot);
    }
  }
  return "video-" + kit::text::md5Hex(url) + extension;
}

std::string videoFilePath(const std::string& url) { return kit::paths::join(videoFolder(), videoFileName(url)); }

std::shared_ptr<kit::net::FileDownload> openVideo(const std::string& url, std::function<void(const std::string&)> play,
                                                  std::function<void()> failed, std::function<void()> started) {
  const std::string path = videoFilePath(url);
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    play(path);
    return nullptr;
  }
  kit::paths::makePrivateDirectory(videoFolder());
  if (started) started();
  return kit::net::FileDownload::start(url, path, [play, failed](const kit::net::FileDownload::Result& result) {
    std::error_code readable;
    if (result.ok() && std::filesystem::is_regular_file(result.path, readable)) {
      play(result.path);
    } else {
      failed();
    }
  });
}

}  // namespace hl::feed
