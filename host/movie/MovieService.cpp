/*
 * Takes one movie at a time from Play to its end and tells the waiting caller once. Play checks
 * the name and file and prepares the process-wide playback mode; Render then adds each frame's
 * time and decides when the movie is over. Finish and Fail are the two ways out: both set the
 * state, drop the decoder and call the callback last. DrawFullScreen only shows the picture that
 * Play and Render left in the shared texture.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/movie/Movie.h"
#include "host/input/Input.h"
#include "host/presentation/Gui.h"
#include "host/scene/Time.h"
#include "host/system/Application.h"
#include "host/system/Log.h"

namespace Host {

namespace {
// How much earlier than its header says a decoded movie may run out before it counts as cut short.
constexpr double kShortBy = 0.25;

#ifdef __EMSCRIPTEN__
MoviePlayback gPlayback = MoviePlayback::Browser;
#else
MoviePlayback gPlayback = MoviePlayback::Clock;
#endif

// The file's place in the application data directory; empty when the name would leave it.
std::string Place(const std::string& name) {
  // "Movies/intro.webm" is placed under the data directory. An absolute path or any ".." part is
  // refused, even in "a/../b", which would stay inside; a name such as "a..b" passes because whole
  // parts are compared.
  if (name.empty()) return {};
  const std::filesystem::path relative(name);
  if (relative.is_absolute()) return {};
  for (const auto& part : relative)
    if (part == "..") return {};
  return (std::filesystem::path(Application::DataPath()) / relative).string();
}
}  // namespace

#ifdef __EMSCRIPTEN__
bool BrowserPlayMovie(const std::string& path, int id);  // MovieWeb.cpp
void BrowserStopMovie(int id);
#endif

MovieService& MovieService::Of(World& world) { return world.GetService<MovieService>(); }
// The mode is read afresh by Render, Stop and DrawFullScreen, so set it before Play and leave it
// while a movie runs: a switch to Decode midway would make Render use a decoder that was not
// opened.
void MovieService::SetPlayback(MoviePlayback playback) { gPlayback = playback; }
MoviePlayback MovieService::Playback() { return gPlayback; }

// Destruction does not call the callback. The video element belongs to the page and must be
// removed by hand, while the decoder and textures go with their pointers.
MovieService::~MovieService() {
#ifdef __EMSCRIPTEN__
  if (mState == MovieState::Playing && gPlayback == MoviePlayback::Browser) BrowserStopMovie(mBrowserId);
#endif
}

bool MovieService::Play(const std::string& name, Ended ended) {
  // Must come before mEnded is replaced, or the new callback would hear the old movie's end.
  if (mState == MovieState::Playing) Stop();
  mEnded = std::move(ended);
  mTime = 0;
  mLength = 0;
  mDecoder.reset();
  mState = MovieState::Playing;
  const std::string path = Place(name);
  if (path.empty()) {
    Fail("The movie \"" + name + "\" cannot be played: the name must be a file in the application data directory");
    return false;
  }
  // With an error code the check does not throw; a path that cannot be examined counts as no file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Fail("The movie \"" + name + "\" cannot be played: there is no such file (" + path + ")");
    return false;
  }
  std::string error;
  switch (gPlayback) {
    case MoviePlayback::Clock: {
#ifdef __EMSCRIPTEN__
      // The web build reads no movie files itself (the browser's video element plays them): a
      // headless run of it under node cannot know the length, so the movie is skipped, not failed.
      Log::Info("The movie \"" + name + "\" is skipped: outside a browser this build cannot play movies");
      // Leaves the state Idle rather than Failed, though the callback still hears false.
      Finish(false);
      return false;
#endif
      MovieInfo info;
      // The length is the only thing that ends a movie in this mode, so one of 0 is refused.
      if (!ReadInfo(path, info, error) || !(info.length > 0)) {
        Fail("The movie \"" + name + "\" cannot be played: " + (error.empty() ? "its header gives no length" : error));
        return false;
      }
      mLength = info.length;
      return true;
    }
    case MoviePlayback::Decode: {
      mDecoder = OpenDecoder(path, error);
      if (!mDecoder) {
        Fail("The movie \"" + name + "\" cannot be played: " + error);
        return false;
      }
      mLength = mDecoder->Length();
      if (!mPicture) mPicture = std::make_unique<Texture2D>("Movie", 1, 1, Color::Black());
      bool broken = false;
      // Decoding the first picture here makes a file without usable pictures fail inside Play, and
      // gives DrawFullScreen something to show before the first Render.
      if (!mDecoder->DecodeUntil(0, *mPicture, broken)) {
        Fail("The movie \"" + name + "\" cannot be played: " + (broken ? "its pictures cannot be decoded" : "it has no picture"));
        return false;
      }
      return true;
    }
    case MoviePlayback::Browser:
#ifdef __EMSCRIPTEN__
      // A new id for each movie lets BrowserEnded ignore a late report from an earlier element.
      mBrowserId++;
      mBrowserEnded = false;
      if (!BrowserPlayMovie(path, mBrowserId)) {
        Fail("The movie \"" + name + "\" cannot be played: the browser has no video element");
        return false;
      }
      return true;
#else
      Fail("The movie \"" + name + "\" cannot be played: this build has no browser");
      return false;
#endif
  }
  return false;
}

void MovieService::Stop() {
  if (mState != MovieState::Playing) return;
#ifdef __EMSCRIPTEN__
  // The element goes before the callback runs: the callback may start another movie, and stopping
  // removes whichever element is on the page.
  if (gPlayback == MoviePlayback::Browser) BrowserStopMovie(mBrowserId);
#endif
  Finish(false);
}

// Only notes the result; the next Render acts on it, so the callback runs within a frame.
void MovieService::BrowserEnded(int id, bool played) {
  if (id != mBrowserId || mState != MovieState::Playing) return;
  mBrowserEnded = true;
  mBrowserPlayed = played;
}

void MovieService::Render() {
  if (mState != MovieState::Playing) return;
  mTime += Time::UnscaledDeltaTime();
  switch (gPlayback) {
    case MoviePlayback::Clock:
      if (mTime >= mLength) Finish(true);
      break;
    case MoviePlayback::Decode: {
      bool broken = false;
      // With a length of 10 s, pictures running out at 9.8 s count as played (9.8 + 0.25 passes
      // 10), but at 9.5 s as cut short. Without a known length, running out is a normal end.
      if (!mDecoder->DecodeUntil(mTime, *mPicture, broken)) {
        // The pictures ran out well before the length the header gives: the file was cut short.
        if (broken) Fail("The movie stopped: its pictures cannot be decoded");
        else if (mLength > 0 && mTime + kShortBy < mLength) Fail("The movie stopped: the file ends before the movie does, it cannot be played whole");
        else Finish(true);
      } else if (mLength > 0 && mTime >= mLength) {
        // The last picture may be due beyond the header's length, so the time ends the movie too.
        Finish(true);
      }
      break;
    }
    case MoviePlayback::Browser:
      if (mBrowserEnded) {
        if (mBrowserPlayed) Finish(true);
        else Fail("The movie could not be played by the browser");
      }
      break;
  }
}

void MovieService::DrawFullScreen() const {
  if (mState != MovieState::Playing || gPlayback == MoviePlayback::Browser) return;
  // Only the black texture is created here, on first use; nothing about the playing movie changes.
  auto* self = const_cast<MovieService*>(this);
  if (!self->mBlack) self->mBlack = std::make_unique<Texture2D>("Movie backdrop", 1, 1, Color::Black());
  const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  Gui::DrawTexture(Rect(0, 0, w, h), Ref<Texture2D>(mBlack.get()));
  // Clock playback makes no picture, so the screen stays black.
  if (!mPicture) return;
  // Unscaled: the picture keeps its own pixels, centred (cut off on a smaller screen).
  const float pw = static_cast<float>(mPicture->Width()), ph = static_cast<float>(mPicture->Height());
  // Rounding down keeps the picture on whole pixels: 1281 wide on a 1920 screen starts at 319, not
  // 319.5. A 1920 picture on a 1280 screen starts at -320 and loses both sides equally.
  Gui::DrawTexture(Rect(std::floor((w - pw) / 2), std::floor((h - ph) / 2), pw, ph), Ref<Texture2D>(mPicture.get()));
}

// The callback comes last and is moved out first, because it may call Play: that stores a new
// callback and decoder, which nothing here may then overwrite.
void MovieService::Finish(bool played) {
  mState = played ? MovieState::Finished : MovieState::Idle;
  mDecoder.reset();
  if (Ended ended = std::move(mEnded)) ended(played);
}

// Keeps the same order as Finish, for the same reason. The Failed state lasts until the next Play.
void MovieService::Fail(const std::string& message) {
  Log::Error(message);
  mState = MovieState::Failed;
  mDecoder.reset();
  if (Ended ended = std::move(mEnded)) ended(false);
}

}  // namespace Host
