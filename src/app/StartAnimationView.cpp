#include "app/StartAnimationView.h"

#include <cmath>

#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "store/LoginUserUtil.h"

namespace hl {
namespace {

std::vector<std::string> guideSet(const std::string& suffix) {
  std::vector<std::string> names;
  for (const char* page : {"one", "two", "three", "four", "five"}) {
    names.push_back(std::string("guide_page_") + page + "_image" + suffix);
  }
  return names;
}

// The double-resolution JPEG of a base name, named in full.
kit::ImagePtr guidePicture(const std::string& base) { return kit::Image::named(base + "@2x.jpg"); }

}  // namespace

std::vector<std::string> StartAnimationView::guidePictures(double screenHeight) {
  struct Set {
    double height;
    const char* suffix;
  };
  static const Set sets[] = {{480, ""}, {568, "_568"}, {667, "_667"}, {736, "_667"}};
  const Set* nearest = &sets[0];
  for (const Set& set : sets) {
    if (std::fabs(set.height - screenHeight) < std::fabs(nearest->height - screenHeight)) nearest = &set;
  }
  return guideSet(nearest->suffix);
}

std::vector<std::string> StartAnimationView::tutorialPictures(const std::string& selectType) {
  std::string role;
  if (selectType == "1") role = "teacher";
  if (selectType == "2") role = "parent";
  if (role.empty()) return {};
  return {"tutorial_page_one_" + role + ".jpg", "tutorial_page_two_" + role + ".jpg",
          "tutorial_page_three_" + role + ".jpg"};
}

StartAnimationView::StartAnimationView(const kit::Rect& frame, const std::string& guidance)
    : kit::View(frame), m_guidance(guidance) {
  teacherImageArr = guidePictures(kit::Screen::mainBounds().height());
  parentImageArr = teacherImageArr;
  const double w = frame.width(), h = frame.height();
  auto scroll = startAnimationScrollView();
  scroll->setFrame(kit::Rect(0, 0, w, h));
  scroll->setContentSize(kit::Size{w * static_cast<double>(teacherImageArr.size()), h});
  for (std::size_t i = 0; i < teacherImageArr.size(); ++i) {
    auto page = std::make_shared<kit::ImageView>(kit::Rect(w * static_cast<double>(i), 0, w, h));
    page->setTag(static_cast<int>(i));
    page->setImage(guidePicture(teacherImageArr[i]));
    scroll->addSubview(page);
    m_pages.push_back(page);
    if (i + 1 == teacherImageArr.size()) {
      startAnimationBtn()->setFrame(page->frame());
      scroll->addSubview(startAnimationBtn());
    }
  }
}

StartAnimationView::StartAnimationView(Tutorial, const kit::Rect& frame) : kit::View(frame) {
  const double w = frame.width(), h = frame.height();
  auto scroll = startAnimationScrollView();
  scroll->setFrame(kit::Rect(0, 0, w, h));
  imageViewOne()->setFrame(kit::Rect(0, 0, w, h));
  imageViewTwo()->setFrame(kit::Rect(w, 0, w, h));
  auto holder = std::make_shared<kit::View>(kit::Rect(2 * w, 0, w, h));
  imageViewThree()->setFrame(kit::Rect(0, 0, w, h));
  holder->addSubview(imageViewThree());
  scroll->addSubview(imageViewOne());
  scroll->addSubview(imageViewTwo());
  scroll->addSubview(holder);
  const std::vector<std::string> pictures = tutorialPictures(LoginUserUtil::userLoginSelectType().value_or(""));
  if (pictures.size() == 3) {
    imageViewOne()->setImage(kit::Image::named(pictures[0]));
    imageViewTwo()->setImage(kit::Image::named(pictures[1]));
    imageViewThree()->setImage(kit::Image::named(pictures[2]));
  }
  m_pages = {imageViewOne(), imageViewTwo(), imageViewThree()};
  scroll->setContentSize(kit::Size{3 * w, h});
  startAnimationBtn()->setFrame(kit::Rect(2 * w, 0, w, h));
  scroll->addSubview(startAnimationBtn());
}

StartAnimationView::StartAnimationView(OlderLayout, const kit::Rect& frame) : kit::View(frame) {
  const kit::Rect screen = kit::Screen::mainBounds();
  const double height = screen.height();
  const char* launch = height == 568 ? "Default-568" : height == 667 ? "Default-6" : height == 736 ? "Default-6p" : "Default";
  bgView()->setFrame(kit::Rect(0, 0, screen.width(), height));
  bgView()->setImage(kit::Image::named(launch));
  addSubview(bgView());
  // Placed outside the screen; nothing moves them in.
  imageViewOne()->setFrame(kit::Rect(screen.width(), 71, 128, 70));
  imageViewThree()->setFrame(kit::Rect(-153, 93, 140, 60));
  imageViewTwo()->setFrame(kit::Rect((screen.width() - 180) / 2, height, 180, 180));
}

std::shared_ptr<kit::ScrollView> StartAnimationView::startAnimationScrollView() {
  if (!m_scrollView) {
    m_scrollView = std::make_shared<kit::ScrollView>();
    m_scrollView->setBackgroundColor(kit::Color::whiteColor());
    m_scrollView->setPagingEnabled(true);
    addSubview(m_scrollView);
  }
  return m_scrollView;
}

std::shared_ptr<kit::Button> StartAnimationView::startAnimationBtn() {
  if (!m_button) {
    m_button = std::make_shared<kit::Button>();
    m_button->setBackgroundColor(kit::Color::clear());
    m_button->setAccessibilityLabel("startAnimationBtn");
    // The button lives inside this view, so the plain pointer outlives every tap.
    m_button->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { startAnimationBtnAction(); });
  }
  return m_button;
}

namespace {
std::shared_ptr<kit::ImageView> placeholderPage(const char* name) {
  auto view = std::make_shared<kit::ImageView>();
  view->setImage(kit::Image::named(name));
  return view;
}
}  // namespace

std::shared_ptr<kit::ImageView> StartAnimationView::imageViewOne() {
  if (!m_imageViewOne) m_imageViewOne = placeholderPage("tutorial_placeholder_one");
  return m_imageViewOne;
}
std::shared_ptr<kit::ImageView> StartAnimationView::imageViewTwo() {
  if (!m_imageViewTwo) m_imageViewTwo = placeholderPage("tutorial_placeholder_two");
  return m_imageViewTwo;
}
std::shared_ptr<kit::ImageView> StartAnimationView::imageViewThree() {
  if (!m_imageViewThree) m_imageViewThree = placeholderPage("tutorial_placeholder_three");
  return m_imageViewThree;
}
std::shared_ptr<kit::ImageView> StartAnimationView::bgView() {
  if (!m_bgView) m_bgView = std::make_shared<kit::ImageView>();
  return m_bgView;
}

void StartAnimationView::startAnimationBtnAction() {
  auto keep = shared_from_this();
  setHidden(true);
  if (auto delegate = m_delegate.lock()) delegate->startAnimationBtnActionStartAnimationViewDelegate(*this);
}

}  // namespace hl
