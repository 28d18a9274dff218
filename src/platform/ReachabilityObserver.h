#pragma once
// Whether the device can reach a network at all (Wi-Fi or mobile data). Class
// methods only; safe on any thread.
namespace hl {

class ReachabilityObserver {
 public:
  ReachabilityObserver() = delete;

  static bool isCanSendMsg();
};

}  // namespace hl
