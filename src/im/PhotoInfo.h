#pragma once
// One JPEG file that HOZUtil has just written for a picture message.
#include <cstdint>
#include <string>

namespace hl::im {

struct PhotoInfo {
  std::string filename;   // the name in the upload folder
  std::string localPath;  // its absolute path
  std::int64_t size = 0;  // its length in bytes
  float width = 0;        // the saved picture's size in pixels
  float height = 0;
};

}  // namespace hl::im
