#include "contacts/PersonalDetailViewController.h"

namespace hl {

PersonalDetailViewController::PersonalDetailViewController() = default;

PersonalDetailViewController::~PersonalDetailViewController() = default;

}  // namespace hl
