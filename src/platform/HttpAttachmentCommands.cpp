/*
 * Moves chat pictures and voice files between the device and the servers. An upload reads the
 * whole file, checks that the target is a platform host and posts it with the IM token. The three
 * downloads share one path: download() loads the body, a store step writes it on a serial
 * background queue, and the outcome goes back to the main run loop. Delegate-based transfers take
 * a weak reference to the current delegate before they start, and carry it through each step
 * together with a description for the log; downloadAudioFile answers its own callback instead.
 */
#include "platform/HttpAttachmentCommands.h"

#include <fstream>
#include <iterator>

#include "kit/foundation/Config.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Log.h"
#include "kit/image/Images.h"
#include "kit/net/FormEncoding.h"
#include "kit/net/HttpClient.h"
#include "kit/net/RequestOperation.h"
#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

// Reads in binary mode, so the bytes are not altered by newline translation. An empty file gives
// an empty string, not nullopt, so uploadFile goes on and sends it.
std::optional<std::string> attachmentFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The one who asked for a transfer: the delegate in the slot when it started. Its
// report goes to that delegate alone, whoever holds the slot when the answer comes;
// a report nobody can hear (no delegate then, or gone since) is logged, not dropped
// silently. Main run loop only.
using AttachmentAsker = std::weak_ptr<HttpConnctionManagerDelegate>;

// Locking the weak pointer keeps the delegate alive until the report returns, even if its last
// other owner lets go meanwhile. The report runs synchronously, so it may capture the caller's
// locals by reference.
template <class Report>
void attachmentReport(const AttachmentAsker& asker, std::string_view what, const Report& report) {
  if (auto delegate = asker.lock()) {
    report(*delegate);
  } else {
    kit::log::print("attachment: nobody asked to hear ", what);
  }
}

// Voice files come only over http or https, and no larger than the voice reader
// takes (the setting "media.voiceFileMaxBytes"): a larger body is not stored.
constexpr std::int64_t kAttachmentVoiceMaxBytes = 256 * 1024;

bool attachmentVoiceAddressAllowed(const std::string& url) {
  std::string scheme = url.substr(0, url.find(':'));
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes of non-ASCII text can have where char is signed.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return url.find(':') != std::string::npos && (scheme == "http" || scheme == "https");
}

// The limit is inclusive: with 256 * 1024 = 262144, a body of 262144 bytes passes and one of
// 262145 does not. The setting is read for each body, so a change applies to the next one.
bool attachmentVoiceSizeAllowed(const std::string& data) {
  return static_cast<std::int64_t>(data.size()) <=
         kit::Config::shared().integer("media.voiceFileMaxBytes", kAttachmentVoiceMaxBytes);
}

// An address for the log, without its query (which may carry a token).
std::string attachmentWithoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

// The same from the download queue.
template <class Report>
void attachmentReportOnMain(AttachmentAsker asker, std::string what, Report report) {
  // The asker, the text and the report are owned by the closure, because the store step that
  // called this may have finished before it runs. The text is a std::string for that reason, not a
  // view. The weak pointer is locked only once the main run loop is reached.
  kit::dispatch::main([asker = std::move(asker), what = std::move(what), report = std::move(report)] {
    attachmentReport(asker, what, report);
  });
}

}  // namespace

// One serial queue serves all the downloads of this object, so their store steps run one after
// another and do not write at the same time.
HttpAttachmentCommands::HttpAttachmentCommands()
    : m_downloadQueue(std::make_unique<kit::dispatch::SerialQueue>("hl.platform.downloads")) {}

// Defined here because the header only forward-declares SerialQueue, and unique_ptr needs the
// complete type to delete it. Defaulting it in the header would not compile.
HttpAttachmentCommands::~HttpAttachmentCommands() = default;

// Valid because the protected constructor leaves this class usable only as a base, here of
// HttpConnctionManager.
HttpConnctionManager& HttpAttachmentCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

// --- Chat attachment upload ------------------------------------------------------------

void HttpAttachmentCommands::uploadFile(const std::string& filePath, bool withIsPicType) {
  kit::Json fields{{"token", LoginUserUtil::imToken()}, {"contentType", withIsPicType ? "picture" : "audio"}};
  std::optional<std::string> bytes = attachmentFileBytes(filePath);
  // The file is read before anything else is set up, so an unreadable path ends here with neither
  // delegate operation called. A caller that shows progress must not count on a report in this
  // case.
  if (!bytes) return;

  // Taken at the start, so a delegate that replaces this one during the upload does not hear about
  // a file it never sent.
  AttachmentAsker asker = manager().delegate();
  const std::string what = std::string(withIsPicType ? "the picture upload of " : "the voice upload of ") + filePath;
  // Shared by the refusal below and by the client's error callback, so both reach the delegate in
  // the same way. It captures copies because it outlives this call; the inner lambda can use
  // references, since attachmentReport runs it at once.
  auto failed = [asker, what, filePath, withIsPicType](const PlatformError& error) {
    attachmentReport(asker, what + " (failed: " + error.description + ")",
                     [&](HttpConnctionManagerDelegate& delegate) {
                       if (withIsPicType) {
                         delegate.uploadPicFailed(filePath, error);
                       } else {
                         delegate.uploadAudioFailed(filePath, error);
                       }
                     });
  };
  std::string url = manager().classServerAddress() + "/attachment/upload";
  // The form holds the IM token, so the host is checked before a client is created. The refusal is
  // reported through the main run loop like the other failures.
  if (!HttpConnctionManager::isPlatformURL(url)) {
    PlatformError error{std::string(kRequestErrorDomain), kUntrustedHostCode, "refused to send a token to " + url,
                        "not a platform host", 0};
    kit::dispatch::main([failed, error] { failed(error); });
    return;
  }

  // A client of its own, as the platform made one per upload: no base URL, the
  // default queue and serializers, and the answer reader for the reply.
  kit::net::HttpClient client;
  client.setResponseSerializer(catalogue::answerSerializer(false));
  // The part carries a fixed file name for its kind, so the local file's name is not sent. The
  // path serves only to tell the delegate which upload is meant.
  std::vector<kit::net::FileData> files{withIsPicType ? kit::net::FileData{"file", "pic.jpg", "image/jpg", *bytes}
                                                      : kit::net::FileData{"file", "audio.spx", "audio/spx", *bytes}};
  client.POST(
      url, fields, files,
      [asker, what, filePath, withIsPicType](const RequestOperationPtr&, const std::optional<kit::Json>& answer) {
        // A reply without JSON still counts as a success; the delegate then gets a JSON null and
        // has to allow for it.
        kit::Json returned = answer ? *answer : kit::Json(nullptr);
        attachmentReport(asker, what + " (answered)", [&](HttpConnctionManagerDelegate& delegate) {
          if (withIsPicType) {
            delegate.uploadPicSucceed(filePath, returned);
          } else {
            delegate.uploadAudioSucceed(filePath, returned);
          }
        });
      },
      [failed](const RequestOperationPtr&, const kit::net::Error& error) { failed(catalogue::platformError(error)); });
}

// --- Downloads -----------------------------------------------------------------------------

void HttpAttachmentCommands::download(kit::net::HttpRequest request, std::function<void(std::string data)> store,
                                      std::function<void()> failed) {
  // The completion block holds this bare pointer, not the owning one, so the object must outlive
  // the downloads it has started.
  kit::dispatch::SerialQueue* queue = m_downloadQueue.get();
  auto operation = kit::net::RequestOperation::create(std::move(request), kit::net::ResponseSerializer::http());
  operation->setCompletionBlock(
      [queue, store = std::move(store)](const RequestOperationPtr& op, const std::optional<kit::Json>&) {
        // The body is taken from the operation before the job is queued, so the job does not
        // depend on the operation. The lambda is mutable so that the data can be moved into store
        // instead of copied. Both store and failed are called without a test, so callers must pass
        // real functions.
        queue->async([store, data = op->responseString()]() mutable { store(std::move(data)); });
      },
      [failed = std::move(failed)](const RequestOperationPtr&, const kit::net::Error&) { failed(); });
  operation->start();
}

void HttpAttachmentCommands::downloadAudioFiel(kit::net::HttpRequest request) {
  AttachmentAsker asker = manager().delegate();
  // Built before the request is moved into download(), because its URL may not be read afterwards.
  std::string what = "the voice download of " + attachmentWithoutQuery(request.url);
  if (!attachmentVoiceAddressAllowed(request.url)) {
    kit::dispatch::main([asker, what] {
      attachmentReport(asker, what + " (refused: not http)",
                       [](HttpConnctionManagerDelegate& d) { d.downloadAudioFileFailed(); });
    });
    return;
  }
  download(
      std::move(request),
      [asker, what](std::string data) {
        // The time-based name is made when the body is stored, not when the download starts, so it
        // follows the order of storing.
        std::string path =
            LocalImageHelper::getStoredFilePath(false) + "/" + LocalImageHelper::getAudioNameFromCurrentTime() + ".spx";
        // The size test comes first, so an oversized body is refused before
        // saveAudioFileWithFileData is called.
        if (attachmentVoiceSizeAllowed(data) && LocalImageHelper::saveAudioFileWithFileData(data, path)) {
          attachmentReportOnMain(asker, what + " (stored)", [path](HttpConnctionManagerDelegate& d) {
            d.downloadAudioFileSucceed(path, nullptr);
          });
        } else {
          attachmentReportOnMain(asker, what + " (not stored)",
                                 [](HttpConnctionManagerDelegate& d) { d.downloadAudioFileFailed(); });
        }
      },
      [asker, what] {
        attachmentReport(asker, what + " (failed)",
                         [](HttpConnctionManagerDelegate& d) { d.downloadAudioFileFailed(); });
      });
}

void HttpAttachmentCommands::downloadAudioFile(const std::string& name, const std::string& url,
                                               DownFileSuccessedBlock downFileSuccessedBlock) {
  // The target path depends on the name alone, so a later download under the same name is stored
  // at the same path.
  std::string path = LocalImageHelper::getPathWithAudioUrl(name);
  kit::net::HttpRequest request;
  request.url = kit::net::escapeURLString(url);
  // The refusal, the store step and the failure step all need the callback, so they share one
  // copy. An empty callback is allowed, and each place tests for it before calling.
  auto callback = std::make_shared<DownFileSuccessedBlock>(std::move(downFileSuccessedBlock));
  if (!attachmentVoiceAddressAllowed(request.url)) {
    kit::log::print("attachment: a voice download refused (not http)");
    kit::dispatch::main([callback] {
      if (*callback) (*callback)(std::nullopt);
    });
    return;
  }
  download(
      std::move(request),
      [path, callback](std::string data) {
        // A body that could not be stored is answered with nothing, so whoever waits
        // for this voice is not left waiting and may ask again.
        std::optional<std::string> stored;
        if (attachmentVoiceSizeAllowed(data) && LocalImageHelper::saveAudioFileWithFileData(data, path)) stored = path;
        // The store step runs on the download queue, so the answer has to be sent to the main run
        // loop. The failure step below already runs there and calls directly.
        kit::dispatch::main([callback, stored] {
          if (*callback) (*callback)(stored);
        });
      },
      [callback] {
        if (*callback) (*callback)(std::nullopt);
      });
}

void HttpAttachmentCommands::downloadPictureFiel(kit::net::HttpRequest request) {
  AttachmentAsker asker = manager().delegate();
  std::string what = "the picture download of " + attachmentWithoutQuery(request.url);
  download(
      std::move(request),
      [asker, what](std::string data) {
        std::optional<std::string> name;
        // Data that cannot be read as a picture gives a null image, so nothing is saved and the
        // name stays empty. A failed save leaves it empty too, and both cases end in
        // downloadPictureFileFailed.
        if (kit::ImagePtr image = kit::image::imageFromData(data)) name = LocalImageHelper::saveImage(image);
        if (name) {
          // saveImage returns a name, while the delegate expects a full path, so the name is
          // resolved before the report is sent.
          std::string path = LocalImageHelper::getFinalPath(*name, true);
          attachmentReportOnMain(asker, what + " (stored)",
                                 [path](HttpConnctionManagerDelegate& d) { d.downloadPictureFileSucceed(path); });
        } else {
          attachmentReportOnMain(asker, what + " (not stored)",
                                 [](HttpConnctionManagerDelegate& d) { d.downloadPictureFileFailed(); });
        }
      },
      [asker, what] {
        attachmentReport(asker, what + " (failed)",
                         [](HttpConnctionManagerDelegate& d) { d.downloadPictureFileFailed(); });
      });
}

}  // namespace hl
