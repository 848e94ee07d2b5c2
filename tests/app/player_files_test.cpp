// The player's two files when they cannot be used or a save is cut short: a damaged
// file is always kept (or, when it cannot be moved, never written over), and what a
// killed save leaves beside them does not pile up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/career.h"
#include "app/player_files.h"
#include "app/settings.h"
#include "frontend/screens.h"
#include "platform/files.h"
#include "platform/owner_rights.h"
#include "tests/app/temp_home.h"

namespace {

std::vector<unsigned char> SettingsBytes(const GameSettings& s) {
  std::vector<unsigned char> b(kSettingsFileSize);
  EncodeSettings(s, b.data());
  return b;
}

std::vector<unsigned char> CareerBytes(const CareerRecord& c) {
  const auto* p = reinterpret_cast<const unsigned char*>(&c);
  return std::vector<unsigned char>(p, p + sizeof c);
}

std::vector<unsigned char> Text(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

size_t Count(const std::string& text, const std::string& line) {
  size_t n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// The names in the folder that a save's temporary file has.
std::vector<std::string> TemporaryNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& n : FolderNames(folder))
    if (n.find(".inf.tmp-") != std::string::npos) names.push_back(n);
  return names;
}

// What a child process printed and how it ended.
struct ChildRun {
  std::string out;
  int status = -1;
};

constexpr int kCannotDropRoot = 90;
constexpr int kFolderStillWritable = 91;
constexpr uid_t kNobody = 65534;

// Runs the game code of `steps` in a child process as user `uid`, of primary group `gid`
// and the groups `groups`, when the test runs as root (modes and protected links do not
// hold root back); otherwise as the test's own user. `prepare` runs in the child before
// it gives up root.
ChildRun RunAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<void()>& prepare,
               const std::function<void()>& steps) {
  const bool root = geteuid() == 0;
  int pipeFds[2];
  ChildRun run;
  if (pipe(pipeFds) != 0) return run;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    prepare();
    if (root && (setgroups(groups.size(), groups.data()) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
      _exit(kCannotDropRoot);
    dup2(pipeFds[1], STDOUT_FILENO);
    steps();
    std::fflush(stdout);
    _exit(0);
  }
  close(pipeFds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// RunAs "nobody", to whom the throw-away home is given first when the test runs as root.
ChildRun RunAsNobody(const std::string& home, const std::function<void()>& prepare,
                     const std::function<void()>& steps) {
  if (geteuid() == 0) {
    EXPECT_EQ(system(("chown -R 65534:65534 '" + home + "'").c_str()), 0);
  }
  return RunAs(kNobody, kNobody, {}, prepare, steps);
}

// RunAsNobody with `folder` read-only for the child; steps may make it writable again.
ChildRun RunWithReadOnlyFolder(const std::string& home, const std::string& folder,
                               const std::function<void()>& steps) {
  auto readOnly = [&folder] { chmod(folder.c_str(), 0555); };
  // Whether the mode holds the child back is seen by the child itself.
  auto probedSteps = [&folder, &steps] {
    const std::string probe = folder + "/probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      close(fd);
      unlink(probe.c_str());
      _exit(kFolderStillWritable);
    }
    steps();
  };
  const ChildRun run = RunAsNobody(home, readOnly, probedSteps);
  chmod(folder.c_str(), 0755);
  return run;
}

// Why a read-only case cannot be made on this machine; "" when it ran.
std::string CannotMakeReadOnly(const ChildRun& run) {
  if (run.status == kCannotDropRoot) return "running as root, and the child could not become nobody (65534)";
  if (run.status == kFolderStillWritable) return "a folder of mode 0555 still takes new files here";
  return "";
}

// Runs in the throw-away home, so "./base/" is whatever the test puts there.
class PlayerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(home_.path().c_str()), 0);
    ASSERT_EQ(system("mkdir -p base Documents/Kelvamor"), 0);
    PendingGraphics = PendingGraphicsState{};
    shippedSettings_ = DefaultSettings();
    shippedSettings_.screenWidth = 800;
    shippedSettings_.screenHeight = 600;
    WriteAll("base/menu.inf", SettingsBytes(shippedSettings_));
    std::memset(&Career, 0, sizeof Career);
    ResetCareerFields();
    shippedCareer_ = CareerBytes(Career);
    WriteAll("base/career.inf", shippedCareer_);
  }
  void TearDown() override {
    if (chdir(oldCwd_) != 0) ADD_FAILURE() << "cannot return to " << oldCwd_;
    free(oldCwd_);
  }
  std::string Folder() const { return home_.Kelvamor(""); }
  std::string Menu() const { return home_.Kelvamor("menu.inf"); }
  std::string CareerFile() const { return home_.Kelvamor("career.inf"); }
  // A played career the checks take as it is.
  std::vector<unsigned char> PlayedCareer() const {
    CareerRecord c;
    std::memcpy(&c, shippedCareer_.data(), sizeof c);
    c.Cash = 4500.0f;
    return CareerBytes(c);
  }
  TempHome home_;
  char* oldCwd_ = nullptr;
  GameSettings shippedSettings_;
  std::vector<unsigned char> shippedCareer_;
};

// However many damaged copies a player has collected, the next one is kept too, numbered
// past the highest copy there, and none of the earlier ones is touched.
TEST_F(PlayerFiles, ADamagedFileIsSetAsideHoweverManyCopiesAreThere) {
  struct Case {
    const char* name;
    std::string path;
    int planted;  // copies already there: .damaged, .damaged.2 ... .damaged.<planted>
    std::function<bool()> load;
    std::vector<unsigned char> shipped;
  };
  const Case cases[] = {{"career.inf", CareerFile(), 99, LoadCareer, shippedCareer_},
                        {"menu.inf", Menu(), 150, LoadSettings, SettingsBytes(shippedSettings_)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto copyName = [&c](int i) { return c.path + ".damaged" + (i == 1 ? "" : "." + std::to_string(i)); };
    for (int i = 1; i <= c.planted; ++i) WriteAll(copyName(i), Text("copy " + std::to_string(i)));
    const std::vector<unsigned char> damaged = Text("seven b");
    WriteAll(c.path, damaged);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(c.load());
    const std::string log = testing::internal::GetCapturedStdout();
    SCOPED_TRACE(log);
    const std::string next = copyName(c.planted + 1);
    EXPECT_EQ(ReadAll(next), damaged) << "the player's bytes are kept as " << next;
    EXPECT_NE(log.find("kept as " + next + ", "), std::string::npos);
    EXPECT_EQ(log.find("could not be set aside"), std::string::npos);
    for (int i = 1; i <= c.planted; ++i) EXPECT_EQ(ReadAll(copyName(i)), Text("copy " + std::to_string(i))) << i;
    EXPECT_EQ(ReadAll(c.path), c.shipped) << "the shipped copy stands in its place";
  }
}

// A damaged file that cannot be moved is the only copy of the player's bytes: no save
// of the session replaces it, not the write-back at the start, not a save once the
// folder takes files again, not a new career; the lines say so. The other file saves
// as usual.
TEST_F(PlayerFiles, AFileThatCannotBeSetAsideIsNotSavedOverWhileTheGameRuns) {
  const std::vector<unsigned char> damagedMenu(100, 7);
  const std::vector<unsigned char> damagedCareer = Text("seven b");
  const std::string held = "it could not be set aside (Permission denied) and is not saved over while the game runs; ";
  auto refused = [](const std::string& name, const std::string& path) {
    return name + ": not saved to " + path +
           ": the file there could not be set aside and is kept as it is while the game runs\n";
  };
  auto report = [](const char* what, bool result) {
    std::printf("%s: %d\n", what, result ? 1 : 0);
    std::fflush(stdout);
  };

  // The settings damaged, the career whole.
  WriteAll(Menu(), damagedMenu);
  WriteAll(CareerFile(), PlayedCareer());
  const std::string folder = Folder();
  ChildRun run = RunWithReadOnlyFolder(home_.path(), folder, [&] {
    report("LoadSettings", LoadSettings());
    report("LoadCareer", LoadCareer());
    chmod(folder.c_str(), 0755);
    Settings.sound = 0;
    report("SaveSettings", SaveSettings());
    Career.Cash = 99.0f;
    report("SaveCareer", SaveCareer());
  });
  std::string skip = CannotMakeReadOnly(run);
  if (!skip.empty()) GTEST_SKIP() << skip;
  {
    SCOPED_TRACE(run.out);
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("menu.inf: " + Menu() + " holds 100 bytes, not the 196 of a settings file; " + held +
                           "the shipped settings are used\n"),
              std::string::npos);
    EXPECT_EQ(Count(run.out, refused("menu.inf", Menu())), 2u) << "the write-back and the later save";
    EXPECT_NE(run.out.find("LoadSettings: 0\n"), std::string::npos);
    EXPECT_NE(run.out.find("SaveSettings: 0\n"), std::string::npos);
    EXPECT_EQ(ReadAll(Menu()), damagedMenu) << "the player's settings were written over";
    EXPECT_NE(run.out.find("SaveCareer: 1\n"), std::string::npos) << "the career is not held with them";
    CareerRecord saved;
    const std::vector<unsigned char> career = ReadAll(CareerFile());
    ASSERT_EQ(career.size(), sizeof saved);
    std::memcpy(&saved, career.data(), sizeof saved);
    EXPECT_EQ(saved.Cash, 99.0f);
    EXPECT_EQ(TemporaryNames(folder), std::vector<std::string>{});
  }

  // The career damaged, the settings whole.
  ASSERT_EQ(system("rm -f Documents/Kelvamor/*"), 0);
  WriteAll(Menu(), SettingsBytes(shippedSettings_));
  WriteAll(CareerFile(), damagedCareer);
  run = RunWithReadOnlyFolder(home_.path(), folder, [&] {
    report("LoadSettings", LoadSettings());
    report("LoadCareer", LoadCareer());
    chmod(folder.c_str(), 0755);
    report("SaveCareer", SaveCareer());
    ResetCareer();
    Settings.sound = 0;
    report("SaveSettings", SaveSettings());
  });
  skip = CannotMakeReadOnly(run);
  if (!skip.empty()) GTEST_SKIP() << skip;
  SCOPED_TRACE(run.out);
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("career.inf: " + CareerFile() + " holds 7 bytes, not the 1080 of a career file; " + held),
            std::string::npos);
  EXPECT_EQ(Count(run.out, refused("career.inf", CareerFile())), 3u) << "write-back, save, new career";
  EXPECT_NE(run.out.find("LoadCareer: 0\n"), std::string::npos);
  EXPECT_NE(run.out.find("SaveCareer: 0\n"), std::string::npos);
  EXPECT_EQ(ReadAll(CareerFile()), damagedCareer) << "the player's career was written over";
  EXPECT_NE(run.out.find("SaveSettings: 1\n"), std::string::npos);
  GameSettings quiet = shippedSettings_;
  quiet.sound = 0;
  EXPECT_EQ(ReadAll(Menu()), SettingsBytes(quiet));
  EXPECT_EQ(TemporaryNames(folder), std::vector<std::string>{});
}

// Saves killed before their rename leave temporary files; the start removes them, and
// nothing else: not the file of a save still going on in another running game, not a
// link, FIFO or folder under such a name, not any other name.
TEST_F(PlayerFiles, TheStartRemovesWhatKilledSavesLeftAndNothingElse) {
  const std::string folder = Folder();
  WriteAll(Menu(), SettingsBytes(shippedSettings_));
  WriteAll(CareerFile(), PlayedCareer());
  // Saves large enough that a kill lands inside one; seeded, so the moments come again.
  const std::vector<unsigned char> large(1 << 20, 5);
  std::mt19937 moments(20240611);
  int kills = 0;
  while (TemporaryNames(folder).size() < 3 && kills < 40) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
      const char* name = kills % 2 ? "menu.inf" : "career.inf";
      for (;;) SavePlayerFile(name, large.data(), large.size());
    }
    usleep(20000 + moments() % 30000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ++kills;
  }
  const std::vector<std::string> leftovers = TemporaryNames(folder);
  ASSERT_GE(leftovers.size(), 1u) << "no kill of " << kills << " landed inside a save";
  for (const std::string& path : {Menu(), CareerFile()}) {
    const size_t size = ReadAll(path).size();
    EXPECT_TRUE(size == large.size() || size == (path == Menu() ? kSettingsFileSize : kCareerFileSize))
        << path << " is not whole after the kills: " << size << " bytes";
  }

  // Under the names of leftovers, what is not one; and names that only look alike.
  const std::string target = home_.path() + "/elsewhere";
  WriteAll(target, Text("keep"));
  ASSERT_EQ(symlink(target.c_str(), (folder + "career.inf.tmp-11111111").c_str()), 0);
  ASSERT_EQ(symlink((home_.path() + "/nowhere").c_str(), (folder + "menu.inf.tmp-22222222").c_str()), 0);
  ASSERT_EQ(mkfifo((folder + "career.inf.tmp-33333333").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((folder + "menu.inf.tmp-44444444").c_str(), 0755), 0);
  WriteAll(folder + "menu.inf.tmp-44444444/inside", Text("x"));
  const std::vector<std::string> lookAlikes = {
      "career.inf.tmp",        "career.inf.tmp-0123abc", "career.inf.tmp-0123abcde", "career.inf.tmp-0123ABCD",
      "menu.inf.tmp-0123abc.", "xmenu.inf.tmp-0123abcd", "optica.inf.tmp-0123abcd",  "career.inf.damaged"};
  for (const std::string& n : lookAlikes) WriteAll(folder + n, Text(n));
  // A save going on in another game holds its file locked, as WriteFileAtomic does.
  const int live = open((folder + "career.inf.tmp-5555aaaa").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);

  testing::internal::CaptureStdout();
  RemoveLeftoverSaves();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, "") << "nothing failed";
  close(live);
  std::vector<std::string> expected = lookAlikes;
  expected.insert(expected.end(), {"career.inf", "career.inf.tmp-11111111", "career.inf.tmp-33333333",
                                   "career.inf.tmp-5555aaaa", "menu.inf", "menu.inf.tmp-22222222",
                                   "menu.inf.tmp-44444444"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderNames(folder), expected) << "the " << leftovers.size() << " leftovers go, the rest stays";
  EXPECT_EQ(ReadAll(target), Text("keep"));
  EXPECT_EQ(ReadAll(folder + "menu.inf.tmp-44444444/inside"), Text("x"));
  for (const std::string& n : lookAlikes) EXPECT_EQ(ReadAll(folder + n), Text(n)) << n;

  // A sweep while another game saves over and over never takes a file from under it.
  testing::internal::CaptureStdout();
  std::fflush(stdout);
  const pid_t saver = fork();
  if (saver == 0) {
    for (int i = 0; i < 40; ++i)
      if (!SavePlayerFile("career.inf", large.data(), large.size())) _exit(1);
    _exit(0);
  }
  int status = 0;
  while (waitpid(saver, &status, WNOHANG) == 0) RemoveLeftoverSaves();
  const std::string saves = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed while the sweep ran: " << saves;
  EXPECT_EQ(ReadAll(CareerFile()), large);
}

// A player's file whose bytes lie beyond the folder: a linked one is kept as a link of
// its own and the save that puts a file in the link's place says so, the outside file
// neither written nor given a name; one too large to copy is held, and the game fails.
TEST_F(PlayerFiles, AFileFromElsewhereIsNeverWrittenNamedOrCopiedPastItsBound) {
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  const std::string outsideCareer = home_.path() + "/elsewhere/career.inf";
  const std::string outsideMenu = home_.path() + "/elsewhere/menu.inf";
  const std::vector<unsigned char> damaged = Text("seven b");
  WriteAll(outsideCareer, damaged);
  ASSERT_EQ(chmod(outsideCareer.c_str(), 0600), 0);
  WriteAll(outsideMenu, SettingsBytes(shippedSettings_));
  ASSERT_EQ(symlink(outsideCareer.c_str(), CareerFile().c_str()), 0);
  ASSERT_EQ(symlink(outsideMenu.c_str(), Menu().c_str()), 0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(LoadSettings());
  EXPECT_TRUE(LoadCareer());
  std::string log = testing::internal::GetCapturedStdout();
  {
    SCOPED_TRACE(log);
    for (const auto& [name, path, outside] : {std::tuple{"menu.inf", Menu(), outsideMenu},
                                              std::tuple{"career.inf", CareerFile(), outsideCareer}}) {
      const std::string saved = std::string(name) + ": " + path + " was a link to " + outside;
      EXPECT_NE(log.find(saved + "; saved as a file in its place\n"), std::string::npos);
      struct stat st;
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << path;
      ASSERT_EQ(stat(outside.c_str(), &st), 0);
      EXPECT_EQ(st.st_nlink, 1u) << outside << " has a name in the player's folder";
    }
    EXPECT_NE(log.find("kept as " + CareerFile() + ".damaged, "), std::string::npos);
    char target[256] = {};
    EXPECT_GT(readlink((CareerFile() + ".damaged").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(target, outsideCareer);
    EXPECT_EQ(ReadAll(outsideCareer), damaged);
    EXPECT_EQ(ReadAll(outsideMenu), SettingsBytes(shippedSettings_));
    EXPECT_EQ(ReadAll(CareerFile()), shippedCareer_);
  }

  // A settings file of 64 MiB, sparse, with another name outside: no hard link of it may
  // be made, and a copy would fill the disk.
  ASSERT_EQ(unlink(Menu().c_str()), 0);
  ASSERT_EQ(truncate(outsideMenu.c_str(), 64 << 20), 0);
  ASSERT_EQ(link(outsideMenu.c_str(), Menu().c_str()), 0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(LoadSettings());
  EXPECT_FALSE(SaveSettings()) << "the game's files could not be saved, and its status says so";
  log = testing::internal::GetCapturedStdout();
  SCOPED_TRACE(log);
  EXPECT_NE(log.find("menu.inf: " + Menu() + " holds more than 196 bytes, not the 196 of a settings file; it could "
                     "not be set aside ("),
            std::string::npos);
  EXPECT_NE(log.find("67108864 bytes"), std::string::npos) << "the line says why no copy is made";
  EXPECT_EQ(Count(log, "menu.inf: not saved to " + Menu()), 2u);
  EXPECT_FALSE(Exists(Menu() + ".damaged"));
  struct stat st;
  ASSERT_EQ(stat(Menu().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 64 << 20) << "the file was saved over";
}

// The step at which the child of a kill case ends itself (see SetFileStepHook).
const char* g_killAt = "";
void KillAtStep(const char* step) {
  if (std::strcmp(step, g_killAt) == 0) raise(SIGKILL);
}

// A damaged file stays at its name until what replaces it is whole there: a save refused
// once the copy is kept (a full disk) or a kill at either step leaves the damaged file in
// place, and the next start keeps no second copy of it and saves the repair.
TEST_F(PlayerFiles, ADamagedFileStaysAtItsNameUntilItsRepairIsSaved) {
  CareerRecord c;
  const std::vector<unsigned char> played = PlayedCareer();
  std::memcpy(&c, played.data(), sizeof c);
  c.RaceBestPlace[0] = 7;  // one bit off the 5 of a race never placed
  std::vector<unsigned char> shortMenu = SettingsBytes(shippedSettings_);
  shortMenu.resize(150);
  struct Case {
    const char* name;
    std::string path;
    std::vector<unsigned char> damaged, repaired;
    std::function<bool()> load;
  };
  const Case files[] = {{"career.inf", CareerFile(), CareerBytes(c), played, LoadCareer},
                        {"menu.inf", Menu(), shortMenu, SettingsBytes(shippedSettings_), LoadSettings}};
  for (const Case& file : files) {
    for (const char* cut : {"a full disk", "kept", "written"}) {
      SCOPED_TRACE(std::string(file.name) + ", cut by " + cut);
      ASSERT_EQ(system("rm -f Documents/Kelvamor/*"), 0);
      // The kills below are starts in a folder of the test's own user: the full disk's
      // child was given the home.
      ASSERT_EQ(system("chown -R \"$(id -u):$(id -g)\" ."), 0);
      WriteAll(file.path, file.damaged);
      const std::string aside = file.path + ".damaged";
      if (std::strcmp(cut, "a full disk") == 0) {
        // In a child, whose lines go down a pipe, which the limit leaves alone.
        auto full = [] {
          std::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{64, RLIM_INFINITY};
          setrlimit(RLIMIT_FSIZE, &limit);
        };
        const ChildRun run = RunAsNobody(home_.path(), full, [&file] { std::printf("saved: %d\n", file.load()); });
        EXPECT_NE(run.out.find("saved: 0\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("kept as " + aside + ", "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string(file.name) + ": cannot be saved to " + file.path + ": File too large"),
                  std::string::npos)
            << run.out;
      } else {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
          g_killAt = cut;
          platform::SetFileStepHook(KillAtStep);
          std::freopen("/dev/null", "w", stdout);
          file.load();
          _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the load never reached the step";
      }
      EXPECT_EQ(ReadAll(file.path), file.damaged) << "the damaged file left its name";
      EXPECT_EQ(ReadAll(aside), file.damaged);

      RemoveLeftoverSaves();
      testing::internal::CaptureStdout();
      EXPECT_TRUE(file.load());
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_NE(log.find("already kept as " + aside + ", "), std::string::npos) << log;
      EXPECT_EQ(ReadAll(file.path), file.repaired);
      EXPECT_EQ(ReadAll(aside), file.damaged);
      EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{file.name, std::string(file.name) + ".damaged"}))
          << "one copy, no leftover";
    }
  }
}

// Where the folder takes no hard link of the file (here the kernel's protected links
// refuse "nobody" a link of root's file), its bytes are written out as the copy, and a
// later start that finds those bytes kept makes no second copy.
TEST_F(PlayerFiles, WithoutAHardLinkTheDamagedBytesAreCopied) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can leave a file that nobody may link";
  if (ReadAll("/proc/sys/fs/protected_hardlinks") != Text("1\n"))
    GTEST_SKIP() << "fs.protected_hardlinks is off here: nobody could link root's file";
  const std::vector<unsigned char> damaged = Text("seven b");
  for (const char* start : {"first", "second"}) {
    SCOPED_TRACE(std::string(start) + " start");
    WriteAll(CareerFile(), damaged);
    const std::string file = CareerFile();
    struct stat original;
    ASSERT_EQ(stat(file.c_str(), &original), 0);
    const ChildRun run = RunAsNobody(
        home_.path(), [&file] { (void)!chown(file.c_str(), 0, 0); },
        [] { std::printf("LoadCareer: %d\n", LoadCareer() ? 1 : 0); });
    if (run.status == kCannotDropRoot) GTEST_SKIP() << CannotMakeReadOnly(run);
    SCOPED_TRACE(run.out);
    EXPECT_NE(run.out.find("LoadCareer: 1\n"), std::string::npos);
    const std::string aside = CareerFile() + ".damaged";
    EXPECT_NE(run.out.find((std::strcmp(start, "first") == 0 ? "; kept as " : "; already kept as ") + aside + ", "),
              std::string::npos);
    EXPECT_EQ(ReadAll(aside), damaged);
    struct stat copy;
    ASSERT_EQ(stat(aside.c_str(), &copy), 0);
    if (std::strcmp(start, "first") == 0) {
      EXPECT_NE(copy.st_ino, original.st_ino) << "a copy, not a link";
    }
    EXPECT_EQ(ReadAll(CareerFile()), shippedCareer_);
    EXPECT_FALSE(Exists(aside + ".2"));
  }
}


// A group "nobody" is not in, so that a file's group tells apart from its owner's.
constexpr gid_t kOtherGroup = 4242;

// The owner, the group and the mode bits (setuid, setgid and sticky among them) of the
// name itself, a link not followed.
std::tuple<uid_t, gid_t, mode_t> OwnerOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  EXPECT_TRUE(S_ISREG(st.st_mode)) << path << " is no file";
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

// The names in folder, and folder itself, whose owner is not uid (a link not followed).
std::vector<std::string> NotOwnedBy(const std::string& folder, uid_t uid) {
  std::vector<std::string> names;
  for (const std::string& name : FolderNames(folder)) names.push_back(folder + "/" + name);
  names.push_back(folder);
  std::vector<std::string> others;
  for (const std::string& path : names) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || st.st_uid != uid) others.push_back(path);
  }
  return others;
}

// A start as root with the player's HOME (as sudo may leave it) leaves the player's
// folder as the player's own start would: what it makes or saves there is the player's,
// a file behind a link that the player could not read is not read for the player but
// kept as a link, and the player's next start reads and saves both files. A first start
// makes the folders and files the player's; in a HOME of root's that the player may
// write only through its group, the folders take the group and its write.
TEST_F(PlayerFiles, AStartAsRootLeavesThePlayersFolderAsThePlayersOwnStartWould) {
  if (geteuid() != 0) GTEST_SKIP() << "only root starts in a folder of another user's";
  const passwd* nobody = getpwuid(kNobody);
  if (!nobody) GTEST_SKIP() << "no user " << kNobody << " here";
  const gid_t nobodysGroup = nobody->pw_gid;
  const std::string home = home_.path(), menu = Menu(), career = CareerFile();
  // The player's own next start: both files read as they are, and saved again.
  auto playersStart = [](gid_t group) {
    return RunAs(kNobody, kNobody, {group}, [] {}, [] {
      const bool settings = LoadSettings();
      const bool loaded = LoadCareer();
      std::printf("LoadSettings: %d, LoadCareer: %d, cash %g\n", settings ? 1 : 0, loaded ? 1 : 0,
                  static_cast<double>(Career.Cash));
    });
  };
  auto rootsStart = [] {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(LoadSettings());
    EXPECT_TRUE(LoadCareer());
    EXPECT_TRUE(platform::FilesAsRoot()) << "the start gave root's rights back";
    return testing::internal::GetCapturedStdout();
  };

  {
    SCOPED_TRACE("a first start");
    ASSERT_EQ(system("rm -rf Documents"), 0);
    ASSERT_EQ(chown(home.c_str(), kNobody, nobodysGroup), 0);
    const std::string log = rootsStart();
    SCOPED_TRACE(log);
    EXPECT_EQ(NotOwnedBy(Folder(), kNobody), std::vector<std::string>{});
    EXPECT_EQ(NotOwnedBy(home + "/Documents", kNobody), std::vector<std::string>{});
    EXPECT_EQ(std::get<1>(OwnerOf(career)), nobodysGroup);
    const ChildRun run = playersStart(nobodysGroup);
    if (run.status == kCannotDropRoot) GTEST_SKIP() << CannotMakeReadOnly(run);
    EXPECT_EQ(run.out, "LoadSettings: 1, LoadCareer: 1, cash 10000\n");
  }
  {
    SCOPED_TRACE("links to root's private files, a career and another file");
    ASSERT_EQ(system("mkdir -p elsewhere && rm -f Documents/Kelvamor/*"), 0);
    const std::string rootsCareer = home + "/elsewhere/career.inf", rootsOther = home + "/elsewhere/notes";
    WriteAll(rootsCareer, PlayedCareer());
    WriteAll(rootsOther, Text("root's own notes"));
    for (const std::string& file : {rootsCareer, rootsOther}) ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(symlink(rootsCareer.c_str(), career.c_str()), 0);
    ASSERT_EQ(symlink(rootsOther.c_str(), menu.c_str()), 0);
    ASSERT_EQ(lchown(career.c_str(), kNobody, nobodysGroup), 0);
    ASSERT_EQ(lchown(menu.c_str(), kNobody, nobodysGroup), 0);
    const std::string log = rootsStart();
    SCOPED_TRACE(log);
    EXPECT_EQ(Career.Cash, 10000.0f) << "root's career was read for the player";
    for (const auto& [path, target] : {std::pair{career, rootsCareer}, std::pair{menu, rootsOther}}) {
      EXPECT_NE(log.find(path + " cannot be read (Permission denied); kept as " + path + ".damaged, "),
                std::string::npos);
      char text[256] = {};
      EXPECT_GT(readlink((path + ".damaged").c_str(), text, sizeof text - 1), 0);
      EXPECT_EQ(text, target);
      EXPECT_EQ(OwnerOf(target), std::make_tuple(0u, 0u, 0600u)) << "root's file, untouched";
    }
    EXPECT_EQ(ReadAll(rootsCareer), PlayedCareer());
    EXPECT_EQ(ReadAll(rootsOther), Text("root's own notes"));
    EXPECT_EQ(NotOwnedBy(Folder(), kNobody), std::vector<std::string>{});
    const ChildRun run = playersStart(nobodysGroup);
    EXPECT_EQ(run.out, "LoadSettings: 1, LoadCareer: 1, cash 10000\n");
  }
  {
    SCOPED_TRACE("a first start in root's HOME that the player's group may write");
    ASSERT_EQ(system("rm -rf Documents elsewhere"), 0);
    ASSERT_EQ(chown(home.c_str(), 0, kOtherGroup), 0);
    ASSERT_EQ(chmod(home.c_str(), 0775), 0);
    const std::string log = rootsStart();
    SCOPED_TRACE(log);
    for (const std::string& folder : {home + "/Documents", Folder()}) {
      struct stat st {};
      ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
      EXPECT_EQ(st.st_gid, kOtherGroup) << folder;
      EXPECT_EQ(st.st_mode & 0070, 0070u) << folder;
    }
    const ChildRun run = playersStart(kOtherGroup);
    EXPECT_EQ(run.out, "LoadSettings: 1, LoadCareer: 1, cash 10000\n");
  }
}

// A career its owner made unreadable (mode 000) is set aside once, and what the player
// then plays is saved readable and writable by its owner: the next start reads it rather
// than set it aside again with the whole season in it.
TEST_F(PlayerFiles, AFileItsOwnerCouldNotReadIsSavedSoTheOwnerCan) {
  WriteAll(CareerFile(), shippedCareer_);
  const std::string career = CareerFile();
  const std::vector<unsigned char> played = PlayedCareer();
  ChildRun run = RunAsNobody(home_.path(), [&career] { chmod(career.c_str(), 0); }, [&played] {
    std::printf("LoadCareer: %d\n", LoadCareer() ? 1 : 0);
    std::memcpy(&Career, played.data(), sizeof Career);
    std::printf("SaveCareer: %d\n", SaveCareer() ? 1 : 0);
  });
  if (run.status == kCannotDropRoot) GTEST_SKIP() << CannotMakeReadOnly(run);
  {
    SCOPED_TRACE(run.out);
    EXPECT_NE(run.out.find("career.inf: " + career + " cannot be read (Permission denied); kept as " + career +
                           ".damaged, the shipped copy is used\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("LoadCareer: 1\nSaveCareer: 1\n"), std::string::npos);
    EXPECT_EQ(std::get<2>(OwnerOf(career)), 0600u);
  }
  run = RunAsNobody(home_.path(), [] {}, [] {
    const bool loaded = LoadCareer();
    std::printf("LoadCareer: %d, cash %g\n", loaded ? 1 : 0, static_cast<double>(Career.Cash));
  });
  SCOPED_TRACE(run.out);
  EXPECT_NE(run.out.find("LoadCareer: 1, cash 4500\n"), std::string::npos) << "what the player played is lost";
  EXPECT_EQ(FolderNames(Folder()), (std::vector<std::string>{"career.inf", "career.inf.damaged"}));
}

// A damaged file's bytes copied (it has a second name, so no hard link of it is made) go
// to no reader the file had not: the copy and the save after it are the file's owner's
// and group's where the game may give them those; where it may not (the player's file is
// of a group the player is not in), the group's bits go, and the others keep no more
// than the file's group had.
TEST_F(PlayerFiles, ADamagedFilesCopyHasNoReaderTheFileHadNot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file a group its owner is not in";
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  const std::vector<unsigned char> damaged = Text("seven b");
  const std::string career = CareerFile(), menu = Menu(), elsewhere = home_.path() + "/elsewhere/";
  WriteAll(career, damaged);
  ASSERT_EQ(chown(career.c_str(), kNobody, kOtherGroup), 0);
  ASSERT_EQ(chmod(career.c_str(), 0640), 0);
  ASSERT_EQ(link(career.c_str(), (elsewhere + "career.inf").c_str()), 0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(LoadCareer());
  std::string log = testing::internal::GetCapturedStdout();
  {
    SCOPED_TRACE("root's start: " + log);
    EXPECT_NE(log.find("; kept as " + career + ".damaged, "), std::string::npos);
    EXPECT_EQ(ReadAll(career + ".damaged"), damaged);
    const std::tuple<uid_t, gid_t, mode_t> players{kNobody, kOtherGroup, 0640};
    EXPECT_EQ(OwnerOf(career + ".damaged"), players) << "the copy";
    EXPECT_EQ(OwnerOf(career), players) << "the save";
  }

  ASSERT_EQ(system("rm -f Documents/Kelvamor/* elsewhere/*"), 0);
  struct Case {
    std::string path, name;
    mode_t mode, kept;
  };
  const Case cases[] = {{career, "career.inf", 0604, 0600}, {menu, "menu.inf", 0644, 0604}};
  for (const Case& c : cases) WriteAll(c.path, damaged);
  auto groupNotTheirs = [&] {
    for (const Case& c : cases) {
      (void)!chown(c.path.c_str(), kNobody, kOtherGroup);
      chmod(c.path.c_str(), c.mode);
      (void)!link(c.path.c_str(), (elsewhere + c.name).c_str());
    }
  };
  const ChildRun run = RunAsNobody(home_.path(), groupNotTheirs, [] {
    std::printf("LoadSettings: %d\n", LoadSettings() ? 1 : 0);
    std::printf("LoadCareer: %d\n", LoadCareer() ? 1 : 0);
  });
  if (run.status == kCannotDropRoot) GTEST_SKIP() << CannotMakeReadOnly(run);
  SCOPED_TRACE("the player's start: " + run.out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAll(c.path + ".damaged"), damaged);
    const std::tuple<uid_t, gid_t, mode_t> own{kNobody, kNobody, c.kept};
    EXPECT_EQ(OwnerOf(c.path + ".damaged"), own) << "the copy";
    EXPECT_EQ(OwnerOf(c.path), own) << "the save";
  }
}

// A player's file that is a link to what cannot be read now (a drive not mounted, a
// FIFO, a folder, a device) is kept as a link, as a damaged file's link is, before the
// shipped copy takes its place: once the drive is back the player finds the way to the
// file beside it. A FIFO that is the file itself is passed over, as before.
TEST_F(PlayerFiles, ALinkToNothingReadableIsKeptAsALink) {
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  ASSERT_EQ(mkdir("folder", 0755), 0);
  const std::string at = home_.path() + "/";
  const std::vector<unsigned char> shippedMenu = SettingsBytes(shippedSettings_);
  const std::tuple<const char*, std::string, std::function<bool()>, std::vector<unsigned char>> cases[] = {
      {"career.inf", at + "unmounted/career.inf", LoadCareer, shippedCareer_},
      {"career.inf", at + "fifo", LoadCareer, shippedCareer_},
      {"career.inf", at + "folder", LoadCareer, shippedCareer_},
      {"career.inf", "/dev/null", LoadCareer, shippedCareer_},
      {"menu.inf", at + "unmounted/menu.inf", LoadSettings, shippedMenu},
      {"menu.inf", at + "fifo", LoadSettings, shippedMenu}};
  for (const auto& [name, target, load, shipped] : cases) {
    SCOPED_TRACE(std::string(name) + " leads to " + target);
    ASSERT_EQ(system("rm -f Documents/Kelvamor/*"), 0);
    const std::string path = home_.Kelvamor(name);
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(load());
    const std::string log = testing::internal::GetCapturedStdout();
    SCOPED_TRACE(log);
    EXPECT_NE(log.find(std::string(name) + ": " + path + " cannot be read through its link ("), std::string::npos);
    EXPECT_NE(log.find("; kept as " + path + ".damaged, the shipped copy is used\n"), std::string::npos);
    char text[256] = {};
    EXPECT_GT(readlink((path + ".damaged").c_str(), text, sizeof text - 1), 0);
    EXPECT_EQ(text, target);
    OwnerOf(path);
    EXPECT_EQ(ReadAll(path), shipped);
  }

  ASSERT_EQ(system("rm -f Documents/Kelvamor/*"), 0);
  ASSERT_EQ(mkfifo(CareerFile().c_str(), 0644), 0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(LoadCareer());
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("career.inf: " + CareerFile() +
                     " cannot be read: it is not a regular file; the shipped copy is used\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(FolderNames(Folder()), std::vector<std::string>{"career.inf"});
}

}  // namespace
