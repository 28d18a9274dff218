#pragma once
// The advertisement carousel of the two home-school tabs: its picture views, the
// "getRollAds" answer read into ads, and the ads shown in the views. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/RollAdsDataDTO.h"
#include "kit/foundation/Json.h"
#include "kit/ui/ScrollView.h"
#include "ui/LumoImageViewEx.h"

namespace hl::rollads {

// Only web addresses open in the web screen: a server-chosen "javascript:" or
// "file:" address stays closed.
bool opensInWebScreen(const std::string& url);

// `pages` picture views side by side in the carousel, one screen wide each, tagged
// with their index and telling `delegate` of taps.
std::vector<std::shared_ptr<LumoImageViewEx>> makeImages(kit::ScrollView& carousel, int pages,
                                                         const std::weak_ptr<LumoImageViewExDelegate>& delegate);

// The ads of a "getRollAds" answer ("data"), in order; none for anything else.
std::vector<RollAdsDataDTO> read(const kit::Json& answer);

// Shows each ad's picture in its view (the placeholder when it has no address) and
// sizes the carousel to the ads.
void show(const std::vector<RollAdsDataDTO>& ads, const std::vector<std::shared_ptr<LumoImageViewEx>>& images,
          kit::ScrollView& carousel);

}  // namespace hl::rollads
