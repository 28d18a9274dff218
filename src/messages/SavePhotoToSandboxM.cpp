/*
 * Keeps pictures as files in one remembered folder under Documents. creatPhotoSaveDirectory has to
 * run first, because it sets the folder the other calls build on. Saving and reading both take
 * their path from getSavePhotoPath, so one name leads to one file, and an empty path makes both
 * give up.
 */
#include "messages/SavePhotoToSandboxM.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "kit/foundation/Paths.h"
#include "kit/image/Images.h"

namespace hl {
namespace {

// Names become one file or folder inside the kept folder, never a way out of it.
bool sandboxPhotoNameIsPlain(const std::string& name) {
  // An embedded NUL is refused because C calls such as stat would cut the path there.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

SavePhotoToSandboxM& SavePhotoToSandboxM::sharedSavePhotoToSandboxM() {
  static SavePhotoToSandboxM* shared = new SavePhotoToSandboxM();
  return *shared;
}

bool SavePhotoToSandboxM::creatPhotoSaveDirectory(const std::string& name) {
  if (!sandboxPhotoNameIsPlain(name)) return false;
  const std::string path = kit::paths::join(kit::paths::documents(), name);
  // A refused name has already returned, so it leaves the earlier folder in place.
  m_imagesPathStr = path;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return true;
  return ::mkdir(path.c_str(), 0700) == 0;
}

std::string SavePhotoToSandboxM::getSavePhotoPath(const std::string& name) const {
  const std::string file = name + ".png";
  if (!m_imagesPathStr || !sandboxPhotoNameIsPlain(file)) return "";
  return kit::paths::join(*m_imagesPathStr, file);
}

bool SavePhotoToSandboxM::saveImage(const kit::ImagePtr& image, const std::string& name) {
  const std::string path = getSavePhotoPath(name);
  if (path.empty() || !image) return false;
  // Encoding comes before writing, so a failure here leaves an existing file untouched.
  auto bytes = kit::image::jpegRepresentation(*image, 1.0);
  if (!bytes) return false;
  return kit::paths::writePrivateFile(path, *bytes);
}

kit::ImagePtr SavePhotoToSandboxM::readImageWithName(const std::string& name) const {
  const std::string path = getSavePhotoPath(name);
  return path.empty() ? nullptr : kit::Image::fromFile(path);
}

}  // namespace hl
