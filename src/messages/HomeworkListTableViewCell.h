#pragma once
// The one row of the home-school message lists and of the template lists: a title,
// a content line, a date or tag label, a time label and a separator, 70 points high.
// Each list fills it with one of the filling methods, which set the texts and lay
// the labels out for that list. Labels are made on first use. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Json.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "messages/HomeworkListOutboxListDTO.h"

namespace hl {

class HomeworkListTableViewCell : public kit::TableViewCell {
 public:
  static constexpr double kRowHeight = 70;

  using kit::TableViewCell::TableViewCell;

  // Teacher mailboxes and the parent homework mailbox: the subject tag, the
  // recipients (teacher) or the sender (parent), the time.
  void homeworkItem(kit::TableView& table, const HomeworkListOutboxListDTO& item);
  // The office-message mailbox; `sendOrReceive` is the box ("1" received, "2" sent).
  void officeMessageItem(kit::TableView& table, const HomeworkListOutboxListDTO& item,
                         const std::string& sendOrReceive);
  // The parent notice and comment mailbox: the sender, the kind tag, the time.
  void notificationItem(kit::TableView& table, const HomeworkListOutboxListDTO& item);
  // The score mailbox: any record with `messageContent`, `subjectName`, `recvTime`.
  template <class Record>
  void scoreEmailListItem(kit::TableView& table, const Record& item) {
    (void)table;
    scoreEmailTexts(textOf(item.messageContent), textOf(item.subjectName), timeText(textOf(item.recvTime)));
  }
  // The template lists, chooser and search: any record with `templateTitle` and
  // `templateText`.
  template <class Record>
  void creatTemplateItem(kit::TableView& table, const Record& item) {
    (void)table;
    templateTexts(textOf(item.templateTitle), textOf(item.templateText));
  }
  // A dictionary row ("tittle", "content", "time"); no list uses it.
  void homeworkListItem(kit::TableView& table, const kit::Json& item);
  // The recipients of a message; no list uses it.
  void notificationCommentItem(kit::TableView& table, const HomeworkListOutboxListDTO& item);

  // The time text of a row: the first ten characters of `recvTime` (a shorter text
  // whole); "" for none.
  static std::string timeText(const std::string& recvTime);

  // Beside an accessory mark ("›") the texts end where the content view does, before
  // the mark.
  void layoutSubviews() override;

  // --- Parts (made on first use) -------------------------------------------------------------
  std::shared_ptr<kit::Label> homeworkTittle();
  std::shared_ptr<kit::Label> homeworkContent();
  std::shared_ptr<kit::Label> homeworkListDate();
  std::shared_ptr<kit::Label> homeworkSenTime();
  std::shared_ptr<kit::ImageView> line();

 private:
  static std::string textOf(const std::optional<std::string>& text) { return text.value_or(""); }
  static std::string textOf(const std::string& text) { return text; }
  // The subject tag, title and time of the two mailbox layouts; `title` nullopt
  // leaves the title's text as it was.
  void mailboxRow(const HomeworkListOutboxListDTO& item, const std::optional<std::string>& title);
  void scoreEmailTexts(const std::string& content, const std::string& subject, const std::string& time);
  void templateTexts(const std::string& title, const std::string& text);
  void placeLine();
  std::shared_ptr<kit::Label> greyLabel(bool rightAligned);

  std::shared_ptr<kit::Label> m_title;
  std::shared_ptr<kit::Label> m_content;
  std::shared_ptr<kit::Label> m_date;
  std::shared_ptr<kit::Label> m_time;
  std::shared_ptr<kit::ImageView> m_line;
};

}  // namespace hl
