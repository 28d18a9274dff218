// Fuzzes the reader of instant-message payloads from the broker: the strict
// MessagePack scan, the unpacker, the checks and the messages filled from it, media
// files included. The keyed archive reader gets the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "im/QuvMessage.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

namespace {

std::string g_sandbox;

void removeSandbox() {
  std::error_code ec;
  if (!g_sandbox.empty()) std::filesystem::remove_all(g_sandbox, ec);
}

void removeFile(const std::optional<std::string>& path) {
  std::error_code ec;
  if (path) std::filesystem::remove(*path, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string root = (std::filesystem::temp_directory_path() / "hearthline-fuzz-XXXXXX").string();
  if (!mkdtemp(root.data())) std::abort();
  g_sandbox = root;
  std::atexit(removeSandbox);
  kit::paths::setHome(root);
  kit::log::setSink([](const std::string&) {});  // the console would slow every run down
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (hl::im::QuvMessagePtr message = hl::im::QuvMessageFromPayload(bytes)) {
    // Media of received messages go to new files; this run's go again.
    if (auto* voice = dynamic_cast<hl::im::QuvMessageVoice*>(message.get())) removeFile(voice->path);
    if (auto* picture = dynamic_cast<hl::im::QuvMessageFileImage*>(message.get())) removeFile(picture->thumbnailPath);
  }
  hl::im::QuvUnarchiveMessage(bytes);
  return 0;
}
