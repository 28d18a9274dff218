#pragma once
// One child with swipes in the teacher's check-in grid: "name(count)" in white on a
// rounded light-blue tag. Owned by its collection view. Main thread only.
#include <memory>

#include "kit/ui/CollectionViewCell.h"
#include "kit/ui/Label.h"

namespace hl {

class NameCollectionViewCell : public kit::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "CELL";

  NameCollectionViewCell();

  std::shared_ptr<kit::Label> signLabel;

  void layoutSubviews() override;
};

}  // namespace hl
