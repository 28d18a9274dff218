#pragma once
// Test and benchmark support: the process-wide services a launched app touches,
// put back as they were at start between end-to-end runs.
#include "chat/IMServerManager.h"
#include "kit/services/AnalyticsService.h"
#include "kit/services/PushService.h"
#include "kit/services/ServiceJournal.h"
#include "kit/services/ShareService.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ViewController.h"

namespace hl::testing {

// Transitions finished, alerts gone, and the application, push, sharing, analytics
// and chat bridge reset.
inline void resetAppServices() {
  kit::ViewController::finishPendingTransitions();
  kit::AlertView::removeAll();
  kit::Application::shared().reset();
  kit::PushService::shared().reset();
  kit::ShareService::shared().reset();
  kit::AnalyticsService::shared().reset();
  kit::ServiceJournal::shared().clear();
  IMServerManager::sharedInstance().reset();
}

}  // namespace hl::testing
