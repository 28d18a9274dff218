#pragma once
// The reusable views of a collection view: CollectionReusableView (section headers
// and footers) and CollectionViewCell (an item: content view, background views,
// selection and highlight). A tap on a cell selects its item. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/View.h"

namespace kit {

class CollectionView;

class CollectionReusableView : public View {
 public:
  CollectionReusableView() = default;
  explicit CollectionReusableView(const Rect& frame) : View(frame) {}

  const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
  void setReuseIdentifier(std::string identifier) { m_reuseIdentifier = std::move(identifier); }
  // Called before a pooled view is handed out again.
  virtual void prepareForReuse() {}

 private:
  std::string m_reuseIdentifier;
};

class CollectionViewCell : public CollectionReusableView {
 public:
  CollectionViewCell();
  explicit CollectionViewCell(const Rect& frame);

  std::shared_ptr<View> contentView() const { return m_contentView; }
  const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
  void setBackgroundView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
  void setSelectedBackgroundView(std::shared_ptr<View> view);
  bool isSelected() const { return m_selected; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return m_highlighted; }
  virtual void setHighlighted(bool highlighted);
  void prepareForReuse() override;

  CollectionView* collectionView() const;
  void layoutSubviews() override;
  void touchesBegan(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 private:
  void updateBackgrounds();

  std::shared_ptr<View> m_contentView;
  std::shared_ptr<View> m_backgroundView;
  std::shared_ptr<View> m_selectedBackgroundView;
  bool m_selected = false;
  bool m_highlighted = false;
};

}  // namespace kit
