#pragma once
// The picture names Image::named() found no file for: each is drawn as a grey
// placeholder panel, so a test opens screens and fails naming the pictures a user
// would see missing. Names are kept for the process, each once, in the order first
// asked for (cached lookups count again after clear()), and each is logged as a
// warning when first kept ("image: no picture named ..."), so that a scripted run of
// the app shows them in its log. Safe on any thread.
#include <string>
#include <vector>

namespace kit::missingImages {

std::vector<std::string> names();
void clear();

}  // namespace kit::missingImages
