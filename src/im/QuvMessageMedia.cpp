// The picture files of a picture message made for sending.
#include "im/HOZUtil.h"
#include "im/QuvMessage.h"

namespace hl::im {

QuvMessageFileImage::QuvMessageFileImage(std::int32_t type, std::string toId, const kit::ImagePtr& image)
    : QuvMessageFileImage() {
  initWithChatType(type, std::move(toId));
  generatePhotoSizes(image);
}

void QuvMessageFileImage::generatePhotoSizes(const kit::ImagePtr& image) {
  // Both files are made from the image passed in, each on its own.
  if (std::optional<PhotoInfo> thumbnail = HOZUtil::scaleAndSaveImage(image, {320, 320})) {
    thumbnailPath = thumbnail->localPath;
    thumbnailSize = thumbnail->size;
    thumbmnailWidth = static_cast<std::int32_t>(thumbnail->width);
    thumbnailHeight = static_cast<std::int32_t>(thumbnail->height);
    thumbnailFileName = thumbnail->filename;
  }
  if (std::optional<PhotoInfo> picture = HOZUtil::scaleAndSaveImage(image, {800, 800})) {
    localPath = picture->localPath;
    fileSize = picture->size;
    width = static_cast<std::int32_t>(picture->width);
    height = static_cast<std::int32_t>(picture->height);
    fileName = picture->filename;
  }
}

}  // namespace hl::im
