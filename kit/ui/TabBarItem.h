#pragma once
// What a controller shows in a tab bar: title, images and badge. Owned by its
// controller. Main thread only.
#include <string>

#include "kit/ui/Image.h"

namespace kit {

class TabBarItem {
 public:
  const std::string& title() const { return m_title; }
  void setTitle(std::string title) { m_title = std::move(title); }
  const ImagePtr& image() const { return m_image; }
  void setImage(ImagePtr image) { m_image = std::move(image); }
  const ImagePtr& selectedImage() const { return m_selectedImage; }
  void setSelectedImage(ImagePtr image) { m_selectedImage = std::move(image); }
  // Empty: no badge.
  const std::string& badgeValue() const { return m_badgeValue; }
  void setBadgeValue(std::string value) { m_badgeValue = std::move(value); }
  int tag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }

 private:
  std::string m_title;
  ImagePtr m_image;
  ImagePtr m_selectedImage;
  std::string m_badgeValue;
  int m_tag = 0;
  bool m_enabled = true;
};

}  // namespace kit
