/*
 * Runs the image picker's two screens, a photo grid for the library sources and a viewfinder with
 * a shutter for the camera, and passes results to a weakly held delegate. viewDidLoad() builds one
 * of them from the source type, so the source must be set before the view loads. In the library a
 * tap reaches tapPicture(), which picks at once or keeps a tick until done() collects them. In the
 * camera a run-loop timer, alive between viewWillAppear() and viewWillDisappear(), replaces the
 * current picture that takePicture() hands over. File-level overrides and the camera feed are
 * shared by all pickers.
 */
#include "kit/ui/ImagePickerController.h"

#include <algorithm>
#include <atomic>

#include "kit/foundation/CameraSetting.h"
#include "kit/foundation/Config.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PhotoGridView.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/ui/Screen.h"

namespace kit {
namespace {

// -1: follow the setting; 0 or 1: a test's override.
std::atomic<int> g_cameraOverride{-1};
// A test's starting camera settings (main thread, like the pickers).
std::optional<ImagePickerController::CameraSettings> g_initialCameraSettings;
// The cameras' frames (main thread, like the pickers).
ImagePickerController::CameraFeed g_imagePickerCameraFeed;

}  // namespace

// A delegate that overrides this must dismiss the picker itself, because cancel() leaves that to
// the delegate.
void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewController(true);
}

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
  if (type != SourceType::Camera) return true;
  int override = g_cameraOverride.load();
  // A test's override wins over the device setting, in both directions.
  if (override >= 0) return override == 1;
  return deviceHasCamera();
}

std::vector<std::string> ImagePickerController::availableMediaTypesForSourceType(SourceType type) {
  if (!isSourceTypeAvailable(type)) return {};
  if (type == SourceType::Camera) return {kMediaTypeImage, kMediaTypeMovie};
  return {kMediaTypeImage};
}

void ImagePickerController::setCameraAvailableOverride(std::optional<bool> available) {
  // Packs three states into one atomic int: nullopt is -1, false is 0 and true is 1.
  g_cameraOverride.store(available ? (*available ? 1 : 0) : -1);
}

void ImagePickerController::setCameraFeed(CameraFeed feed) { g_imagePickerCameraFeed = std::move(feed); }

// Read only in the constructor, so pickers that already exist keep their settings.
void ImagePickerController::setInitialCameraSettingsOverride(std::optional<CameraSettings> settings) {
  g_initialCameraSettings = settings;
}

ImagePickerController::ImagePickerController() {
  const CameraSettings initial = g_initialCameraSettings.value_or(CameraSettings{});
  m_allowsEditing = initial.allowsEditing;
  m_cameraCaptureMode = initial.cameraCaptureMode;
  m_cameraDevice = initial.cameraDevice;
  m_showsCameraControls = initial.showsCameraControls;
  m_navigationBarHidden = initial.navigationBarHidden;
}

// Covers a picker destroyed without viewWillDisappear(): its timer would otherwise stay in the run
// loop.
ImagePickerController::~ImagePickerController() { stopCameraFrames(); }

void ImagePickerController::finishPicking(const ImagePickerControllerDelegate::MediaInfo& info) {
  // The locked pointer keeps the delegate alive during the call. If it is already gone, the pick
  // is dropped and the picker stays open.
  if (auto delegate = m_delegate.lock()) delegate->didFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::finishPickingItems(std::vector<AlbumItem> items) {
  // Sorting comes before the cut, so the limit keeps the earliest album positions: 7, 2, 5 with a
  // maximum of 2 leaves 2 and 5. Items with equal positions keep the order they came in.
  std::stable_sort(items.begin(), items.end(),
                   [](const AlbumItem& a, const AlbumItem& b) { return a.albumIndex < b.albumIndex; });
  // A negative maximum means no limit, and must be tested before the cast, which would turn it
  // into a huge number. Zero keeps nothing, yet the delegate still gets the empty list.
  if (m_maximumNumberOfSelection >= 0 && items.size() > static_cast<std::size_t>(m_maximumNumberOfSelection)) {
    items.resize(static_cast<std::size_t>(m_maximumNumberOfSelection));
  }
  std::vector<ImagePickerControllerDelegate::MediaInfo> infos;
  infos.reserve(items.size());
  for (AlbumItem& item : items) infos.push_back(std::move(item.info));
  if (auto delegate = m_delegate.lock()) delegate->didFinishPickingMediaWithInfos(*this, infos);
}

void ImagePickerController::cancel() {
  // Dismisses here only when no delegate is left; with one, its own cancel method decides.
  if (auto delegate = m_delegate.lock()) {
    delegate->imagePickerControllerDidCancel(*this);
  } else {
    dismissViewController(true);
  }
}

// --- The library's screen ------------------------------------------------------------------------

void ImagePickerController::viewDidLoad() {
  ViewController::viewDidLoad();
  // A source type set after this point does not rebuild the screen.
  if (m_sourceType == SourceType::Camera) {
    loadCameraScreen();
    return;
  }
  const Rect screen = Screen::mainBounds();
  view()->setBackgroundColor(Color::whiteColor());
  // The picker's view owns the buttons and the grid, so a strong pointer in their actions would
  // form a cycle and keep the picker alive. The cast of an expired pointer is null, which is why
  // each action tests it.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<ImagePickerController>(weak.lock()); };

  auto bar = std::make_shared<View>(Rect(0, 0, screen.width(), 64));
  bar->setBackgroundColor(Color::rgb255(0xF7, 0xF7, 0xF7));
  auto title = std::make_shared<Label>(Rect(80, 20, screen.width() - 160, 44));
  title->setText(kLibraryTitle);
  title->setTextAlignment(TextAlignment::Center);
  title->setFont(Font::boldSystem(17));
  bar->addSubview(title);
  auto line = std::make_shared<View>(Rect(0, 63.5, screen.width(), 0.5));
  line->setBackgroundColor(Color::rgb255(0xBC, 0xBC, 0xBC));
  bar->addSubview(line);
  // One picture: "取消" on the right, as the platform's picker has it; several: "取消"
  // on the left and "完成" on the right.
  auto cancelButton = std::make_shared<Button>(
      m_allowsMultipleSelection ? Rect(10, 20, 60, 44) : Rect(screen.width() - 70, 20, 60, 44), ButtonType::System);
  // A system button, placed by the selection mode: left when "完成" takes the right side, otherwise
  // right.
  cancelButton->setTitle(kCancelTitle);
  cancelButton->titleLabel()->setFont(Font::system(17));
  cancelButton->addAction(controlEvent::TouchUpInside, [self](Control&) {
    if (auto picker = self()) picker->cancel();
  });
  bar->addSubview(cancelButton);
  if (m_allowsMultipleSelection) {
    auto doneButton = std::make_shared<Button>(Rect(screen.width() - 70, 20, 60, 44), ButtonType::System);
    doneButton->setTitle(kDoneTitle);
    doneButton->titleLabel()->setFont(Font::boldSystem(17));
    doneButton->addAction(controlEvent::TouchUpInside, [self](Control&) {
      if (auto picker = self()) picker->done();
    });
    bar->addSubview(doneButton);
  }

  // The pictures shown are the ones handed over: the album may change meanwhile.
  const bool movies = std::find(m_mediaTypes.begin(), m_mediaTypes.end(), kMediaTypeMovie) != m_mediaTypes.end();
  // m_items and the grid's tiles share one numbering. Filtering has to happen here, before the
  // grid is built, because taps, ticks and itemInfo() use the tile index directly.
  m_items.clear();
  for (PhotoLibrary::Item& item : PhotoLibrary::items()) {
    // Entries without a still picture are left out, since the grid would have nothing to show for
    // them.
    if (item.picture && (movies || !item.movie)) m_items.push_back(std::move(item));
  }
  std::vector<ImagePtr> pictures;
  for (const PhotoLibrary::Item& item : m_items) pictures.push_back(item.picture);
  m_grid = std::make_shared<PhotoGridView>(Rect(0, 64, screen.width(), screen.height() - 64), std::move(pictures));
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    // Marks by position in the filtered list, not by position in the library.
    if (m_items[i].movie) m_grid->markMovie(static_cast<int>(i));
  }
  m_grid->onTap = [self](int index) {
    if (auto picker = self()) picker->tapPicture(index);
  };
  view()->addSubview(m_grid);
  view()->addSubview(bar);
}

void ImagePickerController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // The field that receives the earlier style is the one viewWillDisappear() passes back, so the
  // two calls belong together.
  if (m_sourceType != SourceType::Camera) lendDarkStatusBar(m_statusBarStyleBefore);
  // Starts only when the camera gave a first frame, and not while a timer is already set, so a
  // repeated appearance does not leave two running.
  if (m_finder && m_cameraPicture && m_finderTimer == 0) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The clamp keeps the interval between 1/120 s and 1 s; a configured 0 gives one frame a
    // second instead of a division by zero.
    const double framesPerSecond = std::clamp(Config::shared().number("camera.framesPerSecond", 30), 1.0, 120.0);
    m_finderTimer = RunLoop::main().every(1.0 / framesPerSecond, [weak] {
      if (auto picker = std::static_pointer_cast<ImagePickerController>(weak.lock())) picker->showNextCameraFrame();
    });
  }
}

void ImagePickerController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  giveBackStatusBar(m_statusBarStyleBefore);
  // Stops asking the feed while the screen is away; the next viewWillAppear() starts a new timer.
  stopCameraFrames();
}

// --- The camera's screen ----------------------------------------------------------------------------

void ImagePickerController::loadCameraScreen() {
  const Rect screen = Screen::mainBounds();
  constexpr double kBarHeight = 96;
  view()->setBackgroundColor(Color::black());
  // Weak for the same reason as in the library screen: the shutter and the cancel button belong to
  // this picker.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<ImagePickerController>(weak.lock()); };

  // The first frame now; the next ones while the screen is shown.
  m_cameraPicture = isSourceTypeAvailable(SourceType::Camera) && g_imagePickerCameraFeed
                        ? g_imagePickerCameraFeed(m_cameraDevice)
                        : nullptr;
  const Rect finderArea(0, 0, screen.width(), screen.height() - kBarHeight);
  m_finder = std::make_shared<ImageView>(finderArea);
  // Aspect fill can make the picture larger than the finder, so the clipping below keeps it off
  // the bar.
  m_finder->setContentMode(ContentMode::ScaleAspectFill);
  m_finder->setClipsToBounds(true);
  m_finder->setImage(m_cameraPicture);
  view()->addSubview(m_finder);
  if (!m_cameraPicture) {
    auto unavailable = std::make_shared<Label>(Rect(20, finderArea.midY() - 20, screen.width() - 40, 40));
    unavailable->setText(kNoCameraText);
    unavailable->setTextColor(Color::white(0.75));
    unavailable->setTextAlignment(TextAlignment::Center);
    unavailable->setFont(Font::system(17));
    view()->addSubview(unavailable);
  }

  auto bar = std::make_shared<View>(Rect(0, screen.height() - kBarHeight, screen.width(), kBarHeight));
  bar->setBackgroundColor(Color::white(0.08));
  auto cancelButton = std::make_shared<Button>(Rect(12, (kBarHeight - 44) / 2, 64, 44), ButtonType::Custom);
  cancelButton->setTitle(kCancelTitle);
  cancelButton->setTitleColor(Color::whiteColor());
  cancelButton->titleLabel()->setFont(Font::system(18));
  cancelButton->addAction(controlEvent::TouchUpInside, [self](Control&) {
    if (auto picker = self()) picker->cancel();
  });
  bar->addSubview(cancelButton);
  // The round shutter: a white disc in a grey ring.
  constexpr double kShutter = 66;
  // Centred in the bar: (96 - 66) / 2 = 15 points above and below. A corner radius of half the
  // side, 33, makes the square a disc.
  m_shutter = std::make_shared<Button>(
      Rect((screen.width() - kShutter) / 2, (kBarHeight - kShutter) / 2, kShutter, kShutter), ButtonType::Custom);
  m_shutter->setBackgroundColor(m_cameraPicture ? Color::whiteColor() : Color::white(0.35));
  m_shutter->setCornerRadius(kShutter / 2);
  m_shutter->setBorderWidth(4);
  m_shutter->setBorderColor(Color::white(0.6));
  m_shutter->setAccessibilityLabel(kShutterTitle);
  // Decided once, here. Without a first frame no timer starts either, so a disabled shutter does
  // not later face a live picture.
  m_shutter->setEnabled(m_cameraPicture != nullptr);
  m_shutter->addAction(controlEvent::TouchUpInside, [self](Control&) {
    if (auto picker = self()) picker->takePicture();
  });
  bar->addSubview(m_shutter);
  view()->addSubview(bar);
}

void ImagePickerController::showNextCameraFrame() {
  if (!m_finder || !g_imagePickerCameraFeed) return;
  // A null frame leaves the last picture in place, both on screen and for the shutter.
  if (ImagePtr frame = g_imagePickerCameraFeed(m_cameraDevice)) {
    m_cameraPicture = std::move(frame);
    m_finder->setImage(m_cameraPicture);
  }
}

void ImagePickerController::stopCameraFrames() {
  // Zero stands for no timer, and resetting to it lets viewWillDisappear() and the destructor both
  // call this.
  if (m_finderTimer != 0) RunLoop::main().cancel(m_finderTimer);
  m_finderTimer = 0;
}

// The result tells whether there was a picture to take, not whether a delegate received it.
bool ImagePickerController::takePicture() {
  if (!m_cameraPicture) return false;
  ImagePickerControllerDelegate::MediaInfo info;
  info.mediaType = kMediaTypeImage;
  info.originalImage = m_cameraPicture;
  // There is no editing step: the edited picture is the original itself, so a delegate that reads
  // editedImage finds one.
  if (m_allowsEditing) info.editedImage = m_cameraPicture;
  finishPicking(info);
  return true;
}

// The index must be within m_items; tapPicture() and done() check it before calling.
ImagePickerControllerDelegate::MediaInfo ImagePickerController::itemInfo(int index) const {
  ImagePickerControllerDelegate::MediaInfo info;
  const PhotoLibrary::Item& item = m_items[static_cast<std::size_t>(index)];
  info.mediaType = item.movie ? kMediaTypeMovie : kMediaTypeImage;
  info.originalImage = item.picture;
  // The path is filled in for still pictures too, so the media type, not this field, tells a
  // movie.
  info.mediaURL = item.path;
  return info;
}

bool ImagePickerController::tapPicture(int index) {
  // Without a grid, as with the camera source or before the view loads, a tap does nothing and
  // returns false.
  if (!m_grid || index < 0 || static_cast<std::size_t>(index) >= m_items.size()) return false;
  if (!m_allowsMultipleSelection) {
    ImagePickerControllerDelegate::MediaInfo info = itemInfo(index);
    // Movies get no edited picture even when editing is allowed.
    if (m_allowsEditing && !m_items[static_cast<std::size_t>(index)].movie) info.editedImage = info.originalImage;
    finishPicking(info);
    return true;
  }
  auto at = std::find(m_ticked.begin(), m_ticked.end(), index);
  const bool ticking = at == m_ticked.end();
  // The limit applies to new ticks only, so at the maximum a tick can still be taken away. With a
  // maximum of 3, a fourth tick is refused and the grid stays as it was.
  if (ticking && m_maximumNumberOfSelection >= 0 && static_cast<int>(m_ticked.size()) >= m_maximumNumberOfSelection) {
    return false;
  }
  if (ticking) {
    m_ticked.push_back(index);
  } else {
    m_ticked.erase(at);
  }
  // Runs after m_ticked has changed and with the same outcome, which keeps the marks on the tiles
  // equal to the list.
  m_grid->setTicked(index, ticking);
  return true;
}

// Passes the items in tick order and leaves the sorting to finishPickingItems(): ticks on 5 and
// then 1 arrive as 1, 5. m_ticked is not cleared, so the ticks remain if the delegate keeps the
// picker open.
void ImagePickerController::done() {
  std::vector<AlbumItem> items;
  for (int index : m_ticked) {
    if (!m_grid || static_cast<std::size_t>(index) >= m_items.size()) continue;
    items.push_back({index, itemInfo(index)});
  }
  finishPickingItems(std::move(items));
}

}  // namespace kit
