// Pictures: a 12-megapixel photo decoded, scaled to the upload size and encoded
// as JPEG by kit's image layer, beside libvips' own command-line tool doing the
// same to the same file (the ratio shows what our layer and a process start cost
// or save); and how many cache hits the image caches answer per second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageCodec.h"
#include "kit/image/ImageDownloadCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/ImageOps.h"
#include "kit/image/Images.h"
#include "kit/ui/ImageView.h"

extern char** environ;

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

const std::string& photoFile() {
  static const std::string path = [] {
    std::string file = benchHome() + "/photo.jpg";
    std::ofstream(file, std::ios::binary) << photoJpeg();
    return file;
  }();
  return path;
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

// `vips thumbnail photo.jpg out.jpg[Q=50] 100000 --height 600 --size down`.
bool vipsToolUpload(const std::string& out) {
  std::vector<std::string> args{"vips",   "thumbnail", photoFile(), out + "[Q=50,strip]", "100000", "--height",
                                std::to_string(kUploadHeight), "--size", "down"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "vips", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

void BM_UploadPhoto_VipsTool(benchmark::State& state) {
  std::string out = benchHome() + "/tool.jpg";
  if (!vipsToolUpload(out)) {
    state.SkipWithError("the vips command-line tool is not installed");
    return;
  }
  for (auto _ : state) vipsToolUpload(out);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UploadPhoto_VipsTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tool's start alone (`vips --version`): most of its time on one photo.
void BM_VipsToolStartup(benchmark::State& state) {
  std::vector<std::string> args{"vips", "--version"};
  std::vector<char*> argv{args[0].data(), args[1].data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, "vips", &quiet, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("the vips command-line tool is not installed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_VipsToolStartup)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both, alternating, so that the ratio compares like with like on a busy machine:
// "kit_over_tool" below 1 means our layer is faster than the tool.
void BM_UploadPhoto_RatioToVipsTool(benchmark::State& state) {
  std::string out = benchHome() + "/tool.jpg";
  if (!vipsToolUpload(out)) {
    state.SkipWithError("the vips command-line tool is not installed");
    return;
  }
  const std::string& bytes = photoJpeg();
  double kitSeconds = 0, toolSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(kitUpload(bytes));
    auto t1 = Clock::now();
    vipsToolUpload(out);
    auto t2 = Clock::now();
    kitSeconds += std::chrono::duration<double>(t1 - t0).count();
    toolSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["kit_ms"] = 1000 * kitSeconds / static_cast<double>(state.iterations());
  state.counters["tool_ms"] = 1000 * toolSeconds / static_cast<double>(state.iterations());
  state.counters["kit_over_tool"] = toolSeconds > 0 ? kitSeconds / toolSeconds : 0;
}
BENCHMARK(BM_UploadPhoto_RatioToVipsTool)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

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
