#pragma once
// The usage counters: how often the user opened a few features, and one record per
// activity or topic opened, kept in the user defaults until the platform accepts a
// report of them (the "saveUserOperations" upload). Device-wide, not per account.
// A singleton without state of its own: every read and write goes straight to
// kit::UserDefaults::standard(). Main thread.
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Json.h"

namespace hl {

class Global {
 public:
  static Global& shareInstance();

  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;

  // The user-defaults key of a counter, a record list or an item's own count: the
  // name followed by "ForStatistics" (about_num → about_numForStatistics).
  static std::string statisticsKey(std::string_view name);

  // --- Counters --------------------------------------------------------------------------
  // Each getter gives the stored decimal text, or "0" when nothing is stored; each
  // setter stores the text, or "0" for nullopt.
  std::string activityList_num() const;
  std::string todayTopic_num() const;
  std::string feedback_num() const;
  std::string about_num() const;
  std::string changePwd_num() const;
  std::string homework_num() const;
  std::string notice_num() const;
  std::string comment_num() const;
  std::string work_num() const;
  std::string score_num() const;
  std::string template_num() const;
  std::string help_num() const;

  void setActivityList_num(const std::optional<std::string>& value);
  void setTodayTopic_num(const std::optional<std::string>& value);
  void setFeedback_num(const std::optional<std::string>& value);
  void setAbout_num(const std::optional<std::string>& value);
  void setChangePwd_num(const std::optional<std::string>& value);
  void setHomework_num(const std::optional<std::string>& value);
  void setNotice_num(const std::optional<std::string>& value);
  void setComment_num(const std::optional<std::string>& value);
  void setWork_num(const std::optional<std::string>& value);
  void setScore_num(const std::optional<std::string>& value);
  void setTemplate_num(const std::optional<std::string>& value);
  void setHelp_num(const std::optional<std::string>& value);

  // Adds one to the counter (a text that is no number counts from 0).
  void activityNumAdd1();
  void todayTopicNumAdd1();
  void feedbackNumAdd1();
  void aboutNumAdd1();
  void changPwdNumAdd1();
  void homeworkNumAdd1();
  void noticeNumAdd1();
  void commentNumAdd1();
  void workNumAdd1();
  void scoreNumAdd1();
  void templateNumAdd1();
  void helpNumAdd1();

  // --- Record lists -----------------------------------------------------------------------
  // A record is a dictionary with "subid" (the item's id) and "num" (its count). A
  // stored record with the same "subid" text is replaced where it stands; otherwise
  // the record is appended. Anything but a dictionary is ignored.
  void addActivitySub(const kit::Json& record);
  void addTodayTopicSub(const kit::Json& record);
  // The stored records (dictionaries only), or an empty list.
  kit::Json getActivitySub_num() const;
  kit::Json getTodayTopicSub_num() const;

  // --- Reset ------------------------------------------------------------------------------
  // Removes the twelve counters, the item counts of every stored record, then the two
  // lists. Called once the platform has accepted a report.
  void allSetClearForStatics();

 private:
  Global() = default;

  std::string counter(std::string_view name) const;
  void setCounter(std::string_view name, const std::optional<std::string>& value);
  void addOne(std::string_view name);
  kit::Json records(std::string_view listName) const;
  void addRecord(std::string_view listName, const kit::Json& record);
};

}  // namespace hl
