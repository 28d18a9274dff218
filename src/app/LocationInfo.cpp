/*
 * Sets up a location manager that reports to this object and turns the newest position of each
 * report into a placemark. The factory does all the wiring, since the object must be held by a
 * shared_ptr before it can be a delegate.
 */
#include "app/LocationInfo.h"

#include <string>

#include "kit/ui/Device.h"

namespace hl {

std::shared_ptr<LocationInfo> LocationInfo::initWithLocation() {
  // Uses new because the constructor is private and make_shared could not reach it.
  std::shared_ptr<LocationInfo> info(new LocationInfo());
  info->m_locationManager = std::make_shared<kit::LocationManager>();
  info->m_locationManager->setDelegate(std::static_pointer_cast<kit::LocationManagerDelegate>(info));
  info->m_locationManager->setDesiredAccuracy(kit::LocationManager::kAccuracyBest);
  info->m_locationManager->setDistanceFilter(kit::LocationManager::kDistanceFilterNone);
  if (kit::Device::systemVersionNumber() >= 8.0) info->m_locationManager->requestAlwaysAuthorization();
  // Started last, so the delegate, accuracy and filter are in place before the first position
  // arrives.
  info->m_locationManager->startUpdatingLocation();
  return info;
}

void LocationInfo::didUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>& locations) {
  if (locations.empty()) return;
  // The callback captures nothing, so it does not depend on this object when the answer comes; an
  // error or an empty answer ends it.
  m_geocoder.reverseGeocodeLocation(
      locations.back(), [](const std::vector<kit::Placemark>& placemarks, const std::optional<std::string>& error) {
        if (error || placemarks.empty()) return;
        const std::string locality = placemarks.back().locality;
        (void)locality;  // taken and dropped, as nothing asks for it
      });
}

}  // namespace hl
