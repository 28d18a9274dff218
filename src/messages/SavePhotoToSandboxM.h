#pragma once
// A photo folder in the app's Documents folder: made on demand, with pictures
// written into it as JPEG files named "<name>.png" and read back by name. The office
// composer makes the folder "images" when a photo is taken; nothing writes into it.
//
// One shared instance (sharedSavePhotoToSandboxM). Main thread only.
#include <optional>
#include <string>

#include "kit/ui/Image.h"
#include "platform/DataBaseModel.h"

namespace hl {

class SavePhotoToSandboxM : public DataBaseModel {
 public:
  static SavePhotoToSandboxM& sharedSavePhotoToSandboxM();

  // Documents/<name>, kept as the folder of the other operations; made (without
  // missing parents) when nothing is there. True when something was there or the
  // folder was made. A name that is not one plain path component is refused.
  bool creatPhotoSaveDirectory(const std::string& name);
  // Writes the picture's best JPEG to "<name>.png" in the kept folder, replacing a
  // file of that name. False without a kept folder or when nothing was written.
  bool saveImage(const kit::ImagePtr& image, const std::string& name);
  // The kept folder with "<name>.png"; "" without a kept folder or for a bad name.
  std::string getSavePhotoPath(const std::string& name) const;
  // The picture at that path; null when there is none.
  kit::ImagePtr readImageWithName(const std::string& name) const;

  const std::optional<std::string>& imagesPathStr() const { return m_imagesPathStr; }

 private:
  SavePhotoToSandboxM() = default;
  std::optional<std::string> m_imagesPathStr;
};

}  // namespace hl
