/*
 * Encodes pictures with libavcodec and muxes them, with optional sound, through libavformat.
 * open() builds the muxer, the encoders and the reusable frames, and creates the file and writes
 * its header last. Pictures are converted to YUV 4:2:0 and encoded at once, while sound waits in
 * per-channel queues until an encoder frame is full. Both pass through State::encode(), which
 * hands finished packets to the muxer. finish() drains the encoders before the trailer is written,
 * since packets they still hold must reach the file first.
 */
#include "kit/media/Mp4Writer.h"

#include "kit/foundation/Paths.h"
#include "kit/media/MediaLibraries.h"

#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace kit::media {

namespace {

std::string mp4WriterError(const char* what, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return std::string(what) + ": " + text;
}

}  // namespace

// Owns the library objects of one file. The two streams belong to `format` and go with it; the
// frames and the packet are allocated once and reused for each write.
struct Mp4Writer::State {
  std::string path;
  Settings settings;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* videoFrame = nullptr;
  AVFrame* audioFrame = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t framesWritten = 0;
  // Counted per channel and including the silence that pads the last frame, because it is the next
  // sound time stamp.
  std::int64_t samplesWritten = 0;
  // The lists stay equally long, so the first one's length stands for all of them.
  std::vector<std::vector<float>> pendingAudio;  // one list of samples per channel
  bool headerWritten = false;
  bool finished = false;

  ~State() { close(); }

  // Runs again from the destructor after finish() or a failed open() has called it.
  // sws_freeContext() takes the pointer by value, so the scaler is cleared by hand, while the
  // av_*_free calls clear theirs. The file handle has to be closed before the context that holds
  // it is freed.
  void close() {
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&videoFrame);
    av_frame_free(&audioFrame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
      format = nullptr;
    }
  }

  // Sends `frame` (null: flush) to `codec` and writes every packet that comes out.
  bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(codec, frame) < 0) return false;
    for (;;) {
      int rc = avcodec_receive_packet(codec, packet);
      // Neither code is a failure: EAGAIN means the encoder wants more input, EOF that a flush has
      // drained it.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return false;
      // Each picture lasts one frame; without a duration the index would cut the last.
      if (packet->duration <= 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
      // The muxer may choose another time base when the header is written. With 30 frames a second
      // and a stream base of 1/15360, time stamp 3 becomes 3 × 512 = 1536.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      rc = av_interleaved_write_frame(format, packet);  // takes the packet's data
      if (rc < 0) return false;
    }
  }

  // Encodes one AAC frame from the pending samples, padding with silence.
  bool encodeAudioFrame() {
    // A frame size of 0 means the encoder takes any length; 1024 then matches the buffer open()
    // allocated.
    const int size = audio->frame_size > 0 ? audio->frame_size : 1024;
    // The encoder may still hold a reference to the previous samples, which must not be
    // overwritten.
    if (av_frame_make_writable(audioFrame) < 0) return false;
    for (std::size_t c = 0; c < pendingAudio.size(); ++c) {
      auto& channel = pendingAudio[c];
      auto* out = reinterpret_cast<float*>(audioFrame->data[c]);
      const std::size_t have = std::min<std::size_t>(channel.size(), static_cast<std::size_t>(size));
      std::copy(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(have), out);
      // Matters only for the last frame, sent by finish(). Of 2500 samples, two frames take 2048;
      // the remaining 452 are followed by 572 zeros.
      std::fill(out + have, out + size, 0.0f);
      channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(have));
    }
    audioFrame->pts = samplesWritten;
    samplesWritten += size;
    return encode(audio, audioStream, audioFrame);
  }
};

Mp4Writer::Mp4Writer() { setUpMediaLibraries(); }

Mp4Writer::~Mp4Writer() {
  // The path is copied because reset() destroys it, and reset() comes first so that the file is
  // closed before it is removed.
  if (m_state && !m_state->finished) {
    std::string path = m_state->path;
    m_state.reset();
    std::remove(path.c_str());
  }
}

bool Mp4Writer::open(const std::string& path, const Settings& requested, std::string* error) {
  if (m_state) {
    if (error) *error = "the writer is already open";
    return false;
  }
  // Undoes a partial open and returns false, so that each check can return its result. The path
  // stays empty until the file is about to be created, so an earlier failure leaves a file already
  // there untouched.
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    if (m_state) {
      m_state->close();
      if (m_state->headerWritten || !m_state->path.empty()) std::remove(m_state->path.c_str());
      m_state.reset();
    }
    return false;
  };
  Settings settings = requested;
  // 4:2:0 video halves the colour planes both ways, so both sides must be even: 321 becomes 320,
  // and 1 becomes 0, which the next check refuses.
  settings.width &= ~1;
  settings.height &= ~1;
  if (settings.width < 2 || settings.height < 2 || settings.width > 8192 || settings.height > 8192)
    return fail("unusable frame size");
  if (settings.framesPerSecond < 1 || settings.framesPerSecond > 240) return fail("unusable frame rate");
  if (settings.audioSampleRate < 0 || settings.audioSampleRate > 192000 ||
      (settings.audioSampleRate > 0 && settings.audioChannels != 1 && settings.audioChannels != 2))
    return fail("unusable sound format");

  m_state = std::make_unique<State>();
  State& s = *m_state;
  s.settings = settings;
  int rc = avformat_alloc_output_context2(&s.format, nullptr, "mp4", path.c_str());
  if (rc < 0 || !s.format) return fail(mp4WriterError("no MP4 muxer", rc));

  // Video.
  const AVCodec* videoCodec = avcodec_find_encoder_by_name("libx264");
  if (!videoCodec) videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!videoCodec) return fail("no video encoder");
  s.video = avcodec_alloc_context3(videoCodec);
  s.video->width = settings.width;
  s.video->height = settings.height;
  // One tick is one frame, so a frame's index serves as its time stamp.
  s.video->time_base = AVRational{1, settings.framesPerSecond};
  s.video->framerate = AVRational{settings.framesPerSecond, 1};
  s.video->pix_fmt = AV_PIX_FMT_YUV420P;
  // Asks for a key frame at least once a second, which keeps one near any time that is sought.
  s.video->gop_size = settings.framesPerSecond;
  // Without B-frames, packets leave the encoder in display order.
  s.video->max_b_frames = 0;
  s.video->thread_count = 1;
  if (settings.videoBitRate > 0) s.video->bit_rate = settings.videoBitRate;
  if (videoCodec->id == AV_CODEC_ID_H264) {
    av_opt_set(s.video->priv_data, "preset", "veryfast", 0);
  } else if (settings.videoBitRate <= 0) {
    // A quarter bit per pixel: 320 × 240 at 30 frames a second gives 576000 bits a second. The
    // widening comes first because the largest settings overflow 32 bits.
    s.video->bit_rate = static_cast<std::int64_t>(settings.width) * settings.height * settings.framesPerSecond / 4;
  }
  // MP4 keeps the codec's parameters in its header, not in the packets. The flag must be set
  // before the encoder opens, and the parameters are copied to the stream after that.
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if ((rc = avcodec_open2(s.video, videoCodec, nullptr)) < 0) return fail(mp4WriterError("video encoder", rc));
  s.videoStream = avformat_new_stream(s.format, nullptr);
  if (!s.videoStream) return fail("no video stream");
  s.videoStream->time_base = s.video->time_base;
  avcodec_parameters_from_context(s.videoStream->codecpar, s.video);

  // Sound.
  if (settings.audioSampleRate > 0) {
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!audioCodec) return fail("no AAC encoder");
    s.audio = avcodec_alloc_context3(audioCodec);
    // Planar floats: each channel has its own plane, which is why the pending samples are kept per
    // channel.
    s.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    s.audio->sample_rate = settings.audioSampleRate;
    av_channel_layout_default(&s.audio->ch_layout, settings.audioChannels);
    s.audio->bit_rate = 32000 * settings.audioChannels;
    s.audio->time_base = AVRational{1, settings.audioSampleRate};
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(s.audio, audioCodec, nullptr)) < 0) return fail(mp4WriterError("sound encoder", rc));
    s.audioStream = avformat_new_stream(s.format, nullptr);
    if (!s.audioStream) return fail("no sound stream");
    s.audioStream->time_base = s.audio->time_base;
    avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
    s.audioFrame = av_frame_alloc();
    s.audioFrame->format = s.audio->sample_fmt;
    s.audioFrame->nb_samples = s.audio->frame_size > 0 ? s.audio->frame_size : 1024;
    s.audioFrame->sample_rate = s.audio->sample_rate;
    av_channel_layout_copy(&s.audioFrame->ch_layout, &s.audio->ch_layout);
    if (av_frame_get_buffer(s.audioFrame, 0) < 0) return fail("no sound frame");
    // The number of lists also serves as the channel count when samples are split.
    s.pendingAudio.assign(static_cast<std::size_t>(settings.audioChannels), {});
  }

  s.videoFrame = av_frame_alloc();
  s.videoFrame->format = s.video->pix_fmt;
  s.videoFrame->width = settings.width;
  s.videoFrame->height = settings.height;
  if (av_frame_get_buffer(s.videoFrame, 0) < 0) return fail("no video frame");
  s.packet = av_packet_alloc();

  s.path = path;
  // The file is made private here; the writer below opens it again and keeps its mode.
  std::FILE* made = paths::openPrivateFile(path, "wb");
  if (!made) return fail("cannot create the file");
  std::fclose(made);
  if ((rc = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
    return fail(mp4WriterError("cannot create the file", rc));
  AVDictionary* options = nullptr;
  // Makes the trailer step move the index ahead of the media once its size is known.
  if (settings.indexAtFront) av_dict_set(&options, "movflags", "+faststart", 0);
  rc = avformat_write_header(s.format, &options);
  // The header call leaves unused entries behind, so the dictionary is freed on success and
  // failure alike.
  av_dict_free(&options);
  if (rc < 0) return fail(mp4WriterError("cannot write the header", rc));
  s.headerWritten = true;
  return true;
}

bool Mp4Writer::writeVideoFrame(const Bitmap& frame) {
  if (!m_state || m_state->finished || !m_state->headerWritten) return false;
  State& s = *m_state;
  // Reuses the scaler while the incoming size stays the same and replaces it when it changes. The
  // whole picture is stretched to the file's size, whatever its proportions.
  s.scaler = sws_getCachedContext(s.scaler, frame.width(), frame.height(), AV_PIX_FMT_RGBA, s.settings.width,
                                  s.settings.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.scaler || av_frame_make_writable(s.videoFrame) < 0) return false;
  const std::uint8_t* source[1] = {frame.pixels().data()};
  const int sourceStride[1] = {static_cast<int>(frame.stride())};
  sws_scale(s.scaler, source, sourceStride, 0, frame.height(), s.videoFrame->data, s.videoFrame->linesize);
  // The count advances even if encoding then fails. At 30 frames a second, frame 45 is shown at
  // 1.5 seconds.
  s.videoFrame->pts = s.framesWritten++;
  return s.encode(s.video, s.videoStream, s.videoFrame);
}

bool Mp4Writer::writeAudioSamples(const std::int16_t* samples, std::size_t frames) {
  if (!m_state || m_state->finished || !m_state->audio) return false;
  State& s = *m_state;
  const std::size_t channels = s.pendingAudio.size();
  // Splits the channels and scales to floats from -1 to just under 1: -32768 becomes -1.0 and
  // 16384 becomes 0.5.
  for (std::size_t i = 0; i < frames; ++i)
    for (std::size_t c = 0; c < channels; ++c) s.pendingAudio[c].push_back(samples[i * channels + c] / 32768.0f);
  const std::size_t size = static_cast<std::size_t>(s.audioFrame->nb_samples);
  // Less than a full frame stays queued for the next call or for finish().
  while (s.pendingAudio[0].size() >= size)
    if (!s.encodeAudioFrame()) return false;
  return true;
}

bool Mp4Writer::finish(std::string* error) {
  if (!m_state || m_state->finished) {
    if (error) *error = "the writer is not open";
    return false;
  }
  State& s = *m_state;
  // A flushed encoder accepts no more frames, so this is done once, at the end.
  bool ok = s.encode(s.video, s.videoStream, nullptr);
  if (ok && s.audio) {
    if (!s.pendingAudio[0].empty()) ok = s.encodeAudioFrame();
    ok = ok && s.encode(s.audio, s.audioStream, nullptr);
  }
  int rc = ok ? av_write_trailer(s.format) : -1;
  // Keeps the destructor from deleting a completed file. After success the state stays, so the
  // frame count can still be read and open() refuses a second file; after failure it is dropped.
  s.finished = true;
  std::string path = s.path;
  m_state->close();
  if (!ok || rc < 0) {
    std::remove(path.c_str());
    if (error) *error = ok ? mp4WriterError("cannot write the index", rc) : "the encoder failed";
    m_state.reset();
    return false;
  }
  return true;
}

bool Mp4Writer::isOpen() const { return m_state && !m_state->finished; }

std::int64_t Mp4Writer::videoFramesWritten() const { return m_state ? m_state->framesWritten : 0; }

std::string Mp4Writer::videoCodecName() const {
  if (!m_state || !m_state->videoStream) return {};
  return avcodec_get_name(m_state->videoStream->codecpar->codec_id);
}

}  // namespace kit::media
