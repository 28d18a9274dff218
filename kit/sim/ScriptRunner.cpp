#include "kit/sim/ScriptRunner.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/sim/AppLifecycle.h"
#include "kit/sim/ScreenRegistry.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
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

// Lets the run loop work for `seconds` of real time (or moves a manual clock).
void letRun(double seconds) {
  RunLoop& loop = RunLoop::main();
  if (loop.manualClock()) {
    loop.advance(seconds);
    return;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  loop.runUntil([until] { return std::chrono::steady_clock::now() >= until; }, seconds + 1);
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

// Scrolls each enclosing scroll view so that `view` is in sight, as a person pages
// to a control before tapping it (the last page of a guide).
void revealInScrollViews(View& view) {
  for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(ancestor);
    if (!scroll) continue;
    scroll->scrollRectToVisible(view.convertRect(Rect(Point{0, 0}, view.bounds().size), scroll.get()), false);
  }
}

}  // namespace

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
    std::size_t space = line.find_first_of(" \t");
    std::string verb = line.substr(0, space);
    std::string argument = space == std::string::npos ? std::string() : trim(line.substr(space));
    // What goes into a secure field (a password) is never echoed.
    const std::string shown = verb == "type" && typesIntoSecureField() ? verb + " ******" : line;
    log::print("script: ", std::to_string(number), ": ", shown);
    std::string why = step(verb, argument);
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
    if (!(in >> x >> y)) return "needs two numbers: x y";
    auto window = driver.window();
    if (!window) return "no window";
    window->layoutPass();
    if (!window->sendTap({x, y})) return "nothing takes a tap there";
    driver.settle();
    return {};
  }
  if (verb == "tap" || verb == "tap-if") {
    if (argument.empty()) return "nothing to tap";
    auto view = target(driver, argument);
    if (!view && verb == "tap-if") return {};
    if (!view) return "not on screen (shown: " + joined(driver.visibleTexts()) + ")";
    revealInScrollViews(*view);
    if (!driver.tap(view)) return "nothing takes a tap there";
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
    return driver.tapTab(static_cast<int>(index)) ? std::string() : "no such tab";
  }
  if (verb == "wait" || verb == "advance") {
    double seconds = 0;
    if (!parseSeconds(argument, seconds)) return "not a number of seconds";
    letRun(seconds);
    driver.settle();
    return {};
  }
  if (verb == "expect") {
    // "expect TEXT" or "expect TEXT SECONDS" (a trailing number is the time limit).
    std::string text = argument;
    double timeout = m_defaultTimeout;
    if (std::size_t cut = argument.find_last_of(" \t"); cut != std::string::npos) {
      double seconds = 0;
      if (parseSeconds(argument.substr(cut + 1), seconds)) {
        timeout = seconds;
        text = trim(argument.substr(0, cut));
      }
    }
    if (text.empty()) return "nothing to expect";
    auto shown = [&] { return driver.findByText(text) != nullptr || driver.findByTextContaining(text) != nullptr; };
    bool ok = false;
    if (RunLoop::main().manualClock()) {
      ok = shown();
      for (double t = 0; !ok && t < timeout; t += 0.1) {
        driver.advance(0.1);
        ok = shown();
      }
    } else {
      ok = driver.runUntil(shown, timeout);
    }
    if (!ok) return "not on screen (shown: " + joined(driver.visibleTexts()) + ")";
    return {};
  }
  if (verb == "expect-not") {
    if (argument.empty()) return "nothing to expect";
    if (driver.findByText(argument)) return "on screen";
    return {};
  }
  if (verb == "dismiss-keyboard") {
    driver.dismissKeyboard();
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
