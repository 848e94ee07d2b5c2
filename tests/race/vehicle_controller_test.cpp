// The vehicle controller: the gearbox, clutch, engine and steering rules on their own,
// then one lorry on a flat ground in a real simulator: resting, airborne, rolling
// out, pulled by a spinning wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "app/frame.h"
#include "app/settings.h"
#include "physics/ne.h"
#include "race/car.h"
#include "race/ai_driver.h"
#include "race/car_control.h"
#include "race/physics_world.h"
#include "race/race_status.h"
#include "race/tyre_curves.h"
#include "race/waypoints.h"
#include "tests/race/flat_ground.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool CurvesLoaded() {
  LoadFPoints("base/fpoints.ini");
  return DriveGripTable[50] > 0.0f;
}

bool Finite(const neVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(VehicleController, AutomaticGearboxShiftsByRoadSpeedAndEngineTopOnlyUnderThrottle) {
  EXPECT_EQ(AutomaticGear(1, 12.0f, 1.0f, 0.0f, false, false, false), 2);
  EXPECT_EQ(AutomaticGear(3, 9.0f, 0.0f, 0.0f, false, false, false), 3) << "no downshift off the throttle";
  EXPECT_EQ(AutomaticGear(3, 8.0f, 1.0f, 0.0f, false, false, false), 1) << "downshifts under throttle";
  EXPECT_EQ(AutomaticGear(3, 9.0f, 1.0f, 0.0f, false, false, false), 2) << "9 is not below 9";
  EXPECT_EQ(AutomaticGear(1, 30.0f, 1.0f, 0.0f, false, false, false), 5) << "one decision may jump gears";
  EXPECT_EQ(AutomaticGear(5, 30.0f, 1.0f, 0.0f, false, false, false), 5) << "never sixth";
  EXPECT_EQ(AutomaticGear(0, 0.0f, 1.0f, 0.0f, false, false, false), 1) << "neutral pulls away in first";
  EXPECT_EQ(AutomaticGear(4, 24.0f, 1.0f, 0.0f, false, false, false), 4) << "between the two thresholds";
  EXPECT_EQ(AutomaticGear(2, 0.4f, 0.0f, 0.5f, false, false, false), -1) << "the brake at a standstill reverses";
  EXPECT_EQ(AutomaticGear(2, 0.6f, 0.0f, 0.5f, false, false, false), 2) << "still rolling";
  EXPECT_EQ(AutomaticGear(-1, 3.0f, 1.0f, 0.0f, false, false, false), 1) << "the throttle alone leaves reverse";
  EXPECT_EQ(AutomaticGear(-1, 3.0f, 1.0f, 0.5f, false, false, false), -1) << "throttle with brake stays";
  EXPECT_EQ(AutomaticGear(0, 0.0f, 1.0f, 0.0f, true, false, false), 0) << "the countdown takes no decision";
  EXPECT_EQ(AutomaticGear(0, 0.0f, 0.0f, 1.0f, true, true, false), 1) << "opponents wait in first";
  // An engine held at its top: the next gear, within tyre slip of its upshift speed.
  EXPECT_EQ(AutomaticGear(1, 9.99f, 1.0f, 0.0f, false, false, true), 2) << "first gear's top, up a climb";
  EXPECT_EQ(AutomaticGear(1, 9.75f, 1.0f, 0.0f, false, false, true), 2) << "2.5 % short of 10";
  EXPECT_EQ(AutomaticGear(1, 9.5f, 1.0f, 0.0f, false, false, true), 1) << "wheels spinning: stays";
  EXPECT_EQ(AutomaticGear(3, 22.7f, 1.0f, 0.0f, false, false, true), 4) << "third's top";
  EXPECT_EQ(AutomaticGear(3, 21.0f, 1.0f, 0.0f, false, false, true), 3) << "third, spinning";
  EXPECT_EQ(AutomaticGear(5, 30.0f, 1.0f, 0.0f, false, false, true), 5) << "never sixth at the top";
  EXPECT_EQ(AutomaticGear(1, 9.99f, 0.0f, 0.0f, false, false, true), 1) << "not off the throttle";
  EXPECT_EQ(AutomaticGear(1, 9.99f, 1.0f, 0.0f, true, false, true), 1) << "not in the countdown";
  EXPECT_EQ(GearRatio(0), GearRatio(1));
  EXPECT_LT(GearRatio(-1), 0.0f);
  EXPECT_EQ(GearRatio(6), 0.35f);
}

TEST(VehicleController, SteeringTurnsTheInsideWheelFurther) {
  float w0 = -1, w1 = -1;
  SteerTargets(0.0f, 4.7f, 2.7f, &w0, &w1);
  EXPECT_EQ(w0, 0.0f);
  EXPECT_EQ(w1, 0.0f);
  SteerTargets(0.4f, 4.7f, 2.7f, &w0, &w1);
  EXPECT_EQ(w0, 0.4f);
  EXPECT_GT(w1, 0.4f) << "a left turn: wheel 1 is inside";
  // Both wheels roll about one centre: the inner wheel's centre distance is the outer's
  // less the track.
  EXPECT_NEAR(4.7f / std::tan(w1), 4.7f / std::tan(0.4f) - 2.7f, 1e-3f);
  SteerTargets(-0.4f, 4.7f, 2.7f, &w0, &w1);
  EXPECT_EQ(w1, -0.4f);
  EXPECT_LT(w0, -0.4f);
  // No wheel positions at all (an empty points file): no geometry, no 0/0.
  SteerTargets(0.3f, 0.0f, 0.0f, &w0, &w1);
  EXPECT_EQ(w0, 0.3f);
  EXPECT_EQ(w1, 0.3f);
  // A track wider than the turn's centre distance: the inside wheel stands across,
  // it never flips to the outside.
  SteerTargets(0.5f, 1.0f, 4.0f, &w0, &w1);
  EXPECT_NEAR(w1, 1.5707964f, 1e-6f);
  SteerTargets(-0.5f, 1.0f, 4.0f, &w0, &w1);
  EXPECT_NEAR(w0, -1.5707964f, 1e-6f);
}

TEST(VehicleController, SlipRatioAndRollingNoise) {
  EXPECT_EQ(WheelSlip(0.0f, 0.0f), 0.0f) << "a still wheel on a still ground";
  EXPECT_EQ(WheelSlip(3.0f, 0.0f), 2.0f) << "a wheel turning on the spot departs";
  EXPECT_EQ(WheelSlip(0.0f, 3.0f), 2.0f) << "a locked wheel on a moving ground";
  EXPECT_NEAR(WheelSlip(11.0f, 10.0f), 0.1f, 1e-6f);
  EXPECT_EQ(WheelSlip(100.0f, 1.0f), 2.0f);

  const int32_t grass[4] = {1, 1, 1, 1};
  float gains[3];
  RollingNoiseGains(grass, 10.0f, gains);
  EXPECT_FLOAT_EQ(gains[1], 1.0f);
  EXPECT_EQ(gains[0], 0.0f);
  EXPECT_EQ(gains[2], 0.0f);
  const int32_t mixed[4] = {0, 3, 2, -1};  // two ground, one water, one in the air
  RollingNoiseGains(mixed, 4.0f, gains);
  EXPECT_FLOAT_EQ(gains[0], 0.2f);
  EXPECT_FLOAT_EQ(gains[1], 0.0f);
  EXPECT_FLOAT_EQ(gains[2], 0.1f);
}

TEST(VehicleController, EngineCouplesOnlyAboveItsThresholdAndDrivesNothingAtTheTop) {
  CSampleCar& car = RaceCars[1];
  float c = -1.0f;
  car.clutch = 1.0f;
  car.throttle = 1.0f;
  car.engineLoad = 1.0f;
  car.engineSpeed = 300.0f;  // below 312.5
  car.wheelEngineSpeed = 600.0f;
  RunEngine(&car, GearRatio(2), 0.4f, &c);
  EXPECT_EQ(c, 0.0f) << "no coupling below rpm 1875, whatever the clutch";
  car.engineSpeed = 600.0f;
  car.wheelEngineSpeed = 400.0f;
  const float driven = RunEngine(&car, GearRatio(2), 0.4f, &c);
  EXPECT_EQ(c, 1.0f);
  EXPECT_GT(driven, 0.0f);
  EXPECT_EQ(car.rpm, 6.0f * car.engineSpeed);
  car.engineSpeed = kTopEngineSpeed;
  car.wheelEngineSpeed = 700.0f;
  EXPECT_EQ(RunEngine(&car, GearRatio(2), 0.4f, &c), 0.0f) << "at the top speed the engine drives nothing";
  EXPECT_LE(car.engineSpeed, kTopEngineSpeed);
  // An open clutch transmits nothing, and the engine never falls below idle.
  car.clutch = 0.0f;
  car.throttle = 0.0f;
  car.engineSpeed = 130.0f;
  car.wheelEngineSpeed = 800.0f;
  EXPECT_EQ(RunEngine(&car, GearRatio(1), 5.0f, &c), 0.0f);
  EXPECT_EQ(c, 0.0f);
  EXPECT_GE(car.engineSpeed, kIdleEngineSpeed);
  EXPECT_LT(car.engineLoad, 1.0f) << "off the throttle the load eases down";
}

// One lorry on a flat ground of the given material, stepped as the race steps, with
// the game's own tyre curves.
class OneCar : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CurvesLoaded()) GTEST_SKIP() << "base/fpoints.ini not generated here (build the base target)";
    Settings.sound = 0;
    RaceStatus.CountdownRunning.store(0);
    RaceStatus.PlayerFinished.store(0);
    sim_ = MakeFlatGroundSimulator(4, ground_);
    ASSERT_NE(sim_, nullptr);
    car_.carIndex = 0;
    car_.wheelOffset[0] = car_.wheelOffset[1] = 2.35f;
    car_.wheelOffset[2] = car_.wheelOffset[3] = 1.6f;  // the lorries' half track
    car_.manualGearbox = 0;
    const neVector3 at = neV3(0.0f, 1.0f, 0.0f), d = neV3(1.0f, 0.0f, 0.0f);
    car_.Create(sim_, &at, &d);
    ASSERT_NE(car_.body, nullptr);
    car_.clutchTarget = 1.0f;
    SubstepCount = 4;
    PreviousStepDt = kFrame;
    FrameTiming.FrameTicks = kFrame * 100.0f;
  }
  void TearDown() override {
    car_.body = nullptr;
    neSimulation::Destroy(sim_);
    sim_ = nullptr;
  }
  // One race frame: the driver's speed and clutch (neutral clears the clutch limit,
  // the driver sets it again every frame), then the world 2.1 x the frame in 4
  // substeps.
  void Frame() {
    car_.clutchTarget = 1.0f;
    car_.velocity = car_.body->GetVelocity();
    car_.speed = car_.velocity.Length();
    sim_->Step(kFrame * 2.1f, 4);
  }
  void Frames(float seconds) {
    for (int i = static_cast<int>(seconds / kFrame); i > 0; --i) Frame();
  }
  // The lorry rolling straight along +X at `speed`, its wheels, gear and engine matching.
  void RollAt(float speed) {
    car_.body->SetVelocity(neV3(speed, 0.0f, 0.0f));
    for (float& spin : car_.wheelSpin) spin = speed / kWheelRadius;
    car_.gear = speed >= 23.3f ? 4 : (speed >= 16.5f ? 3 : 2);
    car_.engineSpeed = car_.wheelEngineSpeed =
        ClampFloat(GearRatio(car_.gear) * kFinalDrive * speed / kWheelRadius, 125.0f, 831.165f);
    car_.clutch = 1.0f;
  }
  // Race frames of another length, split into substeps as the race step splits them.
  void FramesOf(float frame, float seconds) {
    SubstepCount = SubstepsFor(frame);
    PreviousStepDt = frame;
    FrameTiming.FrameTicks = frame * 100.0f;
    for (int i = static_cast<int>(seconds / frame); i > 0; --i) {
      car_.clutchTarget = 1.0f;
      car_.velocity = car_.body->GetVelocity();
      car_.speed = car_.velocity.Length();
      sim_->Step(frame * 2.1f, SubstepCount);
    }
  }
  neRigidBodyController* Controller() {
    car_.body->BeginControllerIteration();
    return car_.body->GetNextController();
  }
  float Forward() const { return car_.body->GetVelocity().Dot(car_.body->GetRotationMatrix().col[0]); }

  // The largest heel (radians) of a lorry knocked `offset` units off a straight path
  // at `speed` and steered back by opponent `index`'s law, over 8 s of frames of
  // `frame` s.
  float SwingHeel(int index, float offset, float speed, float frame) {
    TearDown();
    SetUp();
    const int32_t keepLast = WaypointLastIndex;
    for (int i = 0; i < 130; ++i) WaypointTable[i] = Waypoint{-400.0f + 7.0f * i, 0.0f, 0.0f, kWaypointPlain};
    WaypointLastIndex = 129;
    car_.body->SetPosition(neV3(-400.0f, 1.0f, offset));
    Frames(0.5f);
    RollAt(speed);
    SubstepCount = SubstepsFor(frame);
    PreviousStepDt = frame;
    FrameTiming.FrameTicks = frame * 100.0f;
    DriverLawState law;
    float phase = 0.0f, heel = 0.0f;
    for (int f = static_cast<int>(8.0f / frame); f > 0; --f) {
      const neVector3 p = car_.body->GetPosition();
      car_.velocity = car_.body->GetVelocity();
      car_.speed = car_.velocity.Length();
      AdvanceTarget(p, car_.speed, &law);
      DriverLawOutput out;
      SteerAndPace(p, car_.heading, car_.speed, index, 1.0f, frame * 100.0f, &law, &phase, &out);
      car_.throttle = out.throttle;
      car_.brake = out.brake;
      car_.steer = out.steer;
      car_.clutchTarget = 1.0f;
      sim_->Step(frame * 2.1f, SubstepCount);
      heel = std::fmax(heel, std::acos(std::fmin(car_.body->GetRotationMatrix().col[1].y, 1.0f)));
    }
    WaypointLastIndex = keepLast;
    FrameTiming.FrameTicks = kFrame * 100.0f;
    PreviousStepDt = kFrame;
    SubstepCount = 4;
    return heel;
  }

  int32_t ground_ = kMaterialGround;
  neSimulation* sim_ = nullptr;
  CSampleCar& car_ = RaceCars[0];
};


TEST_F(OneCar, AStillCarStepsFromZeroVelocityAndSettlesOnItsSprings) {
  // The countdown zeroes the velocity every frame: the first substep sees V = 0.
  car_.body->SetVelocity(neV3(0.0f, 0.0f, 0.0f));
  Frame();
  EXPECT_TRUE(Finite(car_.body->GetPosition()));
  EXPECT_TRUE(Finite(car_.body->GetVelocity()));
  Frames(4.0f);
  for (float drop : car_.wheelDrop) EXPECT_NEAR(drop, 1.0f, 0.05f);
  EXPECT_LT(car_.body->GetVelocity().Length(), 0.02f) << "a standing lorry does not creep or shake";
  for (float spin : car_.wheelSpin) EXPECT_LT(std::fabs(spin), 0.05f);
  EXPECT_EQ(car_.wheelMaterial[0], kMaterialGround);
  EXPECT_EQ(car_.tailLamp, 1.0f);
  EXPECT_EQ(car_.reverseLamp, 0.0f);
}

TEST_F(OneCar, AnAirborneWheelCarriesNoSuspensionOrTyreForce) {
  // Far from the world's origin, where a wheel point taken in the wrong frame shows.
  car_.body->SetPosition(neV3(300.0f, 30.0f, -200.0f));
  car_.body->SetVelocity(neV3(5.0f, 0.0f, 1.0f));
  car_.skidFlags[2] = 1;
  car_.wheelSpin[0] = 10.0f;
  sim_->Step(0.001f, 1);  // sensors see nothing up here
  car_.speed = 5.1f;
  car_.brake = 1.0f;
  neRigidBodyController* c = Controller();
  ASSERT_NE(c, nullptr);
  car_.Control(c);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(car_.wheelDrop[k], 1.2f);
    EXPECT_EQ(car_.wheelMaterial[k], -1);
    EXPECT_EQ(car_.skidFlags[k], 0);
  }
  const neVector3 f = c->GetForce();
  // Only the faint lift and the drag remain: nothing sideways, nothing from the brake.
  EXPECT_NEAR(f.y, 4.0f * 2.0f * 0.002f * 9.5f * 0.25f, 1e-3f);
  const float drag = 0.05f * std::sqrt(26.0f);
  EXPECT_NEAR(std::sqrt(f.x * f.x + f.z * f.z), drag, 1e-3f);
  // The lift acts above the wheels, carried with the body: no torque on a level lorry,
  // wherever in the world it flies.
  const neVector3 m = c->GetTorque();
  EXPECT_NEAR(m.x, 0.0f, 1e-3f);
  EXPECT_NEAR(m.z, 0.0f, 1e-3f);
  EXPECT_LT(car_.wheelSpin[0], 10.0f) << "the wheel spins down on its own friction";
}

TEST_F(OneCar, ARollingLorryComesToRestWithoutBeingPushedBack) {
  Frames(2.0f);
  car_.body->SetVelocity(neV3(0.6f, 0.0f, 0.0f));
  for (int k = 0; k < 4; ++k) car_.wheelSpin[k] = 0.6f / kWheelRadius;
  float slowest = 1.0f;
  for (int i = 0; i < 600; ++i) {
    Frame();
    slowest = std::fmin(slowest, Forward());
  }
  EXPECT_GT(slowest, -0.02f) << "never rolled backwards";
  EXPECT_LT(car_.body->GetVelocity().Length(), 0.02f);
}

TEST_F(OneCar, ASpinningWheelPullsAStillLorryAndSpinsDown) {
  Frames(2.0f);
  const float x0 = car_.body->GetPosition().x;
  car_.wheelSpin[0] = 30.0f;
  car_.wheelSpin[1] = 30.0f;
  Frame();
  EXPECT_GT(Forward(), 0.0f) << "the tyres grip at once";
  Frames(1.0f);
  EXPECT_GT(car_.body->GetPosition().x, x0 + 0.01f);
  EXPECT_LT(car_.wheelSpin[0], 30.0f);
}

TEST_F(OneCar, ThrottleDrivesAwayAndTheGearChangeOpensTheClutch) {
  Frames(1.0f);
  car_.throttle = 1.0f;
  int shifts = 0;
  int lastGear = car_.gear;
  bool clutchOpenedAtShift = true;
  for (int i = 0; i < 360; ++i) {
    Frame();
    if (car_.gear != lastGear) {
      ++shifts;
      clutchOpenedAtShift = clutchOpenedAtShift && car_.clutch < 0.1f;
      lastGear = car_.gear;
    }
  }
  EXPECT_GE(shifts, 3) << "neutral to first and up through the gears";
  EXPECT_TRUE(clutchOpenedAtShift);
  EXPECT_GT(Forward(), 15.0f);
  EXPECT_EQ(car_.brakeLamp, 0.0f);
  EXPECT_LE(car_.rpm, 4987.0f);
  EXPECT_GE(car_.rpm, 750.0f);

  // A shift restarts the timer: the clutch closes again over 100 ticks (off the
  // throttle, so no further shift interrupts it).
  car_.throttle = 0.0f;
  car_.shiftTimer = 1.0f;
  car_.clutch = 0.0f;
  for (int i = 0; i < 30; ++i) Frame();  // 50 ticks
  EXPECT_NEAR(car_.clutch, 0.5f, 0.05f);
  for (int i = 0; i < 31; ++i) Frame();
  EXPECT_EQ(car_.clutch, 1.0f);
}

// Flat out in first gear the engine runs into its top speed, where it drives nothing;
// the lorry then rolls at a little over 10 units a second, just past the speed the
// automatic gearbox shifts up at. How far past must not depend on the frame time.
TEST_F(OneCar, FirstGearTopsOutPastTheUpshiftAtEveryFrameTime) {
  const float frames[3] = {1.0f / 60.0f, 0.05f, 0.07f};
  float top[3] = {};
  int gearAfter[3] = {};
  for (int i = 0; i < 3; ++i) {
    TearDown();
    SetUp();
    car_.manualGearbox = 1;
    car_.gear = 1;
    car_.throttle = 1.0f;
    FramesOf(frames[i], 15.0f);
    top[i] = Forward();
    // The same lorry left to the automatic gearbox climbs out of first.
    car_.manualGearbox = 0;
    FramesOf(frames[i], 10.0f);
    gearAfter[i] = car_.gear;
    EXPECT_GT(top[i], 10.05f) << "frame " << frames[i];
    EXPECT_GE(gearAfter[i], 3) << "frame " << frames[i];
  }
  EXPECT_LT(std::fmax(std::fabs(top[1] - top[0]), std::fabs(top[2] - top[0])), 0.05f)
      << top[0] << " " << top[1] << " " << top[2];
  car_.throttle = 0.0f;
  FrameTiming.FrameTicks = kFrame * 100.0f;
  PreviousStepDt = kFrame;
  SubstepCount = 4;
}

// An opponent knocked off its line at 25 units a second: the driving law swings it
// back, and the tyres must answer the wheel quickly enough that the swing does not
// overshoot into a slalom that rocks the lorry onto two wheels. Twelve swings, from 6,
// 8 and 10 units off with each opponent's weave; with a lateral grip curve rising to
// its peak only at 6 units/s of sideways speed, five of them heeled the lorry over
// beyond 0.35 rad, the worst by 0.94.
TEST_F(OneCar, ALorryKnockedOffItsLineMostlySwingsBackWithoutHeelingOver) {
  int heeled = 0;
  float worst = 0.0f;
  for (int index = 0; index < 4; ++index) {
    for (float offset : {6.0f, 8.0f, 10.0f}) {
      const float heel = SwingHeel(index, offset, 25.0f, kFrame);
      EXPECT_LT(std::fabs(car_.body->GetPosition().z), 8.0f) << index << " " << offset << ": never came back";
      if (heel > 0.35f) ++heeled;
      worst = std::fmax(worst, heel);
    }
  }
  EXPECT_LE(heeled, 2) << "worst heel " << worst;
  EXPECT_LT(worst, 1.0f) << "a lorry rolled";
}

// The rollover matrix: opponents knocked off their line and swinging back. Small: the
// four opponents' weaves, 6, 8 and 10 units off, at 20, 25 and 30 units a second (36
// cases). Wide: 4 to 10 units off at 15 to 30 units a second, at frames of 1/60, 1/40
// and 1/30 s (192 cases). No case may take the lorry past 45 degrees of heel.
TEST_F(OneCar, RolloverMatrixKnockedOffTheLineNoLorryGoesOver) {
  int small = 0, smallOver = 0, wide = 0, wideOver = 0;
  float worst = 0.0f;
  for (int index = 0; index < 4; ++index)
    for (float offset : {6.0f, 8.0f, 10.0f})
      for (float speed : {20.0f, 25.0f, 30.0f}) {
        const float heel = SwingHeel(index, offset, speed, kFrame);
        ++small;
        if (heel > 0.785398f) ++smallOver;
        worst = std::fmax(worst, heel);
      }
  for (float frame : {1.0f / 60.0f, 0.025f, 0.0333f})
    for (int index = 0; index < 4; ++index)
      for (float offset : {4.0f, 6.0f, 8.0f, 10.0f})
        for (float speed : {15.0f, 20.0f, 25.0f, 30.0f}) {
          const float heel = SwingHeel(index, offset, speed, frame);
          ++wide;
          if (heel > 0.785398f) ++wideOver;
          worst = std::fmax(worst, heel);
        }
  EXPECT_EQ(small, 36);
  EXPECT_EQ(wide, 192);
  EXPECT_EQ(smallOver, 0) << "worst heel " << worst;
  EXPECT_EQ(wideOver, 0) << "worst heel " << worst;
}

// Full lock held at speed on flat ground: the tyres must let go before the lorry's
// track and centre of mass do. Its centre of mass rides 1.0 above the ground and its
// wheels stand 1.6 either side, so it tips at 1.6 g of steady sideways pull; tyres
// that held more (the old curve peaked at 3.1 g) rolled it in the turn instead of
// letting it run wide.
TEST_F(OneCar, AtFullLockTheTyresSlideBeforeTheLorryTips) {
  constexpr float kStabilityG = 1.6f / 1.0f;
  for (float v0 : {12.0f, 18.0f, 24.0f, 30.0f}) {
    TearDown();
    SetUp();
    Frames(0.5f);
    RollAt(v0);
    car_.steer = 0.55f;
    float heel = 0.0f, pull = 0.0f;
    for (int f = static_cast<int>(6.0f / kFrame); f > 0; --f) {
      car_.throttle = ClampFloat((v0 - car_.speed) * 0.5f, 0.0f, 1.0f);
      Frame();
      heel = std::fmax(heel, std::acos(std::fmin(car_.body->GetRotationMatrix().col[1].y, 1.0f)));
      // The sideways pull of the turn: speed times the rate the path turns.
      const neVector3 v = car_.body->GetVelocity();
      const float yawRate = car_.body->GetAngularVelocity().y;
      pull = std::fmax(pull, std::fabs(std::sqrt(v.x * v.x + v.z * v.z) * yawRate) / 9.8f);
    }
    EXPECT_LT(heel, 0.35f) << "at " << v0 << " units/s the lorry heeled over";
    EXPECT_LT(pull, 0.8f * kStabilityG) << "at " << v0 << " units/s the tyres held the lorry past its tipping pull";
    EXPECT_GT(pull, 0.3f) << "at " << v0 << " units/s the tyres barely turned the lorry";
  }
}

TEST_F(OneCar, TheBrakePedalReversesAtAStandstillAndBacksUp) {
  Frames(1.0f);
  car_.brake = 1.0f;
  Frames(0.5f);
  EXPECT_EQ(car_.gear, 0) << "from neutral the brake only brakes";
  car_.brake = 0.0f;
  car_.throttle = 1.0f;
  Frames(0.2f);
  car_.throttle = 0.0f;
  car_.brake = 1.0f;
  // The shift into first holds every decision for 100 ticks; then, stopped, reverse.
  Frames(1.5f);
  EXPECT_EQ(car_.gear, -1);
  EXPECT_EQ(car_.reverseLamp, 1.0f);
  EXPECT_EQ(car_.brakeLamp, 0.0f) << "in automatic reverse the brake pedal is the throttle";
  Frames(6.0f);
  EXPECT_LT(Forward(), -5.0f);
  EXPECT_GE(Forward(), -9.5f) << "backing up is cut above 8";
  car_.manualGearbox = 1;
  Frame();
  EXPECT_EQ(car_.brakeLamp, 1.0f) << "with the manual gearbox the brake is a brake";
  car_.manualGearbox = 0;
  car_.brake = 0.0f;
  car_.throttle = 1.0f;
  Frames(0.5f);
  EXPECT_EQ(car_.gear, 1) << "the throttle alone pulls forward again";
}

TEST_F(OneCar, TheCountdownHoldsTheClutchOpen) {
  RaceStatus.CountdownRunning.store(1);
  car_.throttle = 1.0f;
  car_.gear = 1;
  Frames(2.0f);
  EXPECT_LT(car_.clutch, 0.01f) << "reopened every substep";
  EXPECT_EQ(car_.gear, 1);
  EXPECT_LT(car_.body->GetVelocity().Length(), 0.05f);
  EXPECT_GT(car_.rpm, 750.0f) << "the engine revs on the spot";
  RaceStatus.CountdownRunning.store(0);
}

TEST_F(OneCar, GrassUnderTheWheelsIsHeardAsGrass) {
  // Reload on a ground of the grass material.
  TearDown();
  ground_ = kMaterialCar;
  SetUp();
  Frames(1.0f);
  for (int32_t m : car_.wheelMaterial) EXPECT_EQ(m, kMaterialCar);
}

}  // namespace
