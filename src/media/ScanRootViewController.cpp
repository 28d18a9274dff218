#include "media/ScanRootViewController.h"

namespace hl {

ScanRootViewController::ScanRootViewController() = default;

ScanRootViewController::~ScanRootViewController() = default;

}  // namespace hl
