#pragma once
// Scratch files for targets whose readers open a path. The input lives in an
// anonymous in-memory file reached through /proc/self/fd, so it is private to the
// process and nothing stays behind even when a run crashes; a file a target has a
// library write goes under the temporary folder with a name unique to the process
// and is removed with its holder, after each input.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace hl::fuzz {

// The bytes of one input as a file: path() opens them, the file goes with the object.
class ScratchInputFile {
 public:
  ScratchInputFile(const std::uint8_t* data, std::size_t size) : fd_(::memfd_create("hl-fuzz-input", MFD_CLOEXEC)) {
    if (fd_ < 0) return;
    for (std::size_t done = 0; done < size;) {
      ssize_t n = ::write(fd_, data + done, size - done);
      if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      done += static_cast<std::size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~ScratchInputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScratchInputFile(const ScratchInputFile&) = delete;
  ScratchInputFile& operator=(const ScratchInputFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// A file of a name unique to the process, made empty, for a library to write over (its
// suffix may choose the format); it is removed with the object.
class ScratchOutputFile {
 public:
  explicit ScratchOutputFile(const std::string& suffix) {
    std::string name = (std::filesystem::temp_directory_path() / ("hearthline-fuzz-out-XXXXXX" + suffix)).string();
    int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return;
    ::close(fd);  // left empty, holding the name; the writer truncates it
    path_ = name;
  }
  ~ScratchOutputFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  ScratchOutputFile(const ScratchOutputFile&) = delete;
  ScratchOutputFile& operator=(const ScratchOutputFile&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace hl::fuzz
