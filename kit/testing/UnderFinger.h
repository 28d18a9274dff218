#pragma once
// What a finger on a view's middle lands on: the hit view and its superviews, for
// the message of a tap that did not reach the view it meant.
#include <memory>
#include <string>
#include <typeinfo>

#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit::testing {

inline std::string underFinger(const std::shared_ptr<View>& view) {
  auto w = view ? view->window() : nullptr;
  if (!w) return "no window";
  auto hit = w->hitTest(view->convertToWindow({view->bounds().midX(), view->bounds().midY()}));
  std::string chain;
  for (auto v = hit; v; v = v->superview()) chain += std::string(typeid(*v).name()) + " < ";
  return chain;
}

}  // namespace kit::testing
