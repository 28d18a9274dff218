#include "kit/render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/image/Bitmap.h"
#include "kit/image/ImageCodec.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/RichTextInput.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit::render {
namespace {

// #66CCFF
constexpr Rgba kBar{0x66, 0xCC, 0xFF, 255};

Options atOnePixel() {
  Options options;
  options.scale = 1.0;
  return options;
}

bool near(Rgba a, Rgba b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

// A screen-like tree: a white root, a 64-point bar in #66CCFF with a white centred
// title, and a clipping box whose child sticks out of it.
struct Tree {
  std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 100, 120));
  std::shared_ptr<View> bar = std::make_shared<View>(Rect(0, 0, 100, 64));
  std::shared_ptr<Label> title = std::make_shared<Label>(Rect(0, 20, 100, 44));
  std::shared_ptr<View> box = std::make_shared<View>(Rect(10, 70, 40, 40));
  std::shared_ptr<View> inner = std::make_shared<View>(Rect(20, 20, 60, 60));

  Tree() {
    root->setBackgroundColor(Color::whiteColor());
    bar->setBackgroundColor(Color::rgb255(0x66, 0xCC, 0xFF));
    title->setText("标题");
    title->setFont(Font::boldSystem(18));
    title->setTextColor(Color::whiteColor());
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    box->setClipsToBounds(true);
    inner->setBackgroundColor(Color::rgba(1, 0, 0));
    box->addSubview(inner);
    root->addSubview(bar);
    root->addSubview(box);
  }
};

// The mean column of the dark pixels in rows [top, bottom) of a picture.
double darkColumnForRendererTest(const Picture& picture, int top, int bottom) {
  double sum = 0;
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y).r < 100) {
        sum += x;
        ++count;
      }
  return count ? sum / count : -1;
}

TEST(RendererTest, AnItalicFontSlantsItsLetters) {
  // Upright bars drawn in each face: the italic one leans right, so its ink lies
  // further right at the top of the line than at the bottom.
  auto lean = [](const Font& font) {
    auto root = std::make_shared<View>(Rect(0, 0, 120, 60));
    root->setBackgroundColor(Color::whiteColor());
    auto label = std::make_shared<Label>(Rect(10, 0, 100, 60));
    label->setText("llll");
    label->setFont(font);
    label->setTextColor(Color::black());
    root->addSubview(label);
    Renderer renderer;
    Picture p = renderer.drawView(*root, atOnePixel());
    return darkColumnForRendererTest(p, 0, 25) - darkColumnForRendererTest(p, 35, 60);
  };
  EXPECT_NEAR(lean(Font::system(40)), 0, 1.0);
  EXPECT_GT(lean(Font::italicSystem(40)), 2.0);
}

TEST(RendererTest, DrawsBarColourTitleAndRespectsClipping) {
  Tree tree;
  Renderer renderer;
  Picture picture = renderer.drawView(*tree.root);
  ASSERT_EQ(picture.width(), 200);
  ASSERT_EQ(picture.height(), 240);

  EXPECT_TRUE(near(picture.pixel(4, 4), kBar));
  EXPECT_TRUE(near(picture.pixel(196, 120), kBar));
  // White title pixels inside the bar, centred.
  int white = 0;
  for (int y = 40; y < 128; ++y)
    for (int x = 60; x < 140; ++x) white += near(picture.pixel(x, y), Rgba{255, 255, 255, 255}, 10);
  EXPECT_GT(white, 40);
  for (int y = 40; y < 128; ++y) EXPECT_TRUE(near(picture.pixel(10, y), kBar)) << y;

  // The red child shows inside its clipping box and nowhere outside it.
  EXPECT_TRUE(near(picture.pixel(2 * 35, 2 * 95), Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(near(picture.pixel(2 * 55, 2 * 95), Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(near(picture.pixel(2 * 35, 2 * 115), Rgba{255, 255, 255, 255}));
}

TEST(RendererTest, DrawingIsDeterministicAndLeavesTheTreeAlone) {
  Tree tree;
  Renderer first, second;
  Picture a = first.drawView(*tree.root);
  Picture b = second.drawView(*tree.root);
  Picture c = first.drawView(*tree.root);
  ASSERT_EQ(a.height(), b.height());
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
      ASSERT_EQ(a.pixel(x, y), c.pixel(x, y)) << x << "," << y;
    }
  EXPECT_EQ(tree.inner->frame(), Rect(20, 20, 60, 60));
  EXPECT_EQ(tree.title->text(), "标题");
}

TEST(RendererTest, AlphaCornersBordersAndHiddenViews) {
  auto root = std::make_shared<View>(Rect(0, 0, 50, 50));
  root->setBackgroundColor(Color::whiteColor());
  auto half = std::make_shared<View>(Rect(0, 0, 20, 20));
  half->setBackgroundColor(Color::black());
  half->setAlpha(0.5);
  auto rounded = std::make_shared<View>(Rect(25, 0, 20, 20));
  rounded->setBackgroundColor(Color::rgba(0, 0, 1));
  rounded->setCornerRadius(10);
  auto framed = std::make_shared<View>(Rect(0, 25, 20, 20));
  framed->setBorderWidth(2);
  framed->setBorderColor(Color::rgba(0, 1, 0));
  auto hidden = std::make_shared<View>(Rect(25, 25, 20, 20));
  hidden->setBackgroundColor(Color::black());
  hidden->setHidden(true);
  for (auto& v : {half, rounded, framed, hidden}) root->addSubview(v);

  Renderer renderer;
  Picture p = renderer.drawView(*root, atOnePixel());
  EXPECT_TRUE(near(p.pixel(10, 10), Rgba{128, 128, 128, 255}, 3));
  EXPECT_TRUE(near(p.pixel(35, 10), Rgba{0, 0, 255, 255}));
  EXPECT_TRUE(near(p.pixel(25, 0), Rgba{255, 255, 255, 255}));  // cut corner
  EXPECT_TRUE(near(p.pixel(0, 35), Rgba{0, 255, 0, 255}));
  EXPECT_TRUE(near(p.pixel(10, 35), Rgba{255, 255, 255, 255}));
  EXPECT_TRUE(near(p.pixel(35, 35), Rgba{255, 255, 255, 255}));
}

TEST(RendererTest, GradientLayersBlendAlongTheirLineUnderSubviewsAndInOrder) {
  // A white view with a black-to-clear horizontal fade over its left 40 points,
  // a red layer inserted below it at the right, and a green subview over the fade.
  auto root = std::make_shared<View>(Rect(0, 0, 100, 20));
  root->setBackgroundColor(Color::whiteColor());
  root->insertGradientLayer({Rect(0, 0, 40, 20), {Color::black(), Color::black().withAlpha(0)}, {0, 0.5}, {1, 0.5}}, 0);
  root->insertGradientLayer({Rect(30, 0, 70, 20), {Color::rgba(1, 0, 0)}, {0, 0.5}, {1, 0.5}}, 0);
  auto over = std::make_shared<View>(Rect(0, 10, 5, 10));
  over->setBackgroundColor(Color::rgba(0, 1, 0));
  root->addSubview(over);

  Renderer renderer;
  Picture p = renderer.drawView(*root, atOnePixel());
  EXPECT_TRUE(near(p.pixel(0, 0), Rgba{0, 0, 0, 255}, 8));        // opaque end
  EXPECT_TRUE(near(p.pixel(20, 0), Rgba{128, 128, 128, 255}, 8));  // half way
  EXPECT_TRUE(near(p.pixel(29, 0), Rgba{191, 191, 191, 255}, 8));  // mostly white still
  EXPECT_TRUE(near(p.pixel(39, 0), Rgba{252, 0, 0, 255}, 8));      // clear end, over the red layer
  EXPECT_TRUE(near(p.pixel(60, 0), Rgba{255, 0, 0, 255}));         // outside the fade
  EXPECT_TRUE(near(p.pixel(35, 0), Rgba{227, 0, 0, 255}, 8));      // the fade is drawn over the red layer
  EXPECT_TRUE(near(p.pixel(2, 15), Rgba{0, 255, 0, 255}));         // subviews cover layers

  root->removeGradientLayers();
  Picture plain = renderer.drawView(*root, atOnePixel());
  EXPECT_TRUE(near(plain.pixel(0, 0), Rgba{255, 255, 255, 255}));
}

TEST(RendererTest, MissingImageIsANeutralPlaceholderOfItsSize) {
  auto root = std::make_shared<View>(Rect(0, 0, 60, 60));
  root->setBackgroundColor(Color::whiteColor());
  auto imageView = std::make_shared<ImageView>(Image::named("no-such-picture"));
  imageView->setFrame(Rect(0, 0, 60, 60));
  imageView->setContentMode(ContentMode::Center);
  root->addSubview(imageView);
  Renderer renderer;
  Picture p = renderer.drawView(*root, atOnePixel());
  const Rgba inside = p.pixel(30, 25);
  EXPECT_EQ(inside.r, inside.g);
  EXPECT_EQ(inside.g, inside.b);
  EXPECT_LT(inside.r, 250);
  EXPECT_GT(inside.r, 150);
  // 20 × 20 placeholder centred: the corner of the view stays white.
  EXPECT_TRUE(near(p.pixel(5, 5), Rgba{255, 255, 255, 255}));
}

TEST(RendererTest, TextFieldShowsPlaceholderAndSecureBullets) {
  auto field = std::make_shared<TextField>(Rect(0, 0, 200, 40));
  field->setBackgroundColor(Color::whiteColor());
  field->setPlaceholder("请输入密码");
  Renderer renderer;
  Picture empty = renderer.drawView(*field);
  field->setSecureTextEntry(true);
  field->setText("abc");
  Picture secure = renderer.drawView(*field);
  int differing = 0, dark = 0;
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x) {
      differing += !(empty.pixel(x, y) == secure.pixel(x, y));
      dark += secure.pixel(x, y).r < 80;
    }
  EXPECT_GT(differing, 50);
  EXPECT_GT(dark, 20);
}

TEST(RendererTest, WritesAPngOfThePictureSize) {
  Tree tree;
  Renderer renderer;
  std::string path = paths::tmp() + "/tree.png";
  ASSERT_TRUE(renderer.drawView(*tree.root).writePNG(path));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto info = image::probe(bytes);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 200);
  EXPECT_EQ(info->height, 240);
}

}  // namespace
}  // namespace kit::render

namespace kit::render {
namespace {

// Rows coloured by index, to see which rows a scrolled table shows.
class ColouredRows : public TableViewDataSource {
 public:
  int numberOfRowsInSection(TableView&, int) override { return 20; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    cell->setBackgroundColor(indexPath.row % 2 ? Color::rgba(1, 0, 0) : Color::rgba(0, 0, 1));
    return cell;
  }
};

class ScreenDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    Application::shared().reset();
    Keyboard::reset();
    root = std::make_shared<ViewController>();
    window = std::make_shared<Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    root->view()->setBackgroundColor(Color::whiteColor());
  }
  void TearDown() override {
    AlertView::removeAll();
    Keyboard::reset();
    Application::shared().reset();
  }
  std::shared_ptr<ViewController> root;
  std::shared_ptr<Window> window;
};

TEST_F(ScreenDrawingTest, TableShowsTheRowsAtItsScrollOffset) {
  auto rows = std::make_shared<ColouredRows>();
  auto table = std::make_shared<TableView>(Rect(0, 100, 320, 200));
  table->setSeparatorStyle(TableViewSeparatorStyle::None);
  table->setDataSource(rows);
  root->view()->addSubview(table);
  window->layoutPass();
  Renderer renderer;
  Options options;
  options.scale = 1;
  options.drawStatusBar = false;
  Picture before = renderer.drawScreen(options);
  EXPECT_TRUE(near(before.pixel(160, 110), Rgba{0, 0, 255, 255}));  // row 0
  EXPECT_TRUE(near(before.pixel(160, 154), Rgba{255, 0, 0, 255}));  // row 1

  table->setContentOffset({0, 44});
  window->layoutPass();
  Picture after = renderer.drawScreen(options);
  EXPECT_TRUE(near(after.pixel(160, 110), Rgba{255, 0, 0, 255}));  // row 1 at the top now
  EXPECT_TRUE(near(after.pixel(160, 95), Rgba{255, 255, 255, 255}));
}

TEST_F(ScreenDrawingTest, AlertDimsTheScreenAndTheKeyboardComesWithAField) {
  auto field = std::make_shared<TextField>(Rect(20, 100, 280, 40));
  field->setBackgroundColor(Color::whiteColor());
  root->view()->addSubview(field);
  Renderer renderer;
  Options options;
  options.scale = 1;
  Picture plain = renderer.drawScreen(options);
  EXPECT_TRUE(near(plain.pixel(160, 500), Rgba{255, 255, 255, 255}));

  ASSERT_TRUE(field->becomeFirstResponder());
  Picture typing = renderer.drawScreen(options);
  const Rect keyboard = Keyboard::shownFrame();
  EXPECT_FALSE(near(typing.pixel(2, static_cast<int>(keyboard.y()) + 2), Rgba{255, 255, 255, 255}));
  field->resignFirstResponder();

  auto alert = std::make_shared<AlertView>("提示", "请输入账号", std::weak_ptr<AlertViewDelegate>{}, "确认");
  alert->show();
  window->layoutPass();
  alert->alertWindow()->layoutPass();
  Picture alerted = renderer.drawScreen(options);
  Rgba dimmed = alerted.pixel(5, 500);
  EXPECT_LT(dimmed.r, 200);
  EXPECT_EQ(dimmed.r, dimmed.b);
  // The alert's own panel is light.
  const Point centre = alert->convertToWindow({alert->frame().width() / 2, 5});
  EXPECT_GT(alerted.pixel(static_cast<int>(centre.x), static_cast<int>(centre.y)).r, 230);
}

// A responder that opens a picker with a bar above it in the keyboard's place.
class PickerOwner : public View {
 public:
  using View::View;
  bool canBecomeFirstResponder() const override { return true; }
  std::shared_ptr<View> inputView() const override { return picker; }
  std::shared_ptr<View> inputAccessoryView() const override { return bar; }
  std::shared_ptr<View> picker;
  std::shared_ptr<View> bar;
};

TEST_F(ScreenDrawingTest, InputViewIsDrawnInTheKeyboardsPlaceWithItsBarAbove) {
  auto owner = std::make_shared<PickerOwner>(Rect(10, 100, 100, 40));
  owner->picker = std::make_shared<View>(Rect(0, 0, 320, 216));
  owner->picker->setBackgroundColor(Color::rgba(0, 0.5, 0));
  owner->bar = std::make_shared<View>(Rect(0, 0, 320, 44));
  owner->bar->setBackgroundColor(Color::rgba(1, 0, 0));
  root->view()->addSubview(owner);
  Renderer renderer;
  Options options;
  options.scale = 1;
  options.drawStatusBar = false;
  const Rgba white{255, 255, 255, 255}, green{0, 128, 0, 255}, red{255, 0, 0, 255};

  ASSERT_TRUE(owner->becomeFirstResponder());
  window->layoutPass();
  Picture up = renderer.drawScreen(options);
  // Keys 352…568 (all picker, no keys drawn over it), the bar 308…352, the screen above.
  for (int y : {353, 460, 567}) EXPECT_TRUE(near(up.pixel(160, y), green)) << y;
  for (int x : {1, 318}) EXPECT_TRUE(near(up.pixel(x, 400), green)) << x;
  for (int y : {309, 350}) EXPECT_TRUE(near(up.pixel(160, y), red)) << y;
  EXPECT_TRUE(near(up.pixel(160, 306), white));

  ASSERT_TRUE(owner->resignFirstResponder());
  Picture down = renderer.drawScreen(options);
  for (int y : {330, 460}) EXPECT_TRUE(near(down.pixel(160, y), white)) << y;
}

TEST_F(ScreenDrawingTest, StatusBarTextFollowsItsStyleAndHiding) {
  Renderer renderer;
  Options options;
  options.scale = 1;
  auto darkPixels = [&](const Picture& p) {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 320; ++x) n += p.pixel(x, y).r < 100;
    return n;
  };
  EXPECT_GT(darkPixels(renderer.drawScreen(options)), 20);
  Application::shared().setStatusBarHidden(true);
  EXPECT_EQ(darkPixels(renderer.drawScreen(options)), 0);
}

}  // namespace
}  // namespace kit::render

namespace kit::render {
namespace {

TEST(RendererTextTest, CompositionIsShownOnlyInTheFieldBeingEdited) {
  auto field = std::make_shared<TextField>(Rect(0, 0, 200, 40));
  field->setBackgroundColor(Color::whiteColor());
  Renderer renderer;
  Options composing;
  composing.markedText = "ni";
  Picture idle = renderer.drawView(*field, composing);
  Picture plain = renderer.drawView(*field);
  for (int y = 0; y < idle.height(); ++y)
    for (int x = 0; x < idle.width(); ++x) ASSERT_EQ(idle.pixel(x, y), plain.pixel(x, y));
}

TEST(RendererTextTest, ShrinkingLabelKeepsItsTextInside) {
  auto label = std::make_shared<Label>(Rect(0, 0, 60, 30));
  label->setBackgroundColor(Color::whiteColor());
  label->setText("一二三四五六七八九十");
  label->setLineBreakMode(LineBreak::Clip);
  Renderer renderer;
  auto inkAt = [](const Picture& p, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = x0; x < x1; ++x) n += p.pixel(x, y).r < 128;
    return n;
  };
  Picture clipped = renderer.drawView(*label);
  label->setAdjustsFontSizeToFitWidth(true);
  Picture shrunk = renderer.drawView(*label);
  // Shrunk, the last characters reach the right edge; the ink overall is less.
  EXPECT_GT(inkAt(shrunk, 110, 120), 0);
  EXPECT_LT(inkAt(shrunk, 0, 120), inkAt(clipped, 0, 120));
}

// A one-line label whose font is taller than its rectangle (a 13-point row holding a
// 14-point title) shows its whole line centred on the rectangle, over its edges, and
// is still cut at its sides.
TEST(RendererTextTest, LabelTallerThanItsRectangleIsDrawnWholeAndCentred) {
  auto root = std::make_shared<View>(Rect(0, 0, 60, 60));
  root->setBackgroundColor(Color::whiteColor());
  auto label = std::make_shared<Label>(Rect(10, 25, 40, 8));
  label->setFont(Font::system(20));
  label->setText("评论(4)评论(4)评论(4)");
  root->addSubview(label);
  Picture picture = Renderer().drawView(*root, atOnePixel());
  auto inkIn = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += picture.pixel(x, y).r < 128;
    return n;
  };
  const int above = inkIn(10, 50, 0, 25), inside = inkIn(10, 50, 25, 33), below = inkIn(10, 50, 33, 60);
  EXPECT_GT(inside, 0);
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
  // Centred: about as much of the line above the rectangle as below it.
  EXPECT_LT(std::abs(above - below), (above + below) / 2);
  // The line is wider than the label: nothing beyond its sides.
  EXPECT_EQ(inkIn(0, 10, 0, 60) + inkIn(50, 60, 0, 60), 0);
}

}  // namespace
}  // namespace kit::render

namespace kit::render {
namespace {

TEST(RendererImageTest, PicturesFitByContentModeAndClipOnlyWhenAsked) {
  // A 40 × 20 red picture in a 20 × 20 view at (10, 10).
  auto picture = Image::withBitmap(Bitmap::filled(40, 20, Rgba{255, 0, 0, 255}), Size{40, 20});
  auto root = std::make_shared<View>(Rect(0, 0, 40, 40));
  root->setBackgroundColor(Color::whiteColor());
  auto imageView = std::make_shared<ImageView>(Rect(10, 10, 20, 20));
  imageView->setImage(picture);
  root->addSubview(imageView);
  Renderer renderer;
  const Rgba red{255, 0, 0, 255}, white{255, 255, 255, 255};

  imageView->setContentMode(ContentMode::ScaleAspectFit);  // 20 × 10, centred
  Picture fit = renderer.drawView(*root, atOnePixel());
  EXPECT_TRUE(near(fit.pixel(20, 20), red));
  EXPECT_TRUE(near(fit.pixel(20, 12), white));

  imageView->setContentMode(ContentMode::Center);  // 40 × 20 overflowing sideways
  Picture overflowing = renderer.drawView(*root, atOnePixel());
  EXPECT_TRUE(near(overflowing.pixel(2, 20), red));
  imageView->setClipsToBounds(true);
  Picture clipped = renderer.drawView(*root, atOnePixel());
  EXPECT_TRUE(near(clipped.pixel(2, 20), white));
  EXPECT_TRUE(near(clipped.pixel(12, 20), red));
}

constexpr Rgba kWhiteForCaps{255, 255, 255, 255};

// A stretchable picture whose caps are larger than the place it fills (a 35-point button
// with 40-point caps) keeps its edges and stays inside the place.
TEST(RendererImageTest, CapsLargerThanThePlaceAreCutToHalfOfIt) {
  // 40 × 40: a red band 4 high at the top and a blue one at the bottom, green between.
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const Rgba c = y < 4 ? Rgba{255, 0, 0, 255} : y >= 36 ? Rgba{0, 0, 255, 255} : Rgba{0, 255, 0, 255};
      bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    }
  auto picture = Image::withBitmap(Bitmap::make(40, 40, bytes), Size{40, 40})->resizable(EdgeInsets{30, 10, 30, 10});
  auto root = std::make_shared<View>(Rect(0, 0, 60, 60));
  root->setBackgroundColor(Color::whiteColor());
  auto imageView = std::make_shared<ImageView>(Rect(10, 20, 40, 20));
  imageView->setImage(picture);
  root->addSubview(imageView);
  Renderer renderer;
  Picture p = renderer.drawView(*root, atOnePixel());
  const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  EXPECT_TRUE(near(p.pixel(30, 21), red));    // the top edge, unscaled
  EXPECT_TRUE(near(p.pixel(30, 38), blue));   // the bottom edge, unscaled
  EXPECT_TRUE(near(p.pixel(30, 30), Rgba{0, 255, 0, 255}));
  EXPECT_TRUE(near(p.pixel(30, 17), white));  // nothing above the place
  EXPECT_TRUE(near(p.pixel(30, 42), white));  // nor below it
}

// The purchase screen's "确认": a 44-point button's background, a 35-point picture whose
// caps ({40, 26, 40, 26}) are larger than both. The caps shrink to fit and meet: no row of
// the button is left undrawn.
TEST(RendererImageTest, CapsLargerThanPictureAndPlaceMeetWithoutAGap) {
  // 60 × 35: red at the top, blue at the bottom, green between.
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 60; ++x) {
      const Rgba c = y < 3 ? Rgba{255, 0, 0, 255} : y >= 32 ? Rgba{0, 0, 255, 255} : Rgba{0, 255, 0, 255};
      bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    }
  auto picture = Image::withBitmap(Bitmap::make(60, 35, bytes), Size{60, 35})->resizable(EdgeInsets{40, 26, 40, 26});
  struct Case {
    double width, height;
  };
  for (const Case c : {Case{200, 44}, Case{200, 35}, Case{200, 30}, Case{40, 44}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    auto root = std::make_shared<View>(Rect(0, 0, c.width + 20, c.height + 20));
    root->setBackgroundColor(Color::whiteColor());
    auto background = std::make_shared<ImageView>(Rect(10, 10, c.width, c.height));
    background->setImage(picture);
    root->addSubview(background);
    Renderer renderer;
    Picture p = renderer.drawView(*root, atOnePixel());
    const int last = 10 + static_cast<int>(c.height) - 1;
    for (int x : {12, 10 + static_cast<int>(c.width) / 2, 10 + static_cast<int>(c.width) - 3}) {
      for (int y = 10; y <= last; ++y) EXPECT_FALSE(near(p.pixel(x, y), kWhiteForCaps, 40)) << x << "," << y;
      EXPECT_TRUE(near(p.pixel(x, 10), Rgba{255, 0, 0, 255}, 40)) << x;     // the top edge
      EXPECT_TRUE(near(p.pixel(x, last), Rgba{0, 0, 255, 255}, 40)) << x;  // the bottom edge
      EXPECT_TRUE(near(p.pixel(x, 8), kWhiteForCaps)) << x;                // nothing above
      EXPECT_TRUE(near(p.pixel(x, last + 2), kWhiteForCaps)) << x;         // nor below
    }
  }
}

// --- What views draw themselves ---------------------------------------------------------

// A view whose own drawing a test chooses.
class DrawingView : public View {
 public:
  using View::View;
  std::function<void(GraphicsContext&, const Rect&)> drawing;
  void draw(GraphicsContext& context, const Rect& rect) const override {
    if (drawing) drawing(context, rect);
  }
};

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kGreen{0, 255, 0, 255};

// A white 60 × 60 root holding a blue 40 × 30 view at (10, 10) that fills a red band
// four points high, ten points down, across its width.
struct BandTree {
  std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 60, 60));
  std::shared_ptr<DrawingView> view = std::make_shared<DrawingView>(Rect(10, 10, 40, 30));

  BandTree() {
    root->setBackgroundColor(Color::whiteColor());
    view->setBackgroundColor(Color::rgba(0, 0, 1));
    view->drawing = [](GraphicsContext& context, const Rect& rect) {
      context.fillRect(Rect(rect.x(), rect.y() + 10, rect.width(), 4), Color::rgba(1, 0, 0));
    };
    root->addSubview(view);
  }

  Picture draw() {
    Renderer renderer;
    return renderer.drawView(*root, atOnePixel());
  }
};

TEST(RendererCustomDrawingTest, ABandLandsOverTheBackgroundAndUnderTheSubviews) {
  BandTree tree;
  auto cover = std::make_shared<View>(Rect(30, 0, 5, 30));
  cover->setBackgroundColor(Color::rgba(0, 1, 0));
  tree.view->addSubview(cover);
  Picture p = tree.draw();
  for (int x : {11, 25, 39, 49}) {
    EXPECT_TRUE(near(p.pixel(x, 19), kBlue)) << x;
    EXPECT_TRUE(near(p.pixel(x, 20), kRed)) << x;
    EXPECT_TRUE(near(p.pixel(x, 23), kRed)) << x;
    EXPECT_TRUE(near(p.pixel(x, 24), kBlue)) << x;
  }
  EXPECT_TRUE(near(p.pixel(42, 21), kGreen));  // the subview covers the band
  EXPECT_TRUE(near(p.pixel(5, 21), kWhite));
  EXPECT_TRUE(near(p.pixel(55, 21), kWhite));
}

TEST(RendererCustomDrawingTest, ClippedByAncestorsAndTheViewsOwnBoundsAndFadedWithIt) {
  BandTree tree;
  // Wider than the view: what falls outside its bounds is never shown.
  tree.view->drawing = [](GraphicsContext& context, const Rect& rect) {
    context.fillRect(Rect(-20, 10, rect.width() + 40, 4), Color::rgba(1, 0, 0));
    context.strokeLine({-20, 25}, {rect.width() + 20, 25}, Color::rgba(0, 1, 0), 2);
  };
  Picture own = tree.draw();
  EXPECT_TRUE(near(own.pixel(11, 21), kRed));
  EXPECT_TRUE(near(own.pixel(5, 21), kWhite));
  EXPECT_TRUE(near(own.pixel(55, 21), kWhite));
  EXPECT_TRUE(near(own.pixel(30, 35), kGreen));
  EXPECT_TRUE(near(own.pixel(5, 35), kWhite));

  // A clipping box that shows only the view's left half.
  auto box = std::make_shared<View>(Rect(0, 0, 30, 60));
  box->setClipsToBounds(true);
  tree.root->addSubview(box);
  box->addSubview(tree.view);
  Picture clipped = tree.draw();
  EXPECT_TRUE(near(clipped.pixel(25, 21), kRed));
  EXPECT_TRUE(near(clipped.pixel(35, 21), kWhite));
  EXPECT_TRUE(near(clipped.pixel(35, 35), kWhite));

  // Half transparent: the band and the background both mix with the white below.
  tree.view->setAlpha(0.5);
  Picture faded = tree.draw();
  EXPECT_TRUE(near(faded.pixel(20, 21), Rgba{255, 128, 128, 255}));
  EXPECT_TRUE(near(faded.pixel(20, 15), Rgba{128, 128, 255, 255}));
}

TEST(RendererCustomDrawingTest, DrawsInTheBoundsCoordinatesAndPlacesImages) {
  BandTree tree;
  Rect given;
  tree.view->drawing = [&given](GraphicsContext& context, const Rect& rect) {
    given = rect;
    context.fillRect(Rect(0, 10, rect.width(), 4), Color::rgba(1, 0, 0));
    context.drawImage(Image::named("no-such-picture"), Rect(20, 0, 10, 8));
  };
  tree.view->setBounds(Rect(0, 5, 40, 30));  // scrolled down by five points
  Picture p = tree.draw();
  EXPECT_EQ(given, Rect(0, 5, 40, 30));
  EXPECT_TRUE(near(p.pixel(15, 15), kRed));
  EXPECT_TRUE(near(p.pixel(15, 20), kBlue));
  // The image's rectangle moved up with the drawing and lost its top five points.
  const Rgba panel = p.pixel(35, 11);
  EXPECT_EQ(panel.r, panel.g);
  EXPECT_EQ(panel.g, panel.b);
  EXPECT_GT(panel.r, 150);
  EXPECT_LT(panel.r, 250);
  EXPECT_TRUE(near(p.pixel(35, 14), kBlue));
  EXPECT_TRUE(near(p.pixel(35, 8), kWhite));
}

// A red quarter disc, a blue ellipse casting a soft shadow downwards, and a black
// "W" centred in the width: what the later charts draw with.
void drawShapesForRendererTest(GraphicsContext& context) {
  Path quarter;
  quarter.moveTo({20, 20});
  quarter.addArc({20, 20}, 15, 0, std::numbers::pi / 2, true);
  quarter.closePath();
  context.fillPath(quarter, Color::rgba(1, 0, 0));
  context.setShadow({Size(0, 6), 2, Color::rgba(0, 0, 0, 0.5)});
  context.fillEllipse(Rect(50, 5, 30, 20), Color::rgba(0, 0, 1));
  context.clearShadow();
  context.fillRect(Rect(90, 5, 20, 20), Color::rgba(0, 1, 0));  // no shadow any more
  context.drawText(AttributedString("W"), Font::boldSystem(20), Color::black(), Rect(0, 34, 120, 26),
                   TextLayout{TextAlignment::Center, LineBreak::CharWrap});
}

TEST(RendererCustomDrawingTest, ArcsEllipsesShadowsAndCentredTextLandWhereAsked) {
  auto root = std::make_shared<View>(Rect(0, 0, 120, 60));
  root->setBackgroundColor(Color::whiteColor());
  auto view = std::make_shared<DrawingView>(Rect(0, 0, 120, 60));
  view->drawing = [](GraphicsContext& context, const Rect&) { drawShapesForRendererTest(context); };
  root->addSubview(view);
  Renderer renderer;
  Picture p = renderer.drawView(*root, atOnePixel());

  // The arc turns clockwise on the screen from +x to +y: the bottom right quarter.
  EXPECT_TRUE(near(p.pixel(28, 28), kRed));
  for (auto [x, y] : {std::pair{12, 12}, std::pair{28, 12}, std::pair{12, 28}, std::pair{33, 33}})
    EXPECT_TRUE(near(p.pixel(x, y), kWhite)) << x << "," << y;

  EXPECT_TRUE(near(p.pixel(65, 15), kBlue));
  EXPECT_TRUE(near(p.pixel(46, 15), kWhite));  // beside the ellipse, above its shadow
  // Below the ellipse its shadow darkens the white, softly at the far edge.
  const Rgba under = p.pixel(65, 28);
  EXPECT_LT(under.r, 200);
  EXPECT_EQ(under.r, under.b);
  const Rgba edge = p.pixel(65, 32);
  EXPECT_GT(edge.r, under.r);
  EXPECT_LT(edge.r, 255);
  EXPECT_TRUE(near(p.pixel(65, 36), kWhite, 4) || p.pixel(65, 36).r > edge.r);
  // The square after clearShadow casts none.
  EXPECT_TRUE(near(p.pixel(100, 15), kGreen));
  EXPECT_TRUE(near(p.pixel(100, 28), kWhite));

  // The letter stands in the middle of its 120-point line.
  int darkLeft = 0, darkMiddle = 0, darkRight = 0;
  for (int y = 34; y < 60; ++y)
    for (int x = 0; x < 120; ++x) {
      if (p.pixel(x, y).r > 100) continue;
      (x < 45 ? darkLeft : x < 75 ? darkMiddle : darkRight)++;
    }
  EXPECT_EQ(darkLeft, 0);
  EXPECT_GT(darkMiddle, 10);
  EXPECT_EQ(darkRight, 0);
}

// A ring that clears its rectangle before it draws (the roll call's chart, the
// evaluation circle) clears its own drawing only: the panel under it shows through
// the corners and its hole.
TEST(RendererCustomDrawingTest, ClearingErasesOnlyTheViewsOwnDrawing) {
  auto root = std::make_shared<View>(Rect(0, 0, 60, 60));
  root->setBackgroundColor(Color::whiteColor());
  auto panel = std::make_shared<View>(Rect(5, 5, 50, 50));
  panel->setBackgroundColor(Color::rgba(1, 0, 0));
  root->addSubview(panel);
  auto ring = std::make_shared<DrawingView>(Rect(5, 5, 40, 40));
  ring->setBackgroundColor(Color::clear());
  ring->drawing = [](GraphicsContext& context, const Rect& rect) {
    context.fillRect(rect, Color::rgba(0, 1, 0));  // drawn, then cleared
    context.clearRect(rect);
    context.fillEllipse(rect, Color::rgba(0, 0, 1));
    context.clearRect(Rect(rect.midX() - 2, rect.midY() - 2, 4, 4));  // a hole in its own disc
  };
  panel->addSubview(ring);
  Renderer renderer;
  Picture p = renderer.drawView(*root, atOnePixel());
  EXPECT_TRUE(near(p.pixel(12, 12), kRed));   // a corner of the ring: the panel
  EXPECT_TRUE(near(p.pixel(30, 18), kBlue));  // the disc
  EXPECT_TRUE(near(p.pixel(30, 30), kRed));   // the disc's hole shows the panel too
  EXPECT_TRUE(near(p.pixel(2, 2), kWhite));
}

// At ten pixels a point the band tree's view is a layer of 400 x 300 pixels, as large
// as a web page's on a screen; it shows what it shows at one pixel a point, point for
// point, and nothing of a frame drawn before it.
TEST(RendererCustomDrawingTest, ALargeViewDrawsAsASmallOneAndKeepsNothingOfTheFrameBefore) {
  const std::vector<std::pair<const char*, std::function<void(BandTree&)>>> scenes = {
      {"under a subview",
       [](BandTree& tree) {
         auto cover = std::make_shared<View>(Rect(30, 0, 5, 30));
         cover->setBackgroundColor(Color::rgba(0, 1, 0));
         tree.view->addSubview(cover);
       }},
      {"wider than itself, in a clipping box",
       [](BandTree& tree) {
         tree.view->drawing = [](GraphicsContext& context, const Rect& rect) {
           context.fillRect(Rect(-20, 10, rect.width() + 40, 4), Color::rgba(1, 0, 0));
           context.strokeLine({-20, 25}, {rect.width() + 20, 25}, Color::rgba(0, 1, 0), 2);
         };
         auto box = std::make_shared<View>(Rect(0, 0, 30, 60));
         box->setClipsToBounds(true);
         tree.root->addSubview(box);
         box->addSubview(tree.view);
       }},
      {"half transparent", [](BandTree& tree) { tree.view->setAlpha(0.5); }},
      {"scrolled", [](BandTree& tree) { tree.view->setBounds(Rect(0, 5, 40, 30)); }},
      {"cleared in part",
       [](BandTree& tree) {
         tree.view->drawing = [](GraphicsContext& context, const Rect& rect) {
           context.fillRect(rect, Color::rgba(1, 0, 0));
           context.clearRect(Rect(5, 5, 10, 10));
         };
       }},
      {"turned a quarter",
       [](BandTree& tree) { tree.view->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2)); }},
  };
  Options large;
  large.scale = 10;
  for (const auto& [name, scene] : scenes) {
    BandTree tree;
    scene(tree);
    Renderer renderer;
    Picture small = renderer.drawView(*tree.root, atOnePixel());
    // At nine the frame and the layer take the pixels the frame at ten let go.
    for (int scale : {10, 9}) {
      Options options;
      options.scale = scale;
      Picture big = renderer.drawView(*tree.root, options);
      ASSERT_EQ(big.width(), 60 * scale) << name;
      int differing = 0;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
          if (!near(small.pixel(x, y), big.pixel(scale * x + scale / 2, scale * y + scale / 2), 3)) ++differing;
      EXPECT_EQ(differing, 0) << name << " at " << scale;
    }
  }

  // A frame filled red, then one whose view draws only its band over a clear root.
  BandTree tree;
  Renderer renderer;
  tree.view->drawing = [](GraphicsContext& context, const Rect& rect) {
    context.fillRect(rect, Color::rgba(1, 0, 0));
  };
  tree.root->setBackgroundColor(Color::rgba(1, 0, 0));
  { Picture before = renderer.drawView(*tree.root, large); }
  tree.root->setBackgroundColor(Color::clear());
  tree.view->setBackgroundColor(Color::clear());
  tree.view->drawing = [](GraphicsContext& context, const Rect& rect) {
    context.fillRect(Rect(rect.x(), rect.y() + 10, rect.width(), 4), Color::rgba(0, 0, 1));
  };
  Picture after = renderer.drawView(*tree.root, large);
  EXPECT_EQ(after.pixel(50, 50).a, 0);     // the root
  EXPECT_EQ(after.pixel(250, 150).a, 0);   // the view above its band
  EXPECT_TRUE(near(after.pixel(250, 215), kBlue));
}

TEST(RendererCustomDrawingTest, TheRecorderKeepsShapesShadowAndTextWithTheirParameters) {
  DrawingRecorder recorder;
  drawShapesForRendererTest(recorder);
  ASSERT_EQ(recorder.operations().size(), 6u);

  const auto paths = recorder.all<DrawingRecorder::FilledPath>();
  ASSERT_EQ(paths.size(), 1u);
  const auto& arc = paths[0].path.elements();
  ASSERT_EQ(arc.size(), 3u);
  EXPECT_EQ(arc[1].kind, Path::Kind::Arc);
  EXPECT_EQ(arc[1].point, Point(20, 20));
  EXPECT_EQ(arc[1].radius, 15);
  EXPECT_DOUBLE_EQ(arc[1].endAngle, std::numbers::pi / 2);
  EXPECT_TRUE(arc[1].clockwise);
  EXPECT_EQ(arc[2].kind, Path::Kind::Close);

  const auto shadows = recorder.all<DrawingRecorder::ShadowChange>();
  ASSERT_EQ(shadows.size(), 2u);
  EXPECT_TRUE(shadows[0].on);
  EXPECT_EQ(shadows[0].shadow.offset, Size(0, 6));
  EXPECT_EQ(shadows[0].shadow.blur, 2);
  EXPECT_FALSE(shadows[1].on);
  ASSERT_EQ(recorder.all<DrawingRecorder::Ellipse>().size(), 1u);
  EXPECT_EQ(recorder.all<DrawingRecorder::Ellipse>()[0].rect, Rect(50, 5, 30, 20));
  EXPECT_TRUE(std::holds_alternative<DrawingRecorder::ShadowChange>(recorder.operations()[1]));
  EXPECT_TRUE(std::holds_alternative<DrawingRecorder::Ellipse>(recorder.operations()[2]));

  const auto texts = recorder.all<DrawingRecorder::Text>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].string, "W");
  EXPECT_EQ(texts[0].rect, Rect(0, 34, 120, 26));
  EXPECT_EQ(texts[0].layout.alignment, TextAlignment::Center);
  EXPECT_EQ(texts[0].layout.lineBreak, LineBreak::CharWrap);
  EXPECT_EQ(texts[0].font, Font::boldSystem(20));
}

TEST_F(ScreenDrawingTest, ARichTextInputShowsItsPictureWhereItsTextMakesRoom) {
  // "a", a red picture, "b": the picture fills its box and the letters stand on
  // either side of it, the "b" moved on by the picture's width.
  const Font font = Font::system(18);
  auto field = std::make_shared<RichTextInput>(Rect(0, 100, 200, 40));
  field->setFont(font);
  root->view()->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("a");
  ASSERT_TRUE(field->insertImage(Image::withBitmap(Bitmap::filled(18, 18, kRed), Size{18, 18}), Size{18, 18}));
  field->insertText("b");
  DrawingRecorder recorder;
  field->draw(recorder, field->bounds());
  const auto drawn = recorder.all<DrawingRecorder::DrawnImage>();
  ASSERT_EQ(drawn.size(), 1u);
  const Rect box = drawn[0].rect;

  Renderer renderer;
  const Picture p = renderer.drawView(*field, atOnePixel());
  EXPECT_TRUE(near(p.pixel(static_cast<int>(box.midX()), static_cast<int>(box.midY())), kRed));
  auto inked = [&](double fromX, double toX) {
    int count = 0;
    for (int x = static_cast<int>(fromX) + 1; x < static_cast<int>(toX) - 1; ++x)
      for (int y = static_cast<int>(box.y()) - 4; y < static_cast<int>(box.maxY()) + 4; ++y)
        count += p.pixel(x, y) != kWhite;
    return count;
  };
  const double b = measureTextExact("b", font, 0).width;
  EXPECT_GT(inked(0, box.x()), 5);                    // a
  EXPECT_GT(inked(box.maxX(), box.maxX() + b), 5);    // b
  EXPECT_EQ(inked(box.maxX() + b + 1, 200), 0);       // nothing after it
}

// --- Transforms ---------------------------------------------------------------------

// A white 100 × 100 root holding a red view (its whole size unless given) whose
// transform applies about its centre.
struct TransformTree {
  std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::shared_ptr<View> view;

  explicit TransformTree(const Rect& frame = Rect(0, 0, 100, 100)) : view(std::make_shared<View>(frame)) {
    root->setBackgroundColor(Color::whiteColor());
    view->setBackgroundColor(Color::rgba(1, 0, 0));
    root->addSubview(view);
  }
  Picture draw() {
    Renderer renderer;
    return renderer.drawView(*root, atOnePixel());
  }
};

TEST(RendererTransformTest, AViewHalvedAboutItsCentreFillsOnlyTheMiddle) {
  TransformTree tree;
  tree.view->setTransform(AffineTransform::makeScale(0.5, 0.5));
  Picture p = tree.draw();
  for (Point inside : {Point{26, 26}, Point{50, 50}, Point{73, 26}, Point{26, 73}, Point{73, 73}})
    EXPECT_TRUE(near(p.pixel(static_cast<int>(inside.x), static_cast<int>(inside.y)), kRed))
        << inside.x << "," << inside.y;
  for (Point outside : {Point{23, 50}, Point{76, 50}, Point{50, 23}, Point{50, 76}, Point{2, 2}, Point{97, 97}})
    EXPECT_TRUE(near(p.pixel(static_cast<int>(outside.x), static_cast<int>(outside.y)), kWhite))
        << outside.x << "," << outside.y;
}

TEST(RendererTransformTest, ATurnedSquareIsADiamond) {
  TransformTree tree(Rect(30, 30, 40, 40));
  Picture upright = tree.draw();
  tree.view->setTransform(AffineTransform::makeRotation(std::numbers::pi / 4));
  Picture turned = tree.draw();
  // The diamond's tips reach 28 points from the centre; its sides cut the corners.
  EXPECT_TRUE(near(upright.pixel(50, 24), kWhite));
  EXPECT_TRUE(near(turned.pixel(50, 24), kRed));
  EXPECT_TRUE(near(upright.pixel(33, 33), kRed));
  EXPECT_TRUE(near(turned.pixel(33, 33), kWhite));
  EXPECT_TRUE(near(turned.pixel(50, 50), kRed));
}

// The subtree, its clip and its border are all drawn in the transformed space.
TEST(RendererTransformTest, SubviewsClipAndBorderFollowTheTransform) {
  TransformTree tree;
  tree.view->setClipsToBounds(true);
  tree.view->setBorderWidth(4);
  tree.view->setBorderColor(Color::rgba(0, 1, 0));
  auto child = std::make_shared<View>(Rect(50, 50, 100, 100));  // sticks out of the clip
  child->setBackgroundColor(Color::rgba(0, 0, 1));
  tree.view->addSubview(child);
  tree.view->setTransform(AffineTransform::makeScale(0.5, 0.5));
  Picture p = tree.draw();
  EXPECT_TRUE(near(p.pixel(40, 40), kRed));
  EXPECT_TRUE(near(p.pixel(60, 60), kBlue));   // the child's corner, moved in to (50, 50)
  EXPECT_TRUE(near(p.pixel(80, 80), kWhite));  // clipped at (75, 75)
  EXPECT_TRUE(near(p.pixel(26, 50), kGreen));  // a 4-point border drawn 2 points wide
  EXPECT_TRUE(near(p.pixel(29, 50), kRed));
}

}  // namespace
}  // namespace kit::render
