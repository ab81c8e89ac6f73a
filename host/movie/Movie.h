#pragma once
// Full-screen movies. A movie plays on black, unscaled, without controls, and the service tells when
// it ends. How it plays depends on the run:
//   Decode  - the desktop window and offscreen runs: FFmpeg decodes the pictures into a texture that
//             the GUI pass draws (MovieService::DrawFullScreen);
//   Clock   - headless runs: nothing is decoded; the length is read from the file's header and the
//             movie ends once that much unscaled time has passed on the world's (virtual) clock;
//   Browser - the web: the browser's video element plays it over the canvas.
// A missing or broken movie is logged and ends at once as failed, so whoever waits moves on.

#include <functional>
#include <memory>
#include <string>

#include "host/objects/Object.h"
#include "host/presentation/Texture2D.h"
#include "host/scene/World.h"

namespace Host {

enum class MoviePlayback { Decode, Clock, Browser };
enum class MovieState { Idle, Playing, Finished, Failed };

// The pictures of one movie file, decoded in order.
class MovieDecoder {
 public:
  virtual ~MovieDecoder() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual double Length() const = 0;  // seconds; 0 when the file does not say
  // Decodes up to the picture shown at `seconds` and writes it into `into` (resized to the movie,
  // rows bottom up). False at the end of the stream; false with `broken` set when it cannot be read.
  virtual bool DecodeUntil(double seconds, Texture2D& into, bool& broken) = 0;
};

// What a movie file's header says, without decoding.
struct MovieInfo {
  int width = 0, height = 0;
  double length = 0;  // seconds
};

class MovieService : public WorldService {
 public:
  using Ended = std::function<void(bool played)>;  // false: missing, broken or stopped

  static MovieService& Of(World& world);
  // How movies play in this process: Clock by default (tests and headless runs; Browser on the web);
  // the window and offscreen backends choose Decode.
  static void SetPlayback(MoviePlayback playback);
  static MoviePlayback Playback();

  // Reads a movie file's header (native builds, through FFmpeg); false with `error` saying why.
  static bool ReadInfo(const std::string& path, MovieInfo& info, std::string& error);
  // A decoder for the file, or nothing (with `error`) when it cannot be opened; native builds only.
  static std::unique_ptr<MovieDecoder> OpenDecoder(const std::string& path, std::string& error);

  // Plays `name`, a file in the application data directory ("Movies/intro.webm"), from its start;
  // a movie already playing is stopped first (its end heard as not played). `ended` is called once,
  // when the movie ends or fails (also when it fails at once, inside this call). False when it
  // cannot be played.
  bool Play(const std::string& name, Ended ended = nullptr);
  void Stop();
  MovieState State() const { return mState; }
  bool IsPlaying() const { return mState == MovieState::Playing; }
  double Time() const { return mTime; }
  double Length() const { return mLength; }
  // The picture being shown (Decode playback); empty otherwise.
  Ref<Texture2D> Picture() const { return mPicture ? Ref<Texture2D>(*mPicture) : Ref<Texture2D>(); }
  // In the GUI pass: black over the whole screen and the picture at its own size in the middle.
  void DrawFullScreen() const;

  // Advances the movie by the frame's unscaled time.
  void Render() override;

  // The browser's video element reports its end (on the web, between frames).
  void BrowserEnded(int id, bool played);

  ~MovieService() override;

 private:
  void Finish(bool played);
  void Fail(const std::string& message);
  MovieState mState = MovieState::Idle;
  double mTime = 0;
  double mLength = 0;
  Ended mEnded;
  std::unique_ptr<MovieDecoder> mDecoder;
  std::unique_ptr<Texture2D> mPicture;
  std::unique_ptr<Texture2D> mBlack;
  int mBrowserId = 0;  // the video element playing, on the web
  bool mBrowserEnded = false, mBrowserPlayed = false;
};

}  // namespace Host
