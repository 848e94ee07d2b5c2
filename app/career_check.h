// What the two halves of the career check share (app/career_check.cpp holds the record
// together, app/career_check_earnings.cpp the sums the runs pay for): the damage found,
// the repairs that undo one flipped bit, and the earnings check.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace career_check {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// The damage found: how many separate causes, and their names.
struct Findings {
  int count = 0;
  std::string* names = nullptr;
  void Add(const std::string& name, int causes = 1) {
    if (causes <= 0) return;
    if (names) *names += (count ? ", " : "") + name;
    count += causes;
  }
};

inline bool Within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

inline int32_t Clamped(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

template <typename T>
uint32_t BitsOf(T v) {
  static_assert(sizeof(T) == 4, "career values are 4 bytes");
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u;
}

// Whether `now` differs from `was` in exactly one bit: a repair that undoes one flip.
template <typename T>
bool OneBitApart(T was, T now) {
  const uint32_t d = BitsOf(was) ^ BitsOf(now);
  return d != 0 && (d & (d - 1)) == 0;
}

// Of several values a flipped bit can have come from, the one taken.
enum class Pick { kNearest, kLargest };

// The value `valid` takes that differs from `stored` in one bit, the nearest to it (or
// the largest) when several do, the largest when `stored` is no number; false when
// none does.
template <typename T, typename Valid>
bool OneBitBack(T stored, Valid valid, T* out, Pick pick = Pick::kNearest) {
  const uint32_t bits = BitsOf(stored);
  const double from = static_cast<double>(stored);
  bool found = false;
  double best = 0.0;
  for (int b = 0; b < 32; ++b) {
    const uint32_t flipped = bits ^ (uint32_t{1} << b);
    T v;
    std::memcpy(&v, &flipped, 4);
    if (!valid(v)) continue;
    const double d = pick == Pick::kNearest && std::isfinite(from) ? std::fabs(static_cast<double>(v) - from)
                                                                     : -static_cast<double>(v);
    if (!found || d < best) {
      found = true;
      best = d;
      *out = v;
    }
  }
  return found;
}

// A value outside `valid` brought back by one bit when it can be, else to `fallback`.
// True when it was outside.
template <typename T, typename Valid, typename Fallback>
bool Restore(T* v, Valid valid, Fallback fallback, Pick pick = Pick::kNearest) {
  if (valid(*v)) return false;
  T back{};
  *v = OneBitBack(*v, valid, &back, pick) ? back : fallback(*v);
  return true;
}

inline bool RestoreRange(int32_t* v, int32_t lo, int32_t hi) {
  return Restore(
      v, [lo, hi](int32_t x) { return Within(x, lo, hi); }, [lo, hi](int32_t x) { return Clamped(x, lo, hi); });
}

inline void RangeField(int32_t* v, int32_t lo, int32_t hi, const char* name, Findings* f) {
  if (RestoreRange(v, lo, hi)) f->Add(name);
}

// The three values the runs pay for.
struct Earnings {
  float cash, points;
  int32_t rating;
};

// What the championship runs recorded can have paid.
struct Paid {
  double runs = 0.0;   // counted runs: each paid at most a win's prizes
  double least = 0.0;  // the points the recorded wins and best places paid at least
};

// Money and points come only from podium places, one per counted run: cash starts at
// 10000 and moves by whole prizes and prices (never below 0, BUY wants the price in
// hand); points come in thousands and leave below 10000, each 10000 a rating step.
// Each of the three past what the runs can have paid, or points and rating short of
// what the recorded results paid, is one damaged value. Neither sum is ever -0: the
// game only adds to them and takes what is in hand.
void CheckEarnings(Earnings* e, const Paid& paid, Findings* f);

// Of cash, points and rating, how many `paid` leaves damaged, and whether the rating is
// repaired to one no single flipped bit explains.
struct EarningsDamage {
  int values = 0;
  bool ratingGuessed = false;
};
EarningsDamage EarningsDamaged(Earnings stored, const Paid& paid);

}  // namespace career_check
