#pragma once
// The simulator window: the phone's screen in a desktop window (SDL2). The mouse is
// a finger (Window::touchDown and its siblings): the button going down puts it on
// the screen, moving while held moves it, the release lifts it. So a click taps, a
// press held still is a long press or a hold (hold-to-talk), a drag scrolls or
// swipes as the views under it decide; the wheel scrolls. Typed text, input-method compositions included, goes to the
// first responder; Backspace deletes, Return presses its return key, Escape puts
// the keyboard down. F1 opens the developer menu of every screen class; F2 moves a
// face near the proximity sensor or away. Sound is played and recorded through SDL2.
// Minimising the window sends the app to the background and restoring it brings the
// app back (AppLifecycle.h).
// The screen is drawn again only when what it shows has changed. Main thread only.
#include <functional>

namespace kit::sim {

struct WindowOptions {
  // Pixels per point of the drawing, and of the desktop window.
  double renderScale = 2.0;
  double windowScale = 1.0;
};

// Opens the window and runs the main run loop until the window is closed or the
// loop is stopped; the process's exit status (1 when no window could be opened).
// With `body`, the window stays live while `body` runs (a script that pumps the run
// loop itself) and its result is the status.
int runWindow(const WindowOptions& options = {}, const std::function<int()>& body = {});

}  // namespace kit::sim
