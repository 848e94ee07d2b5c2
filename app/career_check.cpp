// The fields of a career record held against what a played career can hold (what is
// not held, app/career.h says): the values each field takes when the game writes it
// (the new career, the name entry, the shops, the bracket and race pages, the
// race-finish bookkeeping), and the links the bookkeeping keeps between them.
//
// Damage is counted by cause, not by consequence. Where fields are linked (a race's
// place, wins, runs and lap; the bracket stages open and the places that opened them)
// the repair changes the fewest fields that make the record hold together again, and
// only those count: a won race whose place was damaged gets its place back from its
// win count and keeps its win and the stage it opened. A value brought back is the one
// a single flipped bit of it came from when there is one (when several could be, the
// nearest, but the largest of what the player earned: cash, rating, a race's wins),
// else the nearest value the game could have written.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "app/career.h"
#include "app/career_check.h"
#include "frontend/race_finish.h"
#include "race/car_setup.h"

namespace {

using namespace career_check;

constexpr int32_t kLastCar = kCarModels - 1;
// Championship races are 1-24 (entries 0-23); the entries past them are never written.
constexpr int kChampionshipRaces = 24;
// Wins of races 1-12 open the semi-finals, wins of races 13-20 the final.
constexpr int kQuarterFinalEntries[2] = {0, 11};
constexpr int kSemiFinalEntries[2] = {12, 19};
constexpr int32_t kSemiFinalsOpen = 4, kFinalOpen = 5;
constexpr int32_t kLastQuarterFinal = 2;
constexpr int32_t kRacesPerStage = 4;
// Competitions are 1-12 (entries 0-11 of the 15); a region's progress is its highest
// race that may be started; an unraced entry holds 4.
constexpr int kCompetitionRaces = 12;
constexpr int kCompetitionEntries = sizeof CareerRecord::CompetitionBestPlace / sizeof(int32_t);
constexpr int32_t kUnracedCompetition = 4;
constexpr int32_t kQuickRaces = 24;
// The TUNING page sells none and five packages and writes the one bought into all
// three levels.
constexpr int32_t kMostPackageLevel = kEnginePackages - 1;
constexpr int kPackageField = 36;
constexpr int32_t kMostLapSeconds = 59, kMostLapHundredths = 99;

// A table's entries that were wrong, named by race number; each is a cause of its own.
class RaceList {
 public:
  void Add(int race) {
    if (n_ < kShown) shown_[n_] = race;
    ++n_;
  }
  void Report(const char* name, Findings* f) const {
    if (n_ == 0) return;
    std::string s = std::string(name) + (n_ == 1 ? " (race " : " (races ");
    for (int i = 0; i < n_ && i < kShown; ++i) s += (i ? ", " : "") + std::to_string(shown_[i]);
    if (n_ > kShown) s += " and " + std::to_string(n_ - kShown) + " more";
    f->Add(s + ")", n_);
  }

 private:
  static constexpr int kShown = 3;
  int shown_[kShown] = {};
  int n_ = 0;
};

template <typename T>
T SetupValue(const CareerRecord& c, int field) {
  T v;
  std::memcpy(&v, c.carSetup + 4 * field, 4);
  return v;
}
template <typename T>
void SetSetupValue(CareerRecord* c, int field, T v) {
  std::memcpy(c->carSetup + 4 * field, &v, 4);
}

bool NameLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 192; }

// The name entry types letters into bytes 0-6 and counts them; bytes 7 and 8 stay the
// terminators a new career cleared. A new career shows "Player" with nothing counted.
void CheckName(CareerRecord* c, Findings* f) {
  int shown = 0;
  while (shown < kCareerMaxNameLength && c->PlayerName[shown] != '\0') ++shown;
  bool letters = true, changed = false;
  // Where the name ends by its count (a new career's "Player" counts nothing).
  const int32_t end = c->PlayerNameLength > 0 ? c->PlayerNameLength
                                              : (std::strncmp(c->PlayerName, "Player", 6) == 0 ? 6 : -1);
  for (int i = 0; i < shown; ++i) {
    uint8_t b = static_cast<uint8_t>(c->PlayerName[i]);
    if (NameLetter(b)) continue;
    if (i == end && (b & (b - 1)) == 0) {
      // The terminator with a bit set: the name ends here as counted.
      c->PlayerName[i] = '\0';
      shown = i;
      changed = true;
      break;
    }
    // A letter one bit away is the letter typed; with none the name is not the player's.
    uint8_t back = 0;
    for (int bit = 0; bit < 8 && back == 0; ++bit)
      if (NameLetter(static_cast<uint8_t>(b ^ (1u << bit)))) back = static_cast<uint8_t>(b ^ (1u << bit));
    if (back == 0) {
      letters = false;
      break;
    }
    c->PlayerName[i] = static_cast<char>(back);
    changed = true;
  }
  if (!letters) {
    std::memset(c->PlayerName, 0, sizeof c->PlayerName);
    std::strcpy(c->PlayerName, "Player");
    c->PlayerNameLength = 0;
    f->Add("name");
    return;
  }
  if (c->PlayerName[kCareerMaxNameLength] != '\0' || c->PlayerName[kCareerNameBytes - 1] != '\0') {
    c->PlayerName[kCareerMaxNameLength] = c->PlayerName[kCareerNameBytes - 1] = '\0';
    changed = true;
  }
  if (c->PlayerNameLength != 0 && c->PlayerNameLength != shown) {
    c->PlayerNameLength = shown;
    changed = true;
  }
  if (changed) f->Add("name");
}

bool RatedAs(const CareerRecord& c, int car) {
  for (int i = 0; i < 3; ++i)
    if (SetupValue<float>(c, i) != CarPresetRatings[car][i]) return false;
  return true;
}

// The car and its set-up: the preset as the car shop copied it, with the package the
// tuning page wrote; every value is its own cause.
void CheckCarAndSetup(CareerRecord* c, Findings* f) {
  // The shop copies the preset's ratings whole, and no two lorries share all three:
  // ratings that are another lorry's whole say which car was bought.
  int rated = 0;
  while (rated < kCarModels && !RatedAs(*c, rated)) ++rated;
  if (rated < kCarModels && c->CareerCar != rated) {
    c->CareerCar = rated;
    f->Add("car");
  } else {
    RangeField(&c->CareerCar, 0, kLastCar, "car", f);
  }
  int ratings = 0, parts = 0, paint = 0, levels = 0;
  for (int i = 0; i < 3; ++i) {
    if (SetupValue<float>(*c, i) == CarPresetRatings[c->CareerCar][i]) continue;
    SetSetupValue(c, i, CarPresetRatings[c->CareerCar][i]);
    ++ratings;
  }
  for (int field : kPartChoiceField) {
    int32_t v = SetupValue<int32_t>(*c, field);
    if (!Restore(&v, PartChoiceInRange, [](int32_t x) { return Clamped(x, 0, kMostPartChoice); })) continue;
    SetSetupValue(c, field, v);
    ++parts;
  }
  for (int i = 0; i < kPaintValues; ++i) {
    float v = SetupValue<float>(*c, kFirstPaintField + i);
    if (!Restore(&v, PaintValueInRange, [](float x) { return x > 1.0f ? 1.0f : 0.0f; })) continue;
    SetSetupValue(c, kFirstPaintField + i, v);
    ++paint;
  }
  // One level in all three (a car bought clears them to none): the level that changes
  // the fewest, then the one they come back to by single bits, then the lower, so a
  // level the other two do not share is the damaged one.
  int32_t kept = 0;
  int fewest = 4, fewestGuessed = 4;
  for (int32_t level = 0; level <= kMostPackageLevel; ++level) {
    int changed = 0, guessed = 0;
    for (int i = 0; i < 3; ++i) {
      const int32_t v = SetupValue<int32_t>(*c, kPackageField + i);
      changed += v != level;
      guessed += v != level && !OneBitApart(v, level);
    }
    if (changed < fewest || (changed == fewest && guessed < fewestGuessed)) {
      kept = level;
      fewest = changed;
      fewestGuessed = guessed;
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (SetupValue<int32_t>(*c, kPackageField + i) == kept) continue;
    SetSetupValue(c, kPackageField + i, kept);
    ++levels;
  }
  f->Add("set-up ratings", ratings);
  f->Add("part choices", parts);
  f->Add("paint", paint);
  f->Add("package levels", levels);
}

// ---- The championship: per-race tables and the bracket, repaired together. ----

// One race's entries of the six tables.
struct RaceEntry {
  int32_t place, wins, runs, lap[3];
};

enum EntryField { kPlace = 1, kWins = 2, kRuns = 4, kLap = 8 };

RaceEntry EntryOf(const CareerRecord& c, int k) {
  return {c.RaceBestPlace[k],
          c.RaceWins[k],
          c.RaceAttempts[k],
          {c.RaceBestLapMinutes[k], c.RaceBestLapSeconds[k], c.RaceBestLapHundredths[k]}};
}

void StoreEntry(CareerRecord* c, int k, const RaceEntry& e) {
  c->RaceBestPlace[k] = e.place;
  c->RaceWins[k] = e.wins;
  c->RaceAttempts[k] = e.runs;
  c->RaceBestLapMinutes[k] = e.lap[0];
  c->RaceBestLapSeconds[k] = e.lap[1];
  c->RaceBestLapHundredths[k] = e.lap[2];
}

bool NoLap(const RaceEntry& e) { return e.lap[0] == 0 && e.lap[1] == 0 && e.lap[2] == 0; }
bool LapShown(const RaceEntry& e) {
  return e.lap[0] >= 0 && Within(e.lap[1], 0, kMostLapSeconds) && Within(e.lap[2], 0, kMostLapHundredths);
}
bool PlaceStored(int32_t p) { return Within(p, 1, 3) || p == kNoPodium; }

// The entry as the bookkeeping fills it: a podium place or none, a run counted for
// every place stored, a win for a first place and only then, a lap as the race clock
// shows one (or none before the first run).
bool EntryHolds(const RaceEntry& e) {
  if (!PlaceStored(e.place) || e.runs < (e.place == kNoPodium ? 0 : 1)) return false;
  if (e.place == 1 ? !Within(e.wins, 1, e.runs) : e.wins != 0) return false;
  return e.runs > 0 ? LapShown(e) : NoLap(e);
}

// What an entry's runs paid: at most a win's prizes a run; at least a win's points for
// each win and, in a race not won, its best place's points once.
Paid PaidBy(const RaceEntry& e) {
  Paid p;
  p.runs = e.runs;
  if (e.place == 1) p.least = kPrizePoints[0] * e.wins;
  else if (Within(e.place, 2, 3)) p.least = kPrizePoints[e.place - 1];
  return p;
}
Paid operator+(const Paid& a, const Paid& b) { return {a.runs + b.runs, a.least + b.least}; }
Paid operator-(const Paid& a, const Paid& b) { return {a.runs - b.runs, a.least - b.least}; }

// What one way of repairing an entry costs: fields changed, then wins taken away (a
// race whose place or win count says it was won, repaired as not won), then how many
// fields do not come back by undoing a single bit, then whether a won race keeps
// fewer wins than its count says (of two repairs that change as much, the one that
// keeps what the player won: a run count below the wins gets back the bit it lost
// rather than the wins losing one; a win count the runs cannot have paid for is found
// by the points), then the order fields are suspected in (ties keep the win count: it
// is the place that is changed).
struct Cost {
  int fields = 0, winsTaken = 0, guessed = 0, winsLowered = 0, rank = 0;
  Cost operator+(const Cost& o) const {
    return {fields + o.fields, winsTaken + o.winsTaken, guessed + o.guessed, winsLowered + o.winsLowered, 0};
  }
  Cost operator-(const Cost& o) const {
    return {fields - o.fields, winsTaken - o.winsTaken, guessed - o.guessed, winsLowered - o.winsLowered, 0};
  }
  bool operator<(const Cost& o) const {
    if (fields != o.fields) return fields < o.fields;
    if (winsTaken != o.winsTaken) return winsTaken < o.winsTaken;
    if (guessed != o.guessed) return guessed < o.guessed;
    if (winsLowered != o.winsLowered) return winsLowered < o.winsLowered;
    return rank < o.rank;
  }
};

struct EntryRepair {
  Cost cost;
  RaceEntry entry;
  int changed = 0;  // EntryField bits
};

// Rebuilds the fields in `mask` so that the entry holds and is won (or not); false when
// those fields alone cannot do it.
bool Rebuild(const RaceEntry& was, int mask, bool won, RaceEntry* out) {
  RaceEntry e = was;
  const bool runsFree = mask & kRuns;
  if (mask & kPlace) {
    if (won) {
      e.place = 1;
    } else {
      auto ok = [&](int32_t p) {
        return (p == 2 || p == 3 || p == kNoPodium) && (runsFree || e.runs >= 1 || p == kNoPodium);
      };
      if (!OneBitBack(was.place, ok, &e.place)) e.place = kNoPodium;
    }
  }
  if ((e.place == 1) != won) return false;
  if (mask & kWins) {
    if (won) {
      // Within the runs, the largest count a bit explains: the player's is one of
      // them (a count that lost its only bit reads 0), and a smaller one would take
      // wins the player had.
      auto ok = [&](int32_t w) { return w >= 1 && (runsFree || w <= e.runs); };
      if (!OneBitBack(was.wins, ok, &e.wins, runsFree ? Pick::kNearest : Pick::kLargest))
        e.wins = runsFree ? 1 : Clamped(was.wins, 1, e.runs);
    } else {
      e.wins = 0;
    }
  }
  if (mask & kRuns) {
    int32_t need = e.wins > 0 ? e.wins : 0;
    if (e.place != kNoPodium && need < 1) need = 1;
    if (!(mask & kLap) && !NoLap(e) && need < 1) need = 1;
    if (!OneBitBack(was.runs, [need](int32_t r) { return r >= need; }, &e.runs)) e.runs = need;
  }
  if (mask & kLap) {
    if (e.runs == 0) {
      e.lap[0] = e.lap[1] = e.lap[2] = 0;
    } else {
      RestoreRange(&e.lap[0], 0, kInt32Max);
      RestoreRange(&e.lap[1], 0, kMostLapSeconds);
      RestoreRange(&e.lap[2], 0, kMostLapHundredths);
    }
  }
  if (!EntryHolds(e)) return false;
  *out = e;
  return true;
}

// The order in which single fields are suspected: the place first (the win count says
// whether the race was won), then the lap (most entries were never raced), the wins,
// the runs.
int SuspicionRank(int mask) {
  switch (mask) {
    case kPlace: return 1;
    case kLap: return 2;
    case kWins: return 3;
    case kRuns: return 4;
    default: return 16 + mask;
  }
}

// What repairing `was` into `e` by the fields in `mask` costs.
Cost RepairCost(const RaceEntry& was, const RaceEntry& e, int mask) {
  Cost cost;
  cost.rank = SuspicionRank(mask);
  cost.winsTaken = (was.place == 1 || was.wins > 0) && e.place != 1;
  cost.winsLowered = e.place == 1 && e.wins < was.wins;
  for (int bit : {kPlace, kWins, kRuns, kLap}) {
    if (!(mask & bit)) continue;
    ++cost.fields;
    bool undone;
    if (bit == kPlace) undone = OneBitApart(was.place, e.place);
    else if (bit == kWins) undone = OneBitApart(was.wins, e.wins);
    else if (bit == kRuns) undone = OneBitApart(was.runs, e.runs);
    else undone = __builtin_popcount(BitsOf(was.lap[0]) ^ BitsOf(e.lap[0])) +
                      __builtin_popcount(BitsOf(was.lap[1]) ^ BitsOf(e.lap[1])) +
                      __builtin_popcount(BitsOf(was.lap[2]) ^ BitsOf(e.lap[2])) == 1;
    if (!undone) ++cost.guessed;
  }
  return cost;
}

// The sets of fields an entry's repair may change, fewest first.
constexpr int kMasksByFields[16] = {0, kPlace, kWins, kRuns, kLap, 3, 5, 6, 9, 10, 12, 7, 11, 13, 14, 15};

// Calls `visit` with every repair of an entry that leaves it won (or not), one per set
// of fields changed, fewest fields first, until it returns false.
template <typename Visit>
void EachRepair(const RaceEntry& was, bool won, Visit visit) {
  for (int mask : kMasksByFields) {
    RaceEntry e{};
    if (Rebuild(was, mask, won, &e) && !visit(EntryRepair{RepairCost(was, e, mask), e, mask})) return;
  }
}

// The cheapest repair of an entry that leaves it won (or not).
EntryRepair CheapestRepair(const RaceEntry& was, bool won) {
  // Most entries hold as they are, and nothing changed is cheaper than any change.
  if ((was.place == 1) == won && EntryHolds(was)) return EntryRepair{RepairCost(was, was, 0), was, 0};
  EntryRepair best;
  best.cost = {99, 99, 99, 99, 99};
  EachRepair(was, won, [&best](const EntryRepair& r) {
    if (r.cost < best.cost) best = r;
    // Past the fields of the best so far nothing can be cheaper.
    return __builtin_popcount(r.changed) <= best.cost.fields;
  });
  return best;
}

// Won or not for every raced entry, and what the repairs that make them so cost.
struct StageChoice {
  Cost cost;
  bool won[kChampionshipRaces] = {};
};

// Chooses, for every raced entry, won or not so that the stages open come out as
// `opened`, at the least cost.
void ChooseForStages(const EntryRepair (&won)[kChampionshipRaces], const EntryRepair (&lost)[kChampionshipRaces],
                     int32_t opened, StageChoice* out) {
  out->cost = {};
  for (int k = 0; k < kChampionshipRaces; ++k) {
    out->won[k] = won[k].cost < lost[k].cost;
    out->cost = out->cost + (out->won[k] ? won[k].cost : lost[k].cost);
  }
  // Each stage's entries must all be won (wantAll) or must not all be (one lost at the
  // least extra cost).
  auto hold = [&](const int (&entries)[2], bool wantAll) {
    if (wantAll) {
      for (int k = entries[0]; k <= entries[1]; ++k) {
        if (out->won[k]) continue;
        out->cost = out->cost - lost[k].cost + won[k].cost;
        out->won[k] = true;
      }
      return;
    }
    int cheapest = -1;
    Cost extra;
    for (int k = entries[0]; k <= entries[1]; ++k) {
      if (!out->won[k]) return;
      const Cost d = lost[k].cost - won[k].cost;
      if (cheapest < 0 || d < extra) {
        cheapest = k;
        extra = d;
      }
    }
    out->won[cheapest] = false;
    out->cost = out->cost + extra;
  };
  if (opened == 0) {
    hold(kQuarterFinalEntries, false);
  } else {
    hold(kQuarterFinalEntries, true);
    hold(kSemiFinalEntries, opened == kFinalOpen);
  }
}

// Whether the entries' wins open exactly `opened`: each stage open has all the races
// before it won, the first closed one has not.
bool OpensExactly(const EntryRepair (&chosen)[kChampionshipRaces], int32_t opened) {
  auto allWon = [&chosen](const int (&entries)[2]) {
    for (int k = entries[0]; k <= entries[1]; ++k)
      if (chosen[k].entry.place != 1) return false;
    return true;
  };
  if (allWon(kQuarterFinalEntries) != (opened != 0)) return false;
  return opened == 0 || allWon(kSemiFinalEntries) == (opened == kFinalOpen);
}

// Cash, points and rating past what the repaired runs can have paid, or points and
// rating short of what the recorded wins and places paid, are one damaged value each
// (CheckEarnings), however many races' entries would have to change to pay for them.
// Only where one entry repaired another way (its runs given back the bit they lost,
// its win count or place another that a bit explains, won where it was taken for lost
// or the other way round, the stages open staying as they are) explains them with
// fewer fields changed in all, or with as many where the sums alone would take a
// rating no flipped bit explains (a run count that lost a bit would cost the player
// rating steps), is that entry repaired so; else a tie leaves the entries as they are
// and repairs the sums, so a bit that raised the cash is not paid for by a made-up run
// count.
void KeepEarningsPaid(const CareerRecord& c, int32_t opened, EntryRepair (&chosen)[kChampionshipRaces]) {
  Paid paid;
  for (const EntryRepair& r : chosen) paid = paid + PaidBy(r.entry);
  // Costs counted from the chosen entries: what one entry's repair changes more or
  // less, plus the earnings left damaged.
  const Earnings stored{c.Cash, c.Points, c.Rating};
  const EarningsDamage now = EarningsDamaged(stored, paid);
  if (now.values == 0) return;
  Cost best{now.values, 0, now.ratingGuessed, 0, 0};
  int bestRace = -1;
  EntryRepair bestRepair;
  for (int k = 0; k < kChampionshipRaces; ++k) {
    const RaceEntry was = EntryOf(c, k);
    const EntryRepair current = chosen[k];
    const Paid others = paid - PaidBy(current.entry);
    auto consider = [&](const EntryRepair& r) {
      const EarningsDamage d = EarningsDamaged(stored, others + PaidBy(r.entry));
      Cost cost = r.cost - current.cost;
      cost.fields += d.values;
      cost.guessed += d.ratingGuessed;
      cost.rank = r.cost.rank;
      // Of two ways for one race that cost the same, the one that keeps more wins.
      const bool moreWins = k == bestRace && r.entry.wins > bestRepair.entry.wins;
      if (cost < best || (moreWins && !(best < cost))) {
        best = cost;
        bestRace = k;
        bestRepair = r;
      }
    };
    // Only the repairs that change no more fields than the best in all can win.
    auto mayWin = [&](int mask) { return __builtin_popcount(mask) - current.cost.fields <= best.fields; };
    for (const bool won : {true, false}) {
      if (won != (current.entry.place == 1)) {
        chosen[k].entry.place = won ? 1 : kNoPodium;
        const bool stagesStay = OpensExactly(chosen, opened);
        chosen[k] = current;
        if (!stagesStay) continue;
      }
      EachRepair(was, won, [&](const EntryRepair& r) {
        if (!mayWin(r.changed)) return false;  // fewest fields first: none after can either
        consider(r);
        // The rebuild takes one value of each field it changes; the earnings may want
        // another that a bit of the stored one explains (the runs another even where
        // the rebuild kept them).
        for (const int field : {kPlace, kWins, kRuns}) {
          const int mask = r.changed | field;
          if ((field != kRuns && !(r.changed & field)) || !mayWin(mask)) continue;
          const int32_t stored = field == kPlace ? was.place : field == kWins ? was.wins : was.runs;
          for (int bit = 0; bit < 32; ++bit) {
            RaceEntry e = r.entry;
            int32_t& v = field == kPlace ? e.place : field == kWins ? e.wins : e.runs;
            const int32_t before = v;
            v = static_cast<int32_t>(static_cast<uint32_t>(stored) ^ (uint32_t{1} << bit));
            if (v == before || (e.place == 1) != won || !EntryHolds(e)) continue;
            consider(EntryRepair{RepairCost(was, e, mask), e, mask});
          }
        }
        return true;
      });
    }
  }
  if (bestRace >= 0) chosen[bestRace] = bestRepair;
}

// The per-race tables and the bracket they open, repaired together at the least cost:
// a damaged place, win count or run count is brought back from the fields linked to
// it, and the stages open are kept whenever the wins support them.
void CheckChampionship(CareerRecord* c, Findings* f) {
  EntryRepair won[kChampionshipRaces], lost[kChampionshipRaces];
  for (int k = 0; k < kChampionshipRaces; ++k) {
    won[k] = CheapestRepair(EntryOf(*c, k), true);
    lost[k] = CheapestRepair(EntryOf(*c, k), false);
  }
  StageChoice best;
  int32_t opened = 0;
  bool any = false;
  for (int32_t stages : {int32_t{0}, kSemiFinalsOpen, kFinalOpen}) {
    StageChoice choice;
    ChooseForStages(won, lost, stages, &choice);
    const int lastPosition = stages == 0 ? kLastQuarterFinal : stages;
    // The stored stages and position count against every other choice.
    choice.cost.fields += (c->BracketUnlocked != stages) + !Within(c->BracketPosition, 0, lastPosition);
    choice.cost.rank = c->BracketUnlocked == stages ? 0 : 1;
    if (!any || choice.cost < best.cost) {
      best = choice;
      opened = stages;
      any = true;
    }
  }

  EntryRepair chosen[kChampionshipRaces];
  for (int k = 0; k < kChampionshipRaces; ++k) chosen[k] = best.won[k] ? won[k] : lost[k];
  KeepEarningsPaid(*c, opened, chosen);

  RaceList places, attempts, wins, laps;
  for (int k = 0; k < kCareerRaces; ++k) {
    RaceEntry e = EntryOf(*c, k);
    int changed;
    if (k < kChampionshipRaces) {
      e = chosen[k].entry;
      changed = chosen[k].changed;
    } else {
      // Never written: as a new career left them, each field its own cause.
      changed = (e.place != kNoPodium ? kPlace : 0) | (e.wins != 0 ? kWins : 0) | (e.runs != 0 ? kRuns : 0) |
                (NoLap(e) ? 0 : kLap);
      e = {kNoPodium, 0, 0, {0, 0, 0}};
    }
    StoreEntry(c, k, e);
    if (changed & kPlace) places.Add(k + 1);
    if (changed & kRuns) attempts.Add(k + 1);
    if (changed & kWins) wins.Add(k + 1);
    if (changed & kLap) laps.Add(k + 1);
  }
  places.Report("best places", f);
  attempts.Report("attempts", f);
  wins.Report("wins", f);
  laps.Report("best laps", f);

  if (c->BracketUnlocked != opened) {
    c->BracketUnlocked = opened;
    f->Add("bracket stages open");
  }
  RangeField(&c->BracketPosition, 0, opened == 0 ? kLastQuarterFinal : opened, "bracket position", f);
  RangeField(&c->ChampionshipRace, 1, kRacesPerStage, "championship race", f);
}

// The prize buckets only ever grow from 0.
void CheckBuckets(CareerRecord* c, Findings* f) {
  int buckets = 0;
  for (float& b : c->BonusTotals)
    if (Restore(&b, [](float v) { return v >= 0.0f && std::isfinite(v); }, [](float) { return 0.0f; })) ++buckets;
  f->Add("prize buckets", buckets);
}

// A region's progress passes each race run in it; an unraced entry holds 4.
void CheckCompetitions(CareerRecord* c, Findings* f) {
  RangeField(&c->CompetitionRegion, 0, 2, "competition region", f);
  RangeField(&c->CompetitionRace, 1, kRacesPerStage, "competition race", f);
  RaceList places;
  for (int e = 0; e < kCompetitionEntries; ++e) {
    int32_t& p = c->CompetitionBestPlace[e];
    if (e >= kCompetitionRaces) {
      if (p != kUnracedCompetition) places.Add(e + 1);
      p = kUnracedCompetition;
      continue;
    }
    // A damaged place comes back as one the region's progress allows where it can: a
    // raced entry the progress has not passed would be a second finding.
    const int32_t progress = c->CompetitionProgress[e / kRacesPerStage];
    const int32_t race = e % kRacesPerStage + 1;
    auto fits = [progress, race](int32_t v) {
      return Within(v, 1, kUnracedCompetition) &&
             (v == kUnracedCompetition || !Within(progress, 1, kRacesPerStage) ||
              progress >= (race < kRacesPerStage ? race + 1 : race));
    };
    if (Within(p, 1, kUnracedCompetition)) continue;
    if (!OneBitBack(p, fits, &p)) RestoreRange(&p, 1, kUnracedCompetition);
    places.Add(e + 1);
  }
  places.Report("competition best places", f);
  int progress = 0;
  for (int region = 0; region < 3; ++region) {
    int32_t fewest = 1;
    for (int race = 1; race <= kRacesPerStage; ++race)
      if (c->CompetitionBestPlace[kRacesPerStage * region + race - 1] < kUnracedCompetition)
        fewest = race < kRacesPerStage ? race + 1 : race;
    if (RestoreRange(&c->CompetitionProgress[region], fewest, kRacesPerStage)) ++progress;
  }
  f->Add("competition progress", progress);
}

}  // namespace

int RepairCareer(CareerRecord* c, std::string* names) {
  Findings f;
  f.names = names;
  if (names) names->clear();
  CheckName(c, &f);
  CheckCarAndSetup(c, &f);
  // Only ever the number of cars less one: a stage opening keeps it at most that.
  if (c->ShopCarLimit != kLastCar) {
    c->ShopCarLimit = kLastCar;
    f.Add("cars on sale");
  }
  CheckChampionship(c, &f);
  // Only now: the earnings are held against the runs as repaired.
  Paid paid;
  for (int k = 0; k < kChampionshipRaces; ++k) paid = paid + PaidBy(EntryOf(*c, k));
  Earnings earnings{c->Cash, c->Points, c->Rating};
  CheckEarnings(&earnings, paid, &f);
  c->Cash = earnings.cash;
  c->Points = earnings.points;
  c->Rating = earnings.rating;
  CheckBuckets(c, &f);
  const int offsets = (c->field228 != 0) + (c->field232 != 0);
  c->field228 = c->field232 = 0;
  f.Add("offsets 228-235", offsets);
  CheckCompetitions(c, &f);
  RangeField(&c->QuickRaceNumber, 1, kQuickRaces, "quick race", &f);
  RangeField(&c->QuickRaceCar, 0, kLastCar, "quick race car", &f);
  RangeField(&c->RaceMode, 1, 3, "race mode", &f);
  if (c->FirstCareerFlag > 1) {
    // A lone bit was a cleared flag; anything else goes to the name entry once more.
    const uint8_t v = c->FirstCareerFlag;
    c->FirstCareerFlag = (v & (v - 1)) == 0 ? 0 : 1;
    f.Add("first-career flag");
  }
  return f.count;
}

bool SanitizeCareer(CareerRecord* c) { return RepairCareer(c, nullptr) > 0; }
