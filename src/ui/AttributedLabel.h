#pragma once
// A label for attributed texts with links and emoji pictures: runs with a link
// attribute are links reported to the delegate when chosen, runs with the emoji
// attribute ("picture.png|width|height") are drawn as that picture in their place.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Label.h"

namespace hl {

class AttributedLabel;

// Told about the label's links. Every operation is optional.
class AttributedLabelDelegate {
 public:
  virtual ~AttributedLabelDelegate() = default;
  virtual void attributedLabelDidSelectLinkWithURL(AttributedLabel& label, const std::string& url) {
    (void)label;
    (void)url;
  }
};

class AttributedLabel : public kit::Label {
 public:
  struct Picture {
    kit::TextRange range;
    std::string imageName;  // with its extension
    kit::Size size;
  };
  struct Link {
    kit::TextRange range;
    std::string url;
  };

  AttributedLabel();
  explicit AttributedLabel(const kit::Rect& frame);

  std::shared_ptr<AttributedLabelDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(const std::weak_ptr<AttributedLabelDelegate>& delegate) { m_delegate = delegate; }

  // What drawing places: the pictures of the emoji runs and the links, in text order.
  std::vector<Picture> pictures() const;
  std::vector<Link> links() const;
  // Chooses the link at `index` of links() (a tap on it): tells the delegate.
  void selectLink(std::size_t index);

 private:
  std::weak_ptr<AttributedLabelDelegate> m_delegate;
};

}  // namespace hl
