// The race's steepest climb taken from a standstill at its foot with the automatic
// gearbox: a lorry whose engine runs at its top in first gear short of the upshift
// speed must still leave first, and without shifting back and forth.
#include <cmath>

#include "race/car.h"
#include "race/waypoints.h"
#include "tools/race_sim/scenarios.h"

namespace {

constexpr int kClimbLength = 60;      // waypoints, 7 units apart
constexpr float kCruiseSpeed = 12.0f; // the drive to the foot, slow enough for any bend
constexpr float kStandSeconds = 3.0f;
// Race 1's climb (1 in 14) takes 12 s through the gears at 60 to 15 frames a second (15
// at 8); held in first at the engine's top short of the upshift speed it took 24 s,
// all of it in first.
constexpr float kClimbLimit = 18.0f;
constexpr float kFirstGearLimit = 5.0f;
// Up through the gears once, and at most one shift down and back: more is hunting.
constexpr int kShiftLimit = 6;
constexpr int kDownshiftLimit = 1;

// The steepest stretch of path of the climb's length: its foot already on the grade,
// so that the lorry pulls away uphill. Not across the start line, so that the lorry
// reaches the foot by driving on from the grid.
void FindClimb(int* foot, float* rise) {
  *foot = 0;
  *rise = 0.0f;
  for (int i = 0; i + kClimbLength <= WaypointLastIndex; ++i) {
    const float r = WaypointTable[i + kClimbLength].y - WaypointTable[i].y;
    if (r > *rise) {
      *rise = r;
      *foot = i;
    }
  }
}

}  // namespace

ScenarioResult ClimbScenario(const RaceSessionOptions& o) {
  if (!OpenParked(o)) return ScenarioResult{false, "load refused"};
  CSampleCar& car = RaceCars[0];
  int foot;
  float rise;
  FindClimb(&foot, &rise);
  const int top = foot + kClimbLength;
  if (rise <= 0.0f) return ScenarioResult{false, "the path has no climb"};

  // Along the path at a cruise to the foot (the grid may stand at the path's end, past
  // it), then stopped there for a while.
  const auto atFoot = [&] {
    const int n = NearestWaypoint(car.Position());
    return n >= foot - 3 && n <= foot;
  };
  for (int f = FramesFor(o, 600.0f); f > 0 && !atFoot(); --f) {
    Drive(car.speed < kCruiseSpeed ? 1.0f : 0.0f, 0.0f, FollowPathSteering());
    StepRaceFrame();
  }
  if (!atFoot()) return ScenarioResult{false, "never reached the foot"};
  for (int f = FramesFor(o, 10.0f); f > 0 && car.speed > 0.5f; --f) {
    Drive(0.0f, 1.0f, FollowPathSteering());
    StepRaceFrame();
  }
  for (int f = FramesFor(o, kStandSeconds); f > 0; --f) {
    Drive(0.0f, 1.0f, 0.0f);
    StepRaceFrame();
  }

  // Full throttle to the top: its time, the seconds in each gear, the shifts.
  const double start = RaceSession.raceSeconds;
  float inGear[6] = {0, 0, 0, 0, 0, 0};
  int shifts = 0, downshifts = 0, lastGear = -2;
  bool reached = false;
  for (int f = FramesFor(o, 120.0f); f > 0 && !reached; --f) {
    Drive(1.0f, 0.0f, FollowPathSteering());
    StepRaceFrame();
    if (car.gear >= 1 && car.gear <= 5) inGear[car.gear] += o.frameSeconds;
    if (lastGear >= 1 && car.gear != lastGear) {
      ++shifts;
      if (car.gear < lastGear) ++downshifts;
    }
    lastGear = car.gear;
    const int n = NearestWaypoint(car.Position());
    reached = n >= top && n <= top + kClimbLength;
  }
  const double climb = RaceSession.raceSeconds - start;
  ScenarioResult r;
  r.pass = reached && climb <= kClimbLimit && inGear[1] <= kFirstGearLimit && shifts <= kShiftLimit &&
           downshifts <= kDownshiftLimit;
  r.figures = FormatFigures("climb=%d-%d rise=%.1f climb_s=%.1f gears_s=%.1f/%.1f/%.1f/%.1f/%.1f shifts=%d down=%d",
                            foot, top, rise, reached ? climb : -1.0, inGear[1], inGear[2], inGear[3], inGear[4],
                            inGear[5], shifts, downshifts);
  return r;
}
