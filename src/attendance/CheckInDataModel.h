#pragma once
// The attendance month record of a class or a child: the server's today, the month's
// state and photo, and the day records, in answer order and by day (a later record
// of the same day replaces the earlier one in `kqListDic`). A value; main thread.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "attendance/KqListDataModelDTO.h"
#include "platform/DataBaseModel.h"

namespace hl {

class CheckInDataModel : public DataBaseModel {
 public:
  std::optional<std::string> todayDate;  // "today"; none when missing
  std::string displayKqState;
  std::string displayKqPhoto;
  std::vector<KqListDataModelDTO> kqList;
  std::map<std::string, KqListDataModelDTO> kqListDic;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
