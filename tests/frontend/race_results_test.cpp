// The results table: the order the lorries crossed the line, the times of the finished
// and the way left added for the others, progress or clocks no race should produce, and
// the table of races run by the game's own rules past the player's finish.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "frontend/race_finish.h"
#include "frontend/race_results.h"
#include "race/autopilot.h"
#include "race/physics_world.h"
#include "race/race_rules.h"
#include "race/race_status.h"
#include "race/waypoints.h"
#include "tools/race_sim/race_session.h"

namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

RaceClock Clock(int32_t minutes, int32_t seconds, float hundredths) {
  RaceClock c;
  c.minutes = minutes;
  c.seconds = seconds;
  c.hundredths = hundredths;
  return c;
}

ResultsCar Car(float progress, RaceClock time = Clock(5, 0, 0.0f), int32_t model = 0, bool finished = false) {
  ResultsCar c;
  c.progress = progress;
  c.finished = finished;
  c.raceTime = time;
  c.bestLap = Clock(1, 10, 20.0f);
  c.modelIndex = model;
  return c;
}

void ExpectTime(const ShownTime& t, int32_t minutes, int32_t seconds, int32_t hundredths) {
  EXPECT_EQ(t.minutes, minutes);
  EXPECT_EQ(t.seconds, seconds);
  EXPECT_EQ(t.hundredths, hundredths);
}

TEST(RaceResultsTime, FinishedCarsShowTheirOwnFinishAndTheOthersTheWayToIt) {
  // A one-lap race round a path whose last waypoint is 40: done at progress 41. The
  // winner finished at 1:09.73 and drove on to 60 while the player came in at 1:11.00;
  // the two still driving have 3 and 30.5 waypoints to go.
  const float finish = FinishProgress(40, 1);
  EXPECT_FLOAT_EQ(finish, 41.0f);
  const ResultsCar cars[kRaceCarCount] = {
      Car(40.5f, Clock(1, 11, 0.0f), 0, true), Car(60.0f, Clock(1, 9, 73.0f), 0, true),
      Car(38.0f, Clock(1, 11, 0.0f)), Car(10.5f, Clock(1, 11, 0.0f))};
  const RaceResults r = RankRaceResults(cars, 2, finish);
  const int32_t order[kRaceCarCount] = {1, 0, 2, 3};
  for (int i = 0; i < kRaceCarCount; ++i) EXPECT_EQ(r.rows[i].car, order[i]) << "row " << i;
  ExpectTime(r.rows[0].raceTime, 1, 9, 73);   // nothing added for the drive past the line
  ExpectTime(r.rows[1].raceTime, 1, 11, 0);   // the player's own clock, not 5 s more
  ExpectTime(r.rows[2].raceTime, 1, 11, 75);  // 3 to go: 0.75 s
  ExpectTime(r.rows[3].raceTime, 1, 18, 62);  // 30.5 to go: 762 hundredths
  ExpectTime(r.rows[3].bestLap, 1, 10, 20);
  EXPECT_TRUE(r.rows[1].finished);
  EXPECT_FALSE(r.rows[2].finished);
  EXPECT_EQ(r.playerPlace, 2);

  // Four laps of a 40-waypoint path: 161; a car 3 short of it at 0:59.90 shows 1:00.65.
  EXPECT_FLOAT_EQ(FinishProgress(40, 4), 161.0f);
  ExpectTime(CarriedTime(Clock(0, 59, 90.0f), AddedHundredths(161.0f, 158.0f)), 1, 0, 65);
  ExpectTime(CarriedTime(Clock(0, 59, 90.0f), 25), 1, 0, 15);
  ExpectTime(CarriedTime(Clock(0, 0, 0.0f), 100 * 3600), 60, 0, 0);
  EXPECT_EQ(AddedHundredths(161.0f, 161.0f), 0);
}

TEST(RaceResultsOrder, TheFinishedBeforeThePlayerThenThePlayerThenTheOthersByProgress) {
  // The opponents through before the player stand above it by their own times, however
  // far each drove on; the player next; then those still driving when it crossed, even
  // one whose progress ran past the player's (it crossed while the finish screen came
  // up), at the player's time with the way left added.
  const ResultsCar cars[kRaceCarCount] = {Car(40.0f, Clock(2, 0, 0.0f), 3), Car(64.0f, Clock(1, 59, 99.0f), 7, true),
                                          Car(70.0f, Clock(1, 59, 90.0f), 9, true),
                                          Car(40.6f, Clock(1, 59, 97.0f), 11)};
  const RaceResults r = RankRaceResults(cars, 3, 41.0f);
  const int32_t order[kRaceCarCount] = {2, 1, 0, 3};
  for (int i = 0; i < kRaceCarCount; ++i) {
    EXPECT_EQ(r.rows[i].car, order[i]) << "row " << i;
    EXPECT_EQ(r.rows[i].modelIndex, cars[order[i]].modelIndex) << "row " << i;
  }
  EXPECT_EQ(r.playerPlace, 3);
  ExpectTime(r.rows[2].raceTime, 2, 0, 0);
  // Its own clock stopped an update short of the player's: 1:59.97 + 0.10 would show it
  // quicker than the lorry it finished behind.
  ExpectTime(r.rows[3].raceTime, 2, 0, 10);

  // Equal times: an opponent that finished before the player stays above it; equal
  // progress among those still driving keeps the lower car first.
  const ResultsCar ties[kRaceCarCount] = {Car(41.0f, Clock(1, 0, 50.0f), 0, true),
                                          Car(45.0f, Clock(1, 0, 50.0f), 0, true), Car(2.0f), Car(2.0f)};
  const RaceResults t = RankRaceResults(ties, 2, 41.0f);
  const int32_t tieOrder[kRaceCarCount] = {1, 0, 2, 3};
  for (int i = 0; i < kRaceCarCount; ++i) EXPECT_EQ(t.rows[i].car, tieOrder[i]) << "row " << i;
  // The player has always finished, whatever its row says.
  const ResultsCar behind[kRaceCarCount] = {Car(1.0f), Car(1.0f), Car(2.0f), Car(0.0f)};
  const RaceResults u = RankRaceResults(behind, 1, 41.0f);
  const int32_t behindOrder[kRaceCarCount] = {0, 2, 1, 3};
  for (int i = 0; i < kRaceCarCount; ++i) EXPECT_EQ(u.rows[i].car, behindOrder[i]) << "row " << i;
  EXPECT_TRUE(u.rows[0].finished);
}

TEST(RaceResultsCorrupt, ProgressThatIsNoNumberCountsAsNone) {
  const ResultsCar cars[kRaceCarCount] = {Car(20.0f), Car(std::nanf("")), Car(kInf), Car(-kInf)};
  const RaceResults r = RankRaceResults(cars, 2, 20.0f);
  EXPECT_EQ(r.rows[0].car, 0);
  ExpectTime(r.rows[0].raceTime, 5, 0, 0);  // at the finish
  for (int i = 1; i < kRaceCarCount; ++i) {
    EXPECT_FLOAT_EQ(r.rows[i].progress, 0.0f);
    ExpectTime(r.rows[i].raceTime, 5, 5, 0);  // 20 waypoints to go
  }
  // A finish that is no number adds nothing.
  ExpectTime(RankRaceResults(cars, 2, std::nanf("")).rows[1].raceTime, 5, 0, 0);
}

TEST(RaceResultsCorrupt, HugeGapsAndClocksStayBounded) {
  EXPECT_EQ(AddedHundredths(3e38f, -3e38f), kMaxAddedHundredths) << "a gap past float range";
  EXPECT_EQ(AddedHundredths(1e7f, 0.0f), kMaxAddedHundredths);
  EXPECT_EQ(AddedHundredths(1.0f, 2.0f), 0) << "beyond the finish adds nothing";
  EXPECT_EQ(AddedHundredths(std::nanf(""), 0.0f), 0);

  const ResultsCar cars[kRaceCarCount] = {Car(3e38f), Car(-3e38f, Clock(0, 0, 0.0f)), Car(0.0f), Car(1.0f)};
  const RaceResults r = RankRaceResults(cars, 1, 3e38f);
  EXPECT_EQ(r.rows[3].car, 1);
  ExpectTime(r.rows[3].raceTime, 1671, 40, 0);  // the player's 5:00 and 10^7 hundredths at most

  ExpectTime(CarriedTime(Clock(kInt32Max - 1, 59, 50.0f), kMaxAddedHundredths), kInt32Max, 39, 50);
  ExpectTime(CarriedTime(Clock(0, 10, std::nanf("")), 30), 0, 10, 30);
  ExpectTime(CarriedTime(Clock(0, 10, kInf), 0), 0, 10, 0);
  ExpectTime(CarriedTime(Clock(0, kInt32Max, 0.0f), 0), kInt32Max / 60, kInt32Max % 60, 0);

  ResultsCar odd[kRaceCarCount] = {Car(1.0f, Clock(1, 0, 0.0f), 17), Car(1.0f, Clock(1, 0, 0.0f), 18),
                                   Car(1.0f, Clock(1, 0, 0.0f), -5), Car(1.0f, Clock(1, 0, 0.0f), kInt32Max)};
  odd[0].bestLap = Clock(1, 2, std::nanf(""));
  const RaceResults o = RankRaceResults(odd, 0, 1.0f);
  EXPECT_EQ(o.rows[0].modelIndex, 17);
  for (int i = 1; i < kRaceCarCount; ++i) EXPECT_EQ(o.rows[i].modelIndex, -1) << "row " << i;
  ExpectTime(o.rows[0].bestLap, 1, 2, 0);
  EXPECT_EQ(o.playerPlace, 4);
}

TEST(RaceResultsOrder, PlaceTextsCoverEveryPlace) {
  EXPECT_STREQ(PlaceText(1), "1 PLACE!");
  EXPECT_STREQ(PlaceText(2), "2 PLACE!");
  EXPECT_STREQ(PlaceText(3), "3 PLACE!");
  EXPECT_STREQ(PlaceText(4), "4 PLACE!");
  for (int32_t place : {0, 5, -1, kInt32Max, std::numeric_limits<int32_t>::min()})
    EXPECT_STREQ(PlaceText(place), "4 PLACE!") << place;
}

TEST(RaceResultsOrder, TheFinishedRaceIsReadFromTheCarsAndTheRaceLength) {
  // Two laps of a path whose last waypoint is 20: done at 41. The player's lap count
  // stops at 2; car 3 crossed before it, car 1 just after (its lap count went on to 3,
  // its clock and progress stopped at the player's finish), car 2 is still in lap 2.
  const float progress[kRaceCarCount] = {40.0f, 30.0f, 20.0f, 48.0f};
  const int32_t laps[kRaceCarCount] = {2, 3, 2, 3};
  for (int i = 0; i < kRaceCarCount; ++i) {
    RaceCars[i].ClearRaceState();
    RaceCars[i].progress = progress[i];
    RaceCars[i].lap = laps[i];
    RaceCars[i].raceTime = Clock(2, 59, 97.0f);
    RaceCars[i].bestLap = Clock(0, 40 + i, 0.0f);
    RaceCars[i].modelIndex = i + 4;
  }
  RaceCars[0].raceTime = Clock(3, 0, 0.0f);
  RaceCars[3].raceTime = Clock(2, 58, 0.0f);
  RaceCars[3].finishedBeforePlayer = 1;
  RaceCars[0].place = 2;
  const int32_t lastWaypoint = WaypointLastIndex;
  WaypointLastIndex = 20;
  RaceStatus.RaceLaps.store(2);
  const RaceResults r = RankFinishedRace();
  const int32_t order[kRaceCarCount] = {3, 0, 1, 2};
  for (int i = 0; i < kRaceCarCount; ++i) {
    EXPECT_EQ(r.rows[i].car, order[i]);
    EXPECT_EQ(r.rows[i].finished, i < 2) << "row " << i;
    EXPECT_EQ(r.rows[i].modelIndex, order[i] + 4);
    EXPECT_EQ(r.rows[i].bestLap.seconds, 40 + order[i]);
  }
  ExpectTime(r.rows[0].raceTime, 2, 58, 0);
  ExpectTime(r.rows[1].raceTime, 3, 0, 0);
  ExpectTime(r.rows[2].raceTime, 3, 2, 75);  // 11 to go
  ExpectTime(r.rows[3].raceTime, 3, 5, 25);  // 21 to go
  EXPECT_EQ(r.playerPlace, 2);
  WaypointLastIndex = lastWaypoint;
  RaceStatus.RaceLaps.store(kRaceLaps);
  for (CSampleCar& car : RaceCars) car.ClearRaceState();
}

// Every race of the career twice, with two draws of the opponents, one lap with the
// player on the autopilot at 30 frames a second, run on by the race rules for the two
// seconds the race screen stays after the player's finish, when the opponents still
// drive and count laps; then ranked as the results screen ranks it. The opponents that
// crossed the line in an update before the player's stand above it in that order, the
// place the race booked (and the bookkeeping pays) is the player's row, and no lorry
// below it shows a quicker time, nor a best lap for the lap it had not done when the
// player crossed.
TEST(RaceResultsRace, TheTableFollowsTheOrderTheLorriesCrossedTheLine) {
  const float frameSeconds = 1.0f / 30.0f;
  const int64_t finishScreenFrames = static_cast<int64_t>(kFinishScreenDelay / frameSeconds) + 1;
  const int64_t limit = static_cast<int64_t>(400.0f / frameSeconds);
  int crossedDuringFinish = 0, crossedJustBefore = 0, lostToProgress = 0;
  for (int run = 0; run < 48; ++run) {
    const int race = 1 + run % 24;
    RaceSessionOptions options;
    options.race = race;
    options.seed = static_cast<uint32_t>(run + 1);
    options.frameSeconds = frameSeconds;
    ASSERT_TRUE(OpenRaceSession(options)) << "race " << race;
    RaceStatus.RaceLaps.store(1);
    Autopilot pilot;
    const float ticks = RaceStepTicks(frameSeconds * 100.0f);
    int64_t crossed[kRaceCarCount] = {-1, -1, -1, -1};  // the update each crossed the line in
    int32_t progressPlace = 4;  // the place the progress measure gave the update before
    for (int64_t f = 0; f < limit; ++f) {
      if (crossed[0] >= 0 && f - crossed[0] > finishScreenFrames) break;
      if (crossed[0] < 0) progressPlace = RaceCars[0].place;
      pilot.Drive(ticks, &RaceControls);
      StepRaceFrame();
      if (crossed[0] < 0 && RaceStatus.PlayerFinished.load()) crossed[0] = f;
      for (int i = 1; i < kRaceCarCount; ++i)
        if (crossed[i] < 0 && RaceCars[i].lap > 1) crossed[i] = f;
    }
    ASSERT_GE(crossed[0], 0) << "race " << race << ": the player never finished";
    int32_t place = 1;
    for (int i = 1; i < kRaceCarCount; ++i) {
      const bool before = crossed[i] >= 0 && crossed[i] < crossed[0];
      place += before ? 1 : 0;
      if (crossed[i] >= crossed[0]) ++crossedDuringFinish;
      if (before && crossed[0] - crossed[i] <= 3) ++crossedJustBefore;
    }
    if (progressPlace < place) ++lostToProgress;
    TakeCarRowsForRender();  // what the finish bookkeeping reads
    EXPECT_EQ(RenderCarRows[0].place, place) << "race " << race << ": the place booked and paid";

    const RaceResults r = RankFinishedRace();
    EXPECT_EQ(r.playerPlace, place) << "race " << race << ": the place line";
    EXPECT_EQ(r.rows[place - 1].car, 0) << "race " << race << ": the player's row";
    if (r.rows[place - 1].car != 0) {
      CloseRaceSession();
      continue;
    }
    auto hundredths = [](const ShownTime& t) {
      return (static_cast<int64_t>(t.minutes) * 60 + t.seconds) * 100 + t.hundredths;
    };
    const int64_t playerTime = hundredths(r.rows[place - 1].raceTime);
    for (int k = 0; k < kRaceCarCount; ++k) {
      const int car = r.rows[k].car;
      if (k > 0) {
        EXPECT_GE(hundredths(r.rows[k].raceTime), hundredths(r.rows[k - 1].raceTime)) << "race " << race << " row " << k;
      }
      if (k < place - 1) {
        EXPECT_TRUE(crossed[car] >= 0 && crossed[car] < crossed[0]) << "race " << race << " row " << k;
        if (k > 0) {
          EXPECT_GE(crossed[car], crossed[r.rows[k - 1].car]) << "race " << race << " row " << k;
        }
      } else if (k > place - 1) {
        EXPECT_TRUE(crossed[car] < 0 || crossed[car] >= crossed[0]) << "race " << race << " row " << k;
        EXPECT_GT(hundredths(r.rows[k].raceTime), playerTime) << "race " << race << " row " << k;
        // Its one lap was not done when the player's clock stopped, nor timed after.
        EXPECT_EQ(hundredths(r.rows[k].bestLap), 0) << "race " << race << " row " << k;
      }
    }
    CloseRaceSession();
  }
  for (CSampleCar& car : RaceCars) car.ClearRaceState();
  RaceStatus.RaceLaps.store(kRaceLaps);
  // The sample holds what the rule is for: lorries crossing while the finish screen came
  // up, and one that crossed before the player with too little progress in its new lap
  // to rank above it by progress (rare: one race of the 48).
  EXPECT_GT(crossedDuringFinish, 0);
  EXPECT_GT(lostToProgress, 0);
  std::printf("crossed during the finish screen %d, within 0.1 s before the player %d, progress place short %d\n",
              crossedDuringFinish, crossedJustBefore, lostToProgress);
}

// One lap of race 1, whose last waypoints run straight onto the line, the lorries put
// on that straight by hand: opponent 1 already within the line's reach, the player and
// opponent 2 side by side just short of it at one speed, opponent 3 far back. Opponent
// 1 crosses an update before the player yet measures less progress (an opponent gains
// none near the line until its new lap counts); opponent 2 crosses in the player's own
// update, and the opponents are updated after the player. The place is booked by the
// order of crossing, and that tie is the player's.
TEST(RaceResultsRace, CrossingOrderBooksThePlaceAndATieInThePlayersUpdateGoesToThePlayer) {
  RaceSessionOptions options;
  options.race = 1;
  options.frameSeconds = 1.0f / 30.0f;
  ASSERT_TRUE(OpenRaceSession(options));
  RaceStatus.RaceLaps.store(1);
  RunCountdown();
  const int32_t last = WaypointLastIndex;
  const Waypoint& line = WaypointTable[0];
  neVector3 d = neV3(line.x - WaypointTable[last].x, 0.0f, line.z - WaypointTable[last].z);
  d.Normalize();
  const neVector3 side = neV3(d.z, 0.0f, -d.x);
  // Short of the line by 1.2 units more than the reach: the first step's 2.1 units take
  // the pair inside it.
  const float back[kRaceCarCount] = {23.5f, 8.0f, 23.5f, 60.0f};
  const float lane[kRaceCarCount] = {3.0f, 0.0f, -3.0f, 0.0f};
  const float speed[kRaceCarCount] = {30.0f, 30.0f, 30.0f, 0.0f};
  constexpr float kLift = 0.45f;  // as high over the path as the start grid stands them
  // The lap so far; the opponents near the line at the most their measure shows there.
  const float measured[kRaceCarCount] = {ProgressMeasure(last - 3, 1.0f, 1), ProgressMeasure(last - 1, 1.0f, 1),
                                         ProgressMeasure(last - 1, 1.0f, 1), ProgressMeasure(last - 9, 1.0f, 1)};
  for (int i = 0; i < kRaceCarCount; ++i) {
    CSampleCar& car = RaceCars[i];
    ASSERT_NE(car.body, nullptr);
    car.lap = 1;
    car.nextCheckpoint = 0;
    car.progress = measured[i];
    car.progressWaypoint = last - 3;
    car.ai.targetWaypoint = i == 3 ? last - 8 : 0;
    car.ai.lookAheadWaypoint = car.ai.targetWaypoint + 1;
    car.body->SetPosition(neV3(line.x - back[i] * d.x + lane[i] * side.x, line.y + kLift,
                               line.z - back[i] * d.z + lane[i] * side.z));
    car.body->SetRotation(FacingRotation(d));
    car.body->SetVelocity(neV3(speed[i] * d.x, 0.0f, speed[i] * d.z));
    car.body->SetAngularMomentum(neV3(0.0f, 0.0f, 0.0f));
  }
  RaceControls = DriverControlState{};  // the player coasts
  int crossed[kRaceCarCount] = {-1, -1, -1, -1};  // the update each crossed the line in
  for (int f = 0; f < 6; ++f) {
    StepRaceFrame();
    if (crossed[0] < 0 && RaceStatus.PlayerFinished.load()) crossed[0] = f;
    for (int i = 1; i < kRaceCarCount; ++i)
      if (crossed[i] < 0 && RaceCars[i].lap > 1) crossed[i] = f;
  }
  // The race did what the case is for.
  EXPECT_EQ(crossed[1], 0) << "opponent 1 crosses first";
  EXPECT_EQ(crossed[0], 1) << "the player an update later";
  EXPECT_EQ(crossed[2], crossed[0]) << "opponent 2 in the player's own update";
  EXPECT_EQ(crossed[3], -1);
  const float others[3] = {RaceCars[1].progress, RaceCars[2].progress, RaceCars[3].progress};
  EXPECT_LT(RaceCars[1].progress, RaceCars[0].progress);
  EXPECT_EQ(PlayerPlace(RaceCars[0].progress, others), 1) << "the progress measure would rank the player first";

  TakeCarRowsForRender();
  EXPECT_EQ(RenderCarRows[0].place, 2) << "the place booked and paid";
  const RaceResults r = RankFinishedRace();
  EXPECT_EQ(r.playerPlace, 2);
  const int32_t order[kRaceCarCount] = {1, 0, 2, 3};
  for (int k = 0; k < kRaceCarCount; ++k) {
    EXPECT_EQ(r.rows[k].car, order[k]) << "row " << k;
    EXPECT_EQ(r.rows[k].finished, k < 2) << "row " << k;
  }
  CloseRaceSession();
  for (CSampleCar& car : RaceCars) car.ClearRaceState();
  RaceStatus.RaceLaps.store(kRaceLaps);
}

}  // namespace
