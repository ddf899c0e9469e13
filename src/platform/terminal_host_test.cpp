/*
 * Runs the terminal host and the terminal traits against pseudo-terminals and checks the bytes,
 * input events and terminal modes that result. In the host tests that need a terminal, a Pty gives
 * one descriptor to the host as both input and output, while the test types, resizes and reads on
 * the other side. Reading the output also drains it, so tests call it once after making the host
 * to discard the enter bytes and can then compare the next output exactly. Pty is declared before
 * the host, so the host is destroyed first and can still restore an open terminal.
 */
#include "platform/terminal_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

namespace {

// A pseudo-terminal: the host gets the terminal side, the test plays the user on the other.
class Pty {
 public:
  // The default size is the smallest that shows the whole screen, so a test wanting the notice
  // must pass a smaller one. The checks are EXPECT because ASSERT returns from the function, which
  // a constructor does not allow.
  explicit Pty(int rows = 25, int cols = 80) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal, so
    // closing it or resizing it sends this process no signal by itself.
    terminal = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(terminal, 0);
    resize(rows, cols);
  }
  // After an earlier close_user_side() the first close is skipped, so a descriptor is not closed
  // twice.
  ~Pty() {
    close_user_side();
    if (terminal >= 0) close(terminal);
  }

  // The size set on the user side is what the terminal side reports. No SIGWINCH reaches this
  // process from here, so a test that resizes under a live host raises the signal itself.
  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // ASSERT_EQ leaves only this helper when a write falls short; the calling test goes on with its
  // next line.
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the host wrote, read until the terminal stays quiet for `quiet_ms`.
  std::string output(int quiet_ms = 60) {
    std::string out;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    // Each chunk read starts the quiet time again, so output written in several pieces comes back
    // as one string. With the user side closed the loop is not entered and the result is empty; an
    // expected empty output costs one full quiet period.
    while (master_ >= 0 && poll(&p, 1, quiet_ms) > 0) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // Closing this side acts as the user's terminal going away: the host's reads then end instead of
  // waiting. Setting -1 makes a second call harmless.
  void close_user_side() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  termios modes() const {
    termios t{};
    tcgetattr(terminal, &t);
    return t;
  }

  // Pty owns this descriptor. Tests read the modes through it after the host is destroyed, so it
  // has to outlast the host.
  int terminal = -1;

 private:
  int master_ = -1;
};

TerminalTraits test_traits() { return TerminalTraits{}; }

bool contains(const std::string& s, std::string_view what) {
  return s.find(what) != std::string::npos;
}

// Each of these flags must be off: ISIG would turn Ctrl-C into a signal, IXON would swallow Ctrl-S
// and Ctrl-Q, and ICRNL would turn Return (13) into line feed (10).
bool is_raw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 && (t.c_iflag & (IXON | ICRNL)) == 0;
}

TEST(TerminalHostTest, TakesTheTerminalAndPutsItBack) {
  Pty pty;
  termios before = pty.modes();
  // Without this the later raw check would prove nothing, since a terminal already raw would pass
  // it.
  ASSERT_FALSE(is_raw(before));
  {
    TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
    ASSERT_TRUE(host.ok());
    EXPECT_TRUE(is_raw(pty.modes()));
    // An exact match: taking the terminal draws nothing by itself, and the first frame waits for
    // present.
    EXPECT_EQ(pty.output(), terminal_enter_bytes());
  }
  termios after = pty.modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(pty.output(), terminal_leave_bytes(CursorStyle::kDecscusr));
}

TEST(TerminalHostTest, NotATerminalIsRefused) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    TerminalHost host(fds[0], fds[1], test_traits(), true);
    // The mouse is asked for here, so its absence comes from the pipe. The waiting read must
    // return at once, although the pipe's write end is still open and a plain read would block.
    EXPECT_FALSE(host.ok());
    EXPECT_FALSE(host.mouse_available());
    EXPECT_EQ(host.read_event(true), std::nullopt);
    EXPECT_TRUE(host.input_ended());
  }
  close(fds[0]);
  close(fds[1]);
}

TEST(TerminalHostTest, KeysArriveAsBytesThroughTheDecoder) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
  pty.output();
  EXPECT_EQ(host.read_event(false), std::nullopt);
  // Ctrl-C, Ctrl-S, Ctrl-Q and Return reach the program as themselves in raw mode.
  pty.type("\x03\x13\x11\r\x1bOP\x7f");
  // The eight bytes typed make six events: Esc O P together are F1, and byte 127 arrives as
  // Backspace (8) because it is the erase byte a new Linux terminal starts with.
  for (InputEvent want :
       {InputEvent::key(3), InputEvent::key(19), InputEvent::key(17), InputEvent::key(13),
        InputEvent::extended(scan::kF1), InputEvent::key(8)}) {
    EXPECT_EQ(host.read_event(true), want);
  }
  // A lone Esc is the Esc key once the escape delay has passed.
  pty.type("\x1b");
  EXPECT_EQ(host.read_event(true), InputEvent::key(27));
  // Non-ASCII text rings the bell and is not passed on.
  pty.type("\xc3\xa9x");
  EXPECT_EQ(host.read_event(true), InputEvent::key('x'));
  // The two bytes of the one character ring a single bell.
  EXPECT_EQ(pty.output(), "\a");
  EXPECT_FALSE(host.input_ended());
}

// Loops that look for Ctrl-C between steps ask the terminal at most once a millisecond; a key
// typed after a look that found none still arrives at a later look.
TEST(TerminalHostTest, ALookWithoutWaitingSeesAKeyTypedAfterAnEmptyLook) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
  pty.output();
  EXPECT_EQ(host.read_event(false), std::nullopt);
  // This key may come within the interval in which the host does not ask the terminal again, so
  // the first looks may rightly find nothing. The loop below therefore retries, for two seconds at
  // most, instead of expecting the key at once.
  pty.type("\x03");
  std::optional<InputEvent> got;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!got && std::chrono::steady_clock::now() < give_up) got = host.read_event(false);
  EXPECT_EQ(got, InputEvent::key(3));
}

TEST(TerminalHostTest, TheTerminalsEraseByteIsBackspace) {
  Pty pty;
  termios t = pty.modes();
  // The erase byte is changed before the host is made. Byte 8 is then Backspace, and 127, no
  // longer the erase byte, comes through as 127.
  t.c_cc[VERASE] = 8;
  tcsetattr(pty.terminal, TCSANOW, &t);
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
  pty.type("\x08\x7f");
  EXPECT_EQ(host.read_event(true), InputEvent::key(8));
  EXPECT_EQ(host.read_event(true), InputEvent::key(127));
}

TEST(TerminalHostTest, InputEndsForGoodWhenTheTerminalCloses) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
  pty.type("a\x1b");
  EXPECT_EQ(host.read_event(true), InputEvent::key('a'));
  pty.close_user_side();
  // The pending Esc still comes out, then nothing more, ever.
  EXPECT_EQ(host.read_event(true), InputEvent::key(27));
  // Even a waiting read returns at once after the end; a program that loops on nullopt has to
  // check input_ended() to stop.
  EXPECT_EQ(host.read_event(true), std::nullopt);
  EXPECT_TRUE(host.input_ended());
  EXPECT_EQ(host.read_event(false), std::nullopt);
}

TEST(TerminalHostTest, PresentSendsOnlyChanges) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
  pty.output();
  ScreenBuffer s;
  const std::string hello = "Hello";
  for (std::size_t i = 0; i < hello.size(); ++i) {
    s.at(0, static_cast<int>(i)).ch = static_cast<std::uint8_t>(hello[i]);
  }
  host.present(s);
  std::string first = pty.output();
  EXPECT_TRUE(contains(first, "\x1b[2J"));
  EXPECT_TRUE(contains(first, "Hello"));
  host.present(s);
  EXPECT_EQ(pty.output(), "");
  s.at(3, 3).ch = 'Z';
  host.present(s);
  // Polling loops send at most one frame per 50 ms.
  s.at(3, 4).ch = 'Y';
  host.present_poll(s);
  // Cell (3, 3) counts from 0 and the terminal from 1, hence 4;4. The Y is missing because
  // present_poll came within 50 ms of the frame before it.
  EXPECT_EQ(pty.output(), "\x1b[4;4HZ");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  host.present_poll(s);
  // No cursor move is sent: writing Z left the cursor in the very cell where Y belongs.
  EXPECT_EQ(pty.output(), "Y");
}

TEST(TerminalHostTest, SmallTerminalShowsANoticeUntilItGrows) {
  Pty pty(10, 40);
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
  pty.output();
  ScreenBuffer s;
  s.at(0, 0).ch = 'Q';
  host.present(s);
  std::string notice = pty.output();
  // The notice is cut to the terminal's 40 columns: its first 40 characters appear and the 41st
  // does not, so it cannot wrap.
  EXPECT_TRUE(contains(notice, std::string(kTerminalTooSmall).substr(0, 40)));
  EXPECT_FALSE(contains(notice, std::string(kTerminalTooSmall).substr(0, 41)));
  host.present(s);
  EXPECT_EQ(pty.output(), "");
  // Growing repaints at once, even while the program waits for a key.
  pty.resize(30, 100);
  raise(SIGWINCH);
  // The resize is handled inside this call, which repaints the last screen presented and still
  // reports no event.
  EXPECT_EQ(host.read_event(false), std::nullopt);
  std::string repaint = pty.output();
  EXPECT_TRUE(contains(repaint, "\x1b[2J"));
  EXPECT_TRUE(contains(repaint, "\x1b[1;1H\x1b[37;40mQ"));
  EXPECT_FALSE(contains(repaint, "QLN needs"));
  // Shrinking again brings the notice back.
  pty.resize(24, 80);
  // One row too few is enough for the notice, though the width is still sufficient; at 80 columns
  // its 56 characters fit whole.
  raise(SIGWINCH);
  host.present(s);
  EXPECT_TRUE(contains(pty.output(), "QLN needs a terminal of at least 80 columns and 25 rows."));
}

TEST(TerminalHostTest, MouseReportingFollowsTheMode) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), true);
  pty.output();
  ASSERT_TRUE(host.mouse_available());
  host.set_mouse_mode(MouseMode::kClicks);
  EXPECT_EQ(pty.output(), "\x1b[?1003l\x1b[?1000h\x1b[?1006h");
  // A click beyond the 80x25 screen lands on its edge.
  pty.type("\x1b[<0;100;40M\x1b[<0;100;40m");
  // The report's column 100 and row 40 count from 1, so they mean 99 and 39 from 0 and are held to
  // 79 and 24. The final M is the press and m the release, which differ here in the 1 and 0.
  InputEvent press{InputKind::kMouse, 0, {24, 79, 1, false}};
  InputEvent release{InputKind::kMouse, 0, {24, 79, 0, false}};
  EXPECT_EQ(host.read_event(true), press);
  EXPECT_EQ(host.read_event(true), release);
  host.set_mouse_mode(MouseMode::kMotion);
  EXPECT_EQ(pty.output(), "\x1b[?1000h\x1b[?1006h\x1b[?1003h");
  host.set_mouse_mode(MouseMode::kOff);
  EXPECT_EQ(pty.output(), "\x1b[?1003l\x1b[?1006l\x1b[?1000l");
  // Reports still in flight after the mouse is off are dropped.
  pty.type("\x1b[<0;5;5Mk");
  // A dropped report does not end the wait; the same call goes on to the key after it.
  EXPECT_EQ(host.read_event(true), InputEvent::key('k'));
}

TEST(TerminalHostTest, NoMouseWhenNotWantedOrDumb) {
  {
    Pty pty;
    TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
    pty.output();
    EXPECT_FALSE(host.mouse_available());
    // Asking for a mode without a mouse must write nothing, so callers need not check
    // mouse_available() first.
    host.set_mouse_mode(MouseMode::kClicks);
    EXPECT_EQ(pty.output(), "");
  }
  {
    Pty pty;
    TerminalTraits dumb = test_traits();
    dumb.dumb = true;
    TerminalHost host(pty.terminal, pty.terminal, dumb, true);
    EXPECT_FALSE(host.mouse_available());
  }
}

TEST(TerminalHostTest, BellIsRateLimited) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
  pty.output();
  host.beep();
  host.beep();
  host.beep();
  EXPECT_EQ(pty.output(), "\a");
}

TEST(TerminalHostTest, ToneKeepsItsTimeWithoutASpeaker) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
  pty.output();
  auto start = std::chrono::steady_clock::now();
  std::uint32_t ticks_before = host.ticks();
  host.tone(440, 2);  // two ticks: 110 ms
  auto waited = std::chrono::steady_clock::now() - start;
  // The bound lies slightly under two ticks, which 110 ms rounds up.
  EXPECT_GE(waited, std::chrono::microseconds(109800));
  EXPECT_GE(host.ticks() - ticks_before, 2u);
  // A pseudo-terminal has no speaker: an audible tone rings the bell instead.
  EXPECT_EQ(pty.output(), "\a");
  // Waits until the bell's rate limit has passed; otherwise the silence below could come from the
  // limit and not from the rest.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  host.tone(0, 1);  // a rest is silent
  EXPECT_EQ(pty.output(), "");
}

TEST(TerminalHostTest, ChildProgramsGetTheTerminalInItsOwnModes) {
  Pty pty;
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), true);
  host.set_mouse_mode(MouseMode::kClicks);
  ScreenBuffer s;
  host.present(s);
  pty.output();

  EXPECT_EQ(host.run_child({"sh", "-c", "exit 3"}, {}, ""), 3);
  std::string around = pty.output();
  std::string leave = terminal_leave_bytes(CursorStyle::kDecscusr);
  std::size_t left = around.find(leave);
  ASSERT_NE(left, std::string::npos);
  // The search starts at the leave bytes, so the order is checked too: leave, then enter, then the
  // mouse mode set before the child ran.
  std::size_t back = around.find(terminal_enter_bytes(), left);
  ASSERT_NE(back, std::string::npos);
  EXPECT_TRUE(contains(around.substr(back), "\x1b[?1000h\x1b[?1006h"));
  EXPECT_TRUE(is_raw(pty.modes()));
  // The next frame is a full repaint.
  host.present(s);
  // The screen is the same as before the child, so an ordinary present would send nothing; the
  // clear shows that the host no longer relies on what the terminal displays.
  EXPECT_TRUE(contains(pty.output(), "\x1b[2J"));

  // The environment additions replace what is there.
  setenv("QLN_CHILD_TEST", "no", 1);
  EXPECT_EQ(
      host.run_child({"sh", "-c", "test \"$QLN_CHILD_TEST\" = yes"}, {"QLN_CHILD_TEST=yes"}, ""),
      0);
  // The addition was for that one child: this one sees the parent's "no", and test exits with 1.
  EXPECT_EQ(host.run_child({"sh", "-c", "test \"$QLN_CHILD_TEST\" = yes"}, {}, ""), 1);
  // Arguments are never read by a shell.
  EXPECT_EQ(host.run_child({"test", "a;b", "=", "a;b"}, {}, ""), 0);
  // Ctrl-C in the child is the child's: this program ignores it meanwhile, the child does not.
  EXPECT_EQ(host.run_child({"sh", "-c", "kill -INT $PPID; exit 0"}, {}, ""), 0);
  // A child killed by a signal gives 128 plus its number, 130 for SIGINT, while one that cannot be
  // started gives -1.
  EXPECT_EQ(host.run_child({"sh", "-c", "kill -INT $$; exit 0"}, {}, ""), 128 + SIGINT);
  EXPECT_EQ(host.run_child({"/nonexistent/qln-child"}, {}, ""), -1);
  EXPECT_EQ(host.run_child({}, {}, ""), -1);
  // The child starts in the directory it is given.
  EXPECT_EQ(host.run_child({"test", "-f", "qln-dir-probe"}, {}, "/"), 1);
  EXPECT_EQ(host.run_child({"test", "-d", "tmp"}, {}, "/"), 0);
  EXPECT_TRUE(is_raw(pty.modes()));
}

TEST(TerminalHostTest, TerminateSignalRestoresTheTerminal) {
  Pty pty;
  termios before = pty.modes();
  // The block runs in a child process that SIGTERM kills, so the host's destructor does not run
  // and the restoring must happen on the way of the signal itself. The parent keeps the
  // pseudo-terminal open and inspects it afterwards.
  EXPECT_EXIT(
      {
        TerminalHost host(pty.terminal, pty.terminal, test_traits(), true);
        host.set_mouse_mode(MouseMode::kClicks);
        raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(pty.modes().c_lflag, before.c_lflag);
  std::string out = pty.output();
  EXPECT_TRUE(contains(out, terminal_leave_bytes(CursorStyle::kDecscusr))) << out;
}

TEST(TerminalHostTest, HangupEndsInputAndRestores) {
  Pty pty;
  termios before = pty.modes();
  TerminalHost host(pty.terminal, pty.terminal, test_traits(), false);
  pty.output();
  // The signal goes to the test process itself, which would die here if the host did not catch it.
  raise(SIGHUP);
  EXPECT_EQ(host.read_event(true), std::nullopt);
  EXPECT_TRUE(host.input_ended());
  // The modes are already back while the host still exists, so this is not its destructor's work.
  EXPECT_EQ(pty.modes().c_lflag, before.c_lflag);
  EXPECT_TRUE(contains(pty.output(), "\x1b[?1049l"));
  // The terminal is gone: nothing more is written to it.
  host.present(ScreenBuffer{});
  host.beep();
  EXPECT_EQ(pty.output(), "");
}

TEST(TerminalTraitsTest, ReadFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    bool utf8, mono, dumb;
    CursorStyle style;
    int delay;
  };
  // The delay cases cover the limits: 99999 is held to 1000, while "soon" and -5 fall back to 25.
  // An unset TERM counts as dumb, and QLN_MONO set to 0 leaves mono off.
  const Case cases[] = {
      {{{"TERM", "xterm-256color"}, {"LANG", "en_US.UTF-8"}},
       true,
       false,
       false,
       CursorStyle::kDecscusr,
       25},
      {{{"TERM", "linux"}, {"LANG", "C.utf8"}}, true, false, false, CursorStyle::kLinuxConsole, 25},
      {{{"TERM", "dumb"}}, false, false, true, CursorStyle::kNone, 25},
      {{}, false, false, true, CursorStyle::kNone, 25},
      // The first locale variable set decides.
      {{{"TERM", "tmux"}, {"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}},
       false,
       false,
       false,
       CursorStyle::kDecscusr,
       25},
      {{{"TERM", "tmux"}, {"LC_CTYPE", "de_DE.UTF-8"}, {"LANG", "C"}},
       true,
       false,
       false,
       CursorStyle::kDecscusr,
       25},
      {{{"TERM", "xterm"}, {"QLN_MONO", "1"}, {"QLN_ESCDELAY", "100"}},
       false,
       true,
       false,
       CursorStyle::kDecscusr,
       100},
      {{{"TERM", "xterm"}, {"QLN_MONO", "0"}, {"QLN_ESCDELAY", "soon"}},
       false,
       false,
       false,
       CursorStyle::kDecscusr,
       25},
      {{{"TERM", "xterm"}, {"QLN_ESCDELAY", "99999"}},
       false,
       false,
       false,
       CursorStyle::kDecscusr,
       1000},
      {{{"TERM", "xterm"}, {"QLN_ESCDELAY", "-5"}},
       false,
       false,
       false,
       CursorStyle::kDecscusr,
       25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.count("TERM") ? c.env.at("TERM") : "(no TERM)");
    // Stands in for getenv, returning nullptr for an unset name. The pointers stay valid because
    // the map outlives the call.
    TerminalTraits t = terminal_traits([&c](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(t.utf8, c.utf8);
    EXPECT_EQ(t.mono, c.mono);
    EXPECT_EQ(t.dumb, c.dumb);
    EXPECT_EQ(t.cursor_style, c.style);
    EXPECT_EQ(t.escape_delay_ms, c.delay);
  }
}

TEST(TerminalTraitsTest, LeaveBytesUndoEverythingEnterAndTheMouseDid) {
  for (CursorStyle style : {CursorStyle::kDecscusr, CursorStyle::kLinuxConsole}) {
    std::string leave = terminal_leave_bytes(style);
    for (std::string_view part : {"\x1b[?1000l", "\x1b[?1003l", "\x1b[?1006l", "\x1b[0m",
                                  "\x1b[?7h", "\x1b[?25h", "\x1b[?1049l"}) {
      // Dropping the first character, the Esc, keeps a failure message from acting on the terminal
      // that shows it.
      EXPECT_TRUE(contains(leave, part)) << part.substr(1);
    }
    EXPECT_TRUE(contains(leave, style == CursorStyle::kDecscusr ? "\x1b[0 q" : "\x1b[?0c"));
  }
  EXPECT_TRUE(contains(terminal_enter_bytes(), "\x1b[?1049h"));
  EXPECT_TRUE(contains(terminal_enter_bytes(), "\x1b[?7l"));
}

}  // namespace
