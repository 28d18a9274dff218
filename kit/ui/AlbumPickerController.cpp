#include "kit/ui/AlbumPickerController.h"

#include <algorithm>
#include <mutex>

#include "kit/ui/Button.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/Screen.h"

namespace kit {
namespace {

std::mutex& albumLibraryLock() {
  static std::mutex lock;
  return lock;
}

std::vector<ImagePtr>& albumLibraryStore() {
  static std::vector<ImagePtr> pictures;
  return pictures;
}

bool& albumLibraryIsSet() {
  static bool set = false;
  return set;
}

std::vector<ImagePtr> albumDemoPictures() {
  std::vector<ImagePtr> pictures;
  for (const char* name : {"Default-568", "Default-6", "Default-6p", "Default"}) {
    ImagePtr picture = Image::named(name);
    if (picture && !picture->isPlaceholder()) pictures.push_back(picture);
  }
  return pictures;
}

}  // namespace

std::vector<ImagePtr> AlbumPickerController::library() {
  std::lock_guard guard(albumLibraryLock());
  if (!albumLibraryIsSet()) {
    albumLibraryStore() = albumDemoPictures();
    albumLibraryIsSet() = true;
  }
  return albumLibraryStore();
}

void AlbumPickerController::setLibrary(std::vector<ImagePtr> pictures) {
  std::lock_guard guard(albumLibraryLock());
  albumLibraryStore() = std::move(pictures);
  albumLibraryIsSet() = true;
}

void AlbumPickerController::resetLibrary() {
  std::lock_guard guard(albumLibraryLock());
  albumLibraryStore().clear();
  albumLibraryIsSet() = false;
}

void AlbumPickerController::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->setBackgroundColor(Color::whiteColor());
  const double width = Screen::mainBounds().width();
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<AlbumPickerController>(weak.lock()); };

  auto cancelButton = std::make_shared<Button>(Rect(10, 20, 60, 44), ButtonType::System);
  cancelButton->setTitle(kCancelTitle);
  cancelButton->addAction(controlEvent::TouchUpInside, [self](Control&) {
    if (auto picker = self()) picker->cancel();
  });
  view()->addSubview(cancelButton);
  auto doneButton = std::make_shared<Button>(Rect(width - 70, 20, 60, 44), ButtonType::System);
  doneButton->setTitle(kDoneTitle);
  doneButton->addAction(controlEvent::TouchUpInside, [self](Control&) {
    if (auto picker = self()) picker->done();
  });
  view()->addSubview(doneButton);

  const std::vector<ImagePtr> pictures = library();
  const double side = (width - 25) / 4;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int column = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
    auto tile = std::make_shared<Button>(Rect(5 + column * (side + 5), 69 + row * (side + 5), side, side),
                                         ButtonType::Custom);
    tile->setImage(pictures[i]);
    tile->setTag(static_cast<int>(i));
    tile->addAction(controlEvent::TouchUpInside, [self](Control& sender) {
      if (auto picker = self()) picker->toggle(static_cast<Button&>(sender).tag());
    });
    view()->addSubview(tile);
    m_tiles.push_back(tile);
  }
}

bool AlbumPickerController::toggle(int index) {
  if (index < 0) return false;
  auto at = std::find(m_selected.begin(), m_selected.end(), index);
  const bool ticking = at == m_selected.end();
  if (ticking && static_cast<int>(m_selected.size()) >= m_maximum) return false;
  if (ticking) {
    m_selected.push_back(index);
  } else {
    m_selected.erase(at);
  }
  if (static_cast<std::size_t>(index) < m_tiles.size()) {
    auto& tile = m_tiles[static_cast<std::size_t>(index)];
    tile->setSelected(ticking);
    tile->setBorderWidth(ticking ? 3 : 0);
    tile->setBorderColor(Color::rgb255(0x2E, 0x8B, 0xE6));
  }
  return true;
}

void AlbumPickerController::finishPicking(const std::vector<AlbumPickerControllerDelegate::Item>& items) {
  if (auto delegate = m_delegate.lock()) delegate->didFinishPickingItems(*this, items);
}

void AlbumPickerController::done() {
  const std::vector<ImagePtr> pictures = library();
  std::vector<AlbumPickerControllerDelegate::Item> items;
  for (int index : m_selected) {
    if (static_cast<std::size_t>(index) < pictures.size()) {
      items.push_back({kMediaTypeImage, pictures[static_cast<std::size_t>(index)]});
    }
  }
  finishPicking(items);
}

void AlbumPickerController::cancel() {
  if (auto delegate = m_delegate.lock()) delegate->albumPickerControllerDidCancel(*this);
}

}  // namespace kit
