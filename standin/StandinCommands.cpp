#include "standin/StandinCommands.h"

#include "standin/AppCentreCommands.h"
#include "standin/AttendanceCommands.h"
#include "standin/FeedCommands.h"
#include "standin/MessageCommands.h"
#include "standin/Platform.h"
#include "standin/ScoreCommands.h"

namespace standin {

void installCommands(Platform& platform) {
  // Each feature's commands are installed here as they are built.
  installAppCentreCommands(platform);
  installMessageCommands(platform);
  installAttendanceCommands(platform);
  installFeedCommands(platform);
  installScoreCommands(platform);
}

}  // namespace standin
