// Reading and decoding movie files with FFmpeg's libraries (native builds).
#include <cstring>

#include "host/movie/Movie.h"

#ifdef VANTOR_HAVE_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}
#endif

namespace Host {

#ifdef VANTOR_HAVE_FFMPEG
namespace {

// The buffer starts zeroed and av_strerror writes a generic text even for codes it does not know,
// so the message is never left empty.
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// FFmpeg's closing functions take the address of the pointer and null it. Here that is the
// deleter's own copy, which is enough because the unique_ptr gives up its pointer anyway.
struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleCloser {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using Format = std::unique_ptr<AVFormatContext, FormatCloser>;

// Opens the container and reads its header only: nothing is decoded.
Format OpenFormat(const std::string& path, std::string& error) {
  // Null makes avformat_open_input allocate the context itself; when it fails it leaves nothing to
  // close, so the early return needs no cleanup.
  AVFormatContext* raw = nullptr;
  int code = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (code < 0) {
    error = "it is not a movie FFmpeg can read (" + AvError(code) + ")";
    return nullptr;
  }
  return Format(raw);
}

// Takes the first video stream in file order and ignores later ones; -1 when there is none.
int VideoStream(AVFormatContext& format) {
  for (unsigned i = 0; i < format.nb_streams; ++i)
    if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) return static_cast<int>(i);
  return -1;
}

// Prefers the container's length, counted in AV_TIME_BASE units (12500000 gives 12.5 s), then the
// stream's, counted in its own time base (3000 ticks of 1/1000 give 3 s). An unknown duration is
// negative and fails both tests, giving 0.
double LengthOf(const AVFormatContext& format, const AVStream& stream) {
  if (format.duration > 0) return static_cast<double>(format.duration) / AV_TIME_BASE;
  if (stream.duration > 0) return static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  return 0;
}

// Reads forward only: there is no seeking, so playing again takes a new decoder. DecodeUntil
// relies on Open having returned true.
class FfmpegDecoder : public MovieDecoder {
 public:
  bool Open(const std::string& path, std::string& error) {
    mFormat = OpenFormat(path, error);
    if (!mFormat) return false;
    // Reads some packets ahead to fill in what the header leaves out, such as the average frame
    // rate used below.
    int code = avformat_find_stream_info(mFormat.get(), nullptr);
    if (code < 0) {
      error = "its streams cannot be read (" + AvError(code) + ")";
      return false;
    }
    mStream = VideoStream(*mFormat);
    if (mStream < 0) {
      error = "it has no video stream";
      return false;
    }
    const AVStream& stream = *mFormat->streams[mStream];
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
      error = "no decoder for its video";
      return false;
    }
    mCodec.reset(avcodec_alloc_context3(codec));
    if (!mCodec || avcodec_parameters_to_context(mCodec.get(), stream.codecpar) < 0 ||
        avcodec_open2(mCodec.get(), codec, nullptr) < 0) {
      error = "its decoder cannot be opened";
      return false;
    }
    mWidth = mCodec->width;
    mHeight = mCodec->height;
    // Within these limits the byte counts in Copy fit an int: a row takes at most 32768 bytes and
    // a picture 268435456.
    if (mWidth <= 0 || mHeight <= 0 || mWidth > 8192 || mHeight > 8192) {
      error = "its picture size is not usable";
      return false;
    }
    mLength = LengthOf(*mFormat, stream);
    mTimeBase = av_q2d(stream.time_base);
    const double rate = av_q2d(stream.avg_frame_rate);
    // 25 pictures a second give 0.04 s each. An unknown rate of 0/0 becomes NaN, fails both
    // comparisons and falls back to 1/30 s.
    mFrameSeconds = rate > 0 && rate < 1000 ? 1.0 / rate : 1.0 / 30;
    mFrame.reset(av_frame_alloc());
    mPacket.reset(av_packet_alloc());
    return mFrame && mPacket;
  }

  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  double Length() const override { return mLength; }

  // Keeps decoding until the newest picture lasts beyond `seconds`. At 25 pictures a second and
  // 0.1 s, the pictures at 0, 0.04 and 0.08 are written in turn, and the last stays because its
  // end, 0.12, is later. Pictures passed over are converted too, so a long frame costs more.
  bool DecodeUntil(double seconds, Texture2D& into, bool& broken) override {
    broken = false;
    // The picture already shown is still due: nothing to do until the next one's time.
    if (mShown && mNextTime > seconds) return true;
    bool shownNow = false;
    while (!mEnded) {
      // Takes finished pictures before feeding more input, since one packet may yield none or
      // several. EAGAIN is the decoder asking for another packet.
      int code = avcodec_receive_frame(mCodec.get(), mFrame.get());
      if (code == 0) {
        const std::int64_t pts = mFrame->best_effort_timestamp;
        // A picture without a timestamp is taken to follow straight after the one before it, or to
        // start at 0 when it is the first.
        const double at = pts == AV_NOPTS_VALUE ? mNextTime : static_cast<double>(pts) * mTimeBase;
        Copy(into);
        shownNow = mShown = true;
        mNextTime = at + mFrameSeconds;
        if (mNextTime > seconds) return true;
        continue;
      }
      if (code == AVERROR_EOF) {
        mEnded = true;
        break;
      }
      if (code != AVERROR(EAGAIN)) {
        broken = true;
        return false;
      }
      // The end of the file and a read error look the same here: both drain the decoder and end
      // the stream without setting `broken`. The service tells a cut file by comparing the time
      // with the length.
      code = av_read_frame(mFormat.get(), mPacket.get());
      if (code < 0) {
        avcodec_send_packet(mCodec.get(), nullptr);  // drain what is left
        continue;
      }
      // Packets of other streams, such as sound, are dropped unread.
      if (mPacket->stream_index == mStream && avcodec_send_packet(mCodec.get(), mPacket.get()) < 0) {
        av_packet_unref(mPacket.get());
        broken = true;
        return false;
      }
      // The one packet is reused for each read, so its data must be released first.
      av_packet_unref(mPacket.get());
    }
    // The call that reaches the end still returns true if it wrote a picture, so that picture gets
    // its time on screen. A later call past mNextTime finds mEnded set, skips the loop and returns
    // false.
    return shownNow;
  }

 private:
  void Copy(Texture2D& into) {
    if (into.Width() != mWidth || into.Height() != mHeight) into.Resize(mWidth, mHeight);
    // sws_getCachedContext returns the old context or frees it and makes another, so ownership is
    // released first to avoid freeing it twice. Asking for each frame also covers a size or pixel
    // format that changes midway; the output keeps the size found in Open.
    mScale.reset(sws_getCachedContext(mScale.release(), mFrame->width, mFrame->height,
                                      static_cast<AVPixelFormat>(mFrame->format), mWidth, mHeight, AV_PIX_FMT_RGBA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!mScale) return;
    // The texture's rows go bottom up: write the last row first with a negative stride.
    std::vector<std::uint8_t>& pixels = into.MutablePixels();
    // For a 4 by 3 picture the first row lands at byte 2 * 4 * 4 = 32, and the stride of -16 puts
    // the next ones at 16 and 0.
    std::uint8_t* dest[4] = {pixels.data() + static_cast<std::size_t>(mHeight - 1) * mWidth * 4, nullptr, nullptr, nullptr};
    int destStride[4] = {-mWidth * 4, 0, 0, 0};
    sws_scale(mScale.get(), mFrame->data, mFrame->linesize, 0, mFrame->height, dest, destStride);
    into.Apply();
  }

  Format mFormat;
  std::unique_ptr<AVCodecContext, CodecCloser> mCodec;
  std::unique_ptr<AVFrame, FrameCloser> mFrame;
  std::unique_ptr<AVPacket, PacketCloser> mPacket;
  std::unique_ptr<SwsContext, ScaleCloser> mScale;
  int mStream = -1;
  int mWidth = 0, mHeight = 0;
  double mLength = 0, mTimeBase = 0;
  // mNextTime is when the shown picture stops being due, in seconds of the movie.
  double mNextTime = 0, mFrameSeconds = 1.0 / 30;
  bool mShown = false, mEnded = false;
};

}  // namespace

// Skips the stream probing that Open does, so a length missing from the header comes back as 0
// with a true result; the caller has to check it. `info` is untouched on failure.
bool MovieService::ReadInfo(const std::string& path, MovieInfo& info, std::string& error) {
  Format format = OpenFormat(path, error);
  if (!format) return false;
  const int stream = VideoStream(*format);
  if (stream < 0) {
    error = "it has no video stream";
    return false;
  }
  const AVStream& s = *format->streams[stream];
  info.width = s.codecpar->width;
  info.height = s.codecpar->height;
  info.length = LengthOf(*format, s);
  return true;
}

// When Open fails halfway, the decoder goes out of scope here and its members release whatever was
// already opened.
std::unique_ptr<MovieDecoder> MovieService::OpenDecoder(const std::string& path, std::string& error) {
  auto decoder = std::make_unique<FfmpegDecoder>();
  if (!decoder->Open(path, error)) return nullptr;
  return decoder;
}

#else

// Without FFmpeg, Play still compiles and reports this text as its reason to fail.
bool MovieService::ReadInfo(const std::string&, MovieInfo&, std::string& error) {
  error = "this build reads no movie files";
  return false;
}

std::unique_ptr<MovieDecoder> MovieService::OpenDecoder(const std::string&, std::string& error) {
  error = "this build decodes no movies";
  return nullptr;
}

#endif

}  // namespace Host
