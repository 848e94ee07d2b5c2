// Careers written the way play writes them (the bracket and race cursors choose the
// race, the race finish books it, the shop's BUY buttons pay), then every single bit
// of each flipped in turn, and every pair within one value of careers at the economy's
// edges: one damaged value is one cause, the repair never starts the shipped copy, no
// stage the kept wins opened is locked again, and what is kept or brought back is what
// play writes (cash the prizes and prices can sum to, the lorry's own ratings, one
// package level).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/career.h"
#include "app/input.h"
#include "app/settings.h"
#include "frontend/race_finish.h"
#include "frontend/screens.h"
#include "frontend/widgets.h"
#include "platform/vk.h"
#include "race/car_content.h"
#include "race/car_setup.h"
#include "tests/frontend/frontend_support.h"

namespace {

using namespace fetest;

class CareerDamage : public FrontendGlTest {
 protected:
  // One arrow press as a cursor sees it in its frame.
  static void Step(int vk, void (*cursor)()) {
    Press(vk);
    cursor();
    Release(vk);
    ReleaseLatchWhenIdle();
  }

  // The bracket page from its first stage to `position` (locked stages hold the cursor
  // back as they do for the player), then the race page to `race`.
  static void ChooseRace(int position, int race) {
    SettleOn(kScreenChampionship);
    for (int i = 0; i < 2; ++i) Step(platform::kVkDown, DrawBracketCursor);
    for (int i = 0; i < 2; ++i) Step(platform::kVkLeft, DrawBracketCursor);
    const int stage = position < 3 ? 0 : position < 5 ? 1 : 2;
    const int slot = position < 3 ? position : position < 5 ? position - 3 : 0;
    for (int i = 0; i < stage; ++i) Step(platform::kVkUp, DrawBracketCursor);
    for (int i = 0; i < slot; ++i) Step(platform::kVkRight, DrawBracketCursor);
    SettleOn(kScreenSelectRace);
    Step(platform::kVkDown, DrawRaceCursor);
    Step(platform::kVkLeft, DrawRaceCursor);
    if (race > 2) Step(platform::kVkUp, DrawRaceCursor);
    if (race % 2 == 0) Step(platform::kVkRight, DrawRaceCursor);
  }

  // A run of the chosen race finished in `place`, booked as the race finish books it.
  void Finish(int place) {
    FinishedRun run;
    run.place = place;
    run.bestLap.minutes = static_cast<int>(rng_() % 4);
    run.bestLap.seconds = static_cast<int>(rng_() % 60);
    run.bestLap.hundredths = static_cast<float>(rng_() % 10000) / 100.0f;
    Career.RaceMode = 1;
    ASSERT_TRUE(BookFinishedRun(&Career, run));
  }

  int RandomPlace() {
    const uint32_t r = rng_() % 20;
    return r < 11 ? 1 : r < 14 ? 2 : r < 16 ? 3 : 4;
  }

  // Plays the bracket until `stages` are open: each race is picked at random among the
  // open stages, and one not yet won is picked more often.
  void PlayUntilOpen(int32_t stages) {
    for (int guard = 0; Career.BracketUnlocked < stages && guard < 2000; ++guard) {
      const int open = Career.BracketUnlocked == 0 ? 3 : Career.BracketUnlocked + 1;
      int position = static_cast<int>(rng_() % open), race = 1 + static_cast<int>(rng_() % 4);
      for (int k = 0; k < 4 * open && rng_() % 3 != 0; ++k) {
        const int e = static_cast<int>(rng_() % (4 * open));
        if (Career.RaceBestPlace[e] != 1) {
          position = e / 4;
          race = e % 4 + 1;
          break;
        }
      }
      ChooseRace(position, race);
      Finish(RandomPlace());
      if (HasFatalFailure()) return;
    }
    ASSERT_EQ(Career.BracketUnlocked, stages);
  }

  // BUY on the car shop with `car` on show, as the player buys it.
  void BuyCar(int car) {
    SettleOn(kScreenCarShop);
    SelectedItem = car;
    ApplyCarPreset(car);
    LoaderLoadsLiveCar();
    Press(platform::kVkReturn);
    Frame();
    Release(platform::kVkReturn);
    ReleaseLatchWhenIdle();
    ASSERT_EQ(Career.CareerCar, car) << "the shop did not sell car " << car;
  }

  // BUY on the tuning page with `package` previewed.
  void BuyPackage(int package) {
    SettleOn(kScreenEnginePackages);
    SelectedItem = package;
    Frame();
    Press(platform::kVkReturn);
    Frame();
    Release(platform::kVkReturn);
    ReleaseLatchWhenIdle();
    int32_t level = -1;
    std::memcpy(&level, Career.carSetup + 4 * 36, 4);
    ASSERT_EQ(level, package) << "the tuning page did not sell package " << package;
  }

  // Races 1 to `races` in bracket order, each won at its first run.
  void WinEachAtFirstRun(int races) {
    for (int e = 0; e < races; ++e) {
      ChooseRace(e / 4, e % 4 + 1);
      Finish(1);
      if (HasFatalFailure()) return;
    }
  }

  // A new career with its lorry live, as a case starts.
  static void StartNewCareer() {
    std::memset(&Career, 0, sizeof Career);
    ResetCareerFields();
    LoadCarSetupFromCareer();
    LoadedCarType[0].store(LiveCarSetup.modelIndex);
  }

  // A career played at random: each run a race of a stage open, placed by the player's
  // `skill` (0 wins a fifth of the runs, 3 two thirds), so races are run several times,
  // lost and won; now and then a lorry or a package the prizes pay for is bought.
  void PlayAtRandom(int runs, int skill) {
    for (int i = 0; i < runs; ++i) {
      const int open = Career.BracketUnlocked == 0 ? 3 : Career.BracketUnlocked + 1;
      ChooseRace(static_cast<int>(rng_() % open), 1 + static_cast<int>(rng_() % 4));
      const int r = static_cast<int>(rng_() % 20), win = 4 + 3 * skill;
      Finish(r < win ? 1 : r < win + 3 ? 2 : r < win + 6 ? 3 : 4);
      if (HasFatalFailure()) return;
      if (rng_() % 50 == 0) {
        const int car = static_cast<int>(rng_() % kCarModels);
        if (car != Career.CareerCar && Career.Cash >= ShopCarPrice(car)) BuyCar(car);
      }
      if (rng_() % 50 == 0) {
        const int package = 1 + static_cast<int>(rng_() % (kEnginePackages - 1));
        int32_t level = -1;
        std::memcpy(&level, Career.carSetup + 4 * 36, 4);
        if (package != level && Career.Cash >= kEnginePackagePrices[package]) BuyPackage(package);
      }
      if (HasFatalFailure()) return;
    }
  }

  std::mt19937 rng_{20240611u};
};

int TotalWins(const CareerRecord& c) {
  int wins = 0;
  for (int32_t w : c.RaceWins) wins += w;
  return wins;
}

// A new career's cash, every prize and every price in the shipped tables are multiples
// of this, so every sum play makes of them is too while a float still counts single
// units. Held against the tables here: a price off it must fail loudly, not pass.
constexpr float kShippedCashStep = 500.0f;

void ExpectTheShippedTablesMoveCashByTheStep() {
  std::vector<float> amounts(std::begin(kPrizeCash), std::end(kPrizeCash));
  for (int32_t price : kEnginePackagePrices) amounts.push_back(static_cast<float>(price));
  for (int k = 0; k < kCarModels; ++k) amounts.push_back(static_cast<float>(ShopCarPrice(k)));
  amounts.push_back(10000.0f);
  for (float a : amounts) ASSERT_EQ(std::fmod(a, kShippedCashStep), 0.0f) << a;
}

bool CashPlayCanHold(const CareerRecord& played, float cash) {
  if (!std::isfinite(cash) || std::signbit(cash)) return false;
  return played.Cash >= 16777216.0f ? std::trunc(cash) == cash : std::fmod(cash, kShippedCashStep) == 0.0f;
}

template <typename T>
T ValueAt(const CareerRecord& c, size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&c) + offset, sizeof v);
  return v;
}

// Values of the car and its set-up the game writes whole from the preset and the
// tuning page: any damage to one is found and undone.
bool InTheBoughtCar(size_t byte) {
  const size_t car = offsetof(CareerRecord, CareerCar);
  return byte < 12 || (byte >= 144 && byte < 156) || (byte >= car && byte < car + 4);
}

// What a repair took from the player that the damage did not.
struct Taken {
  bool winLost = false, runsBelowWins = false, cashBelow = false, ratingLowered = false, pointsForRating = false;
};

// Whatever a single flip damaged, the repair `c` keeps every race's wins, runs as many
// as the wins, the cash and the rating at least as played, and never cuts the stored
// points while the rating stays above the played one; a flip of the rating itself
// comes back in the rating, the points untouched.
Taken ExpectNothingTaken(const CareerRecord& played, const CareerRecord& c, float storedPoints, size_t byte,
                         const std::string& where) {
  Taken t;
  for (int k = 0; k < kCareerRaces; ++k) {
    t.winLost |= c.RaceWins[k] < played.RaceWins[k];
    t.runsBelowWins |= c.RaceAttempts[k] < played.RaceWins[k];
  }
  t.cashBelow = c.Cash < played.Cash;
  t.ratingLowered = c.Rating < played.Rating;
  t.pointsForRating = c.Points < storedPoints && c.Rating > played.Rating;
  EXPECT_FALSE(t.winLost) << where;
  EXPECT_FALSE(t.runsBelowWins) << where;
  EXPECT_FALSE(t.cashBelow) << where << ", cash " << played.Cash << " -> " << c.Cash;
  EXPECT_FALSE(t.ratingLowered) << where << ", rating " << played.Rating << " -> " << c.Rating;
  EXPECT_FALSE(t.pointsForRating) << where << ", points " << storedPoints << " -> " << c.Points << ", rating "
                                  << played.Rating << " -> " << c.Rating;
  if (byte >= offsetof(CareerRecord, Rating) && byte < offsetof(CareerRecord, Rating) + 4) {
    EXPECT_EQ(c.Points, played.Points) << where;
  }
  return t;
}

struct SweepFigures {
  int flips = 0, unchanged = 0, repaired = 0, restored = 0, shipped = 0, locked = 0;
};

// Every single-bit flip of `played`: the repair finds at most one cause, never more
// than a repair keeps, takes nothing the damage did not (ExpectNothingTaken), leaves
// the stages open as they were, and holds for good.
// `exactCash`: the played cash is the only held value a bit from each of its flips (the
// scripted careers' is; 31000 is not, 62000 being a bit from its flip to 124000 too,
// and there the larger is kept).
SweepFigures FlipEveryBit(const CareerRecord& played, const char* name, bool exactCash = true) {
  SweepFigures f;
  std::string names;
  for (int bit = 0; bit < static_cast<int>(8 * sizeof played); ++bit) {
    CareerRecord c = played;
    reinterpret_cast<unsigned char*>(&c)[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    const float storedPoints = c.Points;
    const int causes = RepairCareer(&c, &names);
    const bool exact = std::memcmp(&c, &played, sizeof c) == 0;
    ++f.flips;
    if (causes == 0) ++f.unchanged;
    if (causes > 0) ++f.repaired;
    if (causes > 0 && exact) ++f.restored;
    if (causes > kMostRepairedCareerValues) ++f.shipped;
    if (c.BracketUnlocked < played.BracketUnlocked) ++f.locked;
    const size_t byte = bit / 8;
    // Worked out only for a failure's message.
    auto where = [&] {
      return std::string(name) + ", byte " + std::to_string(byte) + " bit " + std::to_string(bit % 8) + ": " + names;
    };
    EXPECT_LE(causes, 1) << where();
    if (causes > 0) ExpectNothingTaken(played, c, storedPoints, byte, where());
    EXPECT_EQ(c.BracketUnlocked, played.BracketUnlocked) << where();
    EXPECT_TRUE(CashPlayCanHold(played, c.Cash)) << where() << ", cash " << c.Cash;
    // Cash found damaged comes back as it was, while a float still counts single units:
    // the one neighbour by a bit that play could have written, never another.
    const bool inCash = byte >= offsetof(CareerRecord, Cash) && byte < offsetof(CareerRecord, Cash) + 4;
    if (exactCash && inCash && causes > 0 && played.Cash < 16777216.0f) {
      EXPECT_EQ(c.Cash, played.Cash) << where();
    }
    if (InTheBoughtCar(byte)) {
      EXPECT_TRUE(causes == 1 && exact) << where();
    }
    CareerRecord again = c;
    EXPECT_EQ(RepairCareer(&again, &names), 0) << name << ", byte " << bit / 8 << ": " << names;
  }
  std::printf("%s (cash %.0f, %d wins, stages open %d): %d flips, %d kept unchanged, %d repaired (%d of them "
              "back to the very bytes written), %d to the shipped copy, %d with a stage locked\n",
              name, static_cast<double>(played.Cash), TotalWins(played), played.BracketUnlocked, f.flips, f.unchanged,
              f.repaired, f.restored, f.shipped, f.locked);
  return f;
}

TEST_F(CareerDamage, EverySingleBitFlipOfPlayedCareersKeepsTheCareerAndItsStages) {
  // The name as the name page leaves it.
  std::strcpy(Career.PlayerName, "Ivan");
  Career.PlayerNameLength = 4;
  // The quarter-finals won, a car and a package bought with the prizes.
  PlayUntilOpen(4);
  ASSERT_FALSE(HasFatalFailure());
  BuyCar(3);
  BuyPackage(2);
  ASSERT_FALSE(HasFatalFailure());
  const CareerRecord quarterFinals = Career;

  // The semi-finals won too: the final open, a better car.
  PlayUntilOpen(5);
  ASSERT_FALSE(HasFatalFailure());
  BuyCar(9);
  ASSERT_FALSE(HasFatalFailure());
  for (int i = 0; i < 12; ++i) {
    ChooseRace(5, 1 + i % 4);
    Finish(RandomPlace());
  }
  const CareerRecord finalOpen = Career;

  // Many wins: cash past where a float still counts single units, the best car and
  // the last package.
  ChooseRace(5, 4);
  ASSERT_EQ(Career.BracketPosition, 5);
  ASSERT_EQ(Career.ChampionshipRace, 4);
  for (int i = 0; i < 24000; ++i) Finish(i % 50 == 0 ? 2 : 1);
  BuyCar(17);
  BuyPackage(5);
  ASSERT_FALSE(HasFatalFailure());
  const CareerRecord manyWins = Career;

  std::string names;
  for (const CareerRecord* c : {&quarterFinals, &finalOpen, &manyWins}) {
    CareerRecord copy = *c;
    ASSERT_EQ(RepairCareer(&copy, &names), 0) << "play wrote what the check refuses: " << names;
  }
  ASSERT_EQ(quarterFinals.BracketUnlocked, 4);
  ASSERT_EQ(finalOpen.BracketUnlocked, 5);
  ASSERT_GT(TotalWins(manyWins), 20000);
  ASSERT_GT(manyWins.Cash, 16777216.0f);

  for (const auto& [career, name] : {std::pair{&quarterFinals, "quarter-finals won"},
                                      std::pair{&finalOpen, "final open"}, std::pair{&manyWins, "many wins"}}) {
    const SweepFigures f = FlipEveryBit(*career, name);
    EXPECT_EQ(f.shipped, 0) << name;
    EXPECT_EQ(f.locked, 0) << name;
    EXPECT_GT(f.repaired, 0) << name << ": no flip was seen at all";
  }

  // The start-up's own path for the flips of the quarter-finals' race 1 place and of
  // the cash: the file is kept beside, the career and its open stage stay.
  const std::string user = UserFilePath("career.inf", false);
  for (size_t offset : {offsetof(CareerRecord, RaceBestPlace), offsetof(CareerRecord, Cash)}) {
    for (int bit = 0; bit < 32; ++bit) {
      SCOPED_TRACE("offset " + std::to_string(offset) + " bit " + std::to_string(bit));
      CareerRecord damaged = quarterFinals;
      reinterpret_cast<unsigned char*>(&damaged)[offset + bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
      FILE* f = std::fopen(user.c_str(), "wb");
      ASSERT_NE(f, nullptr) << user;
      ASSERT_EQ(std::fwrite(&damaged, sizeof damaged, 1, f), 1u);
      std::fclose(f);
      testing::internal::CaptureStdout();
      ASSERT_TRUE(LoadCareer());
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_EQ(log.find("shipped copy"), std::string::npos) << log;
      EXPECT_STREQ(Career.PlayerName, quarterFinals.PlayerName);
      EXPECT_EQ(Career.BracketUnlocked, 4);
      EXPECT_EQ(0, std::memcmp(Career.RaceWins, quarterFinals.RaceWins, sizeof Career.RaceWins));
      EXPECT_EQ(Career.RaceBestPlace[0], quarterFinals.RaceBestPlace[0]);
      // Cash that is still a sum the game can hold cannot be told from the real one.
      EXPECT_TRUE(Career.Cash == quarterFinals.Cash || Career.Cash == damaged.Cash) << Career.Cash;
      for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(user).parent_path()))
        if (entry.path().filename().string().rfind("career.inf.damaged", 0) == 0) std::filesystem::remove(entry.path());
    }
  }
}

// Every pair of bits within one four-byte value of `played` flipped together: a value
// damaged twice is still one damaged value, so the repair keeps the career.
SweepFigures FlipEveryPairInAValue(const CareerRecord& played, const char* name) {
  SweepFigures f;
  int most = 0;
  std::string names;
  for (size_t offset = 0; offset < sizeof played; offset += 4) {
    for (int a = 0; a < 32; ++a) {
      for (int b = a + 1; b < 32; ++b) {
        CareerRecord c = played;
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&c) + offset;
        bytes[a / 8] ^= static_cast<unsigned char>(1u << (a % 8));
        bytes[b / 8] ^= static_cast<unsigned char>(1u << (b % 8));
        const int causes = RepairCareer(&c, &names);
        const bool exact = std::memcmp(&c, &played, sizeof c) == 0;
        ++f.flips;
        if (causes == 0) ++f.unchanged;
        if (causes > 0) ++f.repaired;
        if (causes > 0 && exact) ++f.restored;
        if (causes > most) most = causes;
        if (c.BracketUnlocked < played.BracketUnlocked) ++f.locked;
        auto where = [&] {
          return std::string(name) + ", offset " + std::to_string(offset) + " bits " + std::to_string(a) + " and " +
                 std::to_string(b) + ": " + names;
        };
        if (causes > kMostRepairedCareerValues) {
          ++f.shipped;
          ADD_FAILURE() << where();
        }
        EXPECT_TRUE(CashPlayCanHold(played, c.Cash)) << where() << ", cash " << c.Cash;
        // Of two repairs that change as much, the one that keeps what the player won:
        // the rating the points paid for, a won race's win.
        if (offset == offsetof(CareerRecord, Points)) {
          EXPECT_EQ(c.Rating, played.Rating) << where();
        }
        if (offset >= offsetof(CareerRecord, RaceBestPlace) && offset < offsetof(CareerRecord, RaceWins) &&
            ValueAt<int32_t>(played, offset) == 1) {
          EXPECT_EQ(TotalWins(c), TotalWins(played)) << where();
        }
        if (InTheBoughtCar(offset)) {
          EXPECT_TRUE(causes == 1 && exact) << where();
        }
      }
    }
  }
  std::printf("%s, two bits of one value: %d flips, %d kept unchanged, %d repaired (%d back to the very bytes), "
              "at most %d causes, %d to the shipped copy, %d with a stage locked\n",
              name, f.flips, f.unchanged, f.repaired, f.restored, most, f.shipped, f.locked);
  return f;
}

// Both sweeps of a career at the economy's edge, which play wrote as it is.
void SweepAtTheEdge(const CareerRecord& career, const char* name) {
  std::string names;
  CareerRecord copy = career;
  ASSERT_EQ(RepairCareer(&copy, &names), 0) << name << ": play wrote what the check refuses: " << names;
  const SweepFigures one = FlipEveryBit(career, name);
  EXPECT_EQ(one.shipped, 0) << name;
  EXPECT_EQ(one.locked, 0) << name;
  const SweepFigures two = FlipEveryPairInAValue(career, name);
  EXPECT_EQ(two.shipped, 0) << name;
}

// Careers at the economy's edges: every run a win and nothing bought (cash, points and
// rating at the most the runs can pay), the same spent to 0 on the dearest lorry, every
// race of the bracket won at its first run, and many runs with few wins.
TEST_F(CareerDamage, QuarterFinalsEachWonAtTheFirstRunKeepTheirCashAndPointsWhateverOneValueLost) {
  std::strcpy(Career.PlayerName, "Olga");
  Career.PlayerNameLength = 4;
  WinEachAtFirstRun(12);
  ASSERT_FALSE(HasFatalFailure());
  const CareerRecord perfect = Career;
  ASSERT_EQ(perfect.Cash, 70000.0f);
  ASSERT_EQ(perfect.Points, 6000.0f);
  ASSERT_EQ(perfect.Rating, 4);
  ASSERT_EQ(perfect.BracketUnlocked, 4);
  SweepAtTheEdge(perfect, "quarter-finals each won at its first run");

  // The two the players met: race 6 won with no run, and cash past what 12 runs pay.
  std::string names;
  CareerRecord noRun = perfect;
  noRun.RaceAttempts[5] = 0;
  EXPECT_EQ(RepairCareer(&noRun, &names), 1) << names;
  EXPECT_EQ(names, "attempts (race 6)");
  EXPECT_EQ(0, std::memcmp(&noRun, &perfect, sizeof noRun));
  CareerRecord richer = perfect;
  richer.Cash = 70002.0f;
  EXPECT_EQ(RepairCareer(&richer, &names), 1) << names;
  EXPECT_EQ(names, "cash");
  EXPECT_EQ(0, std::memcmp(&richer, &perfect, sizeof richer));
  // Cash no bit explains: what is no number or infinite keeps the most the runs paid,
  // all 70000 here (+inf's neighbour by a bit is 1, which no sum of prizes makes); a
  // finite sum off the step keeps what the step holds below it.
  ExpectTheShippedTablesMoveCashByTheStep();
  const float inf = std::numeric_limits<float>::infinity();
  for (float cash : {inf, -inf, std::numeric_limits<float>::quiet_NaN(), 12345.0f}) {
    CareerRecord c = perfect;
    c.Cash = cash;
    EXPECT_EQ(RepairCareer(&c, &names), 1) << cash << ": " << names;
    EXPECT_EQ(c.Cash, cash == 12345.0f ? 12000.0f : 70000.0f) << cash;
  }

  BuyCar(17);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(Career.Cash, 0.0f);
  SweepAtTheEdge(Career, "the same spent to 0");
}

TEST_F(CareerDamage, EveryRaceWonAtItsFirstRunKeepsItsCashAndPointsWhateverOneValueLost) {
  std::strcpy(Career.PlayerName, "Zoya");
  Career.PlayerNameLength = 4;
  WinEachAtFirstRun(24);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(Career.Cash, 130000.0f);
  ASSERT_EQ(Career.BracketUnlocked, 5);
  ASSERT_EQ(TotalWins(Career), 24);
  SweepAtTheEdge(Career, "every race won at its first run");
}

TEST_F(CareerDamage, ManyRunsWithFewWinsKeepTheCareerWhateverOneValueLost) {
  std::strcpy(Career.PlayerName, "Pyotr");
  Career.PlayerNameLength = 5;
  for (int round = 0; round < 25; ++round) {
    for (int e = 0; e < 12; ++e) {
      ChooseRace(e / 4, e % 4 + 1);
      Finish(4);
      ASSERT_FALSE(HasFatalFailure());
    }
  }
  for (int e : {0, 5, 10}) {
    ChooseRace(e / 4, e % 4 + 1);
    Finish(1);
  }
  ASSERT_EQ(TotalWins(Career), 3);
  ASSERT_EQ(Career.Cash, 25000.0f);
  SweepAtTheEdge(Career, "300 runs, 3 wins");
}

// Careers played at random through the bookkeeping, beside the scripted ones: every bit
// of the first few flipped as above, the cash, points and rating of all of them.
TEST_F(CareerDamage, CareersPlayedAtRandomLoseNothingToARepairThatTheDamageDidNot) {
  constexpr int kCareers = 100, kWholeCareers = 16;
  int seen = 0, taken = 0, ratingFlips = 0, ratingBack = 0;
  std::string names;
  for (int career = 0; career < kCareers; ++career) {
    StartNewCareer();
    PlayAtRandom(10 + static_cast<int>(rng_() % 120), static_cast<int>(rng_() % 4));
    ASSERT_FALSE(HasFatalFailure());
    const CareerRecord played = Career;
    CareerRecord copy = played;
    ASSERT_EQ(RepairCareer(&copy, &names), 0) << "play wrote what the check refuses: " << names;
    const std::string name = "random career " + std::to_string(career);
    if (career < kWholeCareers) {
      const SweepFigures f = FlipEveryBit(played, name.c_str(), false);
      EXPECT_EQ(f.shipped, 0) << name;
      EXPECT_EQ(f.locked, 0) << name;
      continue;
    }
    for (size_t bit = 8 * offsetof(CareerRecord, Cash); bit < 8 * (offsetof(CareerRecord, Rating) + 4); ++bit) {
      CareerRecord c = played;
      reinterpret_cast<unsigned char*>(&c)[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
      const float storedPoints = c.Points;
      if (RepairCareer(&c, &names) == 0) continue;
      ++seen;
      const Taken t = ExpectNothingTaken(played, c, storedPoints, bit / 8,
                                         name + ", byte " + std::to_string(bit / 8) + " bit " +
                                             std::to_string(bit % 8) + ": " + names);
      taken += t.winLost || t.runsBelowWins || t.cashBelow || t.ratingLowered || t.pointsForRating;
      if (bit / 8 >= offsetof(CareerRecord, Rating)) {
        ++ratingFlips;
        ratingBack += c.Rating == played.Rating;
      }
    }
  }
  std::printf("%d more random careers, cash, points and rating: %d flips seen, %d repaired at the player's cost; "
              "%d of %d rating flips seen back to the very rating, the rest to a higher one the results pay for\n",
              kCareers - kWholeCareers, seen, taken, ratingBack, ratingFlips);
}

}  // namespace
