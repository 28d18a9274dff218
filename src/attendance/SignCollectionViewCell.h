#pragma once
// One card swipe in a grid of swipes: an icon ("ru" entry, "li" exit, "gou" any
// other record) and the swipe's time as the server wrote it. The teacher's child
// page and the parent's check-in page both show it. Owned by its collection view.
// Main thread only.
#include <memory>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

class SignCollectionViewCell : public kit::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CELL";

  SignCollectionViewCell();

  std::shared_ptr<kit::ImageView> signImageView;
  std::shared_ptr<kit::Label> signLabel;

  // The icon of a "recordType": "ru" for "0", "li" for "1", "gou" for anything else.
  static std::string iconForRecordType(const std::string& recordType);
  // Shows one swipe record ({"recordType", "recordDate"}).
  void showRecord(const kit::Json& record);
  void layoutSubviews() override;
};

}  // namespace hl
