#pragma once
// Runs a script of user steps against the running application without a display,
// writing screenshots: the app's scripted headless mode (`--script FILE --shots DIR`).
// One step a line; blank lines and lines starting with '#' are skipped:
//
//   tap TEXT          taps the front-most view showing TEXT (a label, a button's
//                     title, a field's text or placeholder); "#12" a view by tag,
//                     "@name" by accessibility label; fails when an open alert or
//                     sheet, or the on-screen keyboard, lies over it
//   tap-if TEXT       the same, and nothing when TEXT is not shown (first-run screens)
//   tap-at X Y        taps a point of the screen (points from the top left) as the
//                     window's click does: an open alert or sheet takes it first,
//                     then the keyboard's keys (they type)
//   drag X Y DX DY    a finger put down at X Y moves by DX DY and lifts: the scroll
//                     view under it scrolls (a paging one turns its page), else a pan
//   hold TEXT S       touch down on the control showing TEXT, S seconds, touch up
//                     inside; hold-out TEXT S slides off the control before lifting
//   pick-image FILE   the image picker on screen picks the picture of FILE
//   type TEXT         types into the first responder, one character at a time
//   return            presses the return key of the first responder
//   tap-empty         touches an empty part of the screen shown: screens that end
//                     editing on a touch put the keyboard away
//   tab N             taps button N (from 0) of the tab bar on screen (the one a
//                     container such as a side menu shows included)
//   wait SECONDS      lets the run loop run for that long in real time
//   advance SECONDS   moves the run loop's clock (a manual clock) or waits (a real one)
//   expect TEXT [S]   waits up to S seconds (default 10) until TEXT is on screen,
//                     whole or inside a longer text ("#12", "@name": a view)
//   expect-not TEXT   fails when TEXT is on screen
//   shoot NAME        writes DIR/NAME.png of the screen
//   open NAME         presents the registered screen NAME (see ScreenRegistry)
//   background        the user leaves the app: it resigns active and enters the
//                     background (nothing when it is there already)
//   foreground        the user comes back: it enters the foreground and becomes
//                     active (nothing unless it is in the background)
//
// Steps find and tap views through the same driver the UI tests use, so a hidden,
// covered or disabled view is not reached. The first step that fails stops the run
// and names itself. A stop request (setStopRequested) ends the run at once, in the
// middle of a wait too. Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/render/Renderer.h"

namespace kit::sim {

struct ScriptResult {
  bool ok = true;
  std::string failure;             // "line N: step: why", empty when ok
  std::vector<std::string> shots;  // the PNGs written, in order
  bool stopped = false;            // a stop request ended the run (not ok)
};

class ScriptRunner {
 public:
  // Screenshots go to `shotsDir` (created when missing).
  explicit ScriptRunner(std::string shotsDir, render::Options options = {});

  // Runs the lines of a script text.
  ScriptResult run(const std::string& script);
  // Reads the file first; a file that cannot be read fails on line 0.
  ScriptResult runFile(const std::string& path);

  // The steps as --help lists them.
  static std::string_view stepsHelp();

  // Seconds an `expect` waits unless its line says.
  void setDefaultTimeout(double seconds) { m_defaultTimeout = seconds; }
  // Asked before each step and throughout its waits; true ends the run.
  void setStopRequested(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }

 private:
  // Runs one step; an empty result on success, else why it failed.
  std::string step(const std::string& verb, const std::string& argument);
  // The focused text input is a secure field (its typing is echoed masked).
  bool typesIntoSecureField() const;
  std::string shoot(const std::string& name);
  bool stopRequested() const { return m_stopRequested && m_stopRequested(); }
  // Lets the run loop work for `seconds` of real time (or moves a manual clock),
  // less when a stop is requested.
  void letRun(double seconds);
  // Lets the app run until `holds` or `seconds` have passed (at once when 0); whether
  // it holds at the end.
  bool waitOnScreen(const std::function<bool()>& holds, double seconds);

  std::string m_shotsDir;
  render::Options m_options;
  render::Renderer m_renderer;
  double m_defaultTimeout = 10;
  std::function<bool()> m_stopRequested;
  std::vector<std::string> m_shots;
};

}  // namespace kit::sim
