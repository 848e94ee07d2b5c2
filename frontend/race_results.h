// The results table's arithmetic, in the order the lorries crossed the line: the
// opponents that finished before the player by the times of their own finishes, then
// the player, then the others by race progress, each of those shown at the player's
// time lengthened by the waypoints it still had to drive to the finish. The results
// screen draws the rows it returns.
#pragma once

#include <cstdint>

#include "race/car.h"

// A car that has not finished has 25 hundredths added per waypoint it still had to drive.
constexpr float kHundredthsPerWaypoint = 25.0f;
// At most a little under 28 hours: no progress gap, however corrupt, makes more.
constexpr int32_t kMaxAddedHundredths = 10000000;

// A time as the table prints it ("%2i:%02i.%02i"): hundredths whole, 0-99.
struct ShownTime {
  int32_t minutes = 0;
  int32_t seconds = 0;
  int32_t hundredths = 0;
};

// What the results read of one car at the end of the race.
struct ResultsCar {
  float progress = 0.0f;  // the race progress measure, frozen at the player's finish
  // An opponent that crossed the line behind its last lap before the player did: its
  // clock stopped at its own finish. One that crossed later, while the finish screen
  // came up, has not. Not read for the player, who has always finished.
  bool finished = false;
  RaceClock raceTime;
  RaceClock bestLap;
  int32_t modelIndex = -1;
};

struct ResultsRow {
  int32_t car = 0;         // index into RaceCars: 0 the player, 1-3 the opponents
  float progress = 0.0f;   // a value that is no number counts as 0
  bool finished = false;
  ShownTime raceTime;      // a car not finished: the player's, with the estimate for the rest carried in
  ShownTime bestLap;
  int32_t modelIndex = -1;  // 0-17 names the car; -1 for a car with no model
};

struct RaceResults {
  ResultsRow rows[kRaceCarCount];  // the finished before the player, the player, the others
  int32_t playerPlace = 4;         // 1-4, for the place line
};

// The hundredths a car at `progress` gets for the way to `finish`: the gap x 25,
// truncated, within 0..kMaxAddedHundredths.
int32_t AddedHundredths(float finish, float progress);

// The progress at which a race of `laps` laps round a path whose last waypoint is
// `lastWaypoint` is done: the last waypoint of the last lap reached whole. No car that
// has not finished stands beyond it.
float FinishProgress(int32_t lastWaypoint, int32_t laps);

// The race time with `added` hundredths carried into seconds and minutes (seconds stay
// below 60; minutes stop at INT32_MAX). Hundredths that are no number count as 0.
ShownTime CarriedTime(const RaceClock& time, int32_t added);

// The four rows. An opponent that finished before the player shows its own race time;
// the player's own; every other car the player's time with AddedHundredths(finish,
// progress) carried in: its clock stopped at the player's finish, one update short of
// the player's, so on its own it would show quicker than a lorry it finished behind.
// The finished opponents come first, quickest first, then the player, then the others,
// highest progress first; equals keep the lower car index first. The player's booked
// place is not worked out again here (a place outside 1-4 shows as 4); the race books it
// by the same order.
RaceResults RankRaceResults(const ResultsCar (&cars)[kRaceCarCount], int32_t playerPlace, float finish);

// RankRaceResults of RaceCars, the player's place and the race's finish. Only once the
// race is unloaded: the worker no longer writes the cars then.
RaceResults RankFinishedRace();

// Under the pose switch: "results-line place=N" for the place line, then one
// "results place=..." line per row, in the table's order.
void PrintResultsRows(const RaceResults& r);

// "1 PLACE!" to "4 PLACE!"; any other place as the 4th.
const char* PlaceText(int32_t place);
