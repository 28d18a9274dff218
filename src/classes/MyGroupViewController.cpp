#include "classes/MyGroupViewController.h"

namespace hl {

MyGroupViewController::MyGroupViewController() = default;

MyGroupViewController::~MyGroupViewController() = default;

}  // namespace hl
