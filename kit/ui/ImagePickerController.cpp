#include "kit/ui/ImagePickerController.h"

#include <algorithm>
#include <atomic>

#include "kit/foundation/Config.h"

namespace kit {
namespace {

// -1: follow the setting; 0 or 1: a test's override.
std::atomic<int> g_cameraOverride{-1};

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
  if (type != SourceType::Camera) return true;
  int override = g_cameraOverride.load();
  if (override >= 0) return override == 1;
  return Config::shared().boolean("device.hasCamera", false);
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(SourceType type) {
  if (!isSourceTypeAvailable(type)) return {};
  if (type == SourceType::Camera) return {kMediaTypeImage, kMediaTypeMovie};
  return {kMediaTypeImage};
}

void ImagePickerController::setCameraAvailableOverride(std::optional<bool> available) {
  g_cameraOverride.store(available ? (*available ? 1 : 0) : -1);
}

void ImagePickerController::finishPicking(const ImagePickerControllerDelegate::MediaInfo& info) {
  if (auto delegate = m_delegate.lock()) delegate->didFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::finishPickingItems(std::vector<AlbumItem> items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const AlbumItem& a, const AlbumItem& b) { return a.albumIndex < b.albumIndex; });
  if (m_maximumNumberOfSelection >= 0 && items.size() > static_cast<std::size_t>(m_maximumNumberOfSelection)) {
    items.resize(static_cast<std::size_t>(m_maximumNumberOfSelection));
  }
  std::vector<ImagePickerControllerDelegate::MediaInfo> infos;
  infos.reserve(items.size());
  for (AlbumItem& item : items) infos.push_back(std::move(item.info));
  if (auto delegate = m_delegate.lock()) delegate->didFinishPickingMediaWithInfos(*this, infos);
}

void ImagePickerController::cancel() {
  if (auto delegate = m_delegate.lock()) delegate->imagePickerControllerDidCancel(*this);
}

}  // namespace kit
