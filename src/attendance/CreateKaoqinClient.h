#pragma once
// The request pair that confirms a roll call ("comfirmAttendance", the platform's
// own spelling). Main thread only.
#include <functional>
#include <string>

#include "attendance/RollCallAnswers.h"
#include "platform/RequestPair.h"

namespace hl {

class CreateKaoqinClient : public RequestClient<CreateKaoqinClient> {
 public:
  // The class id, the photo path ("" without photo), the total, leave and absence
  // counts, the day "yyyyMMdd" and the roll call as a JSON array text; handed to the
  // request manager unchanged and in this order.
  void createKaoqin(const std::string& classId, const std::string& fileupload, const std::string& displayKqCount,
                    const std::string& displayKqQj, const std::string& displayKqQq, const std::string& date,
                    const std::string& data, std::function<void(const CreateKaoqinRet&)> success,
                    FailureBlock failure);

 private:
  friend RequestClient;
  CreateKaoqinClient() = default;
};

}  // namespace hl
