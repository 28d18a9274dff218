#pragma once
// The location stand-in: a location manager that says what accuracy and permission
// it was asked for and reports the positions the device layer feeds it while it is
// updating, and a reverse geocoder that turns a position into place marks through a
// resolver that tests or the configuration install (without one every look-up fails).
// Nothing here reads a real position. Main thread only; delegate and completion
// calls arrive on the main run loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct Location {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const Location&, const Location&) = default;
};

struct Placemark {
  std::string name;
  std::string locality;  // the city
  std::string subLocality;
  std::string thoroughfare;
  friend bool operator==(const Placemark&, const Placemark&) = default;
};

class LocationManager;

// Told of new positions. Both optional.
class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) {
    (void)manager;
    (void)locations;
  }
  virtual void didFailWithError(LocationManager& manager, const std::string& error) {
    (void)manager;
    (void)error;
  }
};

// Made with std::make_shared (positions are reported through a weak reference).
class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static constexpr double kAccuracyBest = -1;
  static constexpr double kDistanceFilterNone = -1;
  enum class Authorization { NotDetermined, WhenInUse, Always };

  std::weak_ptr<LocationManagerDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { m_delegate = std::move(delegate); }
  double desiredAccuracy() const { return m_desiredAccuracy; }
  void setDesiredAccuracy(double accuracy) { m_desiredAccuracy = accuracy; }
  double distanceFilter() const { return m_distanceFilter; }
  void setDistanceFilter(double filter) { m_distanceFilter = filter; }

  // The permission asked for (the stand-in grants it).
  void requestAlwaysAuthorization() { m_authorization = Authorization::Always; }
  void requestWhenInUseAuthorization() { m_authorization = Authorization::WhenInUse; }
  Authorization authorizationRequested() const { return m_authorization; }

  void startUpdatingLocation() { m_updating = true; }
  void stopUpdatingLocation() { m_updating = false; }
  bool isUpdating() const { return m_updating; }

  // The device layer: new positions, oldest first. Reported to the delegate on the
  // main run loop while the manager is updating; ignored otherwise.
  void deliverLocations(std::vector<Location> locations);

 private:
  std::weak_ptr<LocationManagerDelegate> m_delegate;
  double m_desiredAccuracy = 100;
  double m_distanceFilter = kDistanceFilterNone;
  Authorization m_authorization = Authorization::NotDetermined;
  bool m_updating = false;
};

class Geocoder {
 public:
  // The place marks of a position; nullopt when it cannot be resolved.
  using Resolver = std::function<std::optional<std::vector<Placemark>>(const Location&)>;
  using Completion =
      std::function<void(const std::vector<Placemark>& placemarks, const std::optional<std::string>& error)>;

  // The resolver every geocoder uses (empty: look-ups fail).
  static void setResolver(Resolver resolver);
  // How many look-ups were asked for since the process started or the resolver was set.
  static std::int64_t requestCount();

  // Resolves on the main run loop and calls `completion` there.
  void reverseGeocodeLocation(const Location& location, Completion completion);
};

}  // namespace kit
