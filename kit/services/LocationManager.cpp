/*
 * Positions and geocoder look-ups both reach their receivers through a post to the main run loop,
 * never from inside the call that caused them. The resolver and the look-up count are process-wide
 * function statics that share one mutex.
 */
#include "kit/services/LocationManager.h"

#include <mutex>
#include <utility>

#include "kit/foundation/RunLoop.h"

namespace kit {
namespace {

std::mutex& resolverMutex() {
  static std::mutex mutex;
  return mutex;
}
Geocoder::Resolver& sharedResolver() {
  static Geocoder::Resolver resolver;
  return resolver;
}
std::int64_t& lookups() {
  static std::int64_t count = 0;
  return count;
}

}  // namespace

void LocationManager::deliverLocations(std::vector<Location> locations) {
  if (!m_updating || locations.empty()) return;
  std::weak_ptr<LocationManager> self = weak_from_this();
  // Skipped when the manager or its delegate is gone by then.
  RunLoop::main().post([self, locations = std::move(locations)] {
    auto manager = self.lock();
    // Checked again because the manager may have been stopped between the post and this run; those
    // positions are dropped.
    if (!manager || !manager->m_updating) return;
    if (auto delegate = manager->m_delegate.lock()) delegate->didUpdateLocations(*manager, locations);
  });
}

void Geocoder::setResolver(Resolver resolver) {
  std::lock_guard<std::mutex> lock(resolverMutex());
  sharedResolver() = std::move(resolver);
  lookups() = 0;
}

std::int64_t Geocoder::requestCount() {
  std::lock_guard<std::mutex> lock(resolverMutex());
  return lookups();
}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
  Resolver resolver;
  {
    std::lock_guard<std::mutex> lock(resolverMutex());
    // Copied so that the resolver runs without the lock, and a later setResolver doesn't alter a
    // look-up already asked for.
    resolver = sharedResolver();
    ++lookups();
  }
  RunLoop::main().post([location, resolver = std::move(resolver), completion = std::move(completion)] {
    if (!completion) return;
    std::optional<std::vector<Placemark>> found = resolver ? resolver(location) : std::nullopt;
    // An empty list still counts as found: the completion then gets no place marks and no error.
    if (found) {
      completion(*found, std::nullopt);
    } else {
      completion({}, std::string("no place marks for this position"));
    }
  });
}

}  // namespace kit
