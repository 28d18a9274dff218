#pragma once
// The names of the voice engine's notifications (posted on the default centre). A
// number the platform carried as the notification's object rides in userInfo.
namespace hl::im {

inline constexpr const char* HOZNotifyPlaybackProgross = "HOZNotifyPlaybackProgross";  // userInfo: float
inline constexpr const char* playbackQueueStopped = "playbackQueueStopped";
inline constexpr const char* HOZNotifyRecordLevel = "HOZNotifyRecordLevel";  // userInfo: level 0..9
inline constexpr const char* HOZNotifyVoiceStatus = "HOZNotifyVoiceStatus";  // {"start","tag","file"}
inline constexpr const char* HOZNotifyInterruption = "HOZNotifyInterruption";  // userInfo: type
inline constexpr const char* HOZNotifyRouteChange = "HOZNotifyRouteChange";
inline constexpr const char* HOZNotifyStopAllPlay = "HOZNotifyStopAllPlay";

}  // namespace hl::im
