#include "kit/ui/Device.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "kit/foundation/Config.h"

namespace kit {

std::string Device::systemVersion() { return Config::shared().string("device.systemVersion", "8.0"); }

double Device::systemVersionNumber() {
  // floatValue: the leading number, so "7.1.2" reads as 7.1.
  std::string v = systemVersion();
  return std::strtod(v.c_str(), nullptr);
}

int Device::compareVersions(const std::string& a, const std::string& b) {
  auto pieces = [](const std::string& s) {
    std::vector<long> out;
    std::stringstream in(s);
    std::string piece;
    while (std::getline(in, piece, '.')) out.push_back(std::strtol(piece.c_str(), nullptr, 10));
    return out;
  };
  auto pa = pieces(a), pb = pieces(b);
  for (std::size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool Device::isPad() { return Config::shared().string("device.idiom", "phone") == "pad"; }

std::string Device::model() { return isPad() ? "pad" : "phone"; }

}  // namespace kit
