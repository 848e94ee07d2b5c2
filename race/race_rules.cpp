/*
 * Implements the shared race rules over the global waypoint table and race status. Clocks advance
 * by frame ticks, progress is sighted by distance to waypoints, and places come from comparing
 * progress measures. Several functions index WaypointTable with no bounds check, so callers keep
 * indices within 0..WaypointLastIndex.
 */
#include "race/race_rules.h"

#include <cmath>

#include "race/race_status.h"
#include "race/tyre_curves.h"
#include "race/waypoints.h"

namespace {

float DistanceTo(const neVector3& p, int32_t waypoint) {
  const Waypoint& w = WaypointTable[waypoint];
  const float dx = p.x - w.x, dy = p.y - w.y, dz = p.z - w.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Index i of the backward walk, wrapped once below 0 as the rules count it.
int32_t Wrapped(int32_t i) { return i < 0 ? WaypointLastIndex + i + 1 : i; }

}  // namespace

void AdvanceRaceClock(RaceClock* clock, float ticks) {
  clock->hundredths += ticks;
  // Example: 99.5 hundredths plus 1.7 ticks gives 101.2, which becomes 0 and one more second.
  if (clock->hundredths >= 100.0f) {
    clock->hundredths = 0.0f;
    ++clock->seconds;
  }
  if (clock->seconds >= 60) {
    clock->seconds = 0;
    ++clock->minutes;
  }
}

float RaceClockKey(const RaceClock& clock) {
  // Example: 1:05.50 gives 10000 + 500 + 50 = 10550.
  return static_cast<float>(clock.minutes) * 10000.0f + static_cast<float>(clock.seconds) * 100.0f +
         clock.hundredths;
}

bool RaceClocksRun(int32_t lap) {
  return !RaceStatus.CountdownRunning.load(std::memory_order_relaxed) &&
         !RaceStatus.PlayerFinished.load(std::memory_order_relaxed) && lap <= RaceStatus.RaceLaps.load();
}

float ProgressFraction(float distance) {
  // Example: distance 18.75 gives 1 - 3.75 / 7.5 = 0.5, and any distance under 15 clamps to 1.
  return ClampFloat(1.0f - (distance - kWaypointNear) / (kWaypointReach - kWaypointNear), 0.0f, 1.0f);
}

bool SightProgress(const neVector3& position, int32_t nextCheckpoint, int32_t* reached,
                   float* fraction) {
  const int32_t last = WaypointLastIndex;
  if (last < 0 || nextCheckpoint < 0 || nextCheckpoint > last) return false;
  int32_t i = nextCheckpoint;
  // A path without checkpoints would let the walk run on below -L; one round is all
  // there is to look at.
  for (int32_t steps = 0; steps <= last; ++steps) {
    const int32_t w = Wrapped(i);
    const float d = DistanceTo(position, w);
    if (d < kWaypointReach) {
      *reached = w;
      *fraction = ProgressFraction(d);
      return true;
    }
    --i;
    // The test looks at the waypoint to be tried next, so a checkpoint behind the start ends the
    // walk before it is measured.
    if (steps == last || IsCheckpoint(WaypointTable[Wrapped(i)].kind)) break;
  }
  return false;
}

int32_t NextCheckpointAfter(int32_t current) {
  const int32_t last = WaypointLastIndex;
  for (int32_t j = current + 1; j <= current + last; ++j) {
    // Example: with last index 9 and current 7, and no checkpoint at 8 or 9, j reaches 10 and the
    // lap line is returned.
    if (j > last) return 0;
    if (IsCheckpoint(WaypointTable[j].kind)) return j;
  }
  return 0;
}

float ProgressMeasure(int32_t waypoint, float fraction, int32_t lap) {
  const int32_t laps = lap - 1 > 0 ? lap - 1 : 0;
  // Example: last index 40, lap 3, waypoint 12 and fraction 0.5 give 12.5 + 80 = 92.5. Laps 0 and
  // 1 add nothing.
  return static_cast<float>(waypoint) + fraction + static_cast<float>(WaypointLastIndex) * static_cast<float>(laps);
}

int32_t PlayerPlace(float playerProgress, const float opponentProgress[3]) {
  int32_t place = 1;
  for (int i = 0; i < 3; ++i)
    if (opponentProgress[i] > playerProgress) ++place;
  return place;
}

int32_t MarkFinishOrder() {
  const int32_t laps = RaceStatus.RaceLaps.load();
  int32_t place = 1;
  for (int i = 1; i < kRaceCarCount; ++i) {
    CSampleCar& car = RaceCars[i];
    // A lap count above the race's laps means this opponent has already counted its final
    // crossing.
    car.finishedBeforePlayer = car.lap > laps ? 1 : 0;
    place += car.finishedBeforePlayer;
  }
  return place;
}

int32_t RecoveryWaypoint(int32_t progressWaypoint) {
  const int32_t count = WaypointLastIndex + 1;
  int32_t a = progressWaypoint - kRecoveryBack;
  // Example: with last index 9, waypoint 2 gives -2, which becomes 7.
  if (a < 0) a += WaypointLastIndex;
  // On a path of fewer than five points that is still negative.
  if (a < 0) a = ((a % count) + count) % count;
  return a;
}

void CountLap(CSampleCar* car) {
  ++car->lap;
  // Without the lap == 2 case, a best lap of 0:00.00 would never be beaten.
  if (RaceClockKey(car->bestLap) >= RaceClockKey(car->lapTime) || car->lap == 2) car->bestLap = car->lapTime;
  car->lapTime = RaceClock{};
}
