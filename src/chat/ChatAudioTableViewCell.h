#pragma once
// The chat's voice message cell. So far it holds what the voice button asks of it:
// a button owned by this cell plays its note through the chat bridge's voice player
// instead of the player manager. Its layout and long-press menu come with the chat's
// own work.
//
// Owned by its table; main thread only.
#include <string>

#include "kit/ui/TableViewCell.h"
#include "media/AudioButton.h"

namespace hl {

class ChatAudioTableViewCell : public kit::TableViewCell, public AudioButtonDelegate {
 public:
  explicit ChatAudioTableViewCell(std::string reuseIdentifier = "ChatAudioTableViewCell")
      : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}
};

}  // namespace hl
