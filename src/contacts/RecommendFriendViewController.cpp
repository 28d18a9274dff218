#include "contacts/RecommendFriendViewController.h"

namespace hl {

RecommendFriendViewController::RecommendFriendViewController() = default;

RecommendFriendViewController::~RecommendFriendViewController() = default;

}  // namespace hl
