#pragma once
// The photo album: pictures saved by the app land as PNG files in the sandbox's
// album folder (Media/DCIM), numbered in order. Saving writes on a worker thread;
// the completion runs on the main run loop with nullopt on success or the reason
// it failed. Main thread for the calls.
#include <functional>
#include <optional>
#include <string>

#include "kit/ui/Image.h"

namespace kit::image {

using AlbumSaveCompletion = std::function<void(const std::optional<std::string>& error)>;

// The album folder (made on first save).
std::string photoAlbumDirectory();

// Saves `image` (null or pixel-less images fail with a reason).
void saveImageToPhotosAlbum(ImagePtr image, AlbumSaveCompletion completion);

}  // namespace kit::image
