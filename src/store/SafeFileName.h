#pragma once
// File names made from outside text (server names, display names, account names)
// reduced to one harmless path component, so that a name can never climb out of
// its folder, name the folder itself or reach the file system's length limit.
// Pure function; safe on any thread.
#include <string>
#include <string_view>

namespace hl::files {

// The longest component we make, in bytes: leaves room for an extension and for
// the "_n" that keeps names unique under the usual 255-byte limit.
inline constexpr std::size_t kMaxComponentBytes = 200;

// `name` with every "/" , "\" and control character (NUL included) turned into "_",
// cut to kMaxComponentBytes on a UTF-8 character boundary; "", "." and ".." become
// "_" followed by the name, so the result never means the folder or its parent.
std::string safePathComponent(std::string_view name);

}  // namespace hl::files
