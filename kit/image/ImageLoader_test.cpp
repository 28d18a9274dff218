/*
 * Tests the image loader, and the download cache that fills image views, against a local picture
 * server and the real shared caches, fetcher and run loop. Answers arrive only while the main run
 * loop runs, so the tests make their requests, turn the loop until the observers have heard, and
 * then check what was delivered and how often the server was asked. The loader and caches are
 * shared by the whole process, so the fixture empties the cache before each test, and several
 * tests also use a namespace of their own.
 */
#include "kit/image/ImageLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kit/foundation/RunLoop.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/ImageFetcher.h"
#include "kit/image/TestPictureServer.h"
#include "kit/image/TestPictures.h"
#include "kit/ui/ImageView.h"

namespace kit::image {
namespace {

using testing::jpegOf;
using testing::TestPictureServer;

// Keeps what it hears in one list per callback, so a test can tell a download from a disk hit or a
// failure, and can see when something was told twice.
struct RecordingObserver : ImageLoaderObserver {
  std::vector<ImageLoaderNotification> loaded, failed;
  std::vector<ImagePtr> cached;
  void imageLoaderDidLoad(const ImageLoaderNotification& n) override { loaded.push_back(n); }
  void imageLoaderDidFailToLoad(const ImageLoaderNotification& n) override { failed.push_back(n); }
  void getCachedImage(const ImagePtr& image) override { cached.push_back(image); }
  std::size_t heard() const { return loaded.size() + failed.size() + cached.size(); }
};

// Builds the dictionary that policyOf() reads. The defaults matter to tests that call forget(),
// which must name the same namespace as the request did.
Json attributes(int cacheType, std::string nameSpace = "LumoImage", double age = 604800) {
  return Json{{"cacheType", cacheType}, {"nameSpace", nameSpace}, {"cacheAge", age}};
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pictures left by an earlier test would be served without a download and upset the hit
    // counts.
    ImageCache::shared().clearAll();
    server.serve("/a.jpg", jpegOf(40, 30));
    // Only the first 400 bytes of the picture are sent: the transfer itself succeeds and the
    // failure comes from decoding.
    server.serve("/cut.jpg", jpegOf(200, 100).substr(0, 400));
    server.serve("/page.html", "<html></html>", "text/html");
  }
  // Runs the main loop until every observer given has heard something.
  bool waitFor(std::initializer_list<const RecordingObserver*> observers) {
    // One callback of any kind is enough for each observer. A test that expects a second answer
    // from the same observer has to wait on its own condition.
    return RunLoop::main().runUntil([&] {
      for (auto* o : observers)
        if (o->heard() == 0) return false;
      return true;
    });
  }
  ImageLoader& loader = ImageLoader::sharedImageLoader();
  TestPictureServer server;
};

// Two requests made before the loop turns share one job: both return null, both observers are
// told, and the server sees one hit.
TEST_F(ImageLoaderTest, SameUrlAtOnceIsFetchedOnceThenServedFromMemory) {
  auto first = std::make_shared<RecordingObserver>();
  auto second = std::make_shared<RecordingObserver>();
  std::string url = server.url("/a.jpg");
  EXPECT_FALSE(loader.imageForURL(url, first, attributes(2)));
  EXPECT_FALSE(loader.imageForURL(url, second, attributes(2)));
  EXPECT_EQ(loader.observerCount(url), 2u);
  ASSERT_TRUE(waitFor({first.get(), second.get()}));
  EXPECT_EQ(server.hits("/a.jpg"), 1);
  ASSERT_EQ(first->loaded.size(), 1u);
  EXPECT_EQ(first->loaded[0].imageURL, url);
  EXPECT_EQ(first->loaded[0].image->size(), (Size{40, 30}));
  EXPECT_EQ(second->loaded.size(), 1u);
  // deliver() removes the job before it tells the observers, so nothing is loading by the time the
  // wait ends.
  EXPECT_FALSE(loader.isLoadingURL(url));

  auto third = std::make_shared<RecordingObserver>();
  ImagePtr atOnce = loader.imageForURL(url, third, attributes(2));
  ASSERT_TRUE(atOnce);
  // Compares pointers: memory hands out the very image object the first observer was given.
  EXPECT_EQ(atOnce, first->loaded[0].image);
  EXPECT_EQ(loader.observerCount(url), 0u);  // nothing to wait for
}

// Each case loads the picture, asks again with memory filled, and asks a third time with memory
// emptied. The unlisted type 7 must act like type 0.
TEST_F(ImageLoaderTest, CacheTypesDecideWhereAPictureIsKept) {
  std::string url = server.url("/a.jpg");
  struct Case {
    int cacheType;
    bool onDisk;
    int hitsAfterMemoryIsCleared;
  } cases[] = {{2, true, 1}, {1, false, 2}, {0, false, 2}, {7, false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("cache type " + std::to_string(c.cacheType));
    ImageCache::shared().clearAll();
    // A namespace per type keeps the disk entry written by type 2 out of reach of the cases that
    // follow.
    Json attrs = attributes(c.cacheType, "Types" + std::to_string(c.cacheType));
    // The cases share one server, whose count keeps growing, so each case measures from its own
    // start.
    int before = server.hits("/a.jpg");
    auto observer = std::make_shared<RecordingObserver>();
    ASSERT_FALSE(loader.imageForURL(url, observer, attrs));
    ASSERT_TRUE(waitFor({observer.get()}));
    ASSERT_EQ(observer->loaded.size(), 1u);
    // Without this the existence check could run before the file had been written.
    ImagePipeline::shared().waitForDisk();
    std::string path = ImageCache::shared().diskPath("Types" + std::to_string(c.cacheType), url);
    EXPECT_EQ(std::filesystem::exists(path), c.onDisk);
    // Memory hits only for the caching types.
    EXPECT_EQ(loader.imageForURL(url, observer, attrs) != nullptr, c.cacheType == 1 || c.cacheType == 2);
    // Without a cache the repeated request has begun a second download. It is waited for here so
    // that it is finished and counted before the third request.
    if (c.cacheType != 1 && c.cacheType != 2) {
      ASSERT_TRUE(RunLoop::main().runUntil([&] { return observer->loaded.size() == 2; }));
    }

    ImageCache::shared().clearMemory();
    auto again = std::make_shared<RecordingObserver>();
    ASSERT_FALSE(loader.imageForURL(url, again, attrs));
    ASSERT_TRUE(waitFor({again.get()}));
    EXPECT_EQ(again->cached.size(), c.onDisk ? 1u : 0u);  // the disk hit is reported as such
    // Type 2 downloads once and then reads its file. Type 1 downloads again when memory is empty,
    // which makes two. The types that keep nothing download for all three requests.
    int expectedHits = c.cacheType == 1 || c.cacheType == 2 ? c.hitsAfterMemoryIsCleared : 3;
    EXPECT_EQ(server.hits("/a.jpg") - before, expectedHits);
  }
}

// Shows that the age limit is taken from the request that reads the entry, not from the one that
// wrote it.
TEST_F(ImageLoaderTest, AnOldDiskEntryIsFetchedAgain) {
  std::string url = server.url("/a.jpg");
  auto observer = std::make_shared<RecordingObserver>();
  loader.imageForURL(url, observer, attributes(2, "Aged", 0.5));
  ASSERT_TRUE(waitFor({observer.get()}));
  // The file has to exist before the second request, or the new download would prove nothing about
  // its age.
  ImagePipeline::shared().waitForDisk();
  ImageCache::shared().clearMemory();
  // Every entry is older than no age at all.
  auto again = std::make_shared<RecordingObserver>();
  // Same namespace and URL as before, so the same disk entry is found, but with a limit of 0
  // seconds it is too old. The picture counts as loaded, not cached, and the server is asked a
  // second time.
  loader.imageForURL(url, again, attributes(2, "Aged", 0.0));
  ASSERT_TRUE(waitFor({again.get()}));
  EXPECT_EQ(again->loaded.size(), 1u);
  EXPECT_EQ(server.hits("/a.jpg"), 2);
}

// Covers a refused request, answers that cannot be decoded, and addresses the network layer does
// not take. Even the last kind is reported through the observer on the run loop, while the call
// itself just returns null.
TEST_F(ImageLoaderTest, FailuresReachTheObserverWithTheirError) {
  struct Case {
    std::string url;
    int code;
  } cases[] = {
      {server.url("/missing.jpg"), net::kErrorBadServerResponse},
      {server.url("/cut.jpg"), net::kErrorCannotDecodeContentData},
      {server.url("/page.html"), net::kErrorCannotDecodeContentData},
      {"file:///etc/passwd", net::kErrorUnsupportedURL},
      {"not a url", net::kErrorUnsupportedURL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto observer = std::make_shared<RecordingObserver>();
    EXPECT_FALSE(loader.imageForURL(c.url, observer, attributes(2)));
    ASSERT_TRUE(waitFor({observer.get()}));
    ASSERT_EQ(observer->failed.size(), 1u);
    EXPECT_EQ(observer->failed[0].imageURL, c.url);
    ASSERT_TRUE(observer->failed[0].error);
    EXPECT_EQ(observer->failed[0].error->code, c.code);
    EXPECT_FALSE(observer->failed[0].image);
  }
  EXPECT_EQ(ImageCache::shared().memoryCount(), 0u);  // nothing kept of failures
}

// Both observers share one job. The cancel is only posted, so by the time it looks, one observer
// has been removed and the other still waits, which keeps the download alive.
TEST_F(ImageLoaderTest, RemovedObserversHearNothingAndCancellingSparesOtherWaiters) {
  std::string url = server.url("/a.jpg");
  auto leaving = std::make_shared<RecordingObserver>();
  auto staying = std::make_shared<RecordingObserver>();
  loader.imageForURL(url, leaving, attributes(2));
  loader.imageForURL(url, staying, attributes(2));
  // What a view does when it lets go: cancel, then stop observing.
  loader.cancelLoadForURL(url);
  loader.removeObserver(leaving.get(), url, attributes(2));
  ASSERT_TRUE(waitFor({staying.get()}));
  EXPECT_EQ(staying->loaded.size(), 1u);
  EXPECT_EQ(leaving->heard(), 0u);
}

// The counterpart of the test above: with its only observer removed, the job is dropped and its
// download stopped.
TEST_F(ImageLoaderTest, CancellingTheLastWaiterEndsTheDownload) {
  std::string url = server.url("/a.jpg");
  auto observer = std::make_shared<RecordingObserver>();
  loader.imageForURL(url, observer, attributes(1, "Cancelled"));
  // Checked before the loop turns, to make sure there is a running download to cancel.
  EXPECT_TRUE(ImageFetcher::shared().isFetching(url));
  loader.cancelLoadForURL(url);
  loader.removeObserver(observer.get(), url, attributes(1, "Cancelled"));
  // Runs the posted check. The observer was removed after the cancel call but before this turn, so
  // nobody is found waiting.
  RunLoop::main().drain();
  EXPECT_FALSE(loader.isLoadingURL(url));
  EXPECT_FALSE(ImageFetcher::shared().isFetching(url));
  // The condition is never true, so the loop simply runs for the given time. An answer that
  // slipped past the cancel would show up here.
  RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(observer->heard(), 0u);
  EXPECT_FALSE(ImageCache::shared().memoryImage("Cancelled", url));
}

// A download whose answer never comes back (a test reset the run loop under it)
// keeps its URL's place; reset ends it, telling its waiters, and the next request
// downloads afresh. The loader above hears the failure and loads the URL again.
TEST_F(ImageLoaderTest, TheFetchersResetEndsADownloadWhoseAnswerWasLost) {
  ImageFetcher& fetcher = ImageFetcher::shared();
  const std::string url = server.url("/a.jpg");
  std::vector<ImageFetcher::Result> heard;
  // Fetched directly as well as through the loader, so the test can see what the fetcher itself
  // tells a waiter.
  fetcher.fetch(url, [&heard](const ImageFetcher::Result& result) { heard.push_back(result); });
  auto observer = std::make_shared<RecordingObserver>();
  loader.imageForURL(url, observer, attributes(1, "Reset"));
  // The server must have taken the request first; otherwise there would be no answer under way to
  // lose.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.hits("/a.jpg") == 1; }));
  RunLoop::main().reset();  // its answer, if already posted, is dropped
  fetcher.reset();
  EXPECT_FALSE(fetcher.isFetching(url));
  EXPECT_EQ(fetcher.fetchCount(), 0u);
  // The loop has not turned since the reset, so the waiter was told from within reset() itself.
  // The loader's job is gone for the same reason: the failure has already passed through
  // deliver().
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FALSE(heard[0].image);
  ASSERT_TRUE(heard[0].error);
  EXPECT_EQ(heard[0].error->code, net::kErrorCancelled);
  EXPECT_FALSE(loader.isLoadingURL(url));

  auto again = std::make_shared<RecordingObserver>();
  loader.imageForURL(url, again, attributes(1, "Reset"));
  ASSERT_TRUE(waitFor({again.get()}));
  ASSERT_EQ(again->loaded.size(), 1u);
  EXPECT_EQ(again->loaded[0].image->size(), (Size{40, 30}));
  // Leaves time for a stray late answer. The first waiter must still have heard exactly one
  // result, the cancellation.
  RunLoop::main().runUntil([] { return false; }, 0.1);
  EXPECT_EQ(heard.size(), 1u);
}

// The first observer is destroyed while its job is loading. The job lives on, the survivor joins
// it, and deliver() passes over the observer that can no longer be locked.
TEST_F(ImageLoaderTest, AnObserverThatWentAwayIsSkipped) {
  std::string url = server.url("/a.jpg");
  auto survivor = std::make_shared<RecordingObserver>();
  {
    auto gone = std::make_shared<RecordingObserver>();
    loader.imageForURL(url, gone, attributes(2));
  }
  loader.imageForURL(url, survivor, attributes(2));
  ASSERT_TRUE(waitFor({survivor.get()}));
  EXPECT_EQ(survivor->loaded.size(), 1u);
}

TEST_F(ImageLoaderTest, MoreUrlsThanDownloadSlotsAllArrive) {
  std::vector<std::shared_ptr<RecordingObserver>> observers;
  // One more than twice the number of download slots, so some downloads must wait for a slot and
  // then be started when an earlier one ends.
  for (int i = 0; i < 2 * ImageFetcher::kMaxConcurrentDownloads + 1; ++i) {
    std::string path = "/many" + std::to_string(i) + ".jpg";
    // Each picture has its own width, so a picture delivered to the wrong observer can be noticed.
    server.serve(path, jpegOf(8 + i, 8));
    observers.push_back(std::make_shared<RecordingObserver>());
    loader.imageForURL(server.url(path), observers.back(), attributes(1, "Many"));
  }
  ASSERT_TRUE(RunLoop::main().runUntil([&] {
    return std::all_of(observers.begin(), observers.end(), [](const auto& o) { return o->loaded.size() == 1; });
  }));
  // The last index is twice the slot count, hence a width of 8 plus that. It checks that the
  // request queued last got its own picture.
  EXPECT_EQ(observers.back()->loaded[0].image->size().width, 8 + 2 * ImageFetcher::kMaxConcurrentDownloads);
}

// A picture replaced at the same address (a new head image): once forgotten, what
// was loaded or was still loading of the old one comes back from nowhere.
TEST_F(ImageLoaderTest, AForgottenPictureIsLoadedAfreshAndTheOldLoadsKeepNothing) {
  const std::string url = server.url("/a.jpg");
  // Loaded and kept: its disk write may still be queued when it is forgotten.
  auto first = std::make_shared<RecordingObserver>();
  loader.imageForURL(url, first, attributes(2));
  ASSERT_TRUE(waitFor({first.get()}));
  // The same path now answers with a picture of another size, so the size tells which of the two
  // was delivered.
  server.serve("/a.jpg", jpegOf(64, 48));
  loader.forget(url, "LumoImage");
  ImageCache::shared().clearMemory();  // as the head-image road does; the disk is the point here
  auto second = std::make_shared<RecordingObserver>();
  EXPECT_FALSE(loader.imageForURL(url, second, attributes(2)));
  ASSERT_TRUE(waitFor({second.get()}));
  ASSERT_EQ(second->loaded.size(), 1u);  // from the network, not the old file
  EXPECT_EQ(second->loaded[0].image->size(), (Size{64, 48}));
  // One hit for the first load and one for the load after forgetting.
  EXPECT_EQ(server.hits("/a.jpg"), 2);

  // Forgotten while loading: the next request does not join the old transfer, and
  // whichever ends last, the cache holds the new load's picture.
  server.serve("/a.jpg", jpegOf(20, 10));
  loader.forget(url, "LumoImage");
  auto old = std::make_shared<RecordingObserver>();
  EXPECT_FALSE(loader.imageForURL(url, old, attributes(2)));
  // The old load moves to the table of forgotten jobs. The request below finds its key free and
  // starts a second transfer instead of joining the first.
  loader.forget(url, "LumoImage");
  auto fresh = std::make_shared<RecordingObserver>();
  EXPECT_FALSE(loader.imageForURL(url, fresh, attributes(2)));
  ASSERT_TRUE(waitFor({old.get(), fresh.get()}));
  // The two earlier hits plus one each for the old and the fresh load; joined transfers would have
  // given 3.
  EXPECT_EQ(server.hits("/a.jpg"), 4);
  ASSERT_EQ(old->loaded.size(), 1u);  // the old load still answers its observer
  ASSERT_EQ(fresh->loaded.size(), 1u);
  ImagePipeline::shared().waitForDisk();
  auto later = std::make_shared<RecordingObserver>();
  // Pointer equality proves that memory holds the fresh load's image. Both loads delivered equal
  // pictures, so comparing sizes would not show which one was kept.
  EXPECT_EQ(loader.imageForURL(url, later, attributes(2)), fresh->loaded[0].image);
  ImageCache::shared().clearMemory();
  EXPECT_FALSE(loader.imageForURL(url, later, attributes(2)));
  ASSERT_TRUE(waitFor({later.get()}));
  EXPECT_EQ(server.hits("/a.jpg"), 4);  // from the disk
  EXPECT_EQ(later->cached.size(), 1u);
}

TEST_F(ImageLoaderTest, AttributesWithoutANamespaceUseTheLoadersOwn) {
  // An unsigned number is accepted as well as a signed one, and an empty namespace is treated like
  // a missing one.
  CachePolicy policy = ImageLoader::policyOf(Json{{"cacheType", 2u}, {"nameSpace", ""}, {"cacheAge", 10.0}});
  EXPECT_EQ(policy.nameSpace, ImageLoader::kDefaultNameSpace);
  EXPECT_EQ(policy.cacheType, 2);
  EXPECT_EQ(policy.maxAge, 10.0);
  // A default Json is null and not an object, so no attribute is read.
  EXPECT_EQ(ImageLoader::policyOf(Json()).cacheType, 0);
}

// --- The image download cache and its view extension --------------------------------

class ImageDownloadCacheTest : public ImageLoaderTest {
 protected:
  // The inherited fixture provides the picture server and the emptied cache, which these tests
  // need for their hit counts too.
  ImageDownloadCache& cache = ImageDownloadCache::shared();
};

// Takes one URL through its three sources in turn: the network for the first view, memory for the
// second, and disk for the third after memory is emptied. The server's count stays at 1
// throughout.
TEST_F(ImageDownloadCacheTest, PlaceholderFirstThenThePictureAndTheSecondViewHitsTheCache) {
  std::string url = server.url("/a.jpg");
  ImagePtr placeholder = Image::blank({5, 5}, "placeholder");
  auto view = std::make_shared<ImageView>(Rect(0, 0, 40, 30));
  std::optional<ImageSource> source;
  cache.setImageWithURL(view, url, placeholder,
                        [&](const ImagePtr&, const std::optional<net::Error>&, ImageSource s) { source = s; });
  // The placeholder is in place when the call returns, before any picture can arrive.
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_TRUE(cache.isLoading(*view));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return source.has_value(); }));
  EXPECT_EQ(*source, ImageSource::Network);
  ASSERT_TRUE(view->image());
  EXPECT_NE(view->image(), placeholder);
  EXPECT_EQ(view->image()->size(), (Size{40, 30}));
  EXPECT_FALSE(cache.isLoading(*view));

  auto second = std::make_shared<ImageView>();
  std::optional<ImageSource> secondSource;
  cache.setImageWithURL(second, url, placeholder,
                        [&](const ImagePtr&, const std::optional<net::Error>&, ImageSource s) { secondSource = s; });
  // No loop runs between the call and this line: a memory hit calls the completion from inside
  // setImageWithURL().
  EXPECT_EQ(secondSource, ImageSource::Memory);  // set before the call returned
  EXPECT_EQ(second->image(), view->image());
  EXPECT_EQ(server.hits("/a.jpg"), 1);

  // And from disk once memory is gone.
  ImagePipeline::shared().waitForDisk();
  // Memory is emptied only after the write has finished; otherwise the third view could find
  // neither copy and download again.
  cache.clearMemory();
  auto third = std::make_shared<ImageView>();
  std::optional<ImageSource> thirdSource;
  cache.setImageWithURL(third, url, placeholder,
                        [&](const ImagePtr&, const std::optional<net::Error>&, ImageSource s) { thirdSource = s; });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return thirdSource.has_value(); }));
  EXPECT_EQ(thirdSource, ImageSource::Disk);
  EXPECT_EQ(server.hits("/a.jpg"), 1);
}

// Covers a missing picture and one that breaks off. In both cases the completion gets an error and
// no image, and the view keeps showing its placeholder.
TEST_F(ImageDownloadCacheTest, AFailureLeavesThePlaceholder) {
  for (const char* path : {"/missing.jpg", "/cut.jpg"}) {
    SCOPED_TRACE(path);
    ImagePtr placeholder = Image::blank({5, 5}, "placeholder");
    auto view = std::make_shared<ImageView>();
    std::optional<net::Error> error;
    bool done = false;
    cache.setImageWithURL(view, server.url(path), placeholder,
                          [&](const ImagePtr& image, const std::optional<net::Error>& e, ImageSource) {
                            EXPECT_FALSE(image);
                            error = e;
                            done = true;
                          });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }));
    EXPECT_TRUE(error);
    EXPECT_EQ(view->image(), placeholder);
  }
  // No URL at all: the placeholder and an error at once.
  auto view = std::make_shared<ImageView>();
  bool failed = false;
  // Nothing is loaded for an empty URL, so the completion has already run when the call returns
  // and no loop is needed.
  cache.setImageWithURL(view, "", Image::blank({1, 1}),
                        [&](const ImagePtr&, const std::optional<net::Error>& e, ImageSource) { failed = e.has_value(); });
  EXPECT_TRUE(failed);
}

// A view has one load at a time. The second request takes the place of the first, whose completion
// must not be called.
TEST_F(ImageDownloadCacheTest, ANewLoadReplacesTheViewsRunningOne) {
  server.serve("/b.png", testing::pngOf(8, 6));
  auto view = std::make_shared<ImageView>();
  int firstCalls = 0;
  bool secondDone = false;
  cache.setImageWithURL(view, server.url("/a.jpg"), nullptr,
                        [&](const ImagePtr&, const std::optional<net::Error>&, ImageSource) { ++firstCalls; });
  cache.setImageWithURL(view, server.url("/b.png"), nullptr,
                        [&](const ImagePtr&, const std::optional<net::Error>&, ImageSource) { secondDone = true; });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return secondDone; }));
  // The first picture may still be on its way when the second is done. Running on shows that it
  // neither calls its completion nor replaces the picture in the view.
  RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(firstCalls, 0);
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->size(), (Size{8, 6}));
}

TEST_F(ImageDownloadCacheTest, AViewThatGoesAwayMidLoadIsLeftAlone) {
  bool done = false;
  {
    auto view = std::make_shared<ImageView>();
    cache.setImageWithURL(view, server.url("/a.jpg"), nullptr,
                          [&](const ImagePtr&, const std::optional<net::Error>&, ImageSource) { done = true; });
  }
  // The view was destroyed before the loop first turned, so the load was still open. There is no
  // event to wait for, and the loop just runs long enough for the picture to arrive.
  RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_FALSE(done);  // the completion belongs to the view and went with it
}

}  // namespace
}  // namespace kit::image
