#pragma once
// The mobile-number test of the purchase screen. Stateless; safe on any thread.
#include <string_view>

namespace hl::Telnum {

// True for a mainland mobile number: eleven ASCII digits of which the first is 1.
bool isMobileNum(std::string_view self);

}  // namespace hl::Telnum
