/*
 * Turns input scripts from text into checked, frame-ordered event lists and back, replays such a
 * list into an InputState, and records one from a running world. Text goes through Parse and
 * ParseLine into InputScript::Add, and the recorder ends in the same Add, so both obey one set of
 * limits. The player walks the list with a cursor that moves only forward and must be fed before
 * the frame it names runs. The recorder hears the raw calls through the input's tap and stamps
 * each with the world's next frame. Refusals travel as std::runtime_error, and each layer that
 * knows more puts its context in front.
 */
#include "host/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "host/core/NumberText.h"
#include "host/core/TextWords.h"
#include "host/scene/World.h"
#include "host/system/Files.h"
#include "host/system/Log.h"

namespace Host {
namespace {

using Kind = InputScriptEvent::Kind;

// One row ties a script word to its event kind and to the values that follow it. Parsing, Add and
// Serialize all read these flags, so a new kind needs a row here as well as its cases in Feed and
// Hear. Text order is fixed: the id first, then x and y.
struct Verb {
  std::string_view word;
  Kind kind;
  bool hasId;        // a button or finger comes first
  bool hasPosition;  // then x y
};
// Swipe and the header's screen line are handled apart; "screen" here is the resize event.
constexpr Verb kVerbs[] = {
    {"move", Kind::Move, false, true},
    {"down", Kind::Down, false, true},
    {"up", Kind::Up, false, true},
    {"button-down", Kind::ButtonDown, true, false},
    {"button-up", Kind::ButtonUp, true, false},
    {"touch-down", Kind::TouchDown, true, true},
    {"touch-move", Kind::TouchMove, true, true},
    {"touch-up", Kind::TouchUp, true, true},
    {"touch-cancel", Kind::TouchCancel, true, false},
    {"back", Kind::Back, false, false},
    {"screen", Kind::Screen, false, false},
};

// Null means that the kind has no row, as with an enum value cast from a stray number. Add refuses
// such an event, which is why Serialize can use the result without a test.
const Verb* FindVerb(Kind kind) {
  for (const Verb& v : kVerbs)
    if (v.kind == kind) return &v;
  return nullptr;
}

bool IsTouch(Kind k) {
  return k == Kind::TouchDown || k == Kind::TouchMove || k == Kind::TouchUp || k == Kind::TouchCancel;
}
bool IsButton(Kind k) { return k == Kind::ButtonDown || k == Kind::ButtonUp; }

// A token as it may appear in a message: short, and without control bytes.
std::string Quote(std::string_view token) {
  // Works on at most 32 bytes and byte by byte, so a two-byte UTF-8 character shows as two
  // question marks. The dots tell the reader that the token went on.
  std::string out = "\"";
  std::size_t n = std::min<std::size_t>(token.size(), 32);
  for (std::size_t i = 0; i < n; ++i) {
    // Plain char may be signed, which would make bytes from 0x80 up negative; the conversion makes
    // the range test and its meaning the same on every platform.
    unsigned char c = static_cast<unsigned char>(token[i]);
    out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  if (token.size() > n) out += "...";
  return out + "\"";
}

// Builds the exception but leaves the throw to the caller, so the end of the path is visible where
// it happens. The type matters: Parse and Load catch std::runtime_error to add the line and the
// file, and the recorder catches it to end a recording.
std::runtime_error Fail(const std::string& what) { return std::runtime_error(what); }

// Accepts a token only when from_chars uses all of it, so "12x" and "+5" are not whole numbers.
// Bounds are inclusive on both ends.
template <class Int>
Int ParseInt(std::string_view token, const char* what, Int lo, Int hi) {
  Int v{};
  auto r = std::from_chars(token.data(), token.data() + token.size(), v);
  // An overflowing number still has all its digits consumed, so it gets past this test and is
  // reported below as out of range rather than as malformed.
  if (r.ptr != token.data() + token.size() || (r.ec != std::errc{} && r.ec != std::errc::result_out_of_range))
    throw Fail(std::string(what) + " " + Quote(token) + " is not a whole number");
  if (r.ec == std::errc::result_out_of_range || v < lo || v > hi)
    throw Fail(std::string(what) + " " + Quote(token) + " is out of range (" + std::to_string(lo) + " to " +
               std::to_string(hi) + ")");
  return v;
}

float ParseCoordinate(std::string_view token) {
  float v = 0;
  auto r = Host::NumberText::FromChars(token.data(), token.data() + token.size(), v);
  if (r.ptr != token.data() + token.size() || (r.ec != std::errc{} && r.ec != std::errc::result_out_of_range))
    throw Fail("coordinate " + Quote(token) + " is not a number");
  // Tested before the range so that an infinity or NaN gets its own message. A NaN would also slip
  // through the limit test below, since every ordered comparison with it is false.
  if (r.ec == std::errc{} && !std::isfinite(v)) throw Fail("coordinate " + Quote(token) + " is not a finite number");
  if (r.ec == std::errc::result_out_of_range)
    throw Fail("coordinate " + Quote(token) + " is too large or too small for a float");
  if (std::fabs(v) > InputScript::kMaxCoordinate)
    throw Fail("coordinate " + Quote(token) + " is out of range (-65536 to 65536)");
  return v;
}

// The same limits as ParseCoordinate, for events that reach Add as numbers, such as recorded ones,
// and so have no token to quote.
void CheckCoordinate(float v) {
  if (!std::isfinite(v) || std::fabs(v) > InputScript::kMaxCoordinate)
    throw Fail("a position is out of range (-65536 to 65536)");
}

void CheckScreen(int w, int h) {
  if (w < 1 || h < 1 || w > InputScript::kMaxScreenSize || h > InputScript::kMaxScreenSize)
    throw Fail("a screen size is out of range (1 to 16384)");
}

// Counts only the values after the word, not the word or the frame number. The names bring their
// own leading space, giving for example "touch-cancel takes 1 value (id), not 3".
std::string FieldCount(std::string_view verb, std::size_t want, const char* names, std::size_t got) {
  return std::string(verb) + " takes " + std::to_string(want) + (want == 1 ? " value" : " values") + names + ", not " +
         std::to_string(got);
}

// The longest 64-bit value takes 20 characters with its sign, so 24 is enough and the result needs
// no error check.
void Append(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void Append(std::string& out, float v) {
  char buf[32];
  auto r = Host::NumberText::ToChars(buf, buf + sizeof buf, v);  // shortest text that reads back as the same float
  out.append(buf, r.ptr);
}

// What one line must know about those before it. Lines count from 1, so 0 in a line field means
// that no such line has been seen.
struct ParseState {
  // An ordinary event sets this to its own frame, since several events may share one. A swipe sets
  // it to its last frame: 30 with length 12 gives 42.
  std::int64_t earliest = 1;  // the first frame the next line may name
  int swipeLine = 0;          // the line above, when it was a swipe
  int eventLine = 0;          // the first line with an event
  int screenLine = 0;
  int seedLine = 0;
  int framesLine = 0;
};

// A header line comes at most once, before every event.
void CheckHeader(std::string_view word, int& seenLine, const ParseState& st, int lineNumber) {
  if (seenLine)
    throw Fail("a second " + std::string(word) + " line (the first is line " + std::to_string(seenLine) + ")");
  if (st.eventLine)
    throw Fail("the " + std::string(word) + " line must come before every event (line " + std::to_string(st.eventLine) +
               " has one)");
  // The caller passes one of the line fields of the same state by reference, so this is what makes
  // a second such line fail.
  seenLine = lineNumber;
}

// The events of one line, parsed into `script`.
void ParseLine(const std::vector<std::string_view>& f, InputScript& script, ParseState& st, int lineNumber) {
  if (f[0] == "screen") {
    if (f.size() != 3) throw Fail(FieldCount("screen", 2, " (width height)", f.size() - 1));
    CheckHeader("screen", st.screenLine, st, lineNumber);
    int w = ParseInt<int>(f[1], "width", 1, InputScript::kMaxScreenSize);
    int h = ParseInt<int>(f[2], "height", 1, InputScript::kMaxScreenSize);
    script.SetScreen(w, h);
    return;
  }
  if (f[0] == "seed") {
    if (f.size() != 2) throw Fail(FieldCount("seed", 1, "", f.size() - 1));
    CheckHeader("seed", st.seedLine, st, lineNumber);
    script.SetSeed(ParseInt<std::uint32_t>(f[1], "seed", 0, 4'294'967'295u));
    return;
  }
  if (f[0] == "frames") {
    if (f.size() != 2) throw Fail(FieldCount("frames", 1, "", f.size() - 1));
    CheckHeader("frames", st.framesLine, st, lineNumber);
    script.SetRunFrames(ParseInt<std::int64_t>(f[1], "frames", 1, InputScript::kMaxFrame));
    return;
  }
  unsigned char first = static_cast<unsigned char>(f[0][0]);
  // A sign is let through so that "-5" is reported as a frame out of range instead of as an
  // unknown word.
  if (!(first >= '0' && first <= '9') && first != '-' && first != '+')
    throw Fail("unknown word " + Quote(f[0]) +
               " (a line starts with a frame number, \"screen\", \"seed\", \"frames\" or \"#\")");

  std::int64_t frame = ParseInt<std::int64_t>(f[0], "frame", 1, InputScript::kMaxFrame);
  if (frame < st.earliest) {
    if (st.swipeLine)
      throw Fail("frame " + std::to_string(frame) + " is inside the swipe of line " + std::to_string(st.swipeLine) +
                 ", which ends at frame " + std::to_string(st.earliest));
    throw Fail("frame " + std::to_string(frame) + " is before frame " + std::to_string(st.earliest) +
               " of the line above (frames never go back)");
  }
  if (f.size() < 2) throw Fail("frame " + std::to_string(frame) + " has no event");
  std::string_view word = f[1];
  std::size_t values = f.size() - 2;
  // Set once, at the first line with a valid frame and a word after it; from here on CheckHeader
  // refuses header lines.
  if (!st.eventLine) st.eventLine = lineNumber;
  // The swipe's hold ends as soon as a later line has passed the frame test. Both fields are set
  // again below if this line is itself a swipe.
  st.swipeLine = 0;
  st.earliest = frame;

  if (word == "swipe") {
    if (values != 5) throw Fail(FieldCount("swipe", 5, " (x0 y0 x1 y1 frames)", values));
    Vector2 from(ParseCoordinate(f[2]), ParseCoordinate(f[3]));
    Vector2 to(ParseCoordinate(f[4]), ParseCoordinate(f[5]));
    int n = ParseInt<int>(f[6], "swipe length", 1, InputScript::kMaxSwipeFrames);
    if (frame + n > InputScript::kMaxFrame) throw Fail("the swipe ends after frame 10000000");
    // A swipe of n frames makes n + 1 events: one down, n - 1 moves and one up. Counting them
    // first refuses an oversized swipe before any of it is added.
    if (script.Events().size() + static_cast<std::size_t>(n) + 1 > InputScript::kMaxEvents)
      throw Fail("more than 1000000 events");
    InputScriptEvent e;
    e.frame = frame;
    e.kind = Kind::Down;
    e.position = from;
    script.Add(e);
    // With n = 1 there are no moves, only the down and, a frame later, the up. For 100 100 to 1100
    // 600 over 12 frames from frame 30, k = 6 gives t = 0.5, so frame 36 moves to 600 350.
    for (int k = 1; k < n; ++k) {
      float t = static_cast<float>(k) / static_cast<float>(n);
      e.frame = frame + k;
      e.kind = Kind::Move;
      e.position = Vector2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
      script.Add(e);
    }
    e.frame = frame + n;
    e.kind = Kind::Up;
    // The end point is taken as written rather than interpolated, so rounding cannot shift it.
    e.position = to;
    script.Add(e);
    st.earliest = frame + n;
    st.swipeLine = lineNumber;
    return;
  }

  const Verb* verb = nullptr;
  for (const Verb& v : kVerbs)
    if (v.word == word) verb = &v;
  if (!verb) throw Fail("unknown event " + Quote(word));
  InputScriptEvent e;
  e.frame = frame;
  e.kind = verb->kind;
  if (verb->kind == Kind::Screen) {
    if (values != 2) throw Fail(FieldCount(word, 2, " (width height)", values));
    e.width = ParseInt<int>(f[2], "width", 1, InputScript::kMaxScreenSize);
    e.height = ParseInt<int>(f[3], "height", 1, InputScript::kMaxScreenSize);
  } else {
    // The field count is settled before any value is read, which is what makes the indexing below
    // stay within the line.
    std::size_t want = (verb->hasId ? 1 : 0) + (verb->hasPosition ? 2 : 0);
    const char* names = verb->hasId ? (verb->hasPosition ? " (id x y)" : (IsButton(verb->kind) ? " (button)" : " (id)"))
                                    : (verb->hasPosition ? " (x y)" : "");
    if (values != want) throw Fail(FieldCount(word, want, names, values));
    // Fields 0 and 1 are the frame and the word. Reading an id moves the index on, so x is field 3
    // for touch events and field 2 for pointer events.
    std::size_t i = 2;
    if (verb->hasId) {
      if (IsButton(verb->kind)) e.id = ParseInt<int>(f[i++], "button", 0, InputScript::kMaxButton);
      else e.id = ParseInt<int>(f[i++], "touch id", 0, InputScript::kMaxTouchId);
    }
    if (verb->hasPosition) {
      e.position.x = ParseCoordinate(f[i]);
      e.position.y = ParseCoordinate(f[i + 1]);
    }
  }
  // Add checks the ranges again and also applies the limit that a "frames" header has set, which
  // this function does not test itself.
  script.Add(e);
}

}  // namespace

void InputScript::SetRunFrames(std::int64_t frames) {
  if (frames < 1 || frames > kMaxFrame)
    throw Fail("frames " + std::to_string(frames) + " is out of range (1 to 10000000)");
  // An empty script has a last frame of 0, so a header read before the events always passes here.
  // The test matters when the length is set after events were added.
  if (frames < LastFrame())
    throw Fail("frames " + std::to_string(frames) + " is before frame " + std::to_string(LastFrame()) +
               " of the last event");
  mRunFrames = frames;
}

void InputScript::SetScreen(int width, int height) {
  // Checked before either field is written, so a refused size leaves the earlier one in place.
  CheckScreen(width, height);
  mWidth = width;
  mHeight = height;
}

// Parsed and recorded events alike enter the list here. All checks come before the push, so a
// refused event leaves the script unchanged. Frames may repeat but not go back, which lets the
// player stop at the first event that is not yet due.
void InputScript::Add(const InputScriptEvent& e) {
  if (mEvents.size() >= kMaxEvents) throw Fail("more than 1000000 events");
  if (e.frame < 1 || e.frame > kMaxFrame)
    throw Fail("frame " + std::to_string(e.frame) + " is out of range (1 to 10000000)");
  if (e.frame < LastFrame())
    throw Fail("frame " + std::to_string(e.frame) + " is before frame " + std::to_string(LastFrame()) +
               " of the last event");
  // Zero means that no run length was given, and then only the general frame limit applies.
  if (mRunFrames > 0 && e.frame > mRunFrames)
    throw Fail("frame " + std::to_string(e.frame) + " comes after the run's last frame (" + std::to_string(mRunFrames) +
               ")");
  const Verb* verb = FindVerb(e.kind);
  if (!verb) throw Fail("unknown kind of event");
  if (e.kind == Kind::Screen) CheckScreen(e.width, e.height);
  if (IsButton(e.kind) && (e.id < 0 || e.id > kMaxButton))
    throw Fail("button " + std::to_string(e.id) + " is out of range (0 to 2)");
  if (IsTouch(e.kind) && (e.id < 0 || e.id > kMaxTouchId))
    throw Fail("touch id " + std::to_string(e.id) + " is out of range (0 to 9)");
  if (verb->hasPosition) {
    CheckCoordinate(e.position.x);
    CheckCoordinate(e.position.y);
  }
  // Only the fields the kind uses are kept, so equal scripts compare equal.
  InputScriptEvent clean;
  clean.frame = e.frame;
  clean.kind = e.kind;
  if (verb->hasId) clean.id = e.id;
  if (verb->hasPosition) clean.position = e.position;
  if (e.kind == Kind::Screen) {
    clean.width = e.width;
    clean.height = e.height;
  }
  mEvents.push_back(clean);
}

InputScript InputScript::Parse(std::string_view text) {
  if (text.size() > kMaxTextBytes) throw Fail("the script is larger than 16 MiB");
  InputScript script;
  ParseState state;
  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Steps over the newline. After a last line without one this lands past the end and stops the
    // loop, and a final newline does not start another line.
    pos = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> fields = SplitWords(line);
    // Skipped lines have already been counted, so the numbers in messages match what an editor
    // shows.
    if (fields.empty() || fields[0][0] == '#') continue;
    try {
      ParseLine(fields, script, state, lineNumber);
    } catch (const std::runtime_error& e) {
      throw Fail("line " + std::to_string(lineNumber) + ": " + e.what());
    }
  }
  return script;
}

InputScript InputScript::Load(const std::string& path) {
  // Some systems let a folder be opened as a file and fail only on reading, so the test comes
  // first to give a clear message.
  if (Files::IsDirectory(path)) throw Fail(path + ": is a folder, not an input script");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Fail(path + ": cannot be opened");
  // Read at most one byte past the limit, so a huge (or endless) file costs nothing to refuse.
  std::string text;
  char buf[65536];
  // Stops after the block that takes the text past the limit; Parse then refuses it by its size.
  while (in && text.size() <= kMaxTextBytes) {
    in.read(buf, sizeof buf);
    // The last read usually comes up short and sets the fail bit, yet its bytes count, so they are
    // appended before the loop tests the stream again.
    text.append(buf, static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end of the file sets other bits; only a real read error sets this one.
  if (in.bad()) throw Fail(path + ": cannot be read");
  try {
    return Parse(text);
  } catch (const std::runtime_error& e) {
    throw Fail(path + ": " + e.what());
  }
}

// Header lines come first because Parse refuses them after an event. Values that were not given
// are left out, so reading the text back leaves them unset too.
std::string InputScript::Serialize() const {
  std::string out;
  out.reserve(64 + mEvents.size() * 24);
  if (HasSeed()) {
    out += "seed ";
    Append(out, static_cast<std::int64_t>(mSeed));
    out += '\n';
  }
  if (mRunFrames > 0) {
    out += "frames ";
    Append(out, mRunFrames);
    out += '\n';
  }
  if (HasScreen()) {
    out += "screen ";
    Append(out, static_cast<std::int64_t>(mWidth));
    out += ' ';
    Append(out, static_cast<std::int64_t>(mHeight));
    out += '\n';
  }
  for (const InputScriptEvent& e : mEvents) {
    const Verb* verb = FindVerb(e.kind);
    Append(out, e.frame);
    out += ' ';
    out += verb->word;
    if (e.kind == Kind::Screen) {
      out += ' ';
      Append(out, static_cast<std::int64_t>(e.width));
      out += ' ';
      Append(out, static_cast<std::int64_t>(e.height));
    }
    if (verb->hasId) {
      out += ' ';
      Append(out, static_cast<std::int64_t>(e.id));
    }
    if (verb->hasPosition) {
      out += ' ';
      Append(out, e.position.x);
      out += ' ';
      Append(out, e.position.y);
    }
    out += '\n';
  }
  return out;
}

bool InputScript::Save(const std::string& path, std::string* error) const {
  // Starts with "#", so Parse skips it when the file is loaded.
  std::string text = "# Input script: <frame> <event> <values>, frames from 1, pixels from the bottom left.\n";
  text += Serialize();
  return Files::WriteAtomic(path, text, error);
}

// --- playback ---------------------------------------------------------------------------------

InputScriptPlayer::InputScriptPlayer(InputScript script, ScreenMode mode)
    : mScript(std::move(script)),
      mMode(mode),
      mScriptWidth(mScript.ScreenWidth()),
      mScriptHeight(mScript.ScreenHeight()) {}

// Acts once: a later call, including the one at the start of every Feed, must not undo a resize
// that has been played since.
void InputScriptPlayer::Begin(InputState& input) {
  if (mBegun) return;
  mBegun = true;
  if (mMode == ScreenMode::Apply && mScript.HasScreen())
    input.SetScreenSize(mScript.ScreenWidth(), mScript.ScreenHeight());
}

// Scales each axis on its own: a point at 640 360 made for 1280 by 720 lands at 960 540 on a 1920
// by 1080 screen. Without a script size there is nothing to scale from, and equal sizes return the
// point untouched, free of rounding.
Vector2 InputScriptPlayer::Place(const InputState& input, Vector2 p) const {
  if (mMode != ScreenMode::Scale || mScriptWidth <= 0 || mScriptHeight <= 0) return p;
  if (input.ScreenWidth() == mScriptWidth && input.ScreenHeight() == mScriptHeight) return p;
  return Vector2(p.x * static_cast<float>(input.ScreenWidth()) / static_cast<float>(mScriptWidth),
                 p.y * static_cast<float>(input.ScreenHeight()) / static_cast<float>(mScriptHeight));
}

void InputScriptPlayer::Feed(InputState& input, std::int64_t frame) {
  Begin(input);
  const auto& events = mScript.Events();
  // Takes everything up to the given frame, not just that frame, so events of skipped frames still
  // arrive, in order. The cursor moves on before the call, so no event is fed twice.
  while (mNext < events.size() && events[mNext].frame <= frame) {
    const InputScriptEvent& e = events[mNext++];
    switch (e.kind) {
      case Kind::Move: input.PointerMoved(Place(input, e.position)); break;
      case Kind::Down:
      case Kind::Up:
        // The move comes first so that the button changes at the scripted place and not where the
        // pointer was left.
        input.PointerMoved(Place(input, e.position));
        input.PointerButton(0, e.kind == Kind::Down);
        break;
      case Kind::ButtonDown: input.PointerButton(e.id, true); break;
      case Kind::ButtonUp: input.PointerButton(e.id, false); break;
      case Kind::TouchDown: input.TouchDown(e.id, Place(input, e.position)); break;
      case Kind::TouchMove: input.TouchMoved(e.id, Place(input, e.position)); break;
      case Kind::TouchUp: input.TouchUp(e.id, Place(input, e.position)); break;
      case Kind::TouchCancel: input.TouchCanceled(e.id); break;
      case Kind::Back: input.BackKey(); break;
      case Kind::Screen:
        if (mMode == ScreenMode::Apply) {
          input.SetScreenSize(e.width, e.height);
        } else {
          // The window keeps its size, but positions after this event were made for the new
          // screen, so Place must scale from that one.
          mScriptWidth = e.width;
          mScriptHeight = e.height;
        }
        break;
    }
  }
}

// The world's frame count still names the last frame run, so the frame about to read these events
// is one higher.
void InputScriptPlayer::FeedNextFrame(World& world) { Feed(world.GetInput(), world.GetTime().frameCount + 1); }

// --- recording --------------------------------------------------------------------------------

InputRecorder::InputRecorder(World& world) : mWorld(world) {
  InputState& input = world.GetInput();
  mLastWidth = input.ScreenWidth();
  mLastHeight = input.ScreenHeight();
  try {
    // The script's header has to hold the size at the start, because Hear records only changes
    // from it.
    mScript.SetScreen(mLastWidth, mLastHeight);
  } catch (const std::runtime_error&) {
    // A screen larger than a script can name: the script goes without one.
  }
  // Kept both to pass events on while recording and to put back in Stop.
  mPrevious = input.GetTap();
  // The tap holds this object's address, so the recorder must stay where it is and must stop
  // before it goes, which the destructor sees to.
  input.SetTap([this](const InputEvent& e) {
    Hear(e);
    if (mPrevious) mPrevious(e);
  });
}

InputRecorder::~InputRecorder() { Stop(); }

void InputRecorder::Stop() {
  // Runs again from the destructor after an earlier Stop or EndRun; without this test it would
  // install the tap that has already been moved away.
  if (!mRecording) return;
  mRecording = false;
  mWorld.GetInput().SetTap(std::move(mPrevious));
}

void InputRecorder::EndRun() {
  // Listening ends first, so nothing can be added while the tail is trimmed.
  Stop();
  // Events fed after the last frame (a player's move in the frame that quit) were never read.
  std::int64_t last = mWorld.GetTime().frameCount;
  auto& events = mScript.mEvents;
  while (!events.empty() && events.back().frame > last) events.pop_back();
  // Written directly because the loop above has already removed every event after this frame, the
  // condition SetRunFrames would test. If no frame ran, all events are gone and the length stays
  // not given.
  if (last >= 1 && last <= InputScript::kMaxFrame) mScript.mRunFrames = last;
}

// Translates one raw call into a script event. The id and position are copied for every kind; Add
// later drops those the kind does not use.
void InputRecorder::Hear(const InputEvent& in) {
  if (mOverflowed) return;
  InputScriptEvent e;
  e.frame = mWorld.GetTime().frameCount + 1;
  e.position = in.position;
  e.id = in.id;
  switch (in.kind) {
    case InputEvent::Kind::PointerMoved: e.kind = Kind::Move; break;
    case InputEvent::Kind::PointerButton:
      if (in.id < 0 || in.id > InputScript::kMaxButton) return;  // the input ignores it too
      // The primary button has its own words that carry a position, while the other buttons act
      // wherever the pointer already is.
      if (in.id == 0) e.kind = in.down ? Kind::Down : Kind::Up;
      else e.kind = in.down ? Kind::ButtonDown : Kind::ButtonUp;
      break;
    case InputEvent::Kind::TouchDown: e.kind = Kind::TouchDown; break;
    case InputEvent::Kind::TouchMoved: e.kind = Kind::TouchMove; break;
    case InputEvent::Kind::TouchUp: e.kind = Kind::TouchUp; break;
    case InputEvent::Kind::TouchCanceled: e.kind = Kind::TouchCancel; break;
    case InputEvent::Kind::BackKey: e.kind = Kind::Back; break;
    case InputEvent::Kind::ScreenSize:
      // Compared with the last size heard, not the first, so a change to another size and back
      // records both steps.
      if (in.width == mLastWidth && in.height == mLastHeight) return;  // windows report a size more than once
      mLastWidth = in.width;
      mLastHeight = in.height;
      e.kind = Kind::Screen;
      e.width = in.width;
      e.height = in.height;
      break;
  }
  Append(e);
}

// Adds the event, first dropping a move that it makes pointless. With "move 200 360" then "down
// 200 360" in frame 12 only the down stays, as playing it moves the pointer as well. This also
// folds the move and button calls that the player makes for one scripted down.
void InputRecorder::Append(InputScriptEvent e) {
  auto& events = mScript.mEvents;
  std::optional<InputScriptEvent> replaced;
  // Only the directly preceding event of the same frame is considered, so the order of different
  // events is kept. A button-down or touch-cancel carries no position, so the move before it has
  // to stay.
  if (!events.empty() && events.back().frame == e.frame) {
    const InputScriptEvent& last = events.back();
    // Only the last place counts when nothing read the one before.
    bool pointer = last.kind == Kind::Move && (e.kind == Kind::Move || e.kind == Kind::Down || e.kind == Kind::Up);
    bool touch =
        last.kind == Kind::TouchMove && last.id == e.id && (e.kind == Kind::TouchMove || e.kind == Kind::TouchUp);
    if (pointer || touch) {
      // Copied before the pop, which ends the life of the element that the reference names.
      // Popping before Add also lets a replacement succeed when the list is full.
      replaced = last;
      events.pop_back();
    }
  }
  try {
    mScript.Add(e);
  } catch (const std::runtime_error& error) {
    // The new event was refused, but the move it was to replace did happen, so it goes back at the
    // end of the list.
    if (replaced) events.push_back(*replaced);
    // Hear returns at once from now on, so the error is logged once and the script has no gap
    // followed by later events. The tap stays in place and still passes events on.
    mOverflowed = true;
    Log::Error("Input recording ends at frame " + std::to_string(e.frame) + ": " + error.what());
  }
}

}  // namespace Host
