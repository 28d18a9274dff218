#pragma once
// One day of an attendance month record: the day, its state ("1" arrived, "2" on
// leave, "3" absent, "4" another leave kind), the day's photo address, the leave
// reason and whether the leave can still be cancelled ("0" yes, "1" no). Every field
// is "" when the answer lacks it. A value; main thread.
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class KqListDataModelDTO : public DataBaseModel {
 public:
  std::string day;
  std::string state;
  std::string photo;
  std::string reason;
  std::string canEdit;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
