#pragma once
// A person the platform suggests as a friend, as the shared list cell shows it. The
// friend search fills it from its answer. A plain value.
#include <optional>
#include <string>

namespace hl {

struct InterestFriendDTO {
  std::optional<std::string> avatar;
  std::optional<std::string> nickName;
  std::optional<std::string> userId;
};

}  // namespace hl
