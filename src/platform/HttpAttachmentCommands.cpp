#include "platform/HttpAttachmentCommands.h"

#include <fstream>
#include <iterator>

#include "kit/foundation/Dispatch.h"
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

std::optional<std::string> attachmentFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Reports reach whichever delegate holds the slot when they arrive.
template <class Report>
void tellDelegate(Report report) {
  kit::dispatch::main([report = std::move(report)] {
    if (auto delegate = HttpConnctionManager::sharedInstance().delegate()) report(*delegate);
  });
}

}  // namespace

HttpAttachmentCommands::HttpAttachmentCommands()
    : m_downloadQueue(std::make_unique<kit::dispatch::SerialQueue>("hl.platform.downloads")) {}

HttpAttachmentCommands::~HttpAttachmentCommands() = default;

HttpConnctionManager& HttpAttachmentCommands::manager() { return static_cast<HttpConnctionManager&>(*this); }

// --- Chat attachment upload ------------------------------------------------------------

void HttpAttachmentCommands::uploadFile(const std::string& filePath, bool withIsPicType) {
  kit::Json fields{{"token", LoginUserUtil::imToken()}, {"contentType", withIsPicType ? "picture" : "audio"}};
  std::optional<std::string> bytes = attachmentFileBytes(filePath);
  if (!bytes) return;

  auto failed = [filePath, withIsPicType](const PlatformError& error) {
    if (auto delegate = HttpConnctionManager::sharedInstance().delegate()) {
      if (withIsPicType) {
        delegate->uploadPicFailed(filePath, error);
      } else {
        delegate->uploadAudioFailed(filePath, error);
      }
    }
  };
  std::string url = manager().classServerAddress() + "/attachment/upload";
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
  std::vector<kit::net::FileData> files{withIsPicType ? kit::net::FileData{"file", "pic.jpg", "image/jpg", *bytes}
                                                      : kit::net::FileData{"file", "audio.spx", "audio/spx", *bytes}};
  client.POST(
      url, fields, files,
      [filePath, withIsPicType](const RequestOperationPtr&, const std::optional<kit::Json>& answer) {
        kit::Json returned = answer ? *answer : kit::Json(nullptr);
        if (auto delegate = HttpConnctionManager::sharedInstance().delegate()) {
          if (withIsPicType) {
            delegate->uploadPicSucceed(filePath, returned);
          } else {
            delegate->uploadAudioSucceed(filePath, returned);
          }
        }
      },
      [failed](const RequestOperationPtr&, const kit::net::Error& error) { failed(catalogue::platformError(error)); });
}

// --- Downloads -----------------------------------------------------------------------------

void HttpAttachmentCommands::download(kit::net::HttpRequest request, std::function<void(std::string data)> store,
                                      std::function<void()> failed) {
  kit::dispatch::SerialQueue* queue = m_downloadQueue.get();
  auto operation = kit::net::RequestOperation::create(std::move(request), kit::net::ResponseSerializer::http());
  operation->setCompletionBlock(
      [queue, store = std::move(store)](const RequestOperationPtr& op, const std::optional<kit::Json>&) {
        queue->async([store, data = op->responseString()]() mutable { store(std::move(data)); });
      },
      [failed = std::move(failed)](const RequestOperationPtr&, const kit::net::Error&) { failed(); });
  operation->start();
}

void HttpAttachmentCommands::downloadAudioFiel(kit::net::HttpRequest request) {
  download(
      std::move(request),
      [](std::string data) {
        std::string path =
            LocalImageHelper::getStoredFilePath(false) + "/" + LocalImageHelper::getAudioNameFromCurrentTime() + ".spx";
        if (LocalImageHelper::saveAudioFileWithFileData(data, path)) {
          tellDelegate([path](HttpConnctionManagerDelegate& d) { d.downloadAudioFileSucceed(path, nullptr); });
        } else {
          tellDelegate([](HttpConnctionManagerDelegate& d) { d.downloadAudioFileFailed(); });
        }
      },
      [] {
        if (auto delegate = HttpConnctionManager::sharedInstance().delegate()) delegate->downloadAudioFileFailed();
      });
}

void HttpAttachmentCommands::downloadAudioFile(const std::string& name, const std::string& url,
                                               DownFileSuccessedBlock downFileSuccessedBlock) {
  std::string path = LocalImageHelper::getPathWithAudioUrl(name);
  kit::net::HttpRequest request;
  request.url = kit::net::escapeURLString(url);
  auto callback = std::make_shared<DownFileSuccessedBlock>(std::move(downFileSuccessedBlock));
  download(
      std::move(request),
      [path, callback](std::string data) {
        std::optional<std::string> stored;
        if (LocalImageHelper::saveAudioFileWithFileData(data, path)) stored = path;
        kit::dispatch::main([callback, stored] {
          if (*callback) (*callback)(stored);
        });
      },
      [callback] {
        if (*callback) (*callback)(std::nullopt);
      });
}

void HttpAttachmentCommands::downloadPictureFiel(kit::net::HttpRequest request) {
  download(
      std::move(request),
      [](std::string data) {
        std::optional<std::string> name;
        if (kit::ImagePtr image = kit::image::imageFromData(data)) name = LocalImageHelper::saveImage(image);
        if (name) {
          std::string path = LocalImageHelper::getFinalPath(*name, true);
          tellDelegate([path](HttpConnctionManagerDelegate& d) { d.downloadPictureFileSucceed(path); });
        } else {
          tellDelegate([](HttpConnctionManagerDelegate& d) { d.downloadPictureFileFailed(); });
        }
      },
      [] {
        if (auto delegate = HttpConnctionManager::sharedInstance().delegate()) delegate->downloadPictureFileFailed();
      });
}

}  // namespace hl
