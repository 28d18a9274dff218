// Pictures: a 12-megapixel photo decoded, scaled to the upload size and encoded
// as JPEG by kit's image layer, beside libvips called in this process doing the same
// to the same bytes; and how many cache hits the image caches answer per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <vips/vips8>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Pair.h"
#include "kit/foundation/Paths.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/ui/ImageView.h"

namespace {

// The upload size: the composers send photos at most 600 points high, as JPEG at
// quality 0.5.
constexpr int kPhotoWidth = 4000, kPhotoHeight = 3000;
constexpr int kUploadHeight = 600;
constexpr double kUploadQuality = 0.5;

// A sandbox of our own, so the disk cache never touches the user's.
const std::string& benchHome() {
  static const std::string home = [] {
    std::string root = (std::filesystem::temp_directory_path() / "hearthline-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    kit::paths::setHome(root);
    return root;
  }();
  return home;
}

// A photo-like 12-megapixel JPEG: smooth gradients with fine texture, so the
// encoder has real work.
const std::string& photoJpeg() {
  static const std::string bytes = [] {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kPhotoWidth) * kPhotoHeight * 4);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kPhotoHeight; ++y) {
      for (int x = 0; x < kPhotoWidth; ++x) {
        noise = noise * 1664525u + 1013904223u;
        std::size_t i = (static_cast<std::size_t>(y) * kPhotoWidth + x) * 4;
        int grain = static_cast<int>(noise >> 28);
        pixels[i] = static_cast<std::uint8_t>((x * 255 / kPhotoWidth + grain) & 0xFF);
        pixels[i + 1] = static_cast<std::uint8_t>((y * 255 / kPhotoHeight + grain) & 0xFF);
        pixels[i + 2] = static_cast<std::uint8_t>(((x + y) / 32 % 2 ? 180 : 60) + grain);
        pixels[i + 3] = 255;
      }
    }
    auto bitmap = kit::Bitmap::make(kPhotoWidth, kPhotoHeight, std::move(pixels), false);
    return *kit::image::encodeJPEG(*bitmap, 0.92);
  }();
  return bytes;
}

// Our layer: shrink while decoding, then encode.
std::string kitUpload(const std::string& bytes) {
  auto decoded = kit::image::decodeFitting(bytes, 100000, kUploadHeight);
  return decoded ? kit::image::encodeJPEG(*decoded.bitmap, kUploadQuality).value_or("") : "";
}

// The same with the whole picture decoded first (what a naive path would do).
std::string kitUploadFullDecode(const std::string& bytes) {
  auto decoded = kit::image::decode(bytes);
  if (!decoded) return {};
  int width = decoded.bitmap->width() * kUploadHeight / decoded.bitmap->height();
  auto small = kit::image::scale(*decoded.bitmap, width, kUploadHeight);
  return small ? kit::image::encodeJPEG(*small, kUploadQuality).value_or("") : "";
}

// The same with libvips called in this process, as a careful hand-written uploader
// would: shrink while decoding into a picture held in memory, then JPEG at the same
// quality from it. The upload's picture is redrawn at its size and then encoded, so
// the shrunk pixels are held whole between the two, as our side holds its bitmap;
// streaming the decoder's rows straight into the encoder would skip that.
std::string vipsUpload(const std::string& bytes) {
  VipsBlob* blob = vips_blob_new(nullptr, bytes.data(), bytes.size());
  std::string out;
  try {
    vips::VImage image = vips::VImage::thumbnail_buffer(blob, 100000,
                                                        vips::VImage::option()
                                                            ->set("height", kUploadHeight)
                                                            ->set("size", VIPS_SIZE_DOWN)
                                                            ->set("fail_on", VIPS_FAIL_ON_TRUNCATED))
                               .copy_memory();
    VipsBlob* jpeg = image.jpegsave_buffer(vips::VImage::option()
                                               ->set("Q", static_cast<int>(kUploadQuality * 100))
                                               ->set("strip", true)
                                               ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON));
    std::size_t length = 0;
    const void* data = vips_blob_get(jpeg, &length);
    out.assign(static_cast<const char*>(data), length);
    vips_area_unref(VIPS_AREA(jpeg));
  } catch (const vips::VError&) {
    out.clear();
  }
  vips_area_unref(VIPS_AREA(blob));
  return out;
}

void BM_UploadPhoto_KitImage(benchmark::State& state) {
  const std::string& bytes = photoJpeg();
  for (auto _ : state) benchmark::DoNotOptimize(kitUpload(bytes));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UploadPhoto_KitImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UploadPhoto_KitImageFullDecode(benchmark::State& state) {
  const std::string& bytes = photoJpeg();
  for (auto _ : state) benchmark::DoNotOptimize(kitUploadFullDecode(bytes));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UploadPhoto_KitImageFullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fair pair: kit's image layer against libvips in this process on the same photo.
void BM_Pair_UploadPhoto(benchmark::State& state) {
  const std::string& bytes = photoJpeg();  // starts libvips through kit, with kit's settings
  if (vipsUpload(bytes).empty()) {
    state.SkipWithError("libvips could not shrink the photo");
    return;
  }
  bench::runPair(
      state, "picture pipeline", "libvips in-process: thumbnail_buffer, held in memory, jpegsave_buffer",
      [&] { benchmark::DoNotOptimize(kitUpload(bytes)); }, [&] { benchmark::DoNotOptimize(vipsUpload(bytes)); });
}
BENCHMARK(BM_Pair_UploadPhoto)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// --- Cache hits ---------------------------------------------------------------------------

constexpr int kCachedURLs = 256;

std::vector<std::string> cachedURLs(const std::string& nameSpace) {
  std::vector<std::string> urls;
  auto image = kit::image::makeImage(kit::Bitmap::filled(64, 64, {9, 9, 9, 255}));
  for (int i = 0; i < kCachedURLs; ++i) {
    urls.push_back("http://127.0.0.1/avatar/" + std::to_string(i) + ".jpg");
    kit::image::ImageCache::shared().storeInMemory(nameSpace, urls.back(), image);
  }
  return urls;
}

void BM_CacheHits_Memory(benchmark::State& state) {
  benchHome();
  auto urls = cachedURLs("Bench");
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(kit::image::ImageCache::shared().memoryImage("Bench", urls[i++ % urls.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHits_Memory);

// The remote image view's path: the loader with its attributes, answered at once.
void BM_CacheHits_Loader(benchmark::State& state) {
  benchHome();
  auto urls = cachedURLs("LumoImage");
  kit::Json attributes{{"cacheType", 2u}, {"nameSpace", "LumoImage"}, {"cacheAge", 604800.0}};
  auto& loader = kit::image::ImageLoader::sharedImageLoader();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(loader.imageForURL(urls[i++ % urls.size()], {}, attributes));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHits_Loader);

// The download cache's view extension: placeholder, then the picture from memory.
void BM_CacheHits_ImageViewExtension(benchmark::State& state) {
  benchHome();
  auto urls = cachedURLs(kit::image::ImageDownloadCache::kNameSpace);
  auto view = std::make_shared<kit::ImageView>();
  auto& cache = kit::image::ImageDownloadCache::shared();
  std::size_t i = 0;
  for (auto _ : state) cache.setImageWithURL(view, urls[i++ % urls.size()], nullptr);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHits_ImageViewExtension);

// A disk hit: the stored bytes read back and decoded (a 200 × 200 avatar).
void BM_CacheHits_Disk(benchmark::State& state) {
  benchHome();
  auto& cache = kit::image::ImageCache::shared();
  auto avatar = *kit::image::encodeJPEG(*kit::Bitmap::filled(200, 200, {90, 120, 150, 255}), 0.8);
  std::vector<std::string> urls;
  for (int i = 0; i < 32; ++i) {
    urls.push_back("http://127.0.0.1/disk/" + std::to_string(i) + ".jpg");
    cache.storeOnDisk("BenchDisk", urls.back(), avatar);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    auto bytes = cache.diskData("BenchDisk", urls[i++ % urls.size()], 604800);
    benchmark::DoNotOptimize(kit::image::imageFromData(*bytes));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHits_Disk)->UseRealTime();

}  // namespace
