#include "kit/sim/ScriptRunner.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/sim/AppLifecycle.h"
#include "kit/sim/ScreenRegistry.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit::sim {
namespace {

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool parseSeconds(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && out >= 0 && out < 3600;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) {
    if (t.empty()) continue;
    if (!out.empty()) out += " | ";
    out += t;
    if (out.size() > 400) {
      out += " …";
      break;
    }
  }
  return out;
}

// The view the tap argument names: "#tag", "@accessibility label" or a shown text.
std::shared_ptr<View> target(const UIDriver& driver, const std::string& argument) {
  if (argument.size() > 1 && argument[0] == '#') {
    char* end = nullptr;
    long tag = std::strtol(argument.c_str() + 1, &end, 10);
    if (end && *end == '\0') return driver.findByTag(static_cast<int>(tag));
  }
  if (argument.size() > 1 && argument[0] == '@') return driver.findByAccessibilityLabel(argument.substr(1));
  return driver.findByText(argument);
}

// Why a finger cannot reach `view`: an open alert or action sheet lies over its
// window (their dimming takes every touch), or the on-screen keyboard over it.
// Empty when nothing covers it.
std::string scriptCovered(const View& view) {
  auto front = Application::shared().inputWindow();
  auto own = view.window();
  if (!front || !own || !own->isShown()) return {};
  if (front != own) {
    UIDriver inFront(front);
    return "behind an open alert or sheet (it shows: " + joined(inFront.visibleTexts()) + ")";
  }
  // The keys lie over whatever their window shows below them.
  if (auto keys = own->keyboardView()) {
    own->layoutPass();
    const Point at = view.convertToWindow({view.bounds().midX(), view.bounds().midY()});
    auto hit = own->hitTest(at);
    if (hit && (hit == keys || hit->isDescendantOf(keys.get()))) return "behind the keyboard";
  }
  return {};
}

// Scrolls each enclosing scroll view so that `view` is in sight, as a person pages
// to a control before tapping it (the last page of a guide).
void revealInScrollViews(View& view) {
  for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(ancestor);
    if (!scroll) continue;
    scroll->scrollRectToVisible(view.convertRect(Rect(Point{0, 0}, view.bounds().size), scroll.get()), false);
  }
}

// "TEXT SECONDS": the text and the seconds after its last blank.
bool scriptTextAndSeconds(const std::string& argument, std::string& text, double& seconds) {
  const std::size_t cut = argument.find_last_of(" \t");
  if (cut == std::string::npos) return false;
  text = trim(argument.substr(0, cut));
  return !text.empty() && parseSeconds(argument.substr(cut + 1), seconds);
}

// The image picker presented on screen, if any: the last presented controller of the
// key window's chain that is one.
std::shared_ptr<ImagePickerController> scriptPresentedPicker() {
  auto window = Application::shared().keyWindow();
  std::shared_ptr<ImagePickerController> found;
  for (auto at = window ? window->rootViewController() : nullptr; at; at = at->presentedViewController()) {
    if (auto picker = std::dynamic_pointer_cast<ImagePickerController>(at)) found = picker;
  }
  return found;
}

}  // namespace

std::string_view ScriptRunner::stepsHelp() {
  return R"(One step a line; blank lines and lines starting with '#' are skipped.
  tap TEXT          taps the front-most view showing TEXT (a label, a button's title,
                    a field's text or placeholder) at its centre; "#12" names a view
                    by tag, "@name" by accessibility label; fails when TEXT is not
                    shown or an open alert or action sheet or the keyboard lies
                    over it
  tap-if TEXT       the same, and nothing when TEXT is not shown
  tap-at X Y        taps the point X Y (points from the screen's top left) as a click
                    would: an open alert or sheet takes it before the screen below,
                    the on-screen keyboard's keys before what lies under them
  drag X Y DX DY    a finger put down at X Y moves by DX DY in a few steps and lifts,
                    as the window's mouse does: the views under it decide (a row's
                    swipe when mostly sideways, else the scroll view under it
                    scrolls, a paging one turns its page; else a pan)
  type TEXT         types TEXT into the focused field, one character at a time
  return            presses the return key of the focused field
  tap-empty         touches an empty part of the screen shown (no control, row or
                    tappable view under the finger; a list's or a scroll view's
                    background will do): screens that end editing on a touch put
                    the keyboard away; fails when the screen has no such spot
  tab N             taps button N (from 0) of the tab bar on screen, also inside a
                    side-menu container; fails when the bar is hidden or covered
  hold TEXT S       puts a finger where TEXT is shown, keeps it there for S seconds
                    and lifts it there: whatever is under it takes the whole hold
                    (a hold-to-talk button, a long press on a bubble)
  hold-out TEXT S   the same, but the finger slides up off what it pressed before it
                    lifts (a cancelled hold-to-talk)
  hold-at X Y S     holds a finger on the point X Y for S seconds and lifts it there
  pick-image FILE   hands the image picker on screen the picture of FILE, as if the
                    user had chosen it
  wait S            lets the app run for S seconds
  advance S         the same (moves the clock on when it is a manual one)
  expect TEXT [S]   waits up to S seconds (default 10) until TEXT is shown, whole or
                    inside a longer text; "#12" and "@name" wait for the view of
                    that tag or accessibility label (a picture with no text)
  expect-not TEXT [S]
                    fails when TEXT is shown; with S, waits up to S seconds for TEXT
                    to go and fails when it is still shown then
  expect-copied TEXT
                    fails unless TEXT is what the last copy left on the pasteboard
  shoot NAME        writes the screen to DIR/NAME.png (DIR of --shots)
  open NAME         presents the registered screen NAME (the developer menu's list)
  background        the user leaves the app (it enters the background)
  foreground        the user comes back to it
The first step that fails stops the run, which exits 1 naming it.
)";
}

void ScriptRunner::letRun(double seconds) {
  RunLoop& loop = RunLoop::main();
  if (loop.manualClock()) {
    loop.advance(seconds);
    return;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  loop.runUntil([this, until] { return std::chrono::steady_clock::now() >= until || stopRequested(); }, seconds + 1);
}

bool ScriptRunner::waitOnScreen(const std::function<bool()>& holds, double seconds) {
  UIDriver driver;
  if (holds()) return true;
  if (RunLoop::main().manualClock()) {
    // The clock moves in steps; between them answers from outside (servers, worker
    // threads) get a moment of real time to arrive.
    for (double t = 0; t < seconds && !stopRequested(); t += 0.1) {
      if (driver.runUntil(holds, 0.02)) return true;
      driver.advance(0.1);
      if (holds()) return true;
    }
    return false;
  }
  return driver.runUntil([&] { return holds() || stopRequested(); }, seconds) && holds();
}

ScriptRunner::ScriptRunner(std::string shotsDir, render::Options options)
    : m_shotsDir(std::move(shotsDir)), m_options(std::move(options)) {}

ScriptResult ScriptRunner::runFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {false, "line 0: cannot read the script " + path, {}};
  std::stringstream text;
  text << in.rdbuf();
  return run(text.str());
}

bool ScriptRunner::typesIntoSecureField() const {
  auto window = Application::shared().keyWindow();
  auto field = std::dynamic_pointer_cast<TextField>(window ? window->firstResponder() : nullptr);
  return field && field->isSecureTextEntry();
}

ScriptResult ScriptRunner::run(const std::string& script) {
  ScriptResult result;
  m_shots.clear();
  std::istringstream lines(script);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (stopRequested()) {
      result.ok = false;
      result.stopped = true;
      result.failure = "line " + std::to_string(number) + ": stopped before this step";
      break;
    }
    std::size_t space = line.find_first_of(" \t");
    std::string verb = line.substr(0, space);
    std::string argument = space == std::string::npos ? std::string() : trim(line.substr(space));
    // What goes into a secure field (a password) is never echoed.
    const std::string shown = verb == "type" && typesIntoSecureField() ? verb + " ******" : line;
    log::print("script: ", std::to_string(number), ": ", shown);
    std::string why = step(verb, argument);
    if (stopRequested()) {
      // A wait cut short is no failure of the step.
      result.ok = false;
      result.stopped = true;
      result.failure = "line " + std::to_string(number) + ": " + shown + ": stopped";
      break;
    }
    if (!why.empty()) {
      result.ok = false;
      result.failure = "line " + std::to_string(number) + ": " + shown + ": " + why;
      break;
    }
  }
  result.shots = m_shots;
  return result;
}

std::string ScriptRunner::step(const std::string& verb, const std::string& argument) {
  UIDriver driver;
  driver.settle();
  if (verb == "tap-at") {
    std::istringstream in(argument);
    double x = 0, y = 0;
    if (!(in >> x >> y) || !(in >> std::ws).eof()) return "needs two numbers: x y";
    // Where the simulator window's click would go: an open alert or sheet first.
    auto window = Application::shared().inputWindow();
    if (!window) return "no window";
    window->layoutPass();
    if (!window->sendTap({x, y})) return "nothing takes a tap there";
    driver.settle();
    return {};
  }
  if (verb == "drag") {
    std::istringstream in(argument);
    double x = 0, y = 0, dx = 0, dy = 0;
    if (!(in >> x >> y >> dx >> dy) || !(in >> std::ws).eof()) return "needs four numbers: x y dx dy";
    // A finger reaches the front window: an open alert or sheet before the screen.
    auto window = Application::shared().inputWindow();
    if (!window) return "no window";
    // As the window's mouse does: the views under the finger decide what the drag
    // is (a scroll, a swipe, a pan, a control followed off its edge).
    if (!window->touchDown({x, y})) return "nothing takes a drag there";
    for (int i = 1; i <= 4; ++i) window->touchMove({x + dx * i / 4, y + dy * i / 4});
    window->touchUp({x + dx, y + dy});
    driver.settle();
    return {};
  }
  if (verb == "hold-at") {
    std::istringstream in(argument);
    double x = 0, y = 0, seconds = 0;
    if (!(in >> x >> y >> seconds) || !(in >> std::ws).eof() || seconds < 0) return "needs three numbers: x y seconds";
    auto window = Application::shared().inputWindow();
    if (!window) return "no window";
    if (!window->touchDown({x, y})) return "nothing takes a finger there";
    letRun(seconds);
    window->touchUp({x, y});
    driver.settle();
    return {};
  }
  if (verb == "hold" || verb == "hold-out") {
    std::string text;
    double seconds = 0;
    if (!scriptTextAndSeconds(argument, text, seconds)) return "needs a text and seconds";
    auto view = target(driver, text);
    if (!view) return "not on screen (shown: " + joined(driver.visibleTexts()) + ")";
    if (std::string why = scriptCovered(*view); !why.empty()) return why;
    revealInScrollViews(*view);
    auto window = view->window();
    if (!window) return "not on screen";
    window->layoutPass();
    // The finger goes where the text is shown, and whatever the window finds there
    // takes it (the button around a title, the bubble around a message).
    const Point at = view->convertToWindow({view->bounds().midX(), view->bounds().midY()});
    auto hit = window->hitTest(at);
    if (!hit) return "nothing takes a finger there";
    if (!window->touchDown(at)) return "nothing takes a finger there";
    letRun(seconds);
    if (verb == "hold") {
      window->touchUp(at);
    } else {
      // Off the top of what the finger pressed, a step at a time.
      const Point top = hit->convertToWindow({hit->bounds().midX(), -60});
      for (int i = 1; i <= 3; ++i) window->touchMove({at.x + (top.x - at.x) * i / 3, at.y + (top.y - at.y) * i / 3});
      window->touchUp(top);
    }
    driver.settle();
    return {};
  }
  if (verb == "pick-image") {
    if (argument.empty()) return "needs a picture file";
    auto picker = scriptPresentedPicker();
    if (!picker) return "no image picker on screen";
    ImagePtr picture = Image::fromFile(argument);
    if (!picture) return "cannot read the picture " + argument;
    ImagePickerControllerDelegate::MediaInfo info;
    info.mediaType = kMediaTypeImage;
    info.originalImage = picture;
    info.editedImage = picture;
    picker->finishPicking(info);
    driver.settle();
    return {};
  }
  if (verb == "tap" || verb == "tap-if") {
    if (argument.empty()) return "nothing to tap";
    auto view = target(driver, argument);
    if (!view && verb == "tap-if") return {};
    if (!view) return "not on screen (shown: " + joined(driver.visibleTexts()) + ")";
    if (std::string why = scriptCovered(*view); !why.empty()) return why;
    revealInScrollViews(*view);
    if (std::string why = scriptCovered(*view); !why.empty()) return why;
    // A person taps where the text is shown, and whatever lies there takes it (a
    // clear button over a header's label, a tip still fading); the steps after it
    // say whether it did what the walk meant.
    if (!driver.tapAt(view)) return "nothing takes a tap there";
    return {};
  }
  if (verb == "type" || verb == "return") {
    auto window = Application::shared().keyWindow();
    auto responder = window ? window->firstResponder() : nullptr;
    if (auto field = std::dynamic_pointer_cast<TextField>(responder)) {
      if (verb == "return") {
        driver.pressReturn(field);
        return {};
      }
      driver.typeText(field, argument);
      return {};
    }
    if (auto textView = std::dynamic_pointer_cast<TextView>(responder)) {
      if (verb == "return") {
        driver.typeText(textView, "\n");
        return {};
      }
      driver.typeText(textView, argument);
      return {};
    }
    return "no text input has the focus";
  }
  if (verb == "tab") {
    char* end = nullptr;
    long index = std::strtol(argument.c_str(), &end, 10);
    if (argument.empty() || !end || *end != '\0') return "not a tab number";
    auto tabs = driver.visibleTabBarController();
    if (!tabs) return "no tab bar on screen";
    auto button = index < 0 || index > 64 ? nullptr : tabs->tabButton(static_cast<int>(index));
    if (!button)
      return "no such tab (there are " + std::to_string(tabs->viewControllers().size()) + ", from 0)";
    if (!button->isVisibleOnScreen()) return "the tab bar is not shown";
    if (std::string why = scriptCovered(*button); !why.empty()) return why;
    if (!driver.tap(button)) return "nothing takes a tap there";
    return {};
  }
  if (verb == "wait" || verb == "advance") {
    double seconds = 0;
    if (!parseSeconds(argument, seconds)) return "not a number of seconds";
    letRun(seconds);
    driver.settle();
    return {};
  }
  if (verb == "expect" || verb == "expect-not") {
    // "expect TEXT" or "expect TEXT SECONDS" (a trailing number is the time limit);
    // the same for expect-not, whose limit is how long the text may take to go.
    std::string text = argument;
    std::optional<double> limit;
    if (std::size_t cut = argument.find_last_of(" \t"); cut != std::string::npos) {
      double seconds = 0;
      if (parseSeconds(argument.substr(cut + 1), seconds)) {
        limit = seconds;
        text = trim(argument.substr(0, cut));
      }
    }
    if (text.empty()) return "nothing to expect";
    // "#12" and "@name" name a view as tap does (one that shows no text).
    const bool named = text.size() > 1 && (text[0] == '#' || text[0] == '@');
    if (verb == "expect-not") {
      auto gone = [&] { return (named ? target(driver, text) : driver.findByText(text)) == nullptr; };
      if (!waitOnScreen(gone, limit.value_or(0))) return "on screen";
      return {};
    }
    auto shown = [&] {
      if (named) return target(driver, text) != nullptr;
      return driver.findByText(text) != nullptr || driver.findByTextContaining(text) != nullptr;
    };
    if (!waitOnScreen(shown, limit.value_or(m_defaultTimeout)))
      return "not on screen (shown: " + joined(driver.visibleTexts()) + ")";
    return {};
  }
  if (verb == "expect-copied") {
    if (argument.empty()) return "nothing to expect";
    const std::optional<std::string> copied = Pasteboard::generalPasteboard().string();
    if (!copied) return "nothing was copied";
    if (*copied != argument) return "the pasteboard holds \"" + *copied + "\"";
    return {};
  }
  if (verb == "tap-empty") {
    auto screen = driver.visibleViewController();
    if (!screen || !driver.tapEmptySpot(screen->view())) return "no empty spot on the screen";
    return {};
  }
  if (verb == "shoot") return shoot(argument);
  if (verb == "open") {
    if (!ScreenRegistry::shared().open(argument)) return "no such screen";
    driver.settle();
    return {};
  }
  if (verb == "background" || verb == "foreground") {
    // The same change as the window hidden or shown again, so a script and a person
    // at the window see the same events.
    applyWindowChange(verb == "background" ? WindowChange::Hidden : WindowChange::Shown);
    driver.settle();
    return {};
  }
  return "unknown step";
}

std::string ScriptRunner::shoot(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return "a shot needs a plain file name";
  ::mkdir(m_shotsDir.c_str(), 0755);
  if (auto window = Application::shared().keyWindow()) window->layoutPass();
  render::Picture picture = m_renderer.drawScreen(m_options);
  std::string path = m_shotsDir + "/" + name + (name.ends_with(".png") ? "" : ".png");
  if (!picture.writePNG(path)) return "cannot write " + path;
  m_shots.push_back(path);
  log::print("script: screenshot ", path);
  return {};
}

}  // namespace kit::sim
