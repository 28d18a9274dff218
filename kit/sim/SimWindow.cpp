#include "kit/sim/SimWindow.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "kit/audio/ProximityMonitor.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/render/Renderer.h"
#include "kit/sim/AppLifecycle.h"
#include "kit/sim/DeveloperMenu.h"
#include "kit/sim/SdlAudioDevice.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextInputMode.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"

namespace kit::sim {
namespace {

std::shared_ptr<Window> inputWindow() { return Application::shared().inputWindow(); }

void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }
void mix(std::size_t& seed, double value) { mix(seed, std::hash<double>()(value)); }

// A digest of what a tree shows; when it is unchanged the screen is too.
void digest(const View& view, std::size_t& seed) {
  mix(seed, reinterpret_cast<std::size_t>(&view));
  mix(seed, static_cast<std::size_t>(view.isHidden()));
  if (view.isHidden()) return;
  const Rect f = view.frame();
  const AffineTransform& t = view.transform();
  for (double v : {f.x(), f.y(), f.width(), f.height(), view.bounds().origin.x, view.bounds().origin.y, view.alpha(),
                   view.backgroundColor().red, view.backgroundColor().green, view.backgroundColor().blue,
                   view.backgroundColor().alpha, t.a, t.b, t.c, t.d, t.tx, t.ty})
    mix(seed, v);
  for (const auto& text : view.displayedTexts()) mix(seed, std::hash<std::string>()(text));
  if (auto* control = dynamic_cast<const Control*>(&view)) mix(seed, static_cast<std::size_t>(control->state()));
  if (auto* image = dynamic_cast<const ImageView*>(&view))
    mix(seed, reinterpret_cast<std::size_t>(image->displayedImage().get()));
  if (auto* field = dynamic_cast<const TextField*>(&view)) mix(seed, static_cast<std::size_t>(field->isEditing()));
  if (auto* text = dynamic_cast<const TextView*>(&view)) mix(seed, std::hash<std::string>()(text->markedText()));
  for (const auto& sub : view.subviews()) digest(*sub, seed);
}

std::size_t screenDigest() {
  std::size_t seed = 0;
  Application& app = Application::shared();
  if (auto key = app.keyWindow()) digest(*key, seed);
  for (const auto& sheet : ActionSheet::visibleSheets())
    if (auto w = sheet->sheetWindow()) digest(*w, seed);
  for (const auto& alert : AlertView::visibleAlerts())
    if (auto w = alert->alertWindow()) digest(*w, seed);
  mix(seed, static_cast<std::size_t>(Keyboard::isVisible()));
  mix(seed, static_cast<std::size_t>(app.isStatusBarHidden()));
  mix(seed, static_cast<std::size_t>(app.statusBarStyle()));
  return seed;
}

// The scroll view at or above the view under a point.
std::shared_ptr<ScrollView> scrollViewAt(const std::shared_ptr<Window>& window, Point point) {
  for (auto view = window ? window->hitTest(point) : nullptr; view; view = view->superview())
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(view); scroll && scroll->isScrollEnabled()) return scroll;
  return nullptr;
}

std::shared_ptr<View> focusedInput() {
  auto window = Application::shared().keyWindow();
  auto responder = window ? window->firstResponder() : nullptr;
  if (std::dynamic_pointer_cast<TextField>(responder) || std::dynamic_pointer_cast<TextView>(responder))
    return responder;
  return nullptr;
}

class Simulator {
 public:
  explicit Simulator(const WindowOptions& options) : m_options(options) {}

  ~Simulator() {
    Pasteboard::generalPasteboard().setStore({});
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_Quit();
  }

  bool open() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      log::error("sim: no window: ", SDL_GetError());
      return false;
    }
    const Rect screen = Screen::mainBounds();
    const int w = static_cast<int>(std::lround(screen.width() * m_options.windowScale));
    const int h = static_cast<int>(std::lround(screen.height() * m_options.windowScale));
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // "window.x" and "window.y" place it (two instances side by side); centred by default.
    const Config& config = Config::shared();
    const int x = config.value("window.x").is_number_integer() ? static_cast<int>(config.integer("window.x"))
                                                                : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = config.value("window.y").is_number_integer() ? static_cast<int>(config.integer("window.y"))
                                                                : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    m_window = SDL_CreateWindow("Hearthline", x, y, w, h, SDL_WINDOW_SHOWN);
    if (!m_window) {
      log::error("sim: no window: ", SDL_GetError());
      return false;
    }
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
      log::error("sim: no renderer: ", SDL_GetError());
      return false;
    }
    SDL_StopTextInput();
    useDesktopClipboard();
    log::line("sim: window open; F1 lists every screen, Escape puts the keyboard down");
    return true;
  }

  // "Copy" in the app reaches the desktop, and the desktop's text can be pasted.
  static void useDesktopClipboard() {
    Pasteboard::Store store;
    store.read = []() -> std::optional<std::string> {
      if (!SDL_HasClipboardText()) return std::nullopt;
      char* text = SDL_GetClipboardText();
      if (!text) return std::nullopt;
      std::string out(text);
      SDL_free(text);
      return out;
    };
    store.write = [](const std::string& text) {
      if (SDL_SetClipboardText(text.c_str()) != 0) log::error("sim: clipboard: ", SDL_GetError());
    };
    Pasteboard::generalPasteboard().setStore(std::move(store));
  }

  // One turn: input, then a redraw if the screen changed.
  void tick() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    followFocus();
    if (auto w = Application::shared().keyWindow()) w->layoutPass();
    const std::size_t now = screenDigest();
    if (m_dirty || now != m_digest) {
      m_digest = now;
      m_dirty = false;
      draw();
    }
  }

 private:
  Point toPoints(int x, int y) const { return {x / m_options.windowScale, y / m_options.windowScale}; }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        RunLoop::main().stop();
        break;
      case SDL_WINDOWEVENT:
        m_dirty = true;
        windowChanged(event.window.event);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) press(toPoints(event.button.x, event.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (m_pressed) move(toPoints(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_pressed) release(toPoints(event.button.x, event.button.y));
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        if (auto scroll = scrollViewAt(inputWindow(), toPoints(x, y))) scroll->drag({0, event.wheel.y * 40.0});
        break;
      }
      case SDL_TEXTINPUT:
        compose("");
        type(event.text.text);
        m_dirty = true;
        break;
      case SDL_TEXTEDITING:
        // The input method's composition so far (pinyin before it becomes 汉字).
        compose(event.edit.text);
        m_dirty = true;
        break;
      case SDL_KEYDOWN:
        key(event.key.keysym.sym);
        break;
      default:
        break;
    }
  }

  // The window's fate as the app's life cycle (see AppLifecycle.h): minimising is
  // the trip to the background, restoring the return. Shown, hidden and focus
  // events are left alone: window systems send them while mapping a new window
  // and whenever the pointer wanders, which is not what a phone's user does.
  static void windowChanged(Uint8 what) {
    switch (what) {
      case SDL_WINDOWEVENT_MINIMIZED:
        applyWindowChange(WindowChange::Hidden);
        break;
      case SDL_WINDOWEVENT_RESTORED:
        applyWindowChange(WindowChange::Shown);
        break;
      default:
        break;
    }
  }

  // The mouse is a finger on the window in front when the button went down (an
  // alert's or a sheet's before the app's): down, moves while held, up.
  void press(Point p) {
    auto window = inputWindow();
    m_touched = window;
    m_pressed = window && window->touchDown(p);
  }

  void move(Point p) {
    if (auto window = m_touched.lock()) window->touchMove(p);
  }

  void release(Point p) {
    m_pressed = false;
    if (auto window = m_touched.lock()) window->touchUp(p);
    m_touched.reset();
  }

  // The composition in progress ("" when none). SDL does not say which language the
  // desktop's input method is for; the only one that composes for this app's users
  // is the pinyin keyboard, so while a composition is in progress the current input
  // mode reads "zh-Hans", and it goes back to what it was once the composition ends.
  // Outside a composition the two keyboards behave the same for the app (nothing is
  // marked), so nothing is lost by not knowing more.
  void compose(const std::string& marked) {
    if (!marked.empty() && !m_composing) {
      m_languageBefore = TextInputMode::currentPrimaryLanguage();
      TextInputMode::setCurrentPrimaryLanguage("zh-Hans");
      m_composing = true;
    } else if (marked.empty() && m_composing) {
      TextInputMode::setCurrentPrimaryLanguage(m_languageBefore);
      m_composing = false;
    }
    m_marked = marked;
    if (auto view = std::dynamic_pointer_cast<TextView>(focusedInput())) view->setMarkedText(marked);
  }

  void type(const std::string& text) {
    auto input = focusedInput();
    if (auto field = std::dynamic_pointer_cast<TextField>(input)) field->insertText(text);
    if (auto view = std::dynamic_pointer_cast<TextView>(input)) view->insertText(text);
  }

  void key(SDL_Keycode code) {
    auto input = focusedInput();
    auto field = std::dynamic_pointer_cast<TextField>(input);
    auto view = std::dynamic_pointer_cast<TextView>(input);
    switch (code) {
      case SDLK_F1:
        DeveloperMenu::present();
        break;
      case SDLK_F2: {
        // A face near the phone, or away again.
        auto& proximity = audio::ProximityMonitor::shared();
        bool near = !proximity.proximityState();
        proximity.setSensorNear(near);
        log::print("sim: proximity sensor ", near ? "near" : "far");
        break;
      }
      case SDLK_BACKSPACE:
        if (field) field->deleteBackward();
        if (view) view->deleteBackward();
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        if (field) field->pressReturn();
        if (view) view->insertText("\n");
        break;
      case SDLK_ESCAPE:
        if (auto window = Application::shared().keyWindow()) window->endEditing(true);
        break;
      default:
        break;
    }
  }

  // Text input (and the input method's window) follows the first responder.
  void followFocus() {
    auto input = focusedInput();
    if (input && !SDL_IsTextInputActive()) {
      const Rect area = input->convertRect(Rect(Point{0, 0}, input->bounds().size), nullptr);
      SDL_Rect rect{static_cast<int>(area.x() * m_options.windowScale),
                    static_cast<int>(area.y() * m_options.windowScale),
                    static_cast<int>(area.width() * m_options.windowScale),
                    static_cast<int>(area.height() * m_options.windowScale)};
      SDL_SetTextInputRect(&rect);
      SDL_StartTextInput();
    } else if (!input && SDL_IsTextInputActive()) {
      SDL_StopTextInput();
      compose("");
    }
  }

  void draw() {
    render::Options options;
    options.scale = m_options.renderScale;
    options.markedText = m_marked;
    render::Picture picture = m_painter.drawScreen(options);
    if (!picture.isValid()) return;
    if (!m_texture || m_textureWidth != picture.width() || m_textureHeight != picture.height()) {
      if (m_texture) SDL_DestroyTexture(m_texture);
      m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, picture.width(),
                                    picture.height());
      m_textureWidth = picture.width();
      m_textureHeight = picture.height();
    }
    if (!m_texture) return;
    SDL_UpdateTexture(m_texture, nullptr, picture.data(), picture.stride());
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
  }

  WindowOptions m_options;
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  int m_textureWidth = 0, m_textureHeight = 0;
  render::Renderer m_painter;
  std::size_t m_digest = 0;
  bool m_dirty = true;
  bool m_pressed = false;
  std::weak_ptr<Window> m_touched;  // the window the mouse button went down on
  std::string m_marked;  // the input method's composition
  bool m_composing = false;
  std::string m_languageBefore;  // the input mode to go back to when the composition ends
};

}  // namespace

int runWindow(const WindowOptions& options, const std::function<int()>& body) {
  Simulator simulator(options);
  if (!simulator.open()) return 1;
  // Sound goes through the desktop while the window runs (unless "audio.device" says
  // otherwise).
  useSdlAudio();
  log::line("sim: audio through SDL2");
  RunLoop& loop = RunLoop::main();
  TimerId timer = loop.every(1.0 / 60, [&simulator] { simulator.tick(); });
  int status = 0;
  if (body) {
    status = body();
  } else {
    loop.run();
  }
  loop.cancel(timer);
  return status;
}

}  // namespace kit::sim
