// The kit's voice and media operations: the voice pass-throughs to the voice engine,
// the picture of an upload-folder file, and the download of a message's file.
#include <filesystem>
#include <system_error>

#include "im/HOZUtil.h"
#include "im/net/QuvImKit.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "im/store/QuvConversation.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "kit/foundation/Dispatch.h"
#include "kit/ui/Image.h"

namespace hl::im {
namespace {

// A plain file name: one path component, not "." or "..".
bool kitMediaIsPlainName(const std::string& name) {
  // The whole string must be one path component: "a.jpg" and "a..b" pass, "../a.jpg" fails on its
  // slash. A backslash counts as a separator on every platform. An embedded NUL is refused because
  // a std::string can carry one while a C path call would stop reading there.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Accepts null and answers false for it, so callers may test a message before they dereference it.
bool kitMediaIsFileMessage(const QuvMessagePtr& message) {
  return message && (message->mType == kQuvMessageImage || message->mType == kQuvMessageFile);
}

}  // namespace

void QuvImKit::switchVoiceEngineToAutoLoudSpeaker() { setAutoLoudSpeakerMode(true); }

// The kit keeps no voice state of its own: the blocks are moved on to the engine, and its result
// is returned as it is.
bool QuvImKit::startRecording(std::function<void(std::int32_t)> block) {
  return HOZVoiceMsgEngine::Instance()->StartRecording(std::move(block));
}

std::optional<std::string> QuvImKit::stopRecording(bool cancel, std::int32_t* Duration) {
  return HOZVoiceMsgEngine::Instance()->StopRecording(cancel, Duration);
}

bool QuvImKit::startPlay(const std::string& file, std::uint64_t MessageID, std::function<void(float)> progressBlock,
                         std::function<void(bool)> StatusBlock) {
  return HOZVoiceMsgEngine::Instance()->StartPlay(file, MessageID, std::move(progressBlock), std::move(StatusBlock));
}

void QuvImKit::stopPlay() { HOZVoiceMsgEngine::Instance()->StopPlay(); }
void QuvImKit::stopAll() { HOZVoiceMsgEngine::StopAll(); }
void QuvImKit::setLoudSpeaker(bool loud) { HOZVoiceMsgEngine::Instance()->setLoudSpeaker(loud); }
void QuvImKit::setAutoBlackScreen(bool autoBlackScreen, bool AutoChangeSpeaker) {
  HOZVoiceMsgEngine::Instance()->setAutoBlackScreen(autoBlackScreen, AutoChangeSpeaker);
}
void QuvImKit::setForceDisableAutoLock(bool value) { HOZVoiceMsgEngine::Instance()->setForceDisableAutoLock(value); }
void QuvImKit::setAutoLoudSpeakerMode(bool value) { HOZVoiceMsgEngine::Instance()->setAutoLoudSpeakerMode(value); }

kit::ImagePtr QuvImKit::imagedWithFileName(const std::string& fileName) {
  // The name is checked before a path is built from it, so that a name with a separator never
  // reaches the file system.
  if (!kitMediaIsPlainName(fileName)) return nullptr;
  std::string path = HOZUtil::getAbsolutePath(fileName);
  std::error_code error;
  // With the error_code overload a missing or unreadable path gives false instead of an exception;
  // a folder is turned away here too.
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  return kit::Image::fromFile(path);
}

void QuvImKit::downloadMessageFile(const QuvMessagePtr& message,
                                   std::function<void(const QuvMessagePtr&, float)> progress, MessageBlock success,
                                   MessageBlock failure) {
  dispatchOnSendFileQueue([this, message, progress = std::move(progress), success = std::move(success),
                           failure = std::move(failure)] {
    // Both the declared type and the real class must fit. A null message also ends up as a null
    // file, so past the next check message can be dereferenced.
    auto file = kitMediaIsFileMessage(message) ? std::dynamic_pointer_cast<QuvMessageFile>(message) : nullptr;
    if (!file || !file->remoteUrl) {
      // Nothing to download: the caller hears of it as of a failed download.
      if (failure) kit::dispatch::main([failure, message] { failure(message); });
      return;
    }
    // The name is chosen once, before the request, and captured by the reply block: the path
    // downloaded to is the one later written into the message.
    std::string target = HOZUtil::generateTmpFileName(message.get(), static_cast<std::int32_t>(file->fileSize));
    auto token = MQHttpRquestManager::getInstance().doDownloadFile(
        *file->remoteUrl, target,
        [file, target, success, failure](const std::string&, const std::optional<kit::Json>& reply) {
          // Only the presence of a reply is tested. Without one, neither the message nor the store
          // is touched.
          if (!reply) {
            if (failure) kit::dispatch::main([failure, file] { failure(file); });
            return;
          }
          MTDatabase::dispatchOnDatabaseThread(
              [file, target, success] {
                // The path is set before updateMessage() so that the stored row carries it. With
                // no store open the message in memory still gets its path, and success is still
                // reported.
                file->setLocalPath(target);
                if (auto db = MTDatabase::instance()) db->updateMessage(*file);
                if (auto id = file->conversationId()) {
                  auto conversation = QuvChatManagerInstance().getConversation(*id, file->chatType);
                  // The conversation may hold another object for the same message, so ids are
                  // compared. If message 42 was downloaded and the last message is 42, that object
                  // gets the path as well; if 43 has arrived since, it is left alone.
                  if (conversation && conversation->message && conversation->message->msgID == file->msgID) {
                    if (auto last = std::dynamic_pointer_cast<QuvMessageFile>(conversation->message)) {
                      last->setLocalPath(target);
                    }
                  }
                }
                // Posted from inside the database block, after the updates, so the caller finds
                // the local path already set.
                if (success) kit::dispatch::main([success, file] { success(file); });
              },
              false);
        },
        [progress, file](float fraction) {
          if (progress) kit::dispatch::main([progress, file, fraction] { progress(file, fraction); });
        });
    // Filed under the message id, where cancelDownload() looks it up; a later request for the same
    // id replaces the token.
    m_requestDict[message->msgID] = token;
    m_pendingUploads = m_requestDict.size();
  });
}

void QuvImKit::cancelDownload(const QuvMessagePtr& message) {
  // The table is touched on the serial queue only, so a cancel asked for after a download runs
  // once that download's token is filed.
  dispatchOnSendFileQueue([this, message] {
    if (!kitMediaIsFileMessage(message)) return;
    auto it = m_requestDict.find(message->msgID);
    // Nothing is filed under this id, as after an earlier cancel: the call does nothing.
    if (it == m_requestDict.end()) return;
    MQHttpRquestManager::getInstance().cancelRequestByToken(it->second);
    m_requestDict.erase(it);
    m_pendingUploads = m_requestDict.size();
  });
}

}  // namespace hl::im
