/*
 * Returns the Documents folder after creating its upload folder if missing; a failed check counts
 * as missing instead of throwing.
 */
#include "im/DocumentPath.h"

#include <filesystem>

#include "kit/foundation/Paths.h"

namespace hl::im {

std::string documentPath() {
  std::string documents = kit::paths::documents();
  std::string upload = kit::paths::join(documents, "upload");
  std::error_code ec;
  if (!std::filesystem::is_directory(upload, ec)) kit::paths::makePrivateDirectory(upload);
  return documents;
}

}  // namespace hl::im
