#include "contacts/ContactsViewController.h"

namespace hl {

ContactsViewController::ContactsViewController() = default;

ContactsViewController::~ContactsViewController() = default;

}  // namespace hl
