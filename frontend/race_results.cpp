#include "frontend/race_results.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/test_race.h"
#include "frontend/race_finish.h"
#include "race/car_setup.h"
#include "race/race_status.h"
#include "race/waypoints.h"

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int kHundredthsPerSecond = 100;
constexpr int kSecondsPerMinute = 60;

float FiniteProgress(float p) { return std::isfinite(p) ? p : 0.0f; }

// Truncated like every float-to-int of the game, but the clock's own range: no value
// turns into INT_MIN on the table.
int32_t WholeHundredths(double h) {
  if (!(h > 0.0)) return 0;
  return h < 99.0 ? static_cast<int32_t>(h) : 99;
}

ShownTime Shown(const RaceClock& t) {
  ShownTime s;
  s.minutes = t.minutes;
  s.seconds = t.seconds;
  s.hundredths = WholeHundredths(t.hundredths);
  return s;
}

}  // namespace

int32_t AddedHundredths(float finish, float progress) {
  const float added = (finish - progress) * kHundredthsPerWaypoint;
  if (!(added > 0.0f)) return 0;
  return added < static_cast<float>(kMaxAddedHundredths) ? static_cast<int32_t>(added) : kMaxAddedHundredths;
}

float FinishProgress(int32_t lastWaypoint, int32_t laps) {
  // Progress counts each lap as the last index, not the waypoint count, and is one
  // whole waypoint on within 15 units of the last one.
  return static_cast<float>(lastWaypoint) * static_cast<float>(laps) + 1.0f;
}

ShownTime CarriedTime(const RaceClock& time, int32_t added) {
  // Carried by division, not one step at a time: a huge gap must not spin here.
  double h = (std::isfinite(time.hundredths) ? time.hundredths : 0.0f) + static_cast<double>(added);
  int64_t seconds = time.seconds;
  int64_t minutes = time.minutes;
  if (h >= kHundredthsPerSecond) {
    const double carry = std::floor(h / kHundredthsPerSecond);
    h -= carry * kHundredthsPerSecond;
    seconds += static_cast<int64_t>(carry);
  }
  if (seconds >= kSecondsPerMinute) {
    minutes += seconds / kSecondsPerMinute;
    seconds %= kSecondsPerMinute;
  }
  ShownTime s;
  s.minutes = static_cast<int32_t>(minutes < kInt32Max ? minutes : kInt32Max);
  s.seconds = static_cast<int32_t>(seconds);
  s.hundredths = WholeHundredths(h);
  return s;
}

namespace {

double ClockHundredths(const RaceClock& t) {
  const double h = std::isfinite(t.hundredths) ? t.hundredths : 0.0;
  return (static_cast<double>(t.minutes) * kSecondsPerMinute + t.seconds) * kHundredthsPerSecond + h;
}

// 0 an opponent that finished before the player, 1 the player, 2 one still driving.
int FinishGroup(const ResultsRow& row) { return row.car == 0 ? 1 : row.finished ? 0 : 2; }

// Row a stands before row b: by the order of crossing the line, among the finished
// before the player the quicker, among those still driving the further on.
bool RanksBefore(const ResultsRow& a, double aTime, const ResultsRow& b, double bTime) {
  const int ga = FinishGroup(a), gb = FinishGroup(b);
  if (ga != gb) return ga < gb;
  if (ga == 0) return aTime < bTime;
  return a.progress > b.progress;
}

}  // namespace

RaceResults RankRaceResults(const ResultsCar (&cars)[kRaceCarCount], int32_t playerPlace, float finish) {
  if (!std::isfinite(finish)) finish = 0.0f;
  RaceResults r;
  r.playerPlace = BookedPlace(playerPlace);
  double times[kRaceCarCount];
  for (int i = 0; i < kRaceCarCount; ++i) {
    const ResultsCar& c = cars[i];
    ResultsRow& row = r.rows[i];
    row.car = i;
    row.progress = FiniteProgress(c.progress);
    row.finished = i == 0 || c.finished;
    row.raceTime = row.finished ? CarriedTime(c.raceTime, 0)
                                : CarriedTime(cars[0].raceTime, AddedHundredths(finish, row.progress));
    row.bestLap = Shown(c.bestLap);
    row.modelIndex = c.modelIndex >= 0 && c.modelIndex < kCarModels ? c.modelIndex : -1;
    times[i] = ClockHundredths(c.raceTime);
  }
  // Insertion by the rule, stable: equals keep the lower car index first.
  for (int i = 1; i < kRaceCarCount; ++i) {
    const ResultsRow row = r.rows[i];
    const double time = times[i];
    int j = i;
    for (; j > 0 && RanksBefore(row, time, r.rows[j - 1], times[j - 1]); --j) {
      r.rows[j] = r.rows[j - 1];
      times[j] = times[j - 1];
    }
    r.rows[j] = row;
    times[j] = time;
  }
  return r;
}

RaceResults RankFinishedRace() {
  const int32_t laps = RaceStatus.RaceLaps.load();
  ResultsCar cars[kRaceCarCount];
  for (int i = 0; i < kRaceCarCount; ++i) {
    const CSampleCar& c = RaceCars[i];
    cars[i].progress = c.progress;
    // Only the finish screen leads here, so the player has finished (the garage load
    // has cleared PlayerFinished by now). An opponent's lap count goes on past the race's
    // laps while the finish screen comes up: the race marked who was through first.
    cars[i].finished = i == 0 || c.finishedBeforePlayer != 0;
    cars[i].raceTime = c.raceTime;
    cars[i].bestLap = c.bestLap;
    cars[i].modelIndex = c.modelIndex;
  }
  return RankRaceResults(cars, RaceCars[0].place, FinishProgress(WaypointLastIndex, laps));
}

void PrintResultsRows(const RaceResults& r) {
  if (!TestPoseOn()) return;
  std::printf("results-line place=%d\n", r.playerPlace);
  for (int i = 0; i < kRaceCarCount; ++i) {
    const ResultsRow& row = r.rows[i];
    std::printf("results place=%d car=%d finished=%d time=%d:%02d.%02d best=%d:%02d.%02d\n", i + 1, row.car,
                row.finished ? 1 : 0, row.raceTime.minutes, row.raceTime.seconds, row.raceTime.hundredths,
                row.bestLap.minutes, row.bestLap.seconds, row.bestLap.hundredths);
  }
  std::fflush(stdout);
}

const char* PlaceText(int32_t place) {
  static const char* const kTexts[kRaceCarCount] = {"1 PLACE!", "2 PLACE!", "3 PLACE!", "4 PLACE!"};
  return kTexts[BookedPlace(place) - 1];
}
