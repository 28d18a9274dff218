#pragma once
// A horizontal strip of square thumbnails, as high as the strip, that scrolls
// sideways: the platform's ready-made thumbnail picker. The data source says how
// many thumbnails there are and gives the picture of each; the delegate hears which
// one the user tapped. The selected thumbnail carries a white border and is scrolled
// into view. Main thread only; data source and delegate are weak.
#include <memory>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/ScrollView.h"

namespace kit {

class Button;
class ThumbnailStrip;

class ThumbnailStripDataSource {
 public:
  virtual ~ThumbnailStripDataSource() = default;
  virtual int numberOfThumbnails(ThumbnailStrip& strip) = 0;
  virtual ImagePtr thumbnailImageAtIndex(ThumbnailStrip& strip, int index) = 0;
};

class ThumbnailStripDelegate {
 public:
  virtual ~ThumbnailStripDelegate() = default;
  virtual void didSelectThumbnailAtIndex(ThumbnailStrip& strip, int index) {
    (void)strip;
    (void)index;
  }
};

class ThumbnailStrip : public ScrollView {
 public:
  static constexpr double kSpacing = 4;

  ThumbnailStrip();
  explicit ThumbnailStrip(const Rect& frame);

  void setDataSource(std::weak_ptr<ThumbnailStripDataSource> dataSource) { m_dataSource = std::move(dataSource); }
  void setDelegate(std::weak_ptr<ThumbnailStripDelegate> delegate) { m_stripDelegate = std::move(delegate); }

  // Asks the data source again for the count and every picture.
  void reloadData();
  // -1 when nothing is selected.
  int selectedIndex() const { return m_selectedIndex; }
  // Selects (and scrolls to) a thumbnail; an index outside the strip selects nothing.
  void setSelectedIndex(int index, bool animated);
  int numberOfThumbnails() const { return static_cast<int>(m_thumbnails.size()); }
  // The thumbnail's button (null outside the strip).
  std::shared_ptr<Button> thumbnailAtIndex(int index) const;

  void layoutSubviews() override;

 private:
  void thumbnailTapped(int index);
  void markSelection();

  std::weak_ptr<ThumbnailStripDataSource> m_dataSource;
  std::weak_ptr<ThumbnailStripDelegate> m_stripDelegate;
  std::vector<std::shared_ptr<Button>> m_thumbnails;
  int m_selectedIndex = -1;
  bool m_loaded = false;
};

}  // namespace kit
