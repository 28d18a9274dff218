#pragma once
// The phone app's life cycle as the simulator plays it. On the phone an app goes to
// the background when the user leaves it and comes back through the foreground to
// active. The desktop window stands for that with minimising (leaving) and
// restoring (the return); the script steps `background` and `foreground` make the
// same changes. The application's own guards turn repeats into one event each.
// Main thread only.
#include "kit/ui/Application.h"

namespace kit::sim {

enum class WindowChange {
  Hidden,  // minimised
  Shown,   // restored
};

void applyWindowChange(WindowChange change, Application& app = Application::shared());

}  // namespace kit::sim
