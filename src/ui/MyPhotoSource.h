#pragma once
// The photos of a photo browser, in order; the count is taken when it is made.
// A plain value holder; nothing in the app uses it.
#include <optional>
#include <vector>

#include "ui/MyPhoto.h"

namespace hl {

class MyPhotoSource {
 public:
  explicit MyPhotoSource(std::vector<MyPhoto> photos);

  const std::vector<MyPhoto>& photos() const { return m_photos; }
  int numberOfPhotos() const { return m_numberOfPhotos; }
  // The photo at `index`; none outside the list.
  std::optional<MyPhoto> photoAtIndex(int index) const;

 private:
  std::vector<MyPhoto> m_photos;
  int m_numberOfPhotos = 0;
};

}  // namespace hl
