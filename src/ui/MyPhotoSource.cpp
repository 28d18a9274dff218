/*
 * Keeps the given list and hands out copies by index; m_photos is declared before the count, so it
 * is already filled when its size is read.
 */
#include "ui/MyPhotoSource.h"

namespace hl {

MyPhotoSource::MyPhotoSource(std::vector<MyPhoto> photos)
    : m_photos(std::move(photos)), m_numberOfPhotos(static_cast<int>(m_photos.size())) {}

std::optional<MyPhoto> MyPhotoSource::photoAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(m_photos.size())) return std::nullopt;
  return m_photos[static_cast<std::size_t>(index)];
}

}  // namespace hl
