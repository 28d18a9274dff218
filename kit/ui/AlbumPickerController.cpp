/*
 * Builds the picking screen and keeps the ticked pictures as a list of indexes in tick order. A
 * tap on a tile goes through toggle, which changes that list and then the grid's mark; done turns
 * the indexes into items and passes them to finishPicking, which calls the delegate. The indexes
 * refer to the pictures the grid was built with, so they must be read against that same list.
 */
#include "kit/ui/AlbumPickerController.h"

#include <algorithm>
#include <utility>

#include "kit/ui/Button.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/PhotoGridView.h"
#include "kit/ui/PhotoLibrary.h"
#include "kit/ui/Screen.h"

namespace kit {

std::vector<ImagePtr> AlbumPickerController::library() { return PhotoLibrary::pictures(); }

void AlbumPickerController::setLibrary(std::vector<ImagePtr> pictures) {
  PhotoLibrary::setPictures(std::move(pictures));
}

void AlbumPickerController::resetLibrary() { PhotoLibrary::reset(); }

void AlbumPickerController::viewDidLoad() {
  ViewController::viewDidLoad();
  view()->setBackgroundColor(Color::whiteColor());
  const Rect screen = Screen::mainBounds();
  // The actions hold the picker weakly: it owns the grid, so a strong pointer stored in the grid's
  // onTap would keep both alive for good. Once the picker is gone, self gives null and a tap does
  // nothing.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<AlbumPickerController>(weak.lock()); };

  auto cancelButton = std::make_shared<Button>(Rect(10, 20, 60, 44), ButtonType::System);
  cancelButton->setTitle(kCancelTitle);
  cancelButton->addAction(controlEvent::TouchUpInside, [self](Control&) {
    if (auto picker = self()) picker->cancel();
  });
  view()->addSubview(cancelButton);
  auto doneButton = std::make_shared<Button>(Rect(screen.width() - 70, 20, 60, 44), ButtonType::System);
  doneButton->setTitle(kDoneTitle);
  doneButton->addAction(controlEvent::TouchUpInside, [self](Control&) {
    if (auto picker = self()) picker->done();
  });
  view()->addSubview(doneButton);

  // The pictures shown are the ones handed over: the album may change meanwhile.
  m_grid = std::make_shared<PhotoGridView>(Rect(0, 64, screen.width(), screen.height() - 64), library());
  m_grid->onTap = [self](int index) {
    if (auto picker = self()) picker->toggle(index);
  };
  view()->addSubview(m_grid);
}

void AlbumPickerController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // The same member goes to both status bar calls, so what is stored on appearing is what
  // viewWillDisappear gives back.
  lendDarkStatusBar(m_statusBarStyleBefore);
}

void AlbumPickerController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  giveBackStatusBar(m_statusBarStyleBefore);
}

bool AlbumPickerController::toggle(int index) {
  if (index < 0) return false;
  auto at = std::find(m_selected.begin(), m_selected.end(), index);
  const bool ticking = at == m_selected.end();
  // The limit stops new ticks only. With a maximum of 2 and {4, 1} ticked, toggle(7) returns
  // false, while toggle(4) still unticks and leaves {1}.
  if (ticking && static_cast<int>(m_selected.size()) >= m_maximum) return false;
  if (ticking) {
    m_selected.push_back(index);
  } else {
    m_selected.erase(at);
  }
  if (m_grid) m_grid->setTicked(index, ticking);
  return true;
}

void AlbumPickerController::finishPicking(const std::vector<AlbumPickerControllerDelegate::Item>& items) {
  if (auto delegate = m_delegate.lock()) delegate->didFinishPickingItems(*this, items);
}

void AlbumPickerController::done() {
  // Reads the grid's own pictures, since the library may have changed since they were laid out;
  // the library serves only when the view was never loaded.
  const std::vector<ImagePtr> pictures = m_grid ? m_grid->pictures() : library();
  std::vector<AlbumPickerControllerDelegate::Item> items;
  for (int index : m_selected) {
    // toggle checks no upper bound, so an index past the end is dropped here.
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
