#pragma once
// The platform's image picker: a screen presented modally that lets the user pick a
// photo from the library or take one with the camera and hands the result to its
// delegate. It keeps what the caller asked of it (source, media types, editing,
// video quality). The library sources show a bar with "取消" and the grid of the
// photo library (PhotoLibrary; its movies only when the media types take movies): a
// tap on a picture picks it, or, in the album mode that picks several, ticks it for
// "完成". A movie is handed over as a movie: its still picture and its file. The camera source shows the phone's
// camera screen: the viewfinder over a black ground and a bar below with "取消" and
// the round shutter ("拍照"). There is no sensor: the viewfinder shows what the
// chosen camera sees (the test pattern or the configured pictures, frame after
// frame), which the shutter takes; on a device without a camera (the setting
// "camera.source" "none", kit/foundation/CameraSetting.h) the viewfinder says the
// camera is unavailable and the shutter stands still, and "取消" leaves. Tests may
// also hand a picture with finishPicking(), or pretend the device has (or has not) a
// camera with setCameraAvailableOverride(). Main
// thread only; the delegate is weak.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Image.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/ui/ViewController.h"

namespace kit {

class Button;
class ImageView;
class ImagePickerController;
class PhotoGridView;

// The media type names the platform used.
inline constexpr const char* kMediaTypeImage = "public.image";
inline constexpr const char* kMediaTypeMovie = "public.movie";

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  // What was picked: the media type, and the original (and, with editing, the
  // edited) picture, or a movie's file path.
  struct MediaInfo {
    std::string mediaType;
    ImagePtr originalImage;
    ImagePtr editedImage;
    std::string mediaURL;
  };
  virtual void didFinishPickingMediaWithInfo(ImagePickerController& picker, const MediaInfo& info) {
    (void)picker;
    (void)info;
  }
  // Without a delegate of its own the picker dismisses itself, as on the platform.
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
  // The album mode that picks several items: every picked item, in the album's
  // order (not the order of picking); an empty list when the user confirmed none.
  virtual void didFinishPickingMediaWithInfos(ImagePickerController& picker, const std::vector<MediaInfo>& infos) {
    (void)picker;
    (void)infos;
  }
};

class ImagePickerController : public ViewController {
 public:
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kLibraryTitle = "照片";

  enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };
  enum class QualityType { High, Medium, Low };
  // What the camera takes, and which camera (the camera source only).
  enum class CameraCaptureMode { Photo, Video };
  enum class CameraDevice { Rear, Front };
  using CameraFeed = std::function<ImagePtr(CameraDevice)>;

  // Whether the device offers a source: the library always, the camera unless the
  // setting says the device has none.
  static bool isSourceTypeAvailable(SourceType type);
  // The media types a source offers (images; the camera also movies).
  static std::vector<std::string> availableMediaTypesForSourceType(SourceType type);
  // Tests: pretend the device has (or has not) a camera; nullopt goes back to the setting.
  static void setCameraAvailableOverride(std::optional<bool> available);
  // What the camera screen's viewfinder shows: the chosen camera's next frame (null
  // when it has none), asked for "camera.framesPerSecond" times a second. The media layer,
  // which owns the cameras, installs it (kit::media::installImagePickerCameraFeed);
  // without one the viewfinder says the camera is unavailable.
  static void setCameraFeed(CameraFeed feed);

  // The camera settings a new picker starts with. Tests hand other starting values
  // (nullopt goes back to the platform's), so that a caller is seen to set each one.
  struct CameraSettings {
    bool allowsEditing = false;
    CameraCaptureMode cameraCaptureMode = CameraCaptureMode::Photo;
    CameraDevice cameraDevice = CameraDevice::Rear;
    bool showsCameraControls = true;
    bool navigationBarHidden = false;
  };
  static void setInitialCameraSettingsOverride(std::optional<CameraSettings> settings);

  ImagePickerController();
  ~ImagePickerController() override;

  SourceType sourceType() const { return m_sourceType; }
  void setSourceType(SourceType type) { m_sourceType = type; }
  const std::vector<std::string>& mediaTypes() const { return m_mediaTypes; }
  void setMediaTypes(std::vector<std::string> types) { m_mediaTypes = std::move(types); }
  bool allowsEditing() const { return m_allowsEditing; }
  void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
  QualityType videoQuality() const { return m_videoQuality; }
  void setVideoQuality(QualityType quality) { m_videoQuality = quality; }
  CameraCaptureMode cameraCaptureMode() const { return m_cameraCaptureMode; }
  void setCameraCaptureMode(CameraCaptureMode mode) { m_cameraCaptureMode = mode; }
  CameraDevice cameraDevice() const { return m_cameraDevice; }
  void setCameraDevice(CameraDevice device) { m_cameraDevice = device; }
  // Whether the camera's own controls (shutter, flash, switch) are shown.
  bool showsCameraControls() const { return m_showsCameraControls; }
  void setShowsCameraControls(bool shows) { m_showsCameraControls = shows; }
  // Whether the picker's own navigation bar is hidden.
  bool isNavigationBarHidden() const { return m_navigationBarHidden; }
  void setNavigationBarHidden(bool hidden) { m_navigationBarHidden = hidden; }
  std::weak_ptr<ImagePickerControllerDelegate> delegate() const { return m_delegate; }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

  // What the picker's own controls do: hand a picked item, or the cancel, to the
  // delegate. The delegate dismisses the picker, as on the platform.
  void finishPicking(const ImagePickerControllerDelegate::MediaInfo& info);
  void cancel();

  // The album mode that picks several items (full-resolution images; at most
  // maximumNumberOfSelection). The delegate may refuse a pick by not dismissing the
  // picker, which then stays open.
  bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
  void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
  int maximumNumberOfSelection() const { return m_maximumNumberOfSelection; }
  void setMaximumNumberOfSelection(int maximum) { m_maximumNumberOfSelection = maximum; }
  // Hands the picked items, sorted by their album position, to the delegate. Items
  // beyond maximumNumberOfSelection are not picked.
  struct AlbumItem {
    int albumIndex = 0;
    ImagePickerControllerDelegate::MediaInfo info;
  };
  void finishPickingItems(std::vector<AlbumItem> items);

  static constexpr const char* kShutterTitle = "拍照";
  static constexpr const char* kNoCameraText = "相机不可用";

  // The library sources: the bar and the grid of the photo library; the camera: the
  // camera screen.
  void viewDidLoad() override;
  // The library's light bar takes the status bar's dark texts while it is shown; the
  // style the app had comes back as it goes.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The camera screen's shutter and the picture it takes (null when there is none).
  const std::shared_ptr<Button>& shutterButton() const { return m_shutter; }
  const ImagePtr& cameraPicture() const { return m_cameraPicture; }
  // What the shutter does: the viewfinder's current picture to the delegate.
  bool takePicture();
  // The grid shown (null for the camera source or before the view loads).
  std::shared_ptr<PhotoGridView> photoGrid() const { return m_grid; }
  // What a tap on picture `index` of the grid does: picks it, or ticks or unticks it
  // in the album mode (false when a tick would pass the maximum).
  bool tapPicture(int index);
  // The album mode's "完成": the ticked pictures to the delegate.
  void done();

 protected:
  // Draws the camera source's screen; the code reader draws its own live picture.
  virtual void loadCameraScreen();

 private:
  SourceType m_sourceType = SourceType::PhotoLibrary;
  std::optional<StatusBarStyle> m_statusBarStyleBefore;
  std::vector<std::string> m_mediaTypes{kMediaTypeImage};
  bool m_allowsEditing = false;
  bool m_allowsMultipleSelection = false;
  int m_maximumNumberOfSelection = 100;
  QualityType m_videoQuality = QualityType::Medium;
  CameraCaptureMode m_cameraCaptureMode = CameraCaptureMode::Photo;
  CameraDevice m_cameraDevice = CameraDevice::Rear;
  bool m_showsCameraControls = true;
  bool m_navigationBarHidden = false;
  std::weak_ptr<ImagePickerControllerDelegate> m_delegate;
  std::shared_ptr<PhotoGridView> m_grid;
  std::vector<PhotoLibrary::Item> m_items;  // what the grid shows, tile by tile
  ImagePickerControllerDelegate::MediaInfo itemInfo(int index) const;
  std::shared_ptr<Button> m_shutter;
  std::shared_ptr<ImageView> m_finder;
  ImagePtr m_cameraPicture;
  TimerId m_finderTimer = 0;  // the viewfinder's frames while the camera screen is shown
  void showNextCameraFrame();
  void stopCameraFrames();
  std::vector<int> m_ticked;  // the album mode's ticked pictures, in tick order
};

}  // namespace kit
