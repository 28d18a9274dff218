#pragma once
// The device the app runs on, as the platform described it: the system version (a
// setting, "device.systemVersion", default "8.0") and the kind of device (the
// setting "device.idiom": "phone", the default, or "pad").
#include <string>

namespace kit {

class Device {
 public:
  static std::string systemVersion();
  // The version read as a number ("7.1.2" → 7.1), as the screens' float checks did.
  static double systemVersionNumber();
  // Compares two dotted versions numerically piece by piece: <0, 0, >0.
  static int compareVersions(const std::string& a, const std::string& b);
  static bool isPad();
  // The model name: the setting "device.model" when set (tests name a model such as
  // a music player or a simulator), else the tablet's or the phone's model name after
  // the idiom ("iPad" or "iPhone").
  static std::string model();
  // Whether the model places no calls and sends no texts: "iPod touch", "iPad" or
  // "iPhone Simulator".
  static bool modelCannotCall();
  // The vendor identifier: a random UUID (36 characters, upper-case hexadecimal
  // digits) made the first time it is asked for and kept in the sandbox
  // (Library/DeviceIdentifier), so it stays the same for this app's sandbox.
  // Thread-safe.
  static std::string identifierForVendor();
};

}  // namespace kit
