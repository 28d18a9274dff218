/*
 * Fits a platform with its whole command set by handing the same Platform to each feature's
 * installer in turn. The installers return nothing, so a failure inside one of them does not stop
 * those after it from being called.
 */
#include "standin/StandinCommands.h"

#include "standin/AccountCommands.h"
#include "standin/AppCentreCommands.h"
#include "standin/AttachmentCommands.h"
#include "standin/ChatCommands.h"
#include "standin/ClassCommands.h"
#include "standin/ContentPages.h"
#include "standin/AttendanceCommands.h"
#include "standin/FeedCommands.h"
#include "standin/GroupCommands.h"
#include "standin/LoginAccounts.h"
#include "standin/MessageCommands.h"
#include "standin/Platform.h"
#include "standin/PushCommands.h"
#include "standin/ScoreCommands.h"
#include "standin/TopicCommands.h"

namespace standin {

void installCommands(Platform& platform) {
  // Each feature's commands are installed here as they are built.
  installAccountCommands(platform);
  installLoginAccounts(platform);
  installClassCommands(platform);
  installAttachmentCommands(platform);
  installAppCentreCommands(platform);
  installMessageCommands(platform);
  installAttendanceCommands(platform);
  installFeedCommands(platform);
  // Creates and fills the topic and activity tables before registering their handlers, so the
  // platform's store must already be usable here.
  installTopicCommands(platform);
  installScoreCommands(platform);
  installPushCommands(platform);
  installGroupCommands(platform);
  installChatCommands(platform);
  installContentPages(platform);
}

}  // namespace standin
