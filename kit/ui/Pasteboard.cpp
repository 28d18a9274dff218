/*
 * Serves one process-wide text, which goes either to the installed store or to m_text, never to
 * both.
 */
#include "kit/ui/Pasteboard.h"

namespace kit {

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard* board = new Pasteboard();
  return *board;
}

std::optional<std::string> Pasteboard::string() const {
  if (m_store.read) return m_store.read();
  return m_text;
}

void Pasteboard::setString(const std::string& text) {
  if (m_store.write) {
    m_store.write(text);
    return;
  }
  m_text = text;
}

void Pasteboard::setStore(Store store) {
  // A half-filled store is refused whole, so reads and writes cannot go to different places.
  if (store.read && store.write) {
    m_store = std::move(store);
  } else {
    m_store = Store{};
  }
}

}  // namespace kit
