#pragma once
// The general pasteboard: the one text that "copy" leaves for any other text field
// or program to paste. By default it lives in the process; the simulator window
// hands it to the desktop clipboard by installing its own store. Main thread.
#include <functional>
#include <optional>
#include <string>

namespace kit {

class Pasteboard {
 public:
  // Where the text is kept: read and write, both on the main thread.
  struct Store {
    std::function<std::optional<std::string>()> read;
    std::function<void(const std::string&)> write;
  };

  static Pasteboard& generalPasteboard();

  // The text on the pasteboard; nullopt when none was put there.
  std::optional<std::string> string() const;
  void setString(const std::string& text);

  // Replaces where the text is kept (a store without both functions puts back the
  // in-process one). The text already held does not move.
  void setStore(Store store);

 private:
  Pasteboard() = default;

  std::optional<std::string> m_text;
  Store m_store;
};

}  // namespace kit
