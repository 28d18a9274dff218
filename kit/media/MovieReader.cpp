/*
 * Reads QuickTime and MPEG-4 movies, local or over HTTP, through FFmpeg and hands out RGBA
 * pictures and interleaved 16-bit sound one item at a time. open() chooses the streams, opens a
 * decoder for each and must succeed before next() returns anything but an error. next() empties
 * the decoders first, then feeds them one packet and tries again; when no packet is left it drains
 * them and reports the end. Every FFmpeg object belongs to State, whose destructor also clears up
 * after an open that failed halfway. A movie needs a usable picture track, whereas sound that
 * cannot be decoded is left out.
 */
#include "kit/media/MovieReader.h"

#include "kit/media/MediaLibraries.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace kit::media {

namespace {

// Names of FFmpeg's QuickTime and MPEG-4 demuxer; open() passes them as the whitelist, so other
// containers are refused whatever the file is called.
constexpr const char* kMovieReaderFormats = "mov,mp4,m4a,3gp,3g2,mj2";

std::string movieReaderError(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

double movieReaderSeconds(std::int64_t pts, AVRational base) {
  // A missing timestamp counts as 0, which the player treats as already due. Otherwise ticks are
  // multiplied by their unit: 3003 ticks of 1/90000 are about 0.033 seconds.
  if (pts == AV_NOPTS_VALUE) return 0;
  return static_cast<double>(pts) * av_q2d(base);
}

}  // namespace

// One RGBA picture as the scaler writes it.
struct MovieReaderPicture {
  // RGBA is packed into one plane, so rows[0] is the whole allocation and the other entries stay
  // unused.
  std::uint8_t* rows[4] = {};
  int strides[4] = {};
  int w = 0, h = 0;

  MovieReaderPicture() = default;
  MovieReaderPicture(const MovieReaderPicture&) = delete;
  MovieReaderPicture& operator=(const MovieReaderPicture&) = delete;
  ~MovieReaderPicture() { reset(); }

  // Rows aligned to 64 bytes, the widest vector the scaler writes at once, and as much
  // again after the last row.
  bool allocate(int width, int height) {
    // Replaces rows without freeing them, so reset() has to come first when a picture is already
    // held.
    if (av_image_alloc(rows, strides, width, height, AV_PIX_FMT_RGBA, 64) < 0) return false;
    w = width;
    h = height;
    return true;
  }
  void reset() {
    // av_freep also sets the pointer to null, which makes a second reset harmless.
    av_freep(&rows[0]);
    w = h = 0;
  }
};

// The pointers start null and the FFmpeg free calls below accept null, so State can be destroyed
// at any stage of open().
struct MovieReader::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoIndex = -1;
  int audioIndex = -1;
  SwsContext* scaler = nullptr;
  MovieReaderPicture converted;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int outChannels = 0;
  // Set once no more packets can be read; from then on a decoder with nothing to give is finished,
  // not hungry.
  bool draining = false;
  bool videoDone = false;
  // Stays true until open() has found a sound track it can decode, so next() passes over a movie
  // without sound.
  bool audioDone = true;

  ~State() {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
  }

  // The context is stored in the caller's member at once. After a failure it may be half set up,
  // and the caller or the destructor frees it.
  bool openCodec(int index, AVCodecContext*& context) {
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return false;
    context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, parameters) < 0) return false;
    // One thread decodes in the calling thread and avoids the extra frames of delay that frame
    // threading brings.
    context->thread_count = 1;
    context->pkt_timebase = format->streams[index]->time_base;
    return avcodec_open2(context, codec, nullptr) >= 0;
  }

  BitmapPtr convertPicture() {
    const int w = frame->width, h = frame->height;
    // Checked again for each picture, because a stream can change its size after the header that
    // open() looked at.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || frame->format < 0) return nullptr;
    // Returns the same scaler while size and format stay the same, and otherwise frees it and
    // makes another, so the old pointer must be overwritten.
    scaler = sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGBA,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return nullptr;
    // The scaler's vector code writes whole blocks, past the end of a narrow row and
    // of the last one, so it gets aligned rows with room after them, and the picture
    // is copied out of those.
    if (converted.w != w || converted.h != h) {
      converted.reset();
      if (!converted.allocate(w, h)) return nullptr;
    }
    if (sws_scale(scaler, frame->data, frame->linesize, 0, h, converted.rows, converted.strides) != h) return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    // Takes the padding out: a picture 10 pixels wide has 40 bytes a row in a stride of 64, and
    // the 40 are copied.
    av_image_copy_plane(pixels.data(), w * 4, converted.rows[0], converted.strides[0], w * 4, h);
    return Bitmap::make(w, h, std::move(pixels), false);
  }

  bool convertSound(AudioChunk& chunk) {
    // Made at the first sound frame, whose own format and layout describe the input. The output
    // keeps the track's sample rate and changes the sample format and, where needed, the channel
    // count.
    if (!resampler) {
      AVChannelLayout outLayout;
      av_channel_layout_default(&outLayout, outChannels);
      int rc = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, audio->sample_rate, &frame->ch_layout,
                                   static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&outLayout);
      if (rc < 0 || swr_init(resampler) < 0) return false;
    }
    // An upper bound that includes samples the resampler still holds; the chunk is cut to the real
    // count afterwards.
    const int capacity = swr_get_out_samples(resampler, frame->nb_samples);
    if (capacity < 0 || capacity > 1 << 20) return false;
    chunk.samples.resize(static_cast<std::size_t>(capacity) * outChannels);
    auto* out = reinterpret_cast<std::uint8_t*>(chunk.samples.data());
    // Interleaved output has a single plane, so the address of one pointer is enough;
    // extended_data covers planar input with many channels.
    const int got = swr_convert(resampler, &out, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    if (got < 0) return false;
    chunk.samples.resize(static_cast<std::size_t>(got) * outChannels);
    return true;
  }
};

MovieReader::MovieReader() { setUpMediaLibraries(); }
MovieReader::~MovieReader() = default;

bool MovieReader::open(const std::string& location, std::string* error) {
  // Dropping the state closes whatever was opened so far and leaves the reader as if open() had
  // not been called.
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    m_state.reset();
    return false;
  };
  m_state = std::make_unique<State>();
  State& s = *m_state;
  const bool remote = location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0;
  // "file:" in front, so that a local name with a colon in it stays a file name.
  std::string local = location;
  if (local.rfind("file://localhost/", 0) == 0) local = local.substr(16);
  else if (local.rfind("file://", 0) == 0) local = local.substr(7);
  std::string path = remote ? location : "file:" + local;

  AVDictionary* options = nullptr;
  // References inside a movie are held to the same list: a local file cannot lead to the network,
  // nor a remote one to local files.
  av_dict_set(&options, "protocol_whitelist", remote ? "http,https,tcp,tls,crypto" : "file", 0);
  av_dict_set(&options, "format_whitelist", kMovieReaderFormats, 0);
  // In microseconds, so a connection that stays silent for 15 seconds fails the read.
  if (remote) av_dict_set(&options, "rw_timeout", "15000000", 0);
  // On failure FFmpeg frees the context and sets the pointer to null, so the destructor has
  // nothing left to close.
  int rc = avformat_open_input(&s.format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) return fail(movieReaderError("cannot open the movie", rc));
  s.format->max_analyze_duration = 5 * AV_TIME_BASE;
  if ((rc = avformat_find_stream_info(s.format, nullptr)) < 0) return fail(movieReaderError("unreadable movie", rc));

  s.videoIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (s.videoIndex < 0) return fail("the movie has no picture");
  const AVCodecParameters* vp = s.format->streams[s.videoIndex]->codecpar;
  if (vp->width <= 0 || vp->height <= 0 || vp->width > kMaxSide || vp->height > kMaxSide)
    return fail("unusable picture size");
  if (!s.openCodec(s.videoIndex, s.video)) return fail("no decoder for the picture");

  s.audioIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, s.videoIndex, nullptr, 0);
  if (s.audioIndex >= 0) {
    if (s.openCodec(s.audioIndex, s.audio) && s.audio->sample_rate > 0 && s.audio->sample_rate <= 192000 &&
        s.audio->ch_layout.nb_channels > 0) {
      // More than two channels are mixed down to two, so 5.1 sound comes out as stereo and mono
      // stays mono.
      s.outChannels = std::min(2, s.audio->ch_layout.nb_channels);
      s.audioDone = false;
    } else {
      // Frees the context and sets it to null, so audioSampleRate() answers 0 and the player
      // starts no sound queue.
      avcodec_free_context(&s.audio);
      s.audioIndex = -1;
    }
  }
  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  if (!s.packet || !s.frame) return fail("out of memory");
  return true;
}

// Fills one of the two arguments, the one named by the returned item. Items come in decoding
// order, so the caller has to sort out sound and pictures by their times.
MovieReader::Item MovieReader::next(VideoFrame& videoFrame, AudioChunk& chunk) {
  if (!m_state) return Item::error;
  State& s = *m_state;
  for (;;) {
    // Whatever the decoders hold comes first.
    if (!s.videoDone) {
      int rc = avcodec_receive_frame(s.video, s.frame);
      if (rc == 0) {
        const AVStream* stream = s.format->streams[s.videoIndex];
        videoFrame.time = movieReaderSeconds(s.frame->best_effort_timestamp, stream->time_base);
        videoFrame.keyFrame = s.frame->key_frame != 0;
        videoFrame.picture = s.convertPicture();
        // The frame is shared by both decoders and is released as soon as its contents are copied
        // out.
        av_frame_unref(s.frame);
        if (!videoFrame.picture) return Item::error;
        return Item::video;
      }
      if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && s.draining)) s.videoDone = true;
      else if (rc != AVERROR(EAGAIN)) return Item::error;
    }
    if (!s.audioDone) {
      int rc = avcodec_receive_frame(s.audio, s.frame);
      if (rc == 0) {
        const AVStream* stream = s.format->streams[s.audioIndex];
        chunk.time = movieReaderSeconds(s.frame->best_effort_timestamp, stream->time_base);
        const bool ok = s.convertSound(chunk);
        av_frame_unref(s.frame);
        if (!ok) {  // sound that cannot be converted is dropped, the picture goes on
          s.audioDone = true;
          continue;
        }
        return Item::audio;
      }
      // Unlike the picture, a sound decoder that fails does not end the movie; its track just
      // falls silent.
      if (rc != AVERROR(EAGAIN) || s.draining) s.audioDone = true;
    }
    if (s.draining) return Item::end;  // both decoders are empty
    // Feed the next packet.
    int rc = av_read_frame(s.format, s.packet);
    // The end of the file and a read error are handled alike. The null packets tell the decoders
    // to give up the frames they still hold back, which the next rounds collect.
    if (rc < 0) {
      s.draining = true;
      avcodec_send_packet(s.video, nullptr);
      if (s.audio) avcodec_send_packet(s.audio, nullptr);
      continue;
    }
    if (s.packet->stream_index == s.videoIndex && !s.videoDone) {
      rc = avcodec_send_packet(s.video, s.packet);
      // A damaged packet is skipped and decoding goes on with the next one.
      if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
        av_packet_unref(s.packet);
        return Item::error;
      }
    } else if (s.packet->stream_index == s.audioIndex && !s.audioDone) {
      avcodec_send_packet(s.audio, s.packet);  // a bad sound packet only loses its sound
    }
    // Packets of other streams end here as well; without the release every read would leak its
    // data.
    av_packet_unref(s.packet);
  }
}

int MovieReader::width() const { return m_state && m_state->video ? m_state->video->width : 0; }
int MovieReader::height() const { return m_state && m_state->video ? m_state->video->height : 0; }

double MovieReader::framesPerSecond() const {
  if (!m_state || m_state->videoIndex < 0) return 0;
  AVRational rate = m_state->format->streams[m_state->videoIndex]->avg_frame_rate;
  return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
}

double MovieReader::duration() const {
  // FFmpeg marks an unknown length with a large negative number, which becomes 0 here. Known
  // lengths are in microseconds: 2500000 gives 2.5.
  if (!m_state || m_state->format->duration <= 0) return 0;
  return static_cast<double>(m_state->format->duration) / AV_TIME_BASE;
}

int MovieReader::audioSampleRate() const { return m_state && m_state->audio ? m_state->audio->sample_rate : 0; }
int MovieReader::audioChannels() const { return m_state ? m_state->outChannels : 0; }

}  // namespace kit::media
