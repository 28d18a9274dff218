// The topic, activity and vote readers: topic records from a "getTopicList" answer
// (or one topic dictionary), the activities of a "getActivityList" answer, the
// content server's article list, the comment answer's printed values, and a notice's vote
// options with their voters as the vote pages read them. Any JSON gives records,
// never a crash; a field whose key is missing is "", and the vote page's choosing
// marks exactly the options with the chosen text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "community/ActivityInfo.h"
#include "community/TogetherModel.h"
#include "community/TopicAnswers.h"
#include "community/topicListDTO.h"
#include "kit/foundation/Json.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "votes/ParentVoteViewController.h"

namespace {

void topicVotesCheckTopic(const kit::Json& dictionary) {
  hl::topicListDTO topic;
  topic.encodeFromDictionary(dictionary);
  if (!dictionary.is_object() && !(topic.topicId.empty() && topic.topicDetailUrl.empty())) __builtin_trap();
  if (dictionary.is_object() && !dictionary.contains("commentsUrl") && !topic.topicCommentsUrl.empty()) __builtin_trap();
  if (dictionary.is_object() && !dictionary.contains("id") && !topic.topicId.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kit::Json answer = kit::Json::parse(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                                      nullptr, false);
  if (answer.is_discarded()) return 0;

  (void)hl::community::topicCommentTaken(answer);
  for (const char* key : {"ret", "msg", "commentNum"}) {
    const std::string text = hl::community::topicAnswerText(answer, key);
    if (!answer.is_object() && !text.empty()) __builtin_trap();
  }

  topicVotesCheckTopic(answer);
  const kit::Json& list = answer.is_object() && answer.contains("data") ? answer["data"] : answer;
  if (list.is_array()) {
    for (const kit::Json& element : list) topicVotesCheckTopic(element);
  }

  // The activities: one per element of a "data" list, none otherwise.
  const hl::GetActivityListRet activities = hl::GetActivityListRet::fromDict(answer);
  const kit::Json* listed = answer.is_object() && answer.contains("data") && answer["data"].is_array() ? &answer["data"]
                                                                                                       : nullptr;
  if (activities.data.size() != (listed ? listed->size() : 0u)) __builtin_trap();
  for (const auto& activity : activities.data) (void)activity.title.size();

  // The articles: a failure always has a text to show; a date never holds a space.
  const hl::community::TogetherArticles articles = hl::community::readTogetherArticles(answer);
  if (!articles.succeeded && articles.failureText.empty()) __builtin_trap();
  for (const auto& article : articles.articles) {
    if (article.timeStr.find(' ') != std::string::npos) __builtin_trap();
  }

  // The vote options as the notice detail hands them to the vote page, chosen as the
  // page chooses: the first option, then the last, then a text none of them has.
  // Exactly the options with the chosen text are marked, whatever the answer held.
  hl::MessageDetailHomeAndSchoolDTO detail;
  detail.encodeFromDictionary(list.is_object() ? list : answer);
  std::vector<hl::MessageDetailVoteJsonHomeAndSchoolDTO> options = detail.voteJson;
  for (const auto& option : options) {
    for (const auto& voter : option.userList) (void)voter.userName.size();
  }
  if (!options.empty()) {
    for (const std::string& chosen : {options.front().voteOption, options.back().voteOption}) {
      hl::ParentVoteViewController::markChosen(options, chosen);
      std::size_t marked = 0, withText = 0;
      for (const auto& option : options) {
        marked += option.isSelected() ? 1 : 0;
        withText += option.voteOption == chosen ? 1 : 0;
        if (option.isSelected() != (option.voteOption == chosen)) __builtin_trap();
      }
      if (marked == 0 || marked != withText) __builtin_trap();
    }
    std::string absent = "\x01";
    for (const auto& option : options) absent += option.voteOption;
    hl::ParentVoteViewController::markChosen(options, absent);
    for (const auto& option : options) {
      if (option.isSelected()) __builtin_trap();
    }
  }
  return 0;
}
