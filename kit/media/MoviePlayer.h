#pragma once
// The platform's movie player: plays one movie file or remote movie onto a view of
// its own, without controls, its pictures timed by the main run loop's clock (so a
// test advances the clock to play) and its sound through the audio layer's output
// queue (the null device in tests and headless runs).
//
// When playback ends — the last picture shown, or the movie could not be read — the
// player posts kMoviePlayerPlaybackDidFinishNotification with itself as the object
// and {kMoviePlayerPlaybackDidFinishReasonKey: reason} as the user info.
//
// Made with create() and owned through shared_ptr; main thread only. A remote movie
// is opened on a worker; the player is then "preparing" until its header arrived.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/ui/Geometry.h"

namespace kit {
class ImageView;
class View;
}  // namespace kit

namespace kit::media {

inline constexpr const char* kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* kMoviePlayerPlaybackDidFinishReasonKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

enum class MovieFinishReason { playbackEnded = 0, playbackError = 1, userExited = 2 };
enum class MovieControlStyle { none, embedded, fullscreen, defaultStyle };
enum class MoviePlaybackState { stopped, playing, paused, interrupted };

class MoviePlayer : public std::enable_shared_from_this<MoviePlayer> {
 public:
  // `url`: a local path, a file:// URL or an http(s) URL.
  static std::shared_ptr<MoviePlayer> create(std::string url);
  ~MoviePlayer();

  const std::string& contentURL() const { return m_url; }
  // The local path of a file content URL; empty for a remote one.
  std::string contentPath() const;

  // The view the pictures are drawn onto (black until the first picture).
  std::shared_ptr<View> view() const;
  MovieControlStyle controlStyle() const { return m_controlStyle; }
  void setControlStyle(MovieControlStyle style) { m_controlStyle = style; }

  // --- Playback --------------------------------------------------------------------------
  // Opens the movie (a remote one on a worker). A movie that cannot be opened ends
  // with playbackError.
  void prepareToPlay();
  bool isPreparedToPlay() const { return m_prepared; }
  void play();
  void pause();
  // Back to the start; the next play() begins again.
  void stop();
  MoviePlaybackState playbackState() const { return m_state; }
  // Seconds into the movie, and its length (0 while unknown).
  double currentPlaybackTime() const { return m_position; }
  double duration() const;
  // Pictures whose time came since the player was made (tests).
  std::int64_t framesShown() const { return m_framesShown; }

 private:
  struct Movie;
  explicit MoviePlayer(std::string url);
  void opened(std::unique_ptr<Movie> movie, const std::string& error);
  void startClock();
  void stopClock();
  void tick();
  void finish(MovieFinishReason reason);
  void closeMovie();

  std::string m_url;
  std::shared_ptr<ImageView> m_view;
  MovieControlStyle m_controlStyle = MovieControlStyle::defaultStyle;
  MoviePlaybackState m_state = MoviePlaybackState::stopped;
  std::unique_ptr<Movie> m_movie;
  bool m_prepared = false;
  bool m_preparing = false;
  bool m_playWhenPrepared = false;
  std::uint64_t m_openGeneration = 0;
  std::uint64_t m_timer = 0;
  double m_position = 0;
  double m_lastTick = 0;
  std::int64_t m_framesShown = 0;
};

}  // namespace kit::media
