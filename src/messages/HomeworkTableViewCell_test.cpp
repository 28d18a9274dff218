// The composer's rows: the recipients line, the subject row, and the content row's
// 244-character rule driven by typing, pasting and composing.
#include "messages/HomeworkTableViewCell.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/image/ImageFetcher.h"
#include "kit/testing/KeyWindowTest.h"
#include "media/VoiceNoteDownloads.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/TextInputMode.h"
#include "kit/ui/Window.h"
#include "platform/HttpConnctionManager.h"

namespace hl {
namespace {

// Both the button taps and the begin and end of editing go into one list, so a test can check
// their order across rows. heights and pasted grow together in reloadTable, so the same index in
// both describes the same call. Callbacks not overridden here fall through to the empty bodies of
// the base.
struct ComposerRowRecorder : HomeworkTableViewCellDelegate {
  std::vector<std::string> events;
  std::vector<double> heights;
  std::vector<bool> pasted;
  void reloadTable(double height, bool isPaste, kit::TextRange) override {
    heights.push_back(height);
    pasted.push_back(isPaste);
  }
  void addRecipientBtnActionDelegate(kit::Button&) override { events.push_back("add"); }
  void selectSubjectBtnActionDelegate(kit::Button&) override { events.push_back("subject"); }
  void textViewDidEndEditingDelegate(kit::TextView&) override { events.push_back("end"); }
  void textViewDidBeginEditingDelegate(kit::TextView&) override { events.push_back("begin"); }
};

class ComposerRowTest : public kit::KeyWindowTest {
 protected:
  void SetUp() override {
    // Keyboard and input mode are process-wide state, so they are put back both before the window
    // is set up and after it is torn down; a language set by one test would otherwise reach the
    // next.
    kit::Keyboard::reset();
    kit::TextInputMode::reset();
    KeyWindowTest::SetUp();
    cell = std::make_shared<HomeworkTableViewCell>(kit::TableViewCellStyle::Default, "homeworkContentCell");
    cell->setFrame(kit::Rect(0, 0, 320, 400));
    // The cell holds its delegate weakly, so it is the fixture's recorder member that keeps the
    // recorder alive for the whole test.
    cell->delegate = recorder;
    window->addSubview(cell);
  }
  void TearDown() override {
    // The menu controller is shared by the process, and a paste menu still showing would satisfy
    // the next test's visibility check without a long press.
    kit::MenuController::sharedMenuController().hideMenu(false);
    KeyWindowTest::TearDown();
    kit::TextInputMode::reset();
    kit::Keyboard::reset();
  }

  // The content row showing `text`, a finger on its text view (the caret at the end).
  std::shared_ptr<kit::TextView> contentRow(const std::string& text) {
    // A row of its own, as the table makes one for each form.
    cell->removeFromSuperview();
    cell = std::make_shared<HomeworkTableViewCell>(kit::TableViewCellStyle::Default, "homeworkContentCell");
    cell->setFrame(kit::Rect(0, 0, 320, 400));
    // The new cell reports to the same recorder as the one it replaces, so events from successive
    // rows add up in one list.
    cell->delegate = recorder;
    window->addSubview(cell);
    // The row is laid out with isReload true. The composing test lays out its own row with false
    // where it needs text over the limit to survive the layout.
    cell->creatHomeworkContentCellItem(text, true, false, false);
    auto view = std::static_pointer_cast<kit::TextView>(cell->homeworkContent());
    // EXPECT is used because a fatal ASSERT needs a function returning void, and this helper
    // returns the view.
    EXPECT_TRUE(driver.tap(view));
    EXPECT_TRUE(view->isFirstResponder());
    // Lengths count UTF-16 units. An empty selection at the full length means that whatever is
    // typed next is appended.
    EXPECT_EQ(view->selectedRange(), (kit::TextRange{kit::text::length(view->text()), 0}));
    return view;
  }

  // `text` on the pasteboard, a long press on the text view and its menu's "粘贴".
  void pasteInto(const std::shared_ptr<kit::TextView>& view, const std::string& text) {
    kit::Pasteboard::generalPasteboard().setString(text);
    // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on and
    // its own checks then report the unchanged text.
    ASSERT_TRUE(driver.longPress(view));
    ASSERT_TRUE(kit::MenuController::sharedMenuController().isMenuVisible());
    ASSERT_TRUE(driver.tapText(HomeworkTextView::kPasteTitle));
  }

  std::shared_ptr<HomeworkTableViewCell> cell;
  std::shared_ptr<ComposerRowRecorder> recorder = std::make_shared<ComposerRowRecorder>();
  kit::UIDriver driver;
};

// Here n counts units, not bytes: "作" is one UTF-16 unit but three UTF-8 bytes, so n = 243 gives a
// text of length 243 in 729 bytes.
std::string composerRowRepeat(const std::string& unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

TEST_F(ComposerRowTest, TheContentLimitTable) {
  struct Case {
    const char* name;
    std::string start;
    std::function<void(kit::UIDriver&, kit::TextView&, HomeworkTableViewCell&)> act;
    std::string expected;
    // The number expected in the counter, which is 244 minus the UTF-16 length of the expected
    // text.
    long left;
  };
  auto type = [](const std::string& t) {
    // The text is captured by value because the closure runs long after the parameter t is gone.
    // The driver takes a shared pointer, so one is recovered from the view's reference.
    return [t](kit::UIDriver& d, kit::TextView& v, HomeworkTableViewCell&) {
      d.typeText(std::static_pointer_cast<kit::TextView>(v.shared_from_this()), t);
    };
  };
  const std::string a243 = composerRowRepeat("作", 243), a244 = composerRowRepeat("作", 244);
  // The rows sit on both sides of the limit. The emoji shows why units matter: it takes two, so
  // 243 + 2 = 245, and a plain cut at 244 would leave half a surrogate pair. It is dropped whole,
  // the text stays at 243 and the counter reads 1.
  const Case cases[] = {
      {"typing at 243", a243, type("业"), a243 + "业", 0},
      {"typing at 244 is cut", a244, type("业"), a244, 0},
      {"a space at 244 is refused", a244, type(" "), a244, 0},
      {"a space before the limit is taken", a243, type(" "), a243 + " ", 0},
      {"an emoji straddling 244 is left out whole", a243, type("😀"), a243, 1},
      {"a paste of 300 keeps the first 244", "",
       [this](kit::UIDriver&, kit::TextView& v, HomeworkTableViewCell&) {
         pasteInto(std::static_pointer_cast<kit::TextView>(v.shared_from_this()), composerRowRepeat("字", 300));
       },
       composerRowRepeat("字", 244), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh row, so neither text nor counter carries over from the case before.
    auto view = contentRow(c.start);
    c.act(driver, *view, *cell);
    EXPECT_EQ(view->text(), c.expected);
    EXPECT_EQ(cell->remainLengthLabel()->text(), "您可以输入" + std::to_string(c.left) + "个字");
    // Return ends the edit.
    ASSERT_TRUE(driver.typeText(view, "\n"));
    EXPECT_FALSE(view->isFirstResponder());
  }
}

TEST_F(ComposerRowTest, TheCounterStartsAtTheLimitAndAPasteReportsItsNewHeight) {
  cell->creatHomeworkContentCellItem(std::nullopt, false, false, false);
  // The untouched row words its counter differently from the one shown after an edit, "您可以输入…个字",
  // so the two checks can't be swapped.
  EXPECT_EQ(cell->remainLengthLabel()->text(), "还能输入244个字");
  // In the content row the subjectType label serves as the placeholder.
  EXPECT_EQ(cell->subjectType()->text(), HomeworkTableViewCell::kPlaceholder);
  EXPECT_EQ(cell->contentPanel()->frame(), kit::Rect(0, 22, 320, 140));
  // The counter is the bottom 30 points of the panel: 140 − 30 = 110, measured inside the panel.
  EXPECT_EQ(cell->remainLengthLabel()->frame(), kit::Rect(0, 110, 310, 30));
  auto view = cell->homeworkContent();
  ASSERT_TRUE(driver.tap(view));
  ASSERT_TRUE(view->isFirstResponder());
  pasteInto(view, composerRowRepeat("字", 300));
  EXPECT_EQ(kit::text::length(view->text()), 244u);
  // One paste must give exactly one report. This is fatal because heights[0] is read below, and
  // the two lists have equal length.
  ASSERT_EQ(recorder->pasted, std::vector<bool>{true});
  const kit::Rect panel = cell->contentPanel()->frame();
  EXPECT_GT(panel.size.height, 140);
  // The reported height is the panel's bottom edge in the cell, so it includes the panel's top
  // offset and is more than the panel's own height.
  EXPECT_EQ(recorder->heights[0], panel.origin.y + panel.size.height);
  EXPECT_EQ(view->frame().size.height + 30, panel.size.height);
  EXPECT_EQ(cell->remainLengthLabel()->frame().origin.y, panel.size.height - 30);
  // The paste mark must be down again once handled, or later typing would pass for a paste.
  EXPECT_FALSE(view->isPasted());
  EXPECT_EQ(view->contentOffset(), (kit::Point{0, 0}));
}

TEST_F(ComposerRowTest, AComposedSyllableIsNotCutUntilCommitted) {
  kit::TextInputMode::setCurrentPrimaryLanguage("zh-Hans");
  auto view = contentRow(composerRowRepeat("作", 243));
  // The syllable shows as a composition; the text and the counter wait for the commit.
  ASSERT_TRUE(driver.typeComposed(view, "ni", ""));
  // Marked text is kept apart from text(), so with "ni" pending the length is still 243 and the
  // counter still reads 1.
  EXPECT_EQ(view->markedText(), "ni");
  EXPECT_EQ(view->text(), composerRowRepeat("作", 243));
  EXPECT_EQ(cell->remainLengthLabel()->text(), "您可以输入1个字");
  ASSERT_TRUE(driver.typeComposed(view, "nihao", "你好"));  // the composition commits past the limit
  EXPECT_FALSE(view->hasMarkedText());
  // The commit brings two units, 243 + 2 = 245, and the cut to 244 keeps only the first of them.
  EXPECT_EQ(view->text(), composerRowRepeat("作", 243) + "你");
  EXPECT_EQ(cell->remainLengthLabel()->text(), "您可以输入0个字");

  // A row laid out with text over the limit (no reload yet) keeps it while a syllable
  // is composed; the commit cuts it, in either language.
  for (const char* language : {"zh-Hans", "en-US"}) {
    SCOPED_TRACE(language);
    kit::TextInputMode::setCurrentPrimaryLanguage(language);
    // contentRow isn't used here, since it passes isReload true; with false the 250 characters
    // stay in place until the commit.
    cell->creatHomeworkContentCellItem(composerRowRepeat("作", 250), false, false, false);
    view = std::static_pointer_cast<kit::TextView>(cell->homeworkContent());
    ASSERT_TRUE(driver.tap(view));
    ASSERT_TRUE(view->isFirstResponder());
    ASSERT_TRUE(driver.typeComposed(view, "ha", ""));
    EXPECT_EQ(view->markedText(), "ha");
    EXPECT_EQ(kit::text::length(view->text()), 250u);
    ASSERT_TRUE(driver.typeComposed(view, "ha", "哈"));
    // The committed character lands at the end, making 251, so the cut to 244 removes it along
    // with the six before it.
    EXPECT_EQ(view->text(), composerRowRepeat("作", 244));
    EXPECT_EQ(cell->remainLengthLabel()->text(), "您可以输入0个字");
    ASSERT_TRUE(driver.typeText(view, "\n"));
    EXPECT_FALSE(view->isFirstResponder());
  }
}

TEST_F(ComposerRowTest, ReturnEndsEditingAndAsksTheComposerToRestore) {
  int restored = 0;
  // The observer captures a local by reference, so it has to be removed before the test returns.
  kit::NotificationCenter::defaultCenter().addObserver(this, HomeworkTableViewCell::kRestoreNotification,
                                                       [&](const kit::Notification&) { ++restored; });
  auto view = contentRow("作业");
  // Starting from −1 shows that the driver really wrote the 0.
  int typed = -1;
  ASSERT_TRUE(driver.typeText(view, "\n", &typed));
  EXPECT_EQ(typed, 0) << "Return is no character of the text";
  EXPECT_EQ(view->text(), "作业");
  EXPECT_FALSE(view->isFirstResponder());
  EXPECT_EQ(restored, 1);
  // The placeholder hides while editing and comes back when the text is empty.
  view = contentRow("");
  // contentRow has already tapped the view, so the placeholder is hidden by editing alone,
  // although the text is empty.
  EXPECT_TRUE(cell->subjectType()->isHidden());
  ASSERT_TRUE(driver.typeText(view, "\n"));
  EXPECT_FALSE(view->isFirstResponder());
  EXPECT_FALSE(cell->subjectType()->isHidden());
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"begin", "end", "begin", "end"}));
  kit::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ComposerRowTest, RecipientRowsGrowPastOneLine) {
  // 40 is the last height with the one-line layout. At 41 the label takes the full height and the
  // rule sits at h + 9.5 = 50.5.
  EXPECT_EQ(HomeworkTableViewCell::recipientLayoutFor(40).ruleY, 39.5);
  EXPECT_EQ(HomeworkTableViewCell::recipientLayoutFor(40).labelHeight, 30);
  EXPECT_EQ(HomeworkTableViewCell::recipientLayoutFor(41).ruleY, 50.5);
  EXPECT_EQ(HomeworkTableViewCell::recipientLayoutFor(41).labelHeight, 41);

  cell->creatRecipientPersonCellItem(std::string("一年级一班"), false);
  EXPECT_EQ(cell->line()->frame(), kit::Rect(0, 39.5, 320, 0.5));
  EXPECT_EQ(cell->recipientName()->frame(), kit::Rect(10, 5, 100, 30));
  EXPECT_EQ(cell->recipientName()->text(), "选择家长:");
  EXPECT_EQ(cell->recipientPersonsName()->frame(), kit::Rect(110, 5, 150, 30));
  EXPECT_EQ(cell->addRecipientBtn()->frame(), kit::Rect(250, 0, 70, 40));

  std::string many;
  // Thirty names of four characters and 29 commas make 149 characters, enough to wrap over several
  // lines.
  for (int i = 0; i < 30; ++i) many += (i ? "," : "") + std::string("李明家长");
  const double h = HomeworkTableViewCell::getStringheight(kit::Font::system(14), many).height;
  // Guards the premise: at 40 or less the checks below would run against the one-line layout.
  ASSERT_GT(h, 40);
  cell->creatRecipientPersonCellItem(many, true);
  EXPECT_EQ(cell->line()->frame(), kit::Rect(0, h + 9.5, 320, 0.5));
  EXPECT_EQ(cell->recipientPersonsName()->frame().size.height, h);
  // The flag fromOfficeMessage changes the caption of the same label.
  EXPECT_EQ(cell->recipientName()->text(), "选择收件人");
  cell->creatRecipientPersonCellItem(std::nullopt, false);
  // The labels are reused between layouts, so missing names must clear the long list set just
  // before.
  EXPECT_EQ(cell->recipientPersonsName()->text(), "");

  ASSERT_TRUE(driver.tap(cell->addRecipientBtn()));
  cell->creatSubjectCellItem(std::string("语文"));
  EXPECT_EQ(cell->selectedSubject()->text(), "语文");
  EXPECT_EQ(cell->selectSubjectBtn()->frame(), kit::Rect(100, 0, 230, 40));
  // The arrow is centred in the 40-point row: 11 above, 18 high, 11 below.
  EXPECT_EQ(cell->rightImage()->frame(), kit::Rect(300, 11, 10, 18));
  ASSERT_TRUE(driver.tap(cell->selectSubjectBtn()));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"add", "subject"}));
}

TEST_F(ComposerRowTest, TheVoiceAndTimingRowHidesWhatIsNotThere) {
  struct Case {
    const char* name;
    std::optional<std::string> duration, date;
    // bubbleHidden covers the voice bubble and its duration label together; captionHidden covers
    // only the timing caption.
    bool bubbleHidden, captionHidden;
  };
  // A duration of "0" hides the bubble just as a missing one does, and an empty timing hides the
  // caption like an absent one.
  const Case cases[] = {
      {"a 12 s note, timed", "12", "2026-12-15 08:00", false, false},
      {"a 0 s note", "0", "2026-12-15 08:00", true, false},
      {"no note, empty timing", std::nullopt, "", true, true},
      {"a note, no timing", "3", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Date and duration are both optional strings, so swapping them would still compile; the date
    // comes first.
    cell->creatVoiceCellItem(140, c.date, c.duration, "/tmp/voice.spx");
    EXPECT_EQ(cell->voiceView()->isHidden(), c.bubbleHidden);
    EXPECT_EQ(cell->recipientName()->isHidden(), c.bubbleHidden);
    EXPECT_EQ(cell->recipientPersonsName()->isHidden(), c.captionHidden);
    // The caption's text is set even when the label is hidden.
    EXPECT_EQ(cell->recipientPersonsName()->text(), "定时发送");
    EXPECT_EQ(cell->selectedSubject()->text(), c.date.value_or(""));
    EXPECT_FALSE(cell->saveModelBtn()->isHidden());
  }
  EXPECT_EQ(cell->voiceView()->frame(), kit::Rect(15, 14.5, 140, 30));
  EXPECT_EQ(cell->recipientName()->frame(), kit::Rect(167, 23.5, 100, 12));
  // The right-hand column is placed from the row's right and bottom edges: x = 320 − 148 = 172,
  // and y = 140 − 54 = 86 for the save button.
  EXPECT_EQ(cell->saveModelBtn()->frame(), kit::Rect(320 - 148, 140 - 54, 132, 44));
  EXPECT_EQ(cell->recipientPersonsName()->frame(), kit::Rect(320 - 148, 140 - 71, 132, 11));
  EXPECT_EQ(cell->timingCancelBtnView()->frame(), kit::Rect(320 - 148, 140 - 87, 132, 40));
  EXPECT_EQ(cell->playAudioBtn()->path(), "/tmp/voice.spx");
  // The subject row's button is reused here inside the voice bubble, where it deletes the
  // recording.
  EXPECT_EQ(cell->selectSubjectBtn()->superviewPtr(), cell->voiceView().get());
}

// Each voice download answers the button that asked for it (never through the
// request manager's shared delegate slot), once per address.
TEST_F(ComposerRowTest, TheDetailVoiceRowHandsItsAddressOverOncePerAttachment) {
  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  VoiceNoteDownloads& downloads = VoiceNoteDownloads::shared();
  // The download counts are shared by the process, so they are cleared before the starts are
  // counted.
  downloads.reset();
  const std::string first = "http://127.0.0.1:1/v1.spx", second = "http://127.0.0.1:1/v2.spx";
  cell->creatDetailVoiceCellItemNow(nullptr, {0, 0});
  MessageDetailHomeAndSchoolDTO none;
  cell->creatDetailVoiceCellItemNow(&none, {0, 0});
  EXPECT_EQ(cell->recipientName()->text(), "选择家长:");  // nothing laid out

  MessageDetailHomeAndSchoolDTO detail;
  // The photo comes before the voice note, so the row must pick the first voice attachment, not
  // the first attachment.
  detail.encodeFromDictionary(
      {{"msgAttachment", kit::Json::array({{{"attachmentType", "0"}, {"attachmentUrl", "http://127.0.0.1:1/p.jpg"}},
                                           {{"attachmentType", "1"},
                                            {"attachmentUrl", first},
                                            {"voiceTime", "7"}}})}});
  cell->creatDetailVoiceCellItemNow(&detail, {0, 0});
  EXPECT_EQ(cell->playAudioBtn()->url(), first);
  EXPECT_EQ(downloads.downloadsStarted(first), 1);
  EXPECT_EQ(manager.delegate(), nullptr);
  EXPECT_EQ(cell->recipientName()->text(), "7s");
  EXPECT_EQ(cell->voiceView()->frame(), kit::Rect(20, 5, 140, 30));
  EXPECT_FALSE(cell->voiceView()->isHidden());

  // A reload of the same detail starts no new download.
  cell->creatDetailVoiceCellItemNow(&detail, {0, 0});
  // The count stays at 1 because the cell remembers the address it last handed to the play button.
  EXPECT_EQ(downloads.downloadsStarted(first), 1);

  // Another attachment does.
  detail.msgAttachmentVoice[0].attachmentUrl = second;
  // A zero duration hides the bubble and its label, yet the new address is still handed over and
  // its download started.
  detail.msgAttachmentVoice[0].voiceTime = "0";
  cell->creatDetailVoiceCellItemNow(&detail, {0, 0});
  EXPECT_EQ(cell->playAudioBtn()->url(), second);
  EXPECT_EQ(downloads.downloadsStarted(second), 1);
  EXPECT_TRUE(cell->voiceView()->isHidden());
  EXPECT_TRUE(cell->recipientName()->isHidden());
  downloads.reset();
  kit::RunLoop::main().reset();
  // The row's picture may still be on its way: with its answer dropped by the reset it
  // would count as on its way for every later test of this process.
  kit::image::ImageFetcher::shared().reset();
}

TEST_F(ComposerRowTest, IntegerValuesReadLikeThePlatform) {
  const std::pair<std::optional<std::string>, long> cases[] = {
      {"12", 12}, {" 7s", 7}, {"", 0}, {std::nullopt, 0}, {"-3", -3}, {"abc", 0}, {"3.9", 3}};
  // Reading stops at the first character that isn't a digit, so " 7s" gives 7 and "3.9" gives 3
  // without rounding.
  for (const auto& [text, value] : cases) EXPECT_EQ(HomeworkTableViewCell::integerValue(text), value);
}

}  // namespace
}  // namespace hl
