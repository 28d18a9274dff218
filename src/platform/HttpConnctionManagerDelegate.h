#pragma once
// What the request manager tells the one screen that set itself as its delegate:
// the results of the chat attachment upload and of the voice and picture
// downloads. Every operation is optional (an empty default); the manager holds the
// delegate weakly, and a transfer reports to the delegate that held the slot when it
// started, not to whoever set it since (see HttpAttachmentCommands.h). Reports arrive
// on the main run loop.
#include <string>

#include "kit/foundation/Json.h"
#include "platform/PlatformError.h"

namespace hl {

class HttpConnctionManagerDelegate {
 public:
  virtual ~HttpConnctionManagerDelegate() = default;

  // --- Chat attachment upload (the local file path and the decoded answer) ------------
  virtual void uploadPicSucceed(const std::string& filePath, const kit::Json& returnedDic) {
    (void)filePath;
    (void)returnedDic;
  }
  virtual void uploadPicFailed(const std::string& filePath, const PlatformError& error) {
    (void)filePath;
    (void)error;
  }
  virtual void uploadAudioSucceed(const std::string& filePath, const kit::Json& returnedDic) {
    (void)filePath;
    (void)returnedDic;
  }
  virtual void uploadAudioFailed(const std::string& filePath, const PlatformError& error) {
    (void)filePath;
    (void)error;
  }

  // --- Downloads ----------------------------------------------------------------------
  // The stored file's path; `withReturnDic` is always null (there is no answer).
  virtual void downloadAudioFileSucceed(const std::string& filePath, const kit::Json& withReturnDic) {
    (void)filePath;
    (void)withReturnDic;
  }
  // The load failed or the file could not be written.
  virtual void downloadAudioFileFailed() {}
  virtual void downloadPictureFileSucceed(const std::string& filePath) { (void)filePath; }
  // The load failed, the data was no picture, or the picture could not be stored.
  virtual void downloadPictureFileFailed() {}
};

}  // namespace hl
