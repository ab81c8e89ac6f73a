// The game's program from the outside: what a user gets from its options, from a content folder
// that is missing or damaged, from a headless game, and from recordings and pictures.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/input/InputScript.h"
#include "support/HeadlessWorld.h"

namespace fs = std::filesystem;

namespace {

// What one run of the game left behind. The code stays -1 when there was no normal exit, so it
// cannot be mistaken for one of the program's own codes.
struct Outcome {
  int code = -1;
  std::string out, err;
  int ErrorLines() const {
    std::istringstream in(err);
    int n = 0;
    // Searching backwards from position 0 can match at the line's start and nowhere else, so
    // "[error] x" counts and "x [error]" does not. The comparison adds 1 or 0.
    for (std::string line; std::getline(in, line);) n += line.rfind("[error]", 0) == 0;
    return n;
  }
};

// The bytes are read unchanged, so this serves for pictures as well as text. A file that cannot be
// opened reads as empty.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Single quotes keep every argument one word for the shell; the tests' own texts hold none.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

class App : public ::testing::Test {
 protected:
  // Runs the game in the test's folder, without a display, with `env` set first.
  Outcome Run(const std::vector<std::string>& args, const std::string& env = "") {
    // The display variables and VANTOR_CAPTURE are unset first, so the caller's environment cannot
    // change a result. `env` follows them and can set VANTOR_CAPTURE again. It is not quoted as a
    // whole, so that several NAME=value pairs stay separate words.
    std::string cmd = "cd " + Quoted(mDir.Path()) + " && env -u DISPLAY -u WAYLAND_DISPLAY -u VANTOR_CAPTURE " + env +
                      " " + Quoted(SKARVIK_APP);
    for (const std::string& a : args) cmd += " " + Quoted(a);
    // The names are relative to the folder the command has changed into, so the output lands where
    // the reads below look for it.
    cmd += " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    Outcome o;
    // The status from std::system is packed, and the exit code may be taken from it only after a
    // normal exit.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = Read(Dir() / "out.txt");
    o.err = Read(Dir() / "err.txt");
    // The two output files are deleted once they have been read, so that Left() reports what the
    // game wrote and not what this helper did.
    fs::remove(Dir() / "out.txt");
    fs::remove(Dir() / "err.txt");
    return o;
  }
  fs::path Dir() const { return mDir.Path(); }
  // The saved files go into the test's own folder, where a test can check whether they appeared.
  // Runs of one test that use this option share them.
  std::string Data() const { return "--persistent-data-dir=" + (Dir() / "data").string(); }
  // The files the run left in its folder.
  std::vector<std::string> Left() const {
    // The names come in the order the file system gives them, which is unspecified, so comparing
    // more than one name would need a sort.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir())) names.push_back(e.path().filename().string());
    return names;
  }
  // A copy of the built content, to damage.
  fs::path CopyContent() {
    fs::path copy = Dir() / "content";
    fs::copy(SKARVIK_CONTENT, copy, fs::copy_options::recursive);
    // CMakeFiles is the build system's working folder and no part of the game's content.
    fs::remove_all(copy / "CMakeFiles");
    return copy;
  }
  static int Games(const Outcome& o) {
    // A finished game is counted by its full line with frame and score, so other output that
    // mentions the end of a game does not add to the number.
    std::regex over("game over at frame [0-9]+: score [0-9]+");
    return static_cast<int>(
        std::distance(std::sregex_iterator(o.out.begin(), o.out.end(), over), std::sregex_iterator()));
  }

  TestSupport::TempDir mDir;
};

TEST_F(App, HelpListsTheOptionsAndStartsNothing) {
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    // A backend and a data folder are given along with the help flag, to show that help wins over
    // options that would otherwise start a game.
    Outcome o = Run({flag, Data(), "--backend=headless"});
    EXPECT_EQ(o.code, 0);
    for (const char* option : {"--backend=", "--frames=", "--seed=", "--replay=", "--record=", "--screenshot=",
                               "--persistent-data-dir=", "--bot-skill=", "--bot-games=", "--language=", "--help"})
      EXPECT_NE(o.out.find(option), std::string::npos) << option;
    // One line an option, each starting with the option.
    std::istringstream lines(o.out);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 100u) << line;
      // An indented line is taken as an option line and must have its dash right after the two
      // spaces. A wrapped description, indented further, would fail here.
      if (line.rfind("  ", 0) == 0) {
        EXPECT_EQ(line.rfind("  -", 0), 0u) << line;
        ++options;
      }
    }
    // Eleven options are named above. The higher bound makes sure that the list also covers
    // others.
    EXPECT_GE(options, 15);
    EXPECT_EQ(o.out.find("game over"), std::string::npos);
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(fs::exists(Dir() / "data"));  // no saved file, not even the folder
    EXPECT_TRUE(Left().empty());
  }
}

TEST_F(App, UnknownOptionsAndBadValuesEndTheStartWithCode2) {
  // The list mixes unknown names, a value on an option that takes none, counts that are zero,
  // negative, fractional or too large, skills outside 0 to 1, text that is not a number, and
  // values that are empty or absent.
  const std::vector<std::string> bad = {
      "--seeed=3",           "--bot=1",           "-x",
      "--bot-games=0",       "--bot-games=-1",    "--bot-games=99999999999",
      "--bot-games=nan",     "--bot-games=1e400", "--bot-games=abc",
      "--bot-games=",        "--bot-games",       "--bot-games=2.7",
      "--bot-games=1000001", "--bot-skill=nan",   "--bot-skill=-0.1",
      "--bot-skill=1.5",     "--bot-skill=",      "--bot-skill=inf",
      "--bot-skill= 0.5",    "--frames=ten",
  };
  for (const std::string& arg : bad) {
    SCOPED_TRACE(arg);
    // The other arguments are valid, so the refusal can be put down to `arg` alone.
    Outcome o = Run({"--backend=headless", "--bot", arg, Data()});
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.ErrorLines(), 1) << o.err;
    EXPECT_NE(o.err.find(arg), std::string::npos) << o.err;  // the message names what was wrong
    EXPECT_EQ(Games(o), 0);
    // The options are checked before the data folder is made, so a refused start leaves no trace
    // on disk.
    EXPECT_FALSE(fs::exists(Dir() / "data"));
  }
}

TEST_F(App, AHeadlessBotPlaysOneGameUnlessToldHowMany) {
  Outcome one = Run({"--backend=headless", "--bot", Data()});
  EXPECT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(Games(one), 1);
  EXPECT_EQ(one.ErrorLines(), 0) << one.err;
  EXPECT_TRUE(fs::exists(Dir() / "data" / "visualprefs.vp"));  // the best score is kept

  // This run uses the data folder of the first, so it also shows that a saved file from before
  // does not get in the way.
  Outcome two = Run({"--backend=headless", "--bot", "--bot-games=2", "--bot-skill=0.2", Data()});
  EXPECT_EQ(two.code, 0) << two.err;
  // The output belongs to this run alone, so the count is 2 and does not include the game played
  // before.
  EXPECT_EQ(Games(two), 2);
}

TEST_F(App, AMissingOrIncompleteContentFolderStopsTheStart) {
  fs::path content = CopyContent();
  fs::path noSprite = Dir() / "content-no-sprite";
  // Each damaged folder starts as its own copy and gets a single fault, so every message can be
  // traced to one cause. `content` itself stays whole for the last run.
  fs::copy(content, noSprite, fs::copy_options::recursive);
  // The picture goes but its entry in content.list stays, which is what makes exactly one listed
  // file missing.
  fs::remove(noSprite / "Sprites" / "bomb.png");
  fs::path noList = Dir() / "content-no-list";
  fs::copy(content, noList, fs::copy_options::recursive);
  fs::remove(noList / "content.list");
  fs::path emptyDb = Dir() / "content-empty-db";
  fs::copy(content, emptyDb, fs::copy_options::recursive);
  // Truncating leaves the file in place with no content, so this case differs from a missing file:
  // the name is there and there is nothing to read.
  std::ofstream(emptyDb / "TeskResourceTemplate.xml", std::ios::trunc).close();
  fs::path escaping = Dir() / "content-escaping";
  fs::copy(content, escaping, fs::copy_options::recursive);
  // The added entry leads out through the parent folder into the sibling copy, so it is refused
  // for where it points.
  std::ofstream(escaping / "content.list", std::ios::app) << "../content/TeskResource.xml\n";

  struct Case {
    fs::path folder;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"/nonexistent", "does not exist"},    {noSprite, "is incomplete: 1 of"},     {noList, "has no content.list"},
      {emptyDb, "TeskResourceTemplate.xml"}, {escaping, "is not a file inside it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    Outcome o = Run({"--backend=headless", "--app-data-dir=" + c.folder.string(), Data()});
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.ErrorLines(), 1) << o.err;
    // The message must give the folder in quotes, so that a user can see which path was tried.
    EXPECT_NE(o.err.find("\"" + c.folder.string() + "\""), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
  // The undamaged copy runs to the end, so the failures above come from the damage and not from
  // copying. Without --bot the headless game still plays one game.
  Outcome whole = Run({"--backend=headless", "--app-data-dir=" + content.string(), Data()});
  EXPECT_EQ(whole.code, 0) << whole.err;
  EXPECT_EQ(Games(whole), 1);
}

TEST_F(App, ABotGameThatCannotProgressEndsWithAnError) {
  // Complete on the list, but the release database cannot be read: nothing can be thrown or cut.
  fs::path content = CopyContent();
  // The file has content, so it gets past the start, where the empty file of the test above was
  // stopped. The fault shows up later, as a game that never advances.
  std::ofstream(content / "TeskResourceTemplate.xml", std::ios::trunc) << "damaged";
  Outcome o = Run({"--backend=headless", "--app-data-dir=" + content.string(), Data()});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(Games(o), 0);
  EXPECT_NE(o.err.find("[error] The game made no progress for 60000 frames"), std::string::npos)
      << o.err.substr(0, 2000);
}

TEST_F(App, ARecordingHoldsItsSeedAndLengthAndReplaysTheSameGame) {
  std::string rec = (Dir() / "run.txt").string();
  Outcome live = Run({"--backend=headless", "--bot", "--seed=5", "--record=" + rec, Data(),
                      "--screenshot=" + (Dir() / "live.png").string()});
  // These stop the test at once, since everything below depends on a complete recording with one
  // finished game.
  ASSERT_EQ(live.code, 0) << live.err;
  ASSERT_EQ(Games(live), 1);
  Host::InputScript script = Host::InputScript::Load(rec);
  ASSERT_TRUE(script.HasSeed());
  EXPECT_EQ(script.Seed(), 5u);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(live.out, m, std::regex("game over at frame ([0-9]+)")));
  // The frame is taken from the game's own output, so the script's length is compared with what
  // the run reported and not with a fixed number.
  std::int64_t end = std::stoll(m[1]);
  // The run quit a few frames after the game's end; nothing recorded comes after its last frame.
  EXPECT_GE(script.RunFrames(), end);
  EXPECT_LE(script.LastFrame(), script.RunFrames());
  EXPECT_TRUE(script.HasScreen());

  // No --seed and no --frames: the replay takes both from the script and ends with it.
  Outcome replay = Run({"--backend=headless", "--replay=" + rec, "--persistent-data-dir=" + (Dir() / "data2").string(),
                        "--screenshot=" + (Dir() / "replay.png").string()});
  // The replay had its own data folder, data2, so like the live run it began without saved files.
  EXPECT_EQ(replay.code, 0) << replay.err;
  // Equal output means the same frame and the same score at the end of the game, not merely that a
  // game was finished.
  EXPECT_EQ(replay.out, live.out);
  EXPECT_EQ(replay.err.find("before the input script did"), std::string::npos) << replay.err;
  EXPECT_EQ(Read(Dir() / "replay.png"), Read(Dir() / "live.png"));  // the same last frame

  // A seed that contradicts the recording is treated like a bad option: code 2, and no game is
  // played.
  Outcome other = Run({"--backend=headless", "--replay=" + rec, "--seed=6", Data()});
  EXPECT_EQ(other.code, 2);
  EXPECT_NE(other.err.find("was recorded with --seed=5"), std::string::npos) << other.err;
  EXPECT_EQ(Games(other), 0);
}

TEST_F(App, AHandWrittenScriptEndsAfterItsLastEvent) {
  // The script holds a screen size and one tap, pressed at frame 10 and released at 12. It has no
  // seed and no run length.
  std::ofstream(Dir() / "tap.txt") << "screen 1280 720\n10 down 100 100\n12 up 100 100\n";
  Outcome o = Run({"--backend=headless", "--replay=" + (Dir() / "tap.txt").string(), Data(),
                   "--record=" + (Dir() / "again.txt").string()});
  EXPECT_EQ(o.code, 0) << o.err;
  // With no length in the script and no --frames, the run ends with the last event. Recording the
  // replay makes this visible: its length is 12.
  EXPECT_EQ(Host::InputScript::Load((Dir() / "again.txt").string()).RunFrames(), 12);
}

TEST_F(App, APictureThatCannotBeWrittenEndsTheStartBothWays) {
  std::string nowhere = (Dir() / "no-such-folder" / "shot.png").string();
  Outcome shot = Run({"--backend=headless", "--frames=3", "--screenshot=" + nowhere, Data()});
  // The same impossible path is given through the environment here and through an option above.
  // Both ways must end with the same message.
  Outcome capture = Run({"--backend=offscreen", "--frames=3", Data()}, "VANTOR_CAPTURE=" + Quoted(nowhere));
  for (const Outcome* o : {&shot, &capture}) {
    // The code is 1 and not 2, because the option itself is well formed and it is the folder that
    // is missing.
    EXPECT_EQ(o->code, 1);
    EXPECT_NE(
        o->err.find("cannot be written: the folder \"" + (Dir() / "no-such-folder").string() + "\" does not exist"),
        std::string::npos)
        << o->err;
    EXPECT_EQ(Games(*o), 0);
  }
}

TEST_F(App, TheOffscreenBackendWritesOnlyThePictureAskedFor) {
  // A capture size without a capture path must not produce a picture on its own.
  Outcome plain = Run({"--backend=offscreen", "--frames=3", Data()}, "VANTOR_CAPTURE_SIZE=64x36");
  EXPECT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(Left(), std::vector<std::string>{"data"});  // no capture.png in the working folder
  // The picture's name is relative, so it ends up in the test's folder, which Run makes the
  // working folder.
  Outcome asked =
      Run({"--backend=offscreen", "--frames=3", Data()}, "VANTOR_CAPTURE_SIZE=64x36 VANTOR_CAPTURE=last.png");
  EXPECT_EQ(asked.code, 0) << asked.err;
  EXPECT_TRUE(fs::exists(Dir() / "last.png"));
}

}  // namespace
