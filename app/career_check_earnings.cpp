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

// The most cash, points toward the next step and rating `runs` counted runs can have
// brought.
double MostCash(double runs) { return WithRoundingSlack(kNewCareerCash + kPrizeCash[0] * runs, runs); }
double MostPoints(double runs) {
  const double step = kPrizePoints[2];
  return std::fmin(kPointsPerRating - step, std::floor(kPrizePoints[0] * runs / step) * step);
}
// 0 when not even the first step is paid for (runs read from a damaged table can be
// fewer than none).
int32_t MostRating(double runs, float points) {
  const double most = std::floor((kPrizePoints[0] * runs - points) / kPointsPerRating) + 1.0;
  return most >= kInt32Max ? kInt32Max : most <= 0.0 ? 0 : static_cast<int32_t>(most);
}

}  // namespace

void CheckEarnings(Earnings* e, double runs, Findings* f) {
  const double mostCash = MostCash(runs);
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

  const double step = kPrizePoints[2];
  double mostPoints = MostPoints(runs);
  // While the runs can have paid for the stored rating, points that would leave it
  // unpaid are the damaged value, not the rating the player earned.
  if (Within(e->rating, 1, MostRating(runs, 0.0f)))
    mostPoints = std::fmin(mostPoints, kPrizePoints[0] * runs - kPointsPerRating * (e->rating - 1.0));
  auto pointsHeld = [mostPoints, step](float v) {
    return v >= 0.0f && !std::signbit(v) && v <= mostPoints && std::fmod(v, step) == 0.0;
  };
  if (Restore(&e->points, pointsHeld, [mostPoints, step](float v) {
        const double kept = std::isfinite(v) && v > 0.0f ? std::fmin(v, mostPoints) : 0.0;
        return static_cast<float>(std::floor(kept / step) * step);
      }))
    f->Add("points");

  RangeField(&e->rating, 1, MostRating(runs, e->points), "rating", f);
}

int EarningsDamaged(Earnings stored, double runs) {
  Findings f;
  CheckEarnings(&stored, runs, &f);
  return f.count;
}

}  // namespace career_check
