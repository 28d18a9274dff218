#pragma once
// The grid of the photo pickers: the library's pictures as square tiles, four to a
// row, scrolling when they pass the view's height. A tap on a tile calls onTap with
// its index; a ticked tile wears a blue frame. Each tile's accessibility label is
// "photo N" (N from 1); a movie's tile is marked by a play sign and labelled
// "video N". Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/ScrollView.h"

namespace kit {

class Button;

class PhotoGridView : public ScrollView {
 public:
  static constexpr int kColumns = 4;
  static constexpr double kSpacing = 5;

  PhotoGridView(const Rect& frame, std::vector<ImagePtr> pictures);

  const std::vector<ImagePtr>& pictures() const { return m_pictures; }
  std::shared_ptr<Button> tile(int index) const;
  void setTicked(int index, bool ticked);
  // Marks tile `index` as a movie's.
  void markMovie(int index);
  bool isTicked(int index) const;

  std::function<void(int index)> onTap;

 private:
  std::vector<ImagePtr> m_pictures;
  std::vector<std::shared_ptr<Button>> m_tiles;
};

}  // namespace kit
