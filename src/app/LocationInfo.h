#pragma once
// Looks up the locality (the city) of the device's position: it asks for permission
// to locate at all times, follows every position the location manager reports and
// reverse-geocodes the latest one. The locality found is not kept: nothing in the
// system reads it.
//
// Made with initWithLocation and owned by whoever made it; main thread only.
#include <memory>
#include <vector>

#include "kit/services/LocationManager.h"
#include "platform/DataBaseModel.h"

namespace hl {

class LocationInfo : public DataBaseModel,
                     public kit::LocationManagerDelegate,
                     public std::enable_shared_from_this<LocationInfo> {
 public:
  // A location manager with the best accuracy and no distance filter, permission
  // for all times on system 8 and later, updating at once.
  static std::shared_ptr<LocationInfo> initWithLocation();

  // Reverse-geocodes the last position.
  void didUpdateLocations(kit::LocationManager& manager, const std::vector<kit::Location>& locations) override;

  const std::shared_ptr<kit::LocationManager>& locationManager() const { return m_locationManager; }

 private:
  LocationInfo() = default;

  std::shared_ptr<kit::LocationManager> m_locationManager;
  kit::Geocoder m_geocoder;
};

}  // namespace hl
