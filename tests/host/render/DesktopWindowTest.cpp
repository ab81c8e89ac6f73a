// The desktop window under a virtual X server: starts Xvfb on a free display and runs the window
// program there. Skipped, with the reason, when Xvfb is not installed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Tries the PATH directories in order and returns the first executable match, or an empty string
// when there is none. Without a PATH it looks in /usr/bin and /bin. Empty entries are skipped.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return {};
}

struct Outcome {
  // Stays -1 when the pipe cannot be made and nothing was started.
  int exitCode = -1;
  std::string output;
  bool timedOut = false;
};

// Runs a program with extra environment entries, collecting its output, within a time limit.
Outcome RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, int seconds) {
  Outcome out;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return out;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // putenv keeps the pointer instead of copying the text. The strings live in the child's copy
    // of env, which lasts until execv replaces the process.
    for (auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    // execv does no PATH search, so args[0] must be a path to the program, and the list must end
    // in a null pointer.
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buf[4096];
  while (true) {
    pollfd p{pipeFds[0], POLLIN, 0};
    // Waiting at most 200 ms lets the loop reach the time check even when the program prints
    // nothing.
    int ready = ::poll(&p, 1, 200);
    if (ready > 0) {
      ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
      // The read returns 0 once no write end is open. For that the parent had to close its own
      // copy before the loop.
      if (n <= 0) break;
      out.output.append(buf, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() > deadline) {
      out.timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A program ended by a signal gives 128 plus its number, as shells do: SIGKILL, 9, becomes 137.
  out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return out;
}

// Owns one Xvfb process: the constructor starts it and waits for its display number, and the
// destructor ends it and reaps it. An empty Display() means that no number arrived.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& xvfb) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    mPid = ::fork();
    if (mPid == 0) {
      ::close(fds[0]);
      int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 2);
      // Xvfb inherits the pipe's write end across execl and is told its descriptor number as text.
      std::string fd = std::to_string(fds[1]);
      ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number it took once it is ready for clients.
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char c;
      // Read one character at a time up to the newline, so "99\n" gives ":99". If Xvfb exits
      // first, the read returns 0 and ends the wait early.
      if (::read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) mDisplay = ":" + number;
  }
  ~VirtualDisplay() {
    if (mPid > 0) {
      ::kill(mPid, SIGTERM);
      ::waitpid(mPid, nullptr, 0);
    }
  }
  const std::string& Display() const { return mDisplay; }

 private:
  pid_t mPid = -1;
  std::string mDisplay;
};

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string xvfb = FindProgram("Xvfb");
    // Skipping leaves SetUp() here, yet TearDown() still runs. It therefore has to accept a null
    // mDisplay and an empty mData.
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb): the window test cannot run";
    mDisplay = std::make_unique<VirtualDisplay>(xvfb);
    ASSERT_FALSE(mDisplay->Display().empty()) << "Xvfb did not start";
    // The process id keeps test processes running at the same time out of each other's folder.
    mData = std::filesystem::temp_directory_path() / ("vantor-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(mData);
  }
  void TearDown() override {
    mDisplay.reset();
    // With an error code remove_all does not throw, so a failed clean-up does not fail the test.
    std::error_code ec;
    if (!mData.empty()) std::filesystem::remove_all(mData, ec);
  }
  Outcome Run(std::vector<std::string> args) {
    // The program's path goes in front because RunProgram() executes the first entry.
    args.insert(args.begin(), VANTOR_DESKTOP_SMOKE);
    return RunProgram(args, {"DISPLAY=" + mDisplay->Display(), "VANTOR_PERSISTENT_DATA_DIR=" + mData.string()}, 90);
  }
  std::unique_ptr<VirtualDisplay> mDisplay;
  std::filesystem::path mData;
};

TEST_F(DesktopWindow, OpensTakesScriptedInputAndClosesCleanly) {
  Outcome o = Run({});
  EXPECT_FALSE(o.timedOut);
  EXPECT_EQ(o.exitCode, 0) << o.output;
  // The program prints this text only when none of its own checks failed; otherwise the collected
  // output shows which did.
  EXPECT_NE(o.output.find("SMOKE OK"), std::string::npos) << o.output;
}

TEST_F(DesktopWindow, IsChosenThroughTheRunner) {
  // The smoke program consumes "--runner" itself and passes the other two arguments on to the
  // Runner.
  Outcome o = Run({"--runner", "--backend=desktop", "--frames=30"});
  EXPECT_FALSE(o.timedOut);
  EXPECT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("RUNNER OK"), std::string::npos) << o.output;
}

}  // namespace
