#pragma once
// The request manager's operations that report to its delegate or to a callback
// of their own: the chat attachment upload (a picture or a voice file) to the
// class server, and the downloads of voice files and pictures into the signed-in
// user's folders.
//
// A base of HttpConnctionManager; reached as
// HttpConnctionManager::sharedInstance().uploadFile(…). Started on the main thread.
// Downloads write their file on a background queue of their own; every report (the
// delegate's operations and the download callback) arrives on the main run loop.
// A transfer reports to the delegate that held the manager's slot when it started
// (not to whoever holds it when the answer comes); with none, or one gone since,
// the report is logged.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/net/Http.h"

namespace kit::dispatch {
class SerialQueue;
}

namespace hl {

class HttpConnctionManager;

class HttpAttachmentCommands {
 public:
  // The stored file's path, or nullopt when the download failed or was not stored.
  using DownFileSuccessedBlock = std::function<void(const std::optional<std::string>& path)>;

  // Uploads the file at `filePath` as a picture ("pic.jpg", "image/jpg") or a voice
  // file ("audio.spx", "audio/spx") in the part "file", with the fields `token` (the
  // IM token) and `contentType` ("picture" or "audio"), to the class server's
  // "/attachment/upload". The delegate hears uploadPicSucceed / uploadPicFailed or
  // the audio pair. A file that cannot be read sends and reports nothing.
  void uploadFile(const std::string& filePath, bool withIsPicType);
  // Voice downloads fetch only http and https addresses and store no body larger than
  // the voice reader takes (the setting "media.voiceFileMaxBytes", 256 KB): either is
  // reported as a failed download.
  //
  // Loads the request and stores the data as a new time-named ".spx" file in the
  // voice folder; the delegate hears downloadAudioFileSucceed (path, null) or
  // downloadAudioFileFailed (load or write failed).
  void downloadAudioFiel(kit::net::HttpRequest request);
  // GETs `url` (its text escaped first, keeping the escapes it holds, so an address
  // with a space or a Chinese name still loads) and stores the data as
  // "<name>.spx" in the voice folder (the name
  // reduced to one safe path component); `downFileSuccessedBlock` gets the path, or
  // nullopt when the load or the write failed.
  void downloadAudioFile(const std::string& name, const std::string& url,
                         DownFileSuccessedBlock downFileSuccessedBlock);
  // Loads the request, reads the data as a picture and stores it in the picture
  // folder; the delegate hears downloadPictureFileSucceed (path) or
  // downloadPictureFileFailed. Nothing sends it.
  void downloadPictureFiel(kit::net::HttpRequest request);

 protected:
  HttpAttachmentCommands();
  ~HttpAttachmentCommands();

 private:
  HttpConnctionManager& manager();
  // Loads `request` and, on success, hands the body to `store` on the download
  // queue; `failed` runs on the main run loop when the load fails.
  void download(kit::net::HttpRequest request, std::function<void(std::string data)> store,
                std::function<void()> failed);

  std::unique_ptr<kit::dispatch::SerialQueue> m_downloadQueue;
};

}  // namespace hl
