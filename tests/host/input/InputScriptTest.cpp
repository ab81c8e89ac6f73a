/*
 * Tests a text format for scripted input from three sides: parsing and writing it, playing it into
 * a world, and recording it from live calls. The parsing tests compare event lists built by small
 * helpers and match error texts. The playback tests feed a player before each step, while a
 * component added to the world notes what the static input API reports during the frame. Those
 * notes are compared field by field or as one line of text per frame. The recording tests listen
 * to the input state's tap, and one replays its recording in a fresh world and expects the same
 * lines again.
 */
#include "host/input/InputScript.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/NumberText.h"
#include "host/system/Files.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using Kind = InputScriptEvent::Kind;

namespace {

// Kinds without a position or an id leave those arguments out, so the fields stay zero. Whole
// events are compared, so the parser has to leave unused fields at the same values.
InputScriptEvent Ev(std::int64_t frame, Kind kind, float x = 0, float y = 0, int id = 0) {
  InputScriptEvent e;
  e.frame = frame;
  e.kind = kind;
  e.position = Vector2(x, y);
  e.id = id;
  return e;
}
// Fills the size and leaves position and id at their defaults, the counterpart of Ev for screen
// events.
InputScriptEvent Resize(std::int64_t frame, int w, int h) {
  InputScriptEvent e;
  e.frame = frame;
  e.kind = Kind::Screen;
  e.width = w;
  e.height = h;
  return e;
}

// The returned end pointer bounds the string, so no terminating zero is needed in the buffer.
std::string Num(float v) {
  char buf[32];
  auto r = Host::NumberText::ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// What the game reads in one frame, through the static input API.
struct Seen {
  std::int64_t frame = 0;
  Vector3 pointer;
  bool held[3] = {}, down[3] = {}, up[3] = {};
  std::vector<Touch> touches;
  bool back = false;
  int width = 0, height = 0;

  // Reads the state of the moment, so it has to be called while a frame runs, as Probe does.
  // Called between steps it would describe whatever the last sample left behind.
  static Seen Now() {
    Seen s;
    s.frame = Time::FrameCount();
    s.pointer = Input::MousePosition();
    for (int b = 0; b < 3; ++b) {
      s.held[b] = Input::GetMouseButton(b);
      s.down[b] = Input::GetMouseButtonDown(b);
      s.up[b] = Input::GetMouseButtonUp(b);
    }
    for (int i = 0; i < Input::TouchCount(); ++i) s.touches.push_back(Input::GetTouch(i));
    s.back = Input::BackKeyDown();
    s.width = Screen::Width();
    s.height = Screen::Height();
    return s;
  }
  // Every field, exactly, for comparing whole runs.
  std::string Text() const {
    // A button appears if it is held or changed in this frame, with H, D and U for held, down and
    // up. A press at 100,100 in frame 2 gives "frame 2 pointer 100,100 b0HD screen 1280x720"; idle
    // buttons and absent touches add nothing.
    std::string t = "frame " + std::to_string(frame) + " pointer " + Num(pointer.x) + "," + Num(pointer.y);
    for (int b = 0; b < 3; ++b)
      if (held[b] || down[b] || up[b])
        t += " b" + std::to_string(b) + (held[b] ? "H" : "") + (down[b] ? "D" : "") + (up[b] ? "U" : "");
    for (const Touch& touch : touches)
      t += " touch" + std::to_string(touch.fingerId) + ":" + std::to_string(static_cast<int>(touch.phase)) + "@" +
           Num(touch.position.x) + "," + Num(touch.position.y) + "d" + Num(touch.deltaPosition.x) + "," +
           Num(touch.deltaPosition.y);
    if (back) t += " back";
    return t + " screen " + std::to_string(width) + "x" + std::to_string(height);
  }
};

class Probe : public Behaviour {
 public:
  // Not owned. It must be set before the first frame, because OnFrame uses it without a check, and
  // the vector must outlive the frames that run.
  std::vector<Seen>* seen = nullptr;

 protected:
  void OnFrame() override { seen->push_back(Seen::Now()); }
};

// Accepted text gives "<parsed>", which matches none of the expected messages, so a script that
// wrongly loads shows up as a plain mismatch. Exceptions of other types pass through to the test
// framework.
std::string ErrorOf(std::string_view text) {
  try {
    InputScript::Parse(text);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "<parsed>";
}

}  // namespace

// --- parsing --------------------------------------------------------------------------------------

struct GoodCase {
  const char* name;
  std::string text;
  // Zero for both means that the script has no screen line.
  int width, height;
  std::vector<InputScriptEvent> events;
};

TEST(InputScriptParse, AcceptsEveryKindOfLine) {
  // The limits are inclusive: frame 10000000, size 16384 and coordinates of 65536 either way are
  // accepted here. Several events may share a frame and keep their order in the text, as with the
  // down and up of frame 2.
  const std::vector<GoodCase> cases = {
      {"empty", "", 0, 0, {}},
      {"comments, blanks, tabs and CRLF",
       "# a comment\r\n\r\n   \t\n  # indented\n\t5\tback  \r\n",
       0,
       0,
       {Ev(5, Kind::Back)}},
      {"no newline at the end", "screen 800 600\n3 move 1 2", 800, 600, {Ev(3, Kind::Move, 1, 2)}},
      {"pointer",
       "1 move 10.5 -20\n2 down 1e2 0.25\n2 up 100 0.25",
       0,
       0,
       {Ev(1, Kind::Move, 10.5f, -20), Ev(2, Kind::Down, 100, 0.25f), Ev(2, Kind::Up, 100, 0.25f)}},
      {"other buttons",
       "4 button-down 1\n5 button-up 2\n6 button-down 0",
       0,
       0,
       {Ev(4, Kind::ButtonDown, 0, 0, 1), Ev(5, Kind::ButtonUp, 0, 0, 2), Ev(6, Kind::ButtonDown, 0, 0, 0)}},
      {"touches",
       "7 touch-down 9 1 2\n8 touch-move 9 3 4\n9 touch-up 9 5 6\n9 touch-cancel 0",
       0,
       0,
       {Ev(7, Kind::TouchDown, 1, 2, 9), Ev(8, Kind::TouchMove, 3, 4, 9), Ev(9, Kind::TouchUp, 5, 6, 9),
        Ev(9, Kind::TouchCancel, 0, 0, 0)}},
      {"seed and length", "seed 4294967295\nframes 9\nscreen 3 4\n9 back", 3, 4, {Ev(9, Kind::Back)}},
      {"resize and the limits",
       "screen 16384 1\n10000000 screen 1 16384\n10000000 move -65536 65536",
       16384,
       1,
       {Resize(10000000, 1, 16384), Ev(10000000, Kind::Move, -65536, 65536)}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputScript s = InputScript::Parse(c.text);
    EXPECT_EQ(s.ScreenWidth(), c.width);
    EXPECT_EQ(s.ScreenHeight(), c.height);
    EXPECT_EQ(s.Events(), c.events);
  }
}

TEST(InputScriptParse, RefusesBadLinesNamingTheLine) {
  // A swipe ends at its first frame plus its length: "1 swipe 0 0 10 10 5" ends at 6, so a
  // following event at frame 5 is refused, and with "frames 5" a swipe from 3 of length 3 fails at
  // 6. Comments and blank lines count towards the line number. Long words are quoted up to 32
  // characters. A hundred sevens do not fit a float, while 36 sevens do and fail the range check
  // instead.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"jump 1 2", "line 1: unknown word \"jump\""},
      {"# ok\n\n5 jump", "line 3: unknown event \"jump\""},
      {"5 mo\x01ve 1 2", "line 1: unknown event \"mo?ve\""},
      {"5", "line 1: frame 5 has no event"},
      {"5 move 1", "line 1: move takes 2 values (x y), not 1"},
      {"5 move 1 2 3", "line 1: move takes 2 values (x y), not 3"},
      {"5 back now", "line 1: back takes 0 values, not 1"},
      {"5 back # trailing comment", "line 1: back takes 0 values, not 3"},
      {"5 touch-down 1 2", "line 1: touch-down takes 3 values (id x y), not 2"},
      {"5 touch-cancel", "line 1: touch-cancel takes 1 value (id), not 0"},
      {"5 button-down", "line 1: button-down takes 1 value (button), not 0"},
      {"5 move a 1", "line 1: coordinate \"a\" is not a number"},
      {"5 move 1 2x", "line 1: coordinate \"2x\" is not a number"},
      {"5 move 0x10 1", "line 1: coordinate \"0x10\" is not a number"},
      {"5 move +1 1", "line 1: coordinate \"+1\" is not a number"},
      {"5 move nan 1", "line 1: coordinate \"nan\" is not a finite number"},
      {"5 move 1 -inf", "line 1: coordinate \"-inf\" is not a finite number"},
      {"5 move 1e40 1", "line 1: coordinate \"1e40\" is too large or too small for a float"},
      {"5 move 1 1e-46", "line 1: coordinate \"1e-46\" is too large or too small for a float"},
      {"5 move 65536.01 1", "line 1: coordinate \"65536.01\" is out of range"},
      {"5.5 back", "line 1: frame \"5.5\" is not a whole number"},
      {"+5 back", "line 1: frame \"+5\" is not a whole number"},
      {"0 back", "line 1: frame \"0\" is out of range (1 to 10000000)"},
      {"-3 back", "line 1: frame \"-3\" is out of range"},
      {"10000001 back", "line 1: frame \"10000001\" is out of range"},
      {"99999999999999999999999 back", "line 1: frame \"99999999999999999999999\" is out of range"},
      {"5 back\n4 back", "line 2: frame 4 is before frame 5 of the line above"},
      {"1 swipe 0 0 10 10 5\n5 back", "line 2: frame 5 is inside the swipe of line 1, which ends at frame 6"},
      {"1 swipe 0 0 10 10 0", "line 1: swipe length \"0\" is out of range (1 to 1000)"},
      {"1 swipe 0 0 10 10 1001", "line 1: swipe length \"1001\" is out of range"},
      {"1 swipe 0 0 10 10 2.5", "line 1: swipe length \"2.5\" is not a whole number"},
      {"1 swipe 0 0 10 10", "line 1: swipe takes 5 values (x0 y0 x1 y1 frames), not 4"},
      {"9999999 swipe 0 0 1 1 2", "line 1: the swipe ends after frame 10000000"},
      {"5 touch-down 10 1 1", "line 1: touch id \"10\" is out of range (0 to 9)"},
      {"5 touch-move -1 1 1", "line 1: touch id \"-1\" is out of range"},
      {"5 button-up 3", "line 1: button \"3\" is out of range (0 to 2)"},
      {"screen 0 100", "line 1: width \"0\" is out of range (1 to 16384)"},
      {"screen 100 16385", "line 1: height \"16385\" is out of range"},
      {"screen 100", "line 1: screen takes 2 values (width height), not 1"},
      {"screen 10 10\nscreen 20 20", "line 2: a second screen line (the first is line 1)"},
      {"1 back\nscreen 10 10", "line 2: the screen line must come before every event (line 1 has one)"},
      {"seed 1\nseed 1", "line 2: a second seed line (the first is line 1)"},
      {"1 back\nseed 3", "line 2: the seed line must come before every event (line 1 has one)"},
      {"seed 4294967296", "line 1: seed \"4294967296\" is out of range (0 to 4294967295)"},
      {"seed -1", "line 1: seed \"-1\" is not a whole number"},
      {"seed", "line 1: seed takes 1 value, not 0"},
      {"frames 0", "line 1: frames \"0\" is out of range (1 to 10000000)"},
      {"frames 5\nframes 5", "line 2: a second frames line (the first is line 1)"},
      {"frames 5\n6 back", "line 2: frame 6 comes after the run's last frame (5)"},
      {"frames 5\n3 swipe 0 0 1 1 3", "line 2: frame 6 comes after the run's last frame (5)"},
      {"5 screen 1 2 3", "line 1: screen takes 2 values (width height), not 3"},
      {"5 screen 0 2", "line 1: width \"0\" is out of range"},
      {"5 move " + std::string(100, '7') + " 1", "line 1: coordinate \"" + std::string(32, '7') + "...\" is too large"},
      {"5 move 1 " + std::string(36, '7'),
       "line 1: coordinate \"" + std::string(32, '7') + "...\" is out of range (-65536"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    std::string error = ErrorOf(text);
    // Compares just the start of the message, so an expectation may stop before details such as
    // the allowed range. The whole message is printed when they differ.
    EXPECT_EQ(error.substr(0, message.size()), message) << error;
  }
}

TEST(InputScriptParse, TheExampleInTheHeaderParses) {
  // Reads the header from the source tree, so the documented example cannot drift away from what
  // the parser accepts.
  auto header = Files::ReadText(std::string(VANTOR_SOURCE_DIR) + "/host/input/InputScript.h");
  ASSERT_TRUE(header);
  // The indented comment lines after "An example:", up to the first empty comment line.
  std::size_t at = header->find("// An example:\n//\n");
  ASSERT_NE(at, std::string::npos);
  std::string example;
  // The text found is 18 characters long, with newlines at offsets 14 and 17. Starting at 16 skips
  // the first one, so pos lands on the line after the empty comment line.
  std::size_t pos = header->find('\n', at + 16) + 1;
  // Stops at a line without the five-character prefix, which includes a bare comment line. The
  // prefix is cut off and the newline put back, since the parser works by lines.
  for (std::size_t end; (end = header->find('\n', pos)) != std::string::npos && header->compare(pos, 5, "//   ") == 0;
       pos = end + 1)
    example += header->substr(pos + 5, end - pos - 5) + "\n";
  InputScript s = InputScript::Parse(example);
  EXPECT_EQ(s.ScreenWidth(), 1280);
  // A swipe over n frames makes n + 1 events, so 13 events mean a length of 12: one down, eleven
  // moves and one up.
  EXPECT_EQ(s.Events().size(), 23u);  // the swipe is 13 of them
  EXPECT_EQ(s.LastFrame(), 90);
}

// Move k of n lies k/n of the way along: a quarter of 100,50 is 25,12.5 at frame 11. The up comes
// at the first frame plus the length, and another event may share that frame and follows it. With
// length 1 there is no room for a move, so the down at 20 is followed directly by the up at 21.
TEST(InputScriptParse, ASwipeIsADownEvenMovesAndAnUp) {
  InputScript s = InputScript::Parse("10 swipe 0 0 100 50 4\n14 back\n20 swipe 7 8 9 10 1\n21 back");
  std::vector<InputScriptEvent> want = {
      Ev(10, Kind::Down, 0, 0),      Ev(11, Kind::Move, 25, 12.5f), Ev(12, Kind::Move, 50, 25),
      Ev(13, Kind::Move, 75, 37.5f), Ev(14, Kind::Up, 100, 50),     Ev(14, Kind::Back),
      Ev(20, Kind::Down, 7, 8),      Ev(21, Kind::Up, 9, 10),       Ev(21, Kind::Back),
  };
  EXPECT_EQ(s.Events(), want);
  EXPECT_EQ(s.LastFrame(), 21);
}

TEST(InputScriptParse, LimitsStopHostileFiles) {
  // Exactly the event limit loads; one more event is refused on the line that passes it.
  std::string swipes;
  // Swipes start 1000 frames apart and last 1000 frames, so each begins on the frame where the one
  // before ends. That is the closest packing the order rule allows, and it stays well below the
  // last permitted frame.
  std::int64_t frame = 1;
  for (int i = 0; i < 999; ++i, frame += 1000)
    swipes += std::to_string(frame) + " swipe 0 0 1 1 1000\n";  // 1001 events each
  std::string full = "1 back\n" + swipes;
  // One back and 999 swipes of 1001 events make 1 + 999999 = 1000000.
  EXPECT_EQ(InputScript::Parse(full).Events().size(), InputScript::kMaxEvents);
  // After the loop, frame is 999001, the frame where the last swipe ends. The extra event is
  // therefore valid in its order, and the count alone refuses it.
  EXPECT_EQ(ErrorOf(full + std::to_string(frame) + " back\n"), "line 1001: more than 1000000 events");
  EXPECT_EQ(ErrorOf("1 back\n1 back\n" + swipes), "line 1001: more than 1000000 events");  // a swipe passing it

  // The text is one long comment, which would be legal at a smaller size, so nothing but the size
  // check can refuse it. That error names no line.
  std::string huge(InputScript::kMaxTextBytes + 1, '#');
  EXPECT_EQ(ErrorOf(huge), "the script is larger than 16 MiB");
}

TEST(InputScript, AddChecksWhatParsingChecks) {
  InputScript s;
  // Sets the frame that the order check compares with: later events need frame 5 or above.
  s.Add(Ev(5, Kind::Move, 1, 2));
  // Frame 0 is both out of range and before frame 5, and the expected text fixes that the range is
  // checked first. The NaN case matters because NaN makes ordinary comparisons false, so a check
  // that merely looks for values beyond a limit would let it in.
  const std::vector<std::pair<InputScriptEvent, std::string>> cases = {
      {Ev(4, Kind::Back), "frame 4 is before frame 5 of the last event"},
      {Ev(0, Kind::Back), "frame 0 is out of range"},
      {Ev(6, Kind::Move, std::nanf(""), 0), "a position is out of range"},
      {Ev(6, Kind::TouchUp, 0, 70000, 1), "a position is out of range"},
      {Ev(6, Kind::TouchDown, 0, 0, 10), "touch id 10 is out of range"},
      {Ev(6, Kind::ButtonDown, 0, 0, -1), "button -1 is out of range"},
      {Resize(6, 0, 10), "a screen size is out of range"},
  };
  for (const auto& [event, message] : cases) {
    SCOPED_TRACE(message);
    try {
      s.Add(event);
      ADD_FAILURE() << "added";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
    }
  }
  // A refused event must leave the script as it was, so the first one is still alone.
  EXPECT_EQ(s.Events().size(), 1u);
  EXPECT_THROW(s.SetScreen(16385, 10), std::runtime_error);
}

TEST(InputScript, SerializedTextParsesToTheSameScript) {
  InputScript s;
  s.SetScreen(1920, 1080);
  // Values such as 0.1f and -1e-7f come back equal only if enough digits are written to identify
  // the exact float. The 65536 values sit on the limit, so writing must not round them past it.
  s.Add(Ev(1, Kind::Move, 0.1f, -1e-7f));
  s.Add(Ev(1, Kind::Down, 1919.999f, 65536));
  s.Add(Ev(2, Kind::ButtonDown, 0, 0, 2));
  s.Add(Ev(3, Kind::TouchDown, 3.3333333f, 7, 9));
  s.Add(Ev(3, Kind::TouchMove, -65536, 0.5f, 9));
  s.Add(Ev(4, Kind::TouchUp, 1, 1, 9));
  s.Add(Ev(4, Kind::TouchCancel, 0, 0, 2));
  s.Add(Ev(9, Kind::Back));
  s.Add(Resize(9, 640, 480));
  s.Add(Ev(10, Kind::ButtonUp, 0, 0, 1));
  s.Add(Ev(10, Kind::Up, 5, 6));
  // Checked once without seed and length and again below with both, so the optional lines are
  // covered in both states.
  EXPECT_EQ(InputScript::Parse(s.Serialize()), s);
  s.SetSeed(4294967295u);
  s.SetRunFrames(12);
  // The last event is at frame 10, so a run of 9 frames would cut it off; 12 is accepted.
  EXPECT_THROW(s.SetRunFrames(9), std::runtime_error);  // before the last event
  EXPECT_EQ(InputScript::Parse(s.Serialize()), s);
  // Reads the seed directly, so the test does not rest on the equality operator taking it into
  // account.
  EXPECT_EQ(InputScript::Parse(s.Serialize()).Seed(), 4294967295u);

  TestSupport::TempDir dir;
  std::string path = dir.Path() + "/input.txt";
  ASSERT_TRUE(s.Save(path));
  EXPECT_EQ(InputScript::Load(path), s);
}

TEST(InputScript, LoadNamesTheFileInItsErrors) {
  TestSupport::TempDir dir;
  std::string path = dir.Path() + "/bad.txt";
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // Load opens the file.
  std::ofstream(path) << "screen 10 10\n1 back\n2 wave\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {path, path + ": line 3: unknown event \"wave\""},
      {dir.Path() + "/missing.txt", dir.Path() + "/missing.txt: cannot be opened"},
      {dir.Path(), dir.Path() + ": is a folder"},
  };
  for (const auto& [file, message] : cases) {
    try {
      InputScript::Load(file);
      ADD_FAILURE() << file << " loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
    }
  }
}

// --- the tap --------------------------------------------------------------------------------------

TEST(InputStateTap, HearsEachCallOnceAsItWasMade) {
  InputState in;
  std::vector<InputEvent> heard;
  // The tap keeps a reference to the local vector, so the vector has to stay alive while calls are
  // made.
  in.SetTap([&](const InputEvent& e) { heard.push_back(e); });
  in.PointerMoved({3, 4});
  in.PointerButton(1, true);
  in.TouchDown(0, {10, 20});  // moves the pointer too, but is told as a touch only
  in.TouchMoved(0, {11, 21});
  in.TouchUp(0, {12, 22});
  in.TouchCanceled(4);
  in.BackKey();
  in.SetScreenSize(0, 300);  // told as applied
  in.Sample(0.016f);
  using K = InputEvent::Kind;
  // Nine calls are made, and Sample is not told to the tap. Stops the test here on a wrong count,
  // because the checks below index the list.
  ASSERT_EQ(heard.size(), 8u);
  const K kinds[] = {K::PointerMoved, K::PointerButton, K::TouchDown, K::TouchMoved,
                     K::TouchUp,      K::TouchCanceled, K::BackKey,   K::ScreenSize};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(heard[i].kind, kinds[i]) << i;
  EXPECT_EQ(heard[1].id, 1);
  EXPECT_TRUE(heard[1].down);
  EXPECT_EQ(heard[1].position, Vector2(3, 4));  // where the pointer was
  EXPECT_EQ(heard[4].position, Vector2(12, 22));
  EXPECT_EQ(heard[5].id, 4);
  EXPECT_EQ(heard[7].width, 1);
  EXPECT_EQ(heard[7].height, 300);
  // The state itself is what it was without a tap.
  EXPECT_EQ(in.PointerPosition(), Vector3(12, 22, 0));
  // Touch 0 also works button 0. It went down and up before the single Sample, so both edges are
  // reported in the same frame, while button 1 is still held.
  EXPECT_TRUE(in.ButtonDown(0) && in.ButtonUp(0) && in.Button(1) && in.BackKeyDown());
}

// --- playback -------------------------------------------------------------------------------------

class InputScriptWorld : public TestSupport::HeadlessWorldTest {
 protected:
  std::vector<Seen> seen;
  // The probe writes into the fixture's vector, so tests can look at the frames after they have
  // run.
  void AddProbe() { World().CreateSceneObject("Probe").AddComponent<Probe>().seen = &seen; }
  // Runs frames, feeding the player before each, as the runner does.
  void Play(InputScriptPlayer& player, int frames) {
    for (int i = 0; i < frames; ++i) {
      // Events for a frame have to be in the input state before Step runs that frame; fed
      // afterwards, they would be read one frame late.
      player.FeedNextFrame(World());
      Step();
    }
  }
  // A missing frame is reported as a failure and answered with a blank record. The record is
  // static so that the returned reference stays valid.
  const Seen& At(std::int64_t frame) {
    for (const Seen& s : seen)
      if (s.frame == frame) return s;
    static Seen none;
    ADD_FAILURE() << "frame " << frame << " not seen";
    return none;
  }
  // Copies the frames into strings, which stay usable after seen is cleared for a second run.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Seen& s : seen) out.push_back(s.Text());
    return out;
  }
};

TEST_F(InputScriptWorld, EventsReachTheGameInTheFrameTheyName) {
  AddProbe();
  InputScriptPlayer player(InputScript::Parse(R"(screen 800 600
3 down 10 20
5 up 30 40
7 touch-down 1 100 100
8 touch-move 1 110 95
9 touch-up 1 120 90
11 back
12 screen 1024 768
13 button-down 2
)"));
  Play(player, 14);
  ASSERT_EQ(seen.size(), 14u);
  // States what holds in each frame, so an event that leaks into a neighbouring frame fails too.
  // Down and up last one frame, and held ends in the frame of the up. Touch 1 must not press
  // button 0, since down[0] is expected in frame 3 alone. A lifted touch is still listed in the
  // frame where it ends.
  for (const Seen& s : seen) {
    SCOPED_TRACE("frame " + std::to_string(s.frame));
    EXPECT_EQ(s.down[0], s.frame == 3);
    EXPECT_EQ(s.held[0], s.frame >= 3 && s.frame <= 4);
    EXPECT_EQ(s.up[0], s.frame == 5);
    EXPECT_EQ(s.back, s.frame == 11);
    EXPECT_EQ(s.touches.size(), s.frame >= 7 && s.frame <= 9 ? 1u : 0u);
    EXPECT_EQ(s.width, s.frame >= 12 ? 1024 : 800);  // the script's screen from the first frame
    EXPECT_EQ(s.down[2], s.frame == 13);
  }
  EXPECT_EQ(At(3).pointer, Vector3(10, 20, 0));
  EXPECT_EQ(At(5).pointer, Vector3(30, 40, 0));
  EXPECT_EQ(At(7).touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(At(8).touches[0].phase, TouchPhase::Moved);
  // From 100,100 to 110,95 is a delta of 10,-5.
  EXPECT_EQ(At(8).touches[0].deltaPosition, Vector2(10, -5));
  EXPECT_EQ(At(9).touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(At(9).touches[0].position, Vector2(120, 90));
  EXPECT_EQ(At(9).touches[0].fingerId, 1);
  EXPECT_TRUE(player.Finished());
}

TEST_F(InputScriptWorld, ASwipeDragsThePointerFrameByFrame) {
  AddProbe();
  // The path of 300,150 over 3 frames advances by 100,50 a frame. The script has no screen line,
  // so the world's own 1280x720 stays.
  InputScriptPlayer player(InputScript::Parse("2 swipe 100 100 400 250 3"));
  Play(player, 6);
  std::vector<std::string> want = {
      "frame 1 pointer 0,0 screen 1280x720",         "frame 2 pointer 100,100 b0HD screen 1280x720",
      "frame 3 pointer 200,150 b0H screen 1280x720", "frame 4 pointer 300,200 b0H screen 1280x720",
      "frame 5 pointer 400,250 b0U screen 1280x720", "frame 6 pointer 400,250 screen 1280x720",
  };
  EXPECT_EQ(Texts(), want);
}

TEST_F(InputScriptWorld, LateFeedsCatchUpAndNothingIsFedTwice) {
  InputScriptPlayer player(InputScript::Parse("2 down 1 1\n4 back\n9 up 1 1"));
  InputState& in = World().GetInput();
  // Nothing is due at frame 1, so the press of frame 2 must not show yet.
  player.Feed(in, 1);
  in.Sample(0.016f);
  EXPECT_FALSE(in.ButtonDown(0));
  player.Feed(in, 5);  // frames 2 and 4 at once
  in.Sample(0.016f);
  EXPECT_TRUE(in.ButtonDown(0));
  EXPECT_TRUE(in.BackKeyDown());
  // The same frame again feeds nothing. Had the back key of frame 4 been given twice, the check
  // below would see it.
  player.Feed(in, 5);
  in.Sample(0.016f);
  EXPECT_FALSE(in.BackKeyDown());
  EXPECT_FALSE(player.Finished());
  // Frame 100 lies beyond the last event, so the remaining up of frame 9 is delivered and the
  // script is used up.
  player.Feed(in, 100);
  EXPECT_TRUE(player.Finished());
}

TEST_F(InputScriptWorld, InAWindowPositionsAreScaledToItsScreen) {
  InputState& in = World().GetInput();
  // The window differs from the script's screen by a different factor on each axis, so swapped
  // axes or a shared factor would show.
  in.SetScreenSize(200, 50);
  InputScriptPlayer player(InputScript::Parse("screen 100 100\n1 move 10 10\n2 screen 400 25\n2 touch-down 3 40 5"),
                           InputScriptPlayer::ScreenMode::Scale);
  player.Feed(in, 1);
  in.Sample(0.016f);
  // The window is 200x50 and the script's screen 100x100, so x is doubled and y halved: 10,10
  // becomes 20,5.
  EXPECT_EQ(in.PointerPosition(), Vector3(20, 5, 0));
  player.Feed(in, 2);
  in.Sample(0.016f);
  EXPECT_EQ(in.ScreenWidth(), 200);  // the window keeps its size
  ASSERT_EQ(in.TouchCount(), 1);
  // The screen event stands before the touch in frame 2 and must act first. The factors are then
  // 200/400 and 50/25, so 40,5 becomes 20,10; the old factors would give 80,2.5.
  EXPECT_EQ(in.GetTouch(0).position, Vector2(20, 10));  // made for 400x25 now
}

// --- recording ------------------------------------------------------------------------------------

TEST_F(InputScriptWorld, RecordingStampsEachEventWithTheFrameThatReadsIt) {
  class FeedsDuringItsFrame : public Behaviour {
   protected:
    void OnFrame() override {
      // The input for frame 2 has been sampled by the time this runs, so the call belongs to frame
      // 3, where the game can first see it.
      if (Time::FrameCount() == 2) Host::World::Current().GetInput().BackKey();
    }
  };
  World().CreateSceneObject("Feeder").AddComponent<FeedsDuringItsFrame>();
  // Created before the first call, since it hears nothing from before it exists.
  InputRecorder recorder(World());
  InputState& in = World().GetInput();
  in.PointerMoved({1, 1});  // before the first frame: read in frame 1
  in.PointerMoved({2, 2});
  in.PointerButton(0, true);
  Step();
  in.TouchDown(4, {5, 5});
  in.TouchMoved(4, {6, 6});
  in.TouchMoved(4, {7, 7});
  in.TouchMoved(5, {1, 1});
  in.PointerButton(7, true);    // no such button: the input ignores it, so does the recording
  Step();                       // frame 2 presses the back key: read in frame 3
  in.SetScreenSize(1280, 720);  // no change
  in.SetScreenSize(300, 200);
  in.SetScreenSize(300, 200);
  in.PointerMoved({8, 8});
  in.PointerButton(1, true);
  in.PointerMoved({9, 9});
  Step();
  // Moves that are overtaken before a frame reads them are dropped: 1,1 and 2,2 collapse into the
  // down at 2,2, and finger 4 keeps just 7,7. Finger 5 is not merged with finger 4. The move to
  // 8,8 stays because a press of button 1 follows it, and that event carries no position of its
  // own.
  std::vector<InputScriptEvent> want = {
      Ev(1, Kind::Down, 2, 2),
      Ev(2, Kind::TouchDown, 5, 5, 4),
      Ev(2, Kind::TouchMove, 7, 7, 4),
      Ev(2, Kind::TouchMove, 1, 1, 5),
      Ev(3, Kind::Back),
      Resize(3, 300, 200),
      Ev(3, Kind::Move, 8, 8),
      Ev(3, Kind::ButtonDown, 0, 0, 1),
      Ev(3, Kind::Move, 9, 9),
  };
  EXPECT_EQ(recorder.Script().Events(), want);
  // The script keeps the size from the start of the recording; the later change to 300x200 is an
  // event of frame 3.
  EXPECT_EQ(recorder.Script().ScreenWidth(), 1280);
  EXPECT_EQ(recorder.Script().ScreenHeight(), 720);
}

TEST_F(InputScriptWorld, ARecordedRunReplaysToTheSameInputFrameForFrame) {
  // A busy, random run of every kind of call, several in most frames.
  std::mt19937 rng(7);
  // Gives 0 to n - 1. n must be above zero, as it is the divisor.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Reaches past the edges of a 1280x720 screen, with negative values as well, so positions
  // outside the screen must survive the round trip.
  auto place = [&] {
    return Vector2(std::uniform_real_distribution<float>(-50, 1400)(rng),
                   std::uniform_real_distribution<float>(-50, 800)(rng));
  };
  AddProbe();
  std::size_t calls = 0;
  TestSupport::TempDir dir;
  std::string path = dir.Path() + "/run.txt";
  {
    InputRecorder recorder(World());
    for (int frame = 0; frame < 400; ++frame) {
      // Makes 0 to 4 calls before each step, so some frames pass without new input and others get
      // several calls to merge.
      for (int n = pick(5); n > 0; --n, ++calls) {
        InputState& in = World().GetInput();
        switch (pick(9)) {
          case 0:
          case 1: in.PointerMoved(place()); break;
          // Button 3 does not exist, so a quarter of these calls must be ignored both live and in
          // the recording.
          case 2: in.PointerButton(pick(4), pick(2) == 0); break;
          case 3: in.TouchDown(pick(3), place()); break;
          case 4:
          case 5: in.TouchMoved(pick(3), place()); break;
          case 6: in.TouchUp(pick(3), place()); break;
          case 7: pick(3) == 0 ? in.TouchCanceled(pick(3)) : in.BackKey(); break;
          case 8: pick(8) == 0 ? in.SetScreenSize(100 + pick(1000), 100 + pick(1000)) : in.PointerMoved(place()); break;
        }
      }
      Step();
    }
    EXPECT_FALSE(recorder.Overflowed());
    EXPECT_LT(recorder.Script().Events().size(), calls);  // moves that nobody read were merged
    // Saves while the recorder and its world are alive. The block then ends the recorder before
    // the world it listens to is destroyed.
    ASSERT_TRUE(recorder.Save(path));
  }
  std::vector<std::string> live = Texts();

  seen.clear();
  // Destroys the first world before the second is built; the assignment alone would construct the
  // new one while the old still exists. The compared texts hold frame numbers, so the new world
  // has to count from 1 again.
  mWorld.reset();
  mWorld = std::make_unique<Host::World>();
  AddProbe();
  InputScriptPlayer player(InputScript::Load(path));
  Play(player, 400);
  std::vector<std::string> replayed = Texts();
  ASSERT_EQ(replayed.size(), live.size());
  // Stops at the first difference, since later frames would mostly repeat it. Index 0 is frame 1.
  for (std::size_t i = 0; i < live.size(); ++i) ASSERT_EQ(replayed[i], live[i]) << "frame " << i + 1;
}

TEST_F(InputScriptWorld, RecordersShareTheTapAndGiveItBack) {
  InputState& in = World().GetInput();
  int earlier = 0;
  // Stands for a listener that was there before the recorder. It has to go on hearing calls while
  // recording, after Stop and after the recorder is gone.
  in.SetTap([&](const InputEvent&) { ++earlier; });
  {
    InputRecorder recorder(World());
    in.BackKey();
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(recorder.Script().Events().size(), 1u);
    recorder.Stop();
    in.BackKey();
    EXPECT_EQ(earlier, 2);
    EXPECT_EQ(recorder.Script().Events().size(), 1u);
  }
  // The recorder was stopped before it was destroyed, so ending it twice must neither lose the
  // earlier tap nor make it hear a call twice.
  in.BackKey();
  EXPECT_EQ(earlier, 3);
}

TEST_F(InputScriptWorld, ARecordingEndsAtTheFirstEventItCannotWrite) {
  InputState& in = World().GetInput();
  InputRecorder recorder(World());
  in.PointerMoved({1, 2});
  Step();
  // The limit is 65536 either way. One frame has run, so this move would belong to frame 2, the
  // frame named in the log.
  in.PointerMoved({1e6f, 0});  // beyond what a script can hold
  // A back key could be written, but recording has already ended, so it is left out and no second
  // error is logged. The script stays an unbroken account of the run up to that point.
  in.BackKey();
  EXPECT_TRUE(recorder.Overflowed());
  EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Input recording ends at frame 2"));
  EXPECT_EQ(recorder.Script().Events(), std::vector<InputScriptEvent>{Ev(1, Kind::Move, 1, 2)});
  EXPECT_EQ(InputScript::Parse(recorder.Script().Serialize()), recorder.Script());
}

TEST_F(InputScriptWorld, ARecordingIsWrittenAtomically) {
  TestSupport::TempDir dir;
  std::string path = dir.Path() + "/rec.txt";
  std::ofstream(path) << "1 back\n";
  InputRecorder recorder(World());
  World().GetInput().PointerMoved({3, 4});
  // Makes the next write fail at its rename step, when the new text has yet to take the place of
  // the old file.
  Files::FailNextWrites(1, Files::WriteFault::Rename);
  std::string error;
  EXPECT_FALSE(recorder.Save(path, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(InputScript::Load(path).Events(), std::vector<InputScriptEvent>{Ev(1, Kind::Back)});  // untouched
  // The fault covered one write, so this save goes through. It also shows that a failed save
  // leaves the recorded script intact for another try.
  ASSERT_TRUE(recorder.Save(path));
  EXPECT_EQ(InputScript::Load(path), recorder.Script());
}
