// Cash, points and rating held against what the championship runs can have paid.
#include <cmath>
#include <limits>

#include "app/career_check.h"
#include "frontend/race_finish.h"
#include "race/car_setup.h"

namespace career_check {

namespace {

constexpr float kNewCareerCash = 10000.0f;

constexpr int32_t GreatestCommonDivisor(int32_t a, int32_t b) { return b == 0 ? a : GreatestCommonDivisor(b, a % b); }

// Cash starts at a new career's and moves only by whole prizes and whole prices, so
// every sum of them is a multiple of their greatest common divisor.
constexpr int32_t CashStep() {
  int32_t step = static_cast<int32_t>(kNewCareerCash);
  for (float prize : kPrizeCash) step = GreatestCommonDivisor(step, static_cast<int32_t>(prize));
  for (int32_t price : kEnginePackagePrices) step = GreatestCommonDivisor(step, price);
  for (int k = 0; k < kCarModels; ++k) step = GreatestCommonDivisor(step, ShopCarPrice(k));
  return step;
}
constexpr int32_t kCashStep = CashStep();
static_assert(kCashStep > 0, "cash moves by whole prizes and prices");
// Every multiple of the step is a float below 2^24 times the step's largest power of
// two. Past that a sum rounds to the float's spacing, a larger power of two, so cash
// that has been there stays a multiple of that power of two but not of the step.
constexpr int32_t kCashStepPowerOfTwo = kCashStep & -kCashStep;
constexpr double kCashOnStepBelow = 16777216.0 * kCashStepPowerOfTwo;

// Past 2^24 a float sum rounds each prize and each price paid by up to half a step.
// There are at most 2 x prizes + 4 prices paid (the cheapest is half a win's cash and
// cash never goes below 0); the slack covers them all.
double WithRoundingSlack(double most, double prizes) {
  return most * (1.0 + (3.0 * prizes + 4.0) / 16777216.0);
}

// The largest float not above v.
float FloatAtMost(double v) {
  float x = static_cast<float>(v);
  if (static_cast<double>(x) > v) x = std::nextafter(x, -std::numeric_limits<float>::infinity());
  return x;
}

// The most cash `runs` counted runs can have brought.
double MostCash(double runs) { return WithRoundingSlack(kNewCareerCash + kPrizeCash[0] * runs, runs); }

// Every 10000 points earned are a rating step from a new career's first: rating and
// points are one sum, the points earned in all.
double Earned(int32_t rating, double points) { return kPointsPerRating * (rating - 1.0) + points; }

// The points earned in all that the recorded runs can have paid (at least what their
// wins and best places paid, at most a win's points a run), and the most of them that
// can be left toward the next step.
struct EarnedRange {
  double least, most, mostPoints;
};

// The points toward the next step that hold with `rating`: [*lo, *hi], on the step the
// prizes pay in; false when none do.
bool PointsRange(int32_t rating, const EarnedRange& r, double* lo, double* hi) {
  const double step = kPrizePoints[2];
  *lo = std::fmax(0.0, std::ceil((r.least - Earned(rating, 0.0)) / step) * step);
  *hi = std::fmin(r.mostPoints, std::floor((r.most - Earned(rating, 0.0)) / step) * step);
  return *lo <= *hi;
}

// The ratings that hold with `points`: [*lo, *hi]; false when none do.
bool RatingRange(float points, const EarnedRange& r, int32_t* lo, int32_t* hi) {
  const double below = std::ceil((r.least - points) / kPointsPerRating) + 1.0;
  const double above = std::floor((r.most - points) / kPointsPerRating) + 1.0;
  *lo = below <= 1.0 ? 1 : below >= kInt32Max ? kInt32Max : static_cast<int32_t>(below);
  *hi = above >= kInt32Max ? kInt32Max : above <= 0.0 ? 0 : static_cast<int32_t>(above);
  return *lo <= *hi;
}

// `v` brought onto the points' step within [lo, hi] (both on it): by one bit where it
// can be, else to the nearest held value below it.
float PointsWithin(float v, double lo, double hi) {
  const double step = kPrizePoints[2];
  auto held = [lo, hi, step](float p) {
    return p >= lo && p <= hi && !std::signbit(p) && std::fmod(p, step) == 0.0;
  };
  Restore(&v, held, [lo, hi, step](float p) {
    if (!std::isfinite(p) || p <= lo) return static_cast<float>(lo);
    return static_cast<float>(p >= hi ? hi : std::floor(p / step) * step);
  });
  return v;
}

// `v` brought into [lo, hi]: by one bit where it can be, and of several the largest,
// as with cash: the player's rating is one of them, and a lower one would take steps
// the player earned.
void RatingWithin(int32_t* v, int32_t lo, int32_t hi) {
  Restore(
      v, [lo, hi](int32_t x) { return Within(x, lo, hi); }, [lo, hi](int32_t x) { return Clamped(x, lo, hi); },
      Pick::kLargest);
}

// Rating and points held as the one sum the runs paid. Where only one of them brought
// back alone makes the sum hold, that one is the damaged value; where either would,
// the one a single flipped bit explains, and where both are, the rating: a rating
// raised by a bit comes back down rather than the player's points paying for it.
void CheckPointsAndRating(Earnings* e, const Paid& paid, Findings* f) {
  // The bookkeeping stops the rating at the largest int and drops what is earned past it.
  const double most = kPrizePoints[0] * paid.runs;
  const EarnedRange r{std::fmin(paid.least, Earned(kInt32Max, 0.0)), most,
                      std::fmin(kPointsPerRating - kPrizePoints[2], most)};
  const float heldPoints = PointsWithin(e->points, 0.0, r.mostPoints);
  int32_t ratingLo = 0, ratingHi = 0;
  double pointsLo = 0.0, pointsHi = 0.0;
  const bool byRating = BitsOf(heldPoints) == BitsOf(e->points) && RatingRange(e->points, r, &ratingLo, &ratingHi);
  if (byRating && Within(e->rating, ratingLo, ratingHi)) return;
  const bool byPoints = e->rating >= 1 && PointsRange(e->rating, r, &pointsLo, &pointsHi);
  int32_t rating = e->rating;
  float points = e->points;
  if (byRating) RatingWithin(&rating, ratingLo, ratingHi);
  if (byPoints) points = PointsWithin(points, pointsLo, pointsHi);
  if (byRating && (!byPoints || OneBitApart(e->rating, rating) || !OneBitApart(e->points, points))) {
    e->rating = rating;
    f->Add("rating");
    return;
  }
  if (byPoints) {
    e->points = points;
    f->Add("points");
    return;
  }
  // Both damaged: the points held on their own, then a rating that holds with them;
  // where none does (what the runs paid at least and at most lie less than a step
  // apart), the rating of the least paid and points that hold with it.
  points = heldPoints;
  rating = e->rating;
  if (RatingRange(points, r, &ratingLo, &ratingHi)) {
    RatingWithin(&rating, ratingLo, ratingHi);
  } else {
    const double step = std::floor(r.least / kPointsPerRating) + 1.0;
    rating = step >= kInt32Max ? kInt32Max : static_cast<int32_t>(step);
    PointsRange(rating, r, &pointsLo, &pointsHi);
    points = PointsWithin(points, pointsLo, pointsHi);
  }
  f->Add("points", BitsOf(points) != BitsOf(e->points));
  f->Add("rating", rating != e->rating);
  e->points = points;
  e->rating = rating;
}

}  // namespace

void CheckEarnings(Earnings* e, const Paid& paid, Findings* f) {
  const double mostCash = MostCash(paid.runs);
  const bool onStep = mostCash < kCashOnStepBelow;
  const double cashStep = onStep ? kCashStep : kCashStepPowerOfTwo;
  const float mostCashHeld = static_cast<float>(std::floor(FloatAtMost(mostCash) / cashStep) * cashStep);
  auto cashHeld = [mostCash, cashStep](float v) {
    return v >= 0.0f && !std::signbit(v) && v <= mostCash && std::fmod(v, cashStep) == 0.0;
  };
  // Of several held values a bit away the largest: the player's cash is one of them,
  // and a nearer one below it would cost the player what the damage did not (a bit
  // that raised the cash past what the runs paid leaves only values below, where the
  // largest is the nearest). Cash that is no number or infinite keeps the most the
  // runs could have paid: the player had at most that, and a new career's 10000 would
  // take a played career's savings. Else the damage is not allowed to pay: the held
  // value at or below it.
  if (Restore(
          &e->cash, cashHeld,
          [mostCashHeld, cashStep](float v) {
            if (!std::isfinite(v) || v > mostCashHeld) return mostCashHeld;
            return v > 0.0f ? static_cast<float>(std::floor(v / cashStep) * cashStep) : 0.0f;
          },
          Pick::kLargest))
    f->Add("cash");

  CheckPointsAndRating(e, paid, f);
}

EarningsDamage EarningsDamaged(Earnings stored, const Paid& paid) {
  Earnings e = stored;
  Findings f;
  CheckEarnings(&e, paid, &f);
  return {f.count, e.rating != stored.rating && !OneBitApart(e.rating, stored.rating)};
}

}  // namespace career_check
