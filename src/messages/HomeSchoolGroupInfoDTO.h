#pragma once
// The group records of the message model for the answers of "getHomeSchoolGroupInfo"
// and "getOfficeGroupInfo": one group ("group_id", "group_name",
// "group_members_count", "group_members") and one member ("Id", "name",
// "head_image", "tel"), a family each for home-school and office groups. The
// recipient picker reads these answers through the contact records instead, so no
// screen makes them. A text field takes a text or a number as text, else "";
// members that are no dictionary are left out.
#include <string>
#include <vector>

#include "platform/DataBaseModel.h"

namespace hl {

class HomeSchoolGroupListInfoDTO : public DataBaseModel {
 public:
  std::string userId;         // "Id"
  std::string userName;       // "name"
  std::string userHeadImage;  // "head_image"
  std::string userTel;        // "tel"

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class HomeSchoolGroupInfoDTO : public DataBaseModel {
 public:
  std::string group_id;
  std::string group_name;
  std::string group_members_count;
  std::vector<HomeSchoolGroupListInfoDTO> group_members;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class OfficeMessageGroupListInfoDTO : public DataBaseModel {
 public:
  std::string userId;         // "Id"
  std::string userName;       // "name"
  std::string userHeadImage;  // "head_image"
  std::string userTel;        // "tel"

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class OfficeMessageGroupInfoDTO : public DataBaseModel {
 public:
  std::string group_id;
  std::string group_name;
  std::string group_members_count;
  std::vector<OfficeMessageGroupListInfoDTO> group_members;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
