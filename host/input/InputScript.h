#pragma once
// Input scripts: the pointer, touch, back-key and screen events of a run as a text file that a
// person can write by hand and that recording produces. Played back, a script makes the same
// InputState calls before the frames it names, so a headless run replays frame for frame.
//
// An example:
//
//   # Cut across the middle, tap with two fingers, leave with the back key.
//   screen 1280 720
//   10 move 200 360
//   12 down 200 360
//   13 move 400 360
//   14 up 600 360
//   30 swipe 100 100 1100 600 12
//   60 touch-down 0 640 360
//   60 touch-down 1 700 360
//   62 touch-move 0 650.5 380
//   64 touch-up 0 650.5 380
//   64 touch-up 1 700 360
//   90 back
//
// One entry a line; fields are separated by spaces or tabs; lines end with "\n" or "\r\n".
//
//   # text                                a comment (a whole line); blank lines are skipped too
//   screen <w> <h>                        the screen size the positions were made for
//   seed <n>                              the random seed of the recorded run (0 to 4294967295)
//   frames <n>                            how many frames the recorded run lasted; no event may
//                                         come later
//                                         (each of these three at most once, before every event)
//   <frame> move <x> <y>                  the pointer moves
//   <frame> down <x> <y>                  the pointer moves there, the primary button goes down
//   <frame> up <x> <y>                    the pointer moves there, the primary button goes up
//   <frame> button-down <b>               button b (0 primary, 1 secondary, 2 middle) goes down
//   <frame> button-up <b>                   where the pointer is; button-up releases it
//   <frame> touch-down <id> <x> <y>       finger id (0 to 9) touches; finger 0 also drives the
//   <frame> touch-move <id> <x> <y>         pointer and its primary button
//   <frame> touch-up <id> <x> <y>
//   <frame> touch-cancel <id>
//   <frame> back                          the back key (Escape on a desktop)
//   <frame> screen <w> <h>                the screen is resized
//   <frame> swipe <x0> <y0> <x1> <y1> <n> down at (x0, y0) in <frame>, a move in each of the next
//                                         n - 1 frames, evenly spaced, and up at (x1, y1) in
//                                         frame + n; n from 1 to 1000
//
// Frames count from 1, the first frame of the run. The events of frame f are fed just before it
// runs, so the game sees them in frame f (a "down" in frame 12 makes GetMouseButtonDown(0) true in
// frame 12); events of one frame are fed in file order. Frames never go back, and a swipe takes
// its frames: the line after "30 swipe ... 12" names frame 42 or later. Positions are screen
// pixels, origin at the bottom left, y up, as decimals ("12", "-3.25", "1e3"); integers elsewhere.
//
// The file comes from outside, so parsing is strict: any line that is not exactly one of the
// above, numbers that are not numbers (or NaN or infinite), and values out of range are refused
// with the line's number. Limits: frames up to 10,000,000, positions within +-65536, screen sizes
// from 1 to 16384, 16 MiB of text and 1,000,000 events once swipes are expanded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Math.h"
#include "host/input/Input.h"

namespace Host {

class World;

struct InputScriptEvent {
  enum class Kind { Move, Down, Up, ButtonDown, ButtonUp, TouchDown, TouchMove, TouchUp, TouchCancel, Back, Screen };
  std::int64_t frame = 1;
  Kind kind = Kind::Move;
  int id = 0;                 // the button (ButtonDown, ButtonUp) or the finger (touches)
  Vector2 position;           // Move, Down, Up, TouchDown, TouchMove, TouchUp
  int width = 0, height = 0;  // Screen
  bool operator==(const InputScriptEvent&) const = default;
};

class InputScript {
 public:
  static constexpr std::int64_t kMaxFrame = 10'000'000;
  static constexpr float kMaxCoordinate = 65536.0f;
  static constexpr int kMaxScreenSize = 16384;
  static constexpr int kMaxTouchId = 9;
  static constexpr int kMaxButton = 2;
  static constexpr int kMaxSwipeFrames = 1000;
  static constexpr std::size_t kMaxTextBytes = 16u << 20;
  static constexpr std::size_t kMaxEvents = 1'000'000;

  // Parses a script; throws std::runtime_error saying what is wrong and on which line.
  static InputScript Parse(std::string_view text);
  // Reads and parses a file; the message of the std::runtime_error names the file.
  static InputScript Load(const std::string& path);

  // The script as text, one event a line (swipes written out as their moves); Parse gives it back.
  std::string Serialize() const;
  // Writes Serialize() atomically; false (with `error` saying why) when it cannot.
  bool Save(const std::string& path, std::string* error = nullptr) const;

  // Appends an event; throws std::runtime_error when it is out of range, earlier than the last
  // event, or one too many.
  void Add(const InputScriptEvent& event);
  // Sets the screen size of the header; throws std::runtime_error when out of range.
  void SetScreen(int width, int height);
  // The seed of the recorded run, so a replay plays the same game.
  void SetSeed(std::uint32_t seed) { mSeed = seed; }
  // The length of the recorded run in frames; throws std::runtime_error when out of range or before
  // the last event.
  void SetRunFrames(std::int64_t frames);

  bool HasScreen() const { return mWidth > 0; }
  int ScreenWidth() const { return mWidth; }  // 0: not given
  int ScreenHeight() const { return mHeight; }
  bool HasSeed() const { return mSeed >= 0; }
  std::uint32_t Seed() const { return static_cast<std::uint32_t>(mSeed); }
  std::int64_t RunFrames() const { return mRunFrames; }  // 0: not given
  const std::vector<InputScriptEvent>& Events() const { return mEvents; }
  // The frame of the last event (0 for an empty script).
  std::int64_t LastFrame() const { return mEvents.empty() ? 0 : mEvents.back().frame; }

  bool operator==(const InputScript&) const = default;

 private:
  friend class InputRecorder;
  int mWidth = 0, mHeight = 0;
  std::int64_t mSeed = -1;      // -1: not given
  std::int64_t mRunFrames = 0;  // 0: not given
  std::vector<InputScriptEvent> mEvents;
};

// Feeds a script into an InputState, frame by frame.
class InputScriptPlayer {
 public:
  enum class ScreenMode {
    // The script's screen lines set the input's screen size; positions are used as written. For
    // headless runs, where nothing else owns the screen.
    Apply,
    // The backend owns the screen (a window): screen lines are not applied, and positions are
    // scaled from the script's screen to the input's current one.
    Scale,
  };

  explicit InputScriptPlayer(InputScript script, ScreenMode mode = ScreenMode::Apply);

  // Before the first frame: applies the script's screen size (Apply mode). Feed calls it when it
  // has not run yet.
  void Begin(InputState& input);
  // Feeds every event of frames up to `frame` (the frame about to run) not fed yet, in order.
  void Feed(InputState& input, std::int64_t frame);
  // Feeds the events due in the world's next frame; call it just before World::Frame.
  void FeedNextFrame(World& world);

  bool Finished() const { return mNext >= mScript.Events().size(); }
  const InputScript& Script() const { return mScript; }

 private:
  Vector2 Place(const InputState& input, Vector2 p) const;
  InputScript mScript;
  ScreenMode mMode;
  std::size_t mNext = 0;
  bool mBegun = false;
  int mScriptWidth = 0, mScriptHeight = 0;  // the screen the coming positions were made for
};

// Records the events fed into a world's input, as an input script: the screen size when recording
// starts heads it, and each event is stamped with the frame that will read it (the world's next
// frame). It listens through InputState's tap (passing each event on to a tap set before it), so it
// hears backends, players and tests alike. Within a frame a pointer move followed by a move, down
// or up, and a touch move followed by a move or up of the same finger, give way to the later event:
// what the game reads stays the same. At the first event out of range or over the limits the
// recording ends there, with one logged error, so what it wrote always loads. The world must
// outlive the recorder, and recorders stop in the reverse order they started.
class InputRecorder {
 public:
  explicit InputRecorder(World& world);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Stops listening (and gives the tap back); the script recorded so far stays.
  void Stop();
  // Stops at the end of a run: drops what was fed after the world's last frame (nothing read it)
  // and notes that frame as the run's length, so a replay ends where the run did.
  void EndRun();
  void SetSeed(std::uint32_t seed) { mScript.SetSeed(seed); }
  bool Recording() const { return mRecording; }
  // True when the recording ended early at an event out of range or over the limits.
  bool Overflowed() const { return mOverflowed; }
  const InputScript& Script() const { return mScript; }
  bool Save(const std::string& path, std::string* error = nullptr) const { return mScript.Save(path, error); }

 private:
  void Hear(const InputEvent& e);
  void Append(InputScriptEvent e);
  World& mWorld;
  InputScript mScript;
  InputState::Tap mPrevious;
  int mLastWidth = 0, mLastHeight = 0;
  bool mRecording = true;
  bool mOverflowed = false;
};

}  // namespace Host
