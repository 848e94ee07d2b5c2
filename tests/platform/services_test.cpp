// Files, the documents folder, the runtime's rand and the message queue.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <new>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/crt_rand.h"
#include "platform/files.h"
#include "platform/gl_proc.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/vk.h"
#include "platform/window.h"

namespace {

using namespace platform;

class ScratchHome : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelvamor-platform-XXXXXX";
    dir_ = mkdtemp(tmpl);
    const char* h = std::getenv("HOME");
    oldHome_ = h ? h : "";
    setenv("HOME", dir_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  static bool IsDir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  std::string dir_, oldHome_;
};

TEST_F(ScratchHome, DocumentsFolderIsCreatedAndFollowsUserDirs) {
  EXPECT_EQ(DocumentsFolder(), dir_ + "/Documents");
  EXPECT_TRUE(IsDir(dir_ + "/Documents"));

  ASSERT_TRUE(MakeDirectories(dir_ + "/.config"));
  FILE* f = std::fopen((dir_ + "/.config/user-dirs.dirs").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", f);
  std::fputs("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", f);
  std::fclose(f);
  EXPECT_EQ(DocumentsFolder(), dir_ + "/Dokumente");
  EXPECT_TRUE(IsDir(dir_ + "/Dokumente"));
  // A FIFO in the file's place is not waited on: the default folder stands.
  ASSERT_EQ(unlink((dir_ + "/.config/user-dirs.dirs").c_str()), 0);
  ASSERT_EQ(mkfifo((dir_ + "/.config/user-dirs.dirs").c_str(), 0644), 0);
  EXPECT_EQ(DocumentsFolder(), dir_ + "/Documents");

  unsetenv("HOME");
  EXPECT_EQ(DocumentsFolder(), "");
  setenv("HOME", dir_.c_str(), 1);
}

TEST_F(ScratchHome, MakeDirectoriesAndAtomicWrites) {
  const std::string deep = dir_ + "/a/b/c";
  EXPECT_TRUE(MakeDirectories(deep));
  EXPECT_TRUE(MakeDirectories(deep)) << "an existing folder is fine";
  EXPECT_TRUE(IsDir(deep));
  const std::string file = deep + "/x.bin";
  ASSERT_TRUE(WriteFileAtomic(file, "hello", 5));
  ASSERT_TRUE(WriteFileAtomic(file, "hi", 2));
  FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 2u);
  std::fclose(f);
  EXPECT_STREQ(buf, "hi");
  EXPECT_NE(access((file + ".tmp").c_str(), F_OK), 0);
  // A save keeps the readers the file had: a player's private file stays private, and a
  // new one is as the umask makes it. Its owner can always read and write it, and no
  // save makes a program of it (setuid, setgid) or pins it to its folder (sticky).
  const mode_t mask = umask(022);
  struct stat st {};
  ASSERT_TRUE(WriteFileAtomic(deep + "/new.bin", "new", 3));
  ASSERT_EQ(stat((deep + "/new.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  umask(0277);
  ASSERT_TRUE(WriteFileAtomic(deep + "/private.bin", "new", 3));
  ASSERT_EQ(stat((deep + "/private.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  umask(mask);
  const std::pair<mode_t, mode_t> keeps[] = {{0600, 0600}, {0640, 0640}, {0664, 0664}, {0000, 0600},
                                            {0444, 0644}, {04455, 0655}, {02155, 0755}, {01055, 0655}};
  for (const auto& [mode, kept] : keeps) {
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    ASSERT_TRUE(WriteFileAtomic(file, "again", 5));
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, kept) << "saved over a file of mode " << std::oct << mode;
  }
  // A file where the folder should be: the write fails and says so.
  EXPECT_FALSE(WriteFileAtomic(file + "/inside", "x", 1));
  EXPECT_FALSE(MakeDirectories(file + "/sub"));
}

// The file steps KeepDamagedFile took (see SetFileStepHook), while a test records them.
std::vector<std::string> g_steps;
void RecordStep(const char* step) { g_steps.push_back(step); }

// A damaged file's copy: numbered past the highest copy there, never over one; the
// copy of the same bytes already there is the copy; and a file that changed since it was
// read (another game saved over it) is kept only where a copy of what was read stands.
TEST_F(ScratchHome, DamagedCopiesAreKeptOnceAndNeverOverAnother) {
  auto write = [](const std::string& p, const std::string& bytes) {
    ASSERT_TRUE(WriteFileAtomic(p, bytes.data(), bytes.size()));
  };
  auto read = [](const std::string& p) {
    std::string bytes, why;
    EXPECT_EQ(ReadWholeFile(p, 100, &bytes, &why), FileRead::kRead) << p;
    return bytes;
  };
  const std::string file = dir_ + "/career.inf";
  write(file, "damaged");
  write(file + ".damaged", "older");
  write(file + ".damaged.5", "older still");
  write(file + ".damaged.05", "not a name of ours");
  const std::string judged = "damaged";
  KeptCopy kept;
  std::string why;
  ASSERT_TRUE(KeepDamagedFile(file, &judged, &kept, &why)) << why;
  EXPECT_EQ(kept.path, file + ".damaged.6");
  EXPECT_FALSE(kept.earlier);
  EXPECT_EQ(read(file), "damaged") << "the file stays at its name";
  EXPECT_EQ(read(file + ".damaged.6"), "damaged");
  EXPECT_EQ(read(file + ".damaged"), "older");
  EXPECT_EQ(read(file + ".damaged.5"), "older still");

  // The same bytes again, in a file of their own: the copy there is the copy.
  write(file, "damaged");
  ASSERT_TRUE(KeepDamagedFile(file, &judged, &kept, &why)) << why;
  EXPECT_EQ(kept.path, file + ".damaged.6");
  EXPECT_TRUE(kept.earlier);

  // Saved over since the read: what was read is kept already, or the file is not kept.
  write(file, "the other game's repair");
  ASSERT_TRUE(KeepDamagedFile(file, &judged, &kept, &why)) << why;
  EXPECT_EQ(kept.path, file + ".damaged.6");
  EXPECT_TRUE(kept.earlier);
  const std::string unseen = "damaged otherwise";
  EXPECT_FALSE(KeepDamagedFile(file, &unseen, &kept, &why));
  EXPECT_EQ(why, "it changed while it was being read");
  EXPECT_NE(access((file + ".damaged.7").c_str(), F_OK), 0);

  // A copy planted under the highest number the scan reads: the next copy still gets a
  // name it reads back, or every start would keep one more.
  write(file, "damaged again");
  write(file + ".damaged.999999999999999999", "planted");
  const std::string again = "damaged again";
  ASSERT_TRUE(KeepDamagedFile(file, &again, &kept, &why)) << why;
  EXPECT_FALSE(kept.earlier);
  const std::string first = kept.path;
  EXPECT_EQ(read(first), again);
  // The start after: the copy is found, and found with its folder synced, as a copy just
  // made would be, before the save that follows may replace the file.
  g_steps.clear();
  SetFileStepHook(RecordStep);
  const bool keptAgain = KeepDamagedFile(file, &again, &kept, &why);
  SetFileStepHook(nullptr);
  ASSERT_TRUE(keptAgain) << why;
  EXPECT_EQ(kept.path, first);
  EXPECT_TRUE(kept.earlier);
  EXPECT_EQ(g_steps, std::vector<std::string>{"synced"});
}

// Where the file's bytes lie beyond the player's folder (the name is a symbolic link, or
// the file has a second name elsewhere), the copy gives them no name more and no reader
// more: a link is kept as a link with the same target, a file as a new copy with its
// permission bits; and a file too large to copy is not kept at all.
TEST_F(ScratchHome, AFileReachedFromElsewhereIsKeptWithoutAnotherNameOrReader) {
  auto lstatOf = [](const std::string& p) {
    struct stat st {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    return st;
  };
  const std::string folder = dir_ + "/Documents/Kelvamor";
  ASSERT_TRUE(MakeDirectories(folder));
  const std::string file = folder + "/career.inf";
  const std::string outside = dir_ + "/outside";
  const std::string judged = "seven b";
  ASSERT_TRUE(WriteFileAtomic(outside, judged.data(), judged.size()));
  ASSERT_EQ(chmod(outside.c_str(), 0640), 0);
  KeptCopy kept;
  std::string why;

  // A symbolic link (relative, so its target is read as written, not resolved).
  const std::string target = "../../outside";
  ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
  for (const bool earlier : {false, true}) {
    g_steps.clear();
    SetFileStepHook(RecordStep);
    const bool done = KeepDamagedFile(file, &judged, &kept, &why);
    SetFileStepHook(nullptr);
    ASSERT_TRUE(done) << why;
    EXPECT_EQ(kept.path, file + ".damaged");
    EXPECT_EQ(kept.earlier, earlier);
    const std::vector<std::string> steps = earlier ? std::vector<std::string>{"synced"}
                                                   : std::vector<std::string>{"synced", "kept"};
    EXPECT_EQ(g_steps, steps) << "the folder is synced whether the copy is new or not";
    ASSERT_TRUE(S_ISLNK(lstatOf(kept.path).st_mode));
    char text[64] = {};
    EXPECT_EQ(readlink(kept.path.c_str(), text, sizeof text - 1), static_cast<ssize_t>(target.size()));
    EXPECT_EQ(text, target);
    EXPECT_EQ(lstatOf(outside).st_nlink, 1u) << "the outside file got a name in the player's folder";
  }
  ASSERT_EQ(system(("rm -f '" + folder + "'/*").c_str()), 0);

  // A second name of the outside file.
  ASSERT_EQ(link(outside.c_str(), file.c_str()), 0);
  ASSERT_TRUE(KeepDamagedFile(file, &judged, &kept, &why)) << why;
  const struct stat copy = lstatOf(kept.path);
  EXPECT_EQ(lstatOf(outside).st_nlink, 2u) << "the outside file got a third name";
  EXPECT_NE(copy.st_ino, lstatOf(outside).st_ino);
  EXPECT_EQ(copy.st_mode & 0777, 0640u) << "the copy's readers are not the file's";
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(kept.path, 100, &bytes, &why), FileRead::kRead);
  EXPECT_EQ(bytes, judged);
  ASSERT_EQ(system(("rm -f '" + folder + "'/*").c_str()), 0);

  // Past what a copy is made of (sparse, so it takes no room here).
  ASSERT_EQ(truncate(outside.c_str(), 64 << 20), 0);
  ASSERT_EQ(link(outside.c_str(), file.c_str()), 0);
  EXPECT_FALSE(KeepDamagedFile(file, nullptr, &kept, &why));
  EXPECT_NE(why.find("67108864 bytes"), std::string::npos) << why;
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"career.inf"}) << "no copy and no temporary file is left";
  EXPECT_EQ(lstatOf(outside).st_nlink, 2u);
}

// How long a test of a race between processes waits for the race to show: a busy
// machine may leave a process unrun for a while.
constexpr auto kRaceBound = std::chrono::seconds(60);

// A read never waits on a FIFO: one at the name, or at the end of a link, is reported as
// no file; and one that another process swaps in at the name over and over, between any
// two steps of the read, never holds it either. The reads go on until both a file and a
// FIFO were seen at the name, within kRaceBound.
TEST_F(ScratchHome, AReadIsNeverHeldByAFifo) {
  const std::string name = dir_ + "/career.inf", file = dir_ + "/file", fifo = dir_ + "/fifo";
  const std::string linked = dir_ + "/link", swap = dir_ + "/swap";
  ASSERT_TRUE(WriteFileAtomic(file, "career", 6));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink(fifo.c_str(), linked.c_str()), 0);
  ASSERT_EQ(link(file.c_str(), name.c_str()), 0);
  std::fflush(stdout);
  const pid_t swapper = fork();
  if (swapper == 0) {
    for (bool toFifo = true;; toFifo = !toFifo) {
      unlink(swap.c_str());
      if (link((toFifo ? fifo : file).c_str(), swap.c_str()) != 0 || rename(swap.c_str(), name.c_str()) != 0) _exit(1);
    }
  }
  constexpr int kHeld = 90, kWrongResult = 91, kNoSwapSeen = 92;
  const pid_t reader = fork();
  if (reader == 0) {
    std::string bytes, why;
    alarm(10);  // a read held by a FIFO ends here
    if (ReadWholeFile(fifo, 100, &bytes, &why) != FileRead::kNotAFile) _exit(kWrongResult);
    if (ReadWholeFile(linked, 100, &bytes, &why) != FileRead::kNotAFile) _exit(kWrongResult);
    const auto until = std::chrono::steady_clock::now() + kRaceBound;
    for (int files = 0, fifos = 0; files == 0 || fifos == 0;) {
      if (std::chrono::steady_clock::now() > until) _exit(kNoSwapSeen);
      alarm(10);
      const FileRead read = ReadWholeFile(name, 100, &bytes, &why);
      if (read == FileRead::kRead && bytes == "career") ++files;
      else if (read == FileRead::kNotAFile) ++fifos;
      else _exit(kWrongResult);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(reader, &status, 0);
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  const int result = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status) == SIGALRM ? kHeld : -1;
  EXPECT_NE(result, kHeld) << "a read waited on the FIFO";
  EXPECT_NE(result, kWrongResult) << "a read took the FIFO for a file, or a file for nothing";
  EXPECT_NE(result, kNoSwapSeen) << "the swaps never showed within the bound: the race was not run";
  EXPECT_EQ(result, 0);
}

// A read opens nothing but a regular file: a FIFO at the name or behind a link is only
// looked at. A writer that opens the FIFO without waiting gets in only while a reader
// has it open, so none may while another process reads it over and over.
TEST_F(ScratchHome, AReadNeverOpensAFifo) {
  const std::string fifo = dir_ + "/fifo", linked = dir_ + "/career.inf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink(fifo.c_str(), linked.c_str()), 0);
  void* shared = mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* reads = new (shared) std::atomic<long>(0);
  std::fflush(stdout);
  const pid_t reader = fork();
  if (reader == 0) {
    std::string bytes, why;
    for (;;) {
      alarm(10);  // a read held by a FIFO ends here
      if (ReadWholeFile(linked, 100, &bytes, &why) != FileRead::kNotAFile) _exit(1);
      if (ReadWholeFile(fifo, 100, &bytes, &why) != FileRead::kNotAFile) _exit(1);
      reads->fetch_add(1);
    }
  }
  // Tries are counted from the reader's first reads on, until both sides have done
  // enough for a fault to show (before, two tries in five got in) or the bound passes.
  constexpr long kEnough = 20000;
  long tries = 0, entered = 0, readsAtStart = -1;
  const auto until = std::chrono::steady_clock::now() + kRaceBound;
  bool readerEnded = false;
  while (std::chrono::steady_clock::now() < until) {
    if (readsAtStart < 0) {
      if (reads->load() > 0) readsAtStart = reads->load();
      if (waitpid(reader, nullptr, WNOHANG) != 0) readerEnded = true;
      if (readerEnded) break;
      continue;
    }
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ++entered;
      close(fd);
    }
    if (++tries % 1000 == 0 && waitpid(reader, nullptr, WNOHANG) != 0) {
      readerEnded = true;
      break;
    }
    if (tries >= kEnough && reads->load() - readsAtStart >= kEnough) break;
  }
  const long readsDone = readsAtStart < 0 ? 0 : reads->load() - readsAtStart;
  if (!readerEnded) {
    kill(reader, SIGKILL);
    waitpid(reader, nullptr, 0);
  }
  munmap(shared, sizeof(std::atomic<long>));
  EXPECT_FALSE(readerEnded) << "a read took a FIFO for a file, or waited on it";
  EXPECT_EQ(entered, 0) << "of " << tries << " tries while " << readsDone << " reads ran";
  EXPECT_GE(readsDone, kEnough) << "the reads did not run within the bound: the race was not run";
}

TEST(RuntimeRand, FollowsTheRuntimeRecurrencePerThread) {
  SeedRand(1);
  // The first values of the classic runtime generator seeded with 1.
  EXPECT_EQ(Rand(), 41);
  EXPECT_EQ(Rand(), 18467);
  EXPECT_EQ(Rand(), 6334);
  SeedRand(12345);
  uint32_t state = 12345;
  for (int i = 0; i < 1000; ++i) {
    state = state * 214013u + 2531011u;
    const int expected = static_cast<int>((state >> 16) & 0x7FFF);
    ASSERT_EQ(Rand(), expected);
  }
}

TEST(MessageQueue, PostedMessagesComeOutInOrderOnePerCall) {
  Message m;
  while (PeekMessage(&m)) {
  }
  PostMessage({MessageKind::kKeyDown, 65, 0});
  PostMessage({MessageKind::kChar, 0xC0, 0});
  PostQuitMessage(3);
  ASSERT_TRUE(PeekMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::kKeyDown);
  EXPECT_EQ(m.a, 65);
  ASSERT_TRUE(PeekMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::kChar);
  EXPECT_EQ(m.a, 0xC0);
  ASSERT_TRUE(PeekMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::kQuit);
  EXPECT_EQ(m.a, 3);
  EXPECT_FALSE(PeekMessage(&m));
}

// SDL's real queue: a key or button pressed and let go between two frames keeps its
// release until the frame has passed, so the frame reads it down.
class SdlQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InitVideo()) GTEST_SKIP() << "no display for SDL's event queue (run under xvfb-run)";
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EndInputFrame();
    Waiting();
  }
  void TearDown() override { QuitVideo(); }
  static void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void Button(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // Every message waiting, as the loop takes them before it draws a frame. SDL ends one
  // poll at the mark it set when it last read the devices, so what came after that
  // mark waits for the next loop pass: two rounds take it all.
  static std::vector<Message> Waiting() {
    std::vector<Message> out;
    Message m;
    for (int round = 0; round < 2; ++round)
      while (PeekMessage(&m)) out.push_back(m);
    return out;
  }
  static std::vector<int> Kinds(const std::vector<Message>& ms) {
    std::vector<int> k;
    for (const Message& m : ms) k.push_back(static_cast<int>(m.kind));
    return k;
  }
  static int K(MessageKind kind) { return static_cast<int>(kind); }
};

TEST_F(SdlQueue, AReleaseBeforeTheFrameWaitsForTheFrameEnd) {
  // A tap: the press and its character now, the release after the frame, once.
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_ESCAPE, false);
  std::vector<Message> ms = Waiting();
  EXPECT_EQ(Kinds(ms), (std::vector<int>{K(MessageKind::kKeyDown), K(MessageKind::kChar)}))
      << "the release came before the frame";
  EndInputFrame();
  ms = Waiting();
  ASSERT_EQ(Kinds(ms), (std::vector<int>{K(MessageKind::kKeyUp)}));
  EXPECT_EQ(ms[0].a, kVkEscape);
  EndInputFrame();
  EXPECT_TRUE(Waiting().empty()) << "a release is given once";

  // Held over a frame: the release comes at once.
  Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Kinds(Waiting()), (std::vector<int>{K(MessageKind::kKeyDown)}));
  EndInputFrame();
  Key(SDL_SCANCODE_A, false);
  EXPECT_EQ(Kinds(Waiting()), (std::vector<int>{K(MessageKind::kKeyUp)}));

  // Pressed again before the frame: one release, after it.
  for (bool down : {true, false, true, false}) Key(SDL_SCANCODE_A, down);
  EXPECT_EQ(Kinds(Waiting()), (std::vector<int>{K(MessageKind::kKeyDown), K(MessageKind::kKeyDown)}));
  EndInputFrame();
  EXPECT_EQ(Kinds(Waiting()), (std::vector<int>{K(MessageKind::kKeyUp)}));

  // A click: the release keeps its own position.
  Button(true, 10, 20);
  Button(false, 30, 40);
  EXPECT_EQ(Kinds(Waiting()), (std::vector<int>{K(MessageKind::kLButtonDown)}));
  EndInputFrame();
  ms = Waiting();
  ASSERT_EQ(Kinds(ms), (std::vector<int>{K(MessageKind::kLButtonUp)}));
  EXPECT_EQ(ms[0].a, 30);
  EXPECT_EQ(ms[0].b, 40);
}

TEST(MessageQueue, TermSignalBecomesOneQuitMessageWithCodeZero) {
  InstallQuitSignals();
  ASSERT_EQ(raise(SIGTERM), 0) << "the process must survive the signal";
  Message m;
  ASSERT_TRUE(PeekMessage(&m));
  EXPECT_EQ(m.kind, MessageKind::kQuit);
  EXPECT_EQ(m.a, 0);
  EXPECT_FALSE(PeekMessage(&m)) << "one signal, one quit";
}

TEST(Timers, MillisecondsAndCounterMoveForward) {
  const uint32_t t0 = TimeMs();
  const int64_t c0 = PerfCounter();
  SleepMs(20);
  const uint32_t dt = TimeMs() - t0;
  EXPECT_GE(dt, 19u);
  EXPECT_LT(dt, 1000u);
  EXPECT_GE((PerfCounter() - c0) * 1000 / PerfFrequency(), 19);
}

TEST(ExtensionList, WholeWordsOnly) {
  const char* ext = "GL_ARB_multitexture GL_EXT_framebuffer_object GL_EXT_framebuffer_blit";
  EXPECT_TRUE(ExtensionListed(ext, "GL_EXT_framebuffer_object"));
  EXPECT_TRUE(ExtensionListed(ext, "GL_EXT_framebuffer_blit"));
  EXPECT_TRUE(ExtensionListed(ext, "GL_ARB_multitexture"));
  EXPECT_FALSE(ExtensionListed(ext, "GL_EXT_framebuffer"));
  EXPECT_FALSE(ExtensionListed(ext, "GL_ARB_multi"));
  EXPECT_FALSE(ExtensionListed(nullptr, "GL_ARB_multitexture"));
  EXPECT_FALSE(ExtensionListed(ext, ""));
}

}  // namespace
