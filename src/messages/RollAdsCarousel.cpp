/*
 * Fills a paged strip of picture views with advertisements from a server answer. The caller makes
 * the views once with makeImages, turns an answer into ads with read, and passes both to show,
 * which pairs them by index. Nothing is kept here between calls, so the caller must hold on to the
 * returned views.
 */
#include "messages/RollAdsCarousel.h"

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"

namespace hl::rollads {

bool opensInWebScreen(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::vector<std::shared_ptr<LumoImageViewEx>> makeImages(kit::ScrollView& carousel, int pages,
                                                         const std::weak_ptr<LumoImageViewExDelegate>& delegate) {
  const double W = kit::Screen::mainBounds().width();
  std::vector<std::shared_ptr<LumoImageViewEx>> images;
  for (int i = 0; i < pages; ++i) {
    auto image = std::make_shared<LumoImageViewEx>(kit::Rect(i * W, 0, W, carousel.frame().height()));
    image->setBackgroundColor(kit::Color::whiteColor());
    image->setExDelegate(delegate);
    image->setTag(i);
    carousel.addSubview(image);
    images.push_back(image);
  }
  return images;
}

std::vector<RollAdsDataDTO> read(const kit::Json& answer) {
  std::vector<RollAdsDataDTO> ads;
  const kit::Json data = answer.is_object() ? answer.value("data", kit::Json()) : kit::Json();
  if (data.is_array()) {
    for (const kit::Json& element : data) ads.emplace_back().encodeFromDictionary(element);
  }
  return ads;
}

void show(const std::vector<RollAdsDataDTO>& ads, const std::vector<std::shared_ptr<LumoImageViewEx>>& images,
          kit::ScrollView& carousel) {
  // The shorter list ends the loop: with five views and three ads, views 3 and 4 keep what they
  // showed.
  for (std::size_t i = 0; i < ads.size() && i < images.size(); ++i) {
    // Through the web-image download cache, as the platform's pages did; an ad
    // without a picture address shows the placeholder and asks for nothing.
    if (ads[i].adsUrl.empty()) {
      images[i]->setImage(kit::Image::named("ads_default_image"));
    } else {
      images[i]->setImageForAllSDK(ads[i].adsUrl, kit::Image::named("ads_default_image"));
    }
  }
  // Three ads in a carousel 320 wide give a content width of 960. The views are spaced by the
  // screen width, so pages line up only when the carousel is equally wide.
  carousel.setContentSize(
      kit::Size(carousel.frame().width() * static_cast<double>(ads.size()), carousel.frame().height()));
}

}  // namespace hl::rollads
