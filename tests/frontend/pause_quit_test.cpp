// The pause over a race (resume, restart, leave) and the quit confirmation.
#include <gtest/gtest.h>

#include "app/career.h"
#include "app/controls.h"
#include "app/frame.h"
#include "app/handshake.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/sound.h"
#include "frontend/screens.h"
#include "gfx/renderer.h"
#include "platform/vk.h"
#include "tests/frontend/frontend_support.h"

namespace {

using namespace fetest;
using platform::kVkEscape;
using platform::kVkReturn;

// Each test starts on the pause screen in race mode 3. The update and render toggles start out of
// step, so a restart can be checked for bringing them back into step.
class PauseQuitPause : public FrontendGlTest {
 protected:
  PauseQuitPause() : FrontendGlTest(kScreenPause) {}
  void SetUp() override {
    FrontendGlTest::SetUp();
    // When the GL fixture skips, the globals are left untouched.
    if (IsSkipped()) return;
    Career.RaceMode = 3;
    Handshake.UpdateToggle.store(1);
    Handshake.RenderToggle.store(0);
  }
  // Each tap holds the key for exactly one frame, then lets it go, so that frame is the only one
  // in which the pause can act on it.
  void Tap(int vk) {
    Press(vk);
    Frame();
    Release(vk);
    ReleaseLatchWhenIdle();
  }
};

TEST_F(PauseQuitPause, TheButtonsDoNothingWhileARestartOrAnExitIsUnderWay) {
  // The loader in the track-load stage stands for a restart under way. Esc, '1' and '2' must then
  // change neither the screen nor the loader stage, and must not click.
  Handshake.LoaderStage.store(kStageLoadTrack);
  for (int vk : {int(kVkEscape), int('1'), int('2')}) Tap(vk);
  EXPECT_EQ(TargetScreen.load(), kScreenPause);
  EXPECT_EQ(Handshake.LoaderStage.load(), kStageLoadTrack);
  EXPECT_EQ(Plays(MenuClickSound), 0u);
  Frames(7);
  EXPECT_NEAR(LoadingBoxAlpha, 0.2f, 1e-4f) << "the box shows while the loader works";
  // The unload stage stands for an exit under way, and '1' must still leave it alone.
  Handshake.LoaderStage.store(kStageUnloadTrack);
  Tap('1');
  EXPECT_EQ(Handshake.LoaderStage.load(), kStageUnloadTrack);
  // Once the loader reports the menus loaded, the loading box hides at once rather than fading
  // out.
  Handshake.LoaderStage.store(kStageMenuLoaded);
  Frame();
  EXPECT_EQ(LoadingBoxAlpha, 0.0f);
}

TEST_F(PauseQuitPause, EscapeResumesTheRace) {
  // With music on, resuming plays the race music once more. It also plays one click and one change
  // sound.
  Settings.music = 1;
  const unsigned music = MusicSource.playCount;
  Tap(kVkEscape);
  EXPECT_EQ(TargetScreen.load(), kScreenRace);
  EXPECT_EQ(MusicSource.playCount, music + 1) << "the race music again";
  EXPECT_EQ(Plays(MenuClickSound), 1u);
  EXPECT_EQ(Plays(MenuChangeSound), 1u);
  EXPECT_TRUE(FramesUntilCurrent(kScreenRace, 80));
}

// Esc with the accelerator and Left held, every key let go on the pause, RACE: the race
// goes on with the pedals up and the wheel centred, in the gear, camera and look it had;
// a key held at RACE acts from there.
TEST_F(PauseQuitPause, TheRaceResumesWithWhatTheKeysHoldNowInItsGearCameraAndLook) {
  LeaveRaceControlsHeld();
  Tap(kVkEscape);
  ASSERT_TRUE(FramesUntilCurrent(kScreenRace, 80));
  // Keys held into the pause count as let go when the race resumes. A second mapping of the input
  // still takes none of them.
  ExpectNextUpdateTakes(0.0f, 0.0f, 3, 2, 3);
  MapDriverInput();
  ExpectNextUpdateTakes(0.0f, 0.0f, 3, 2, 3);

  SettleOn(kScreenPause);
  LeaveRaceControlsHeld();
  Press(platform::kVkLeft);
  Tap(kVkEscape);
  ASSERT_TRUE(FramesUntilCurrent(kScreenRace, 80));
  // One render tick gives Left a single step of steering from the centre, so steer lands above 0
  // but below 0.1.
  FrameTiming.RenderTicks = 1.0f;
  MapDriverInput();
  TakeDriverControls();
  EXPECT_GT(RaceControls.steer, 0.0f) << "Left held at RACE steers";
  EXPECT_LT(RaceControls.steer, 0.1f) << "from the centre, not from where Esc left it";
  EXPECT_FLOAT_EQ(RaceControls.accelerator, 0.0f);
  Release(platform::kVkLeft);
}

// A restart starts afresh: pedals up, wheel centred, the view ahead and neutral, in the
// camera last chosen.
TEST_F(PauseQuitPause, ARestartReturnsToTheRaceWithoutTheLoadingScreenOrAFade) {
  LeaveRaceControlsHeld();
  // '1' only asks the loader for the track, and the screen stays on the pause until the loader
  // reports the track loaded.
  Tap('1');
  EXPECT_EQ(Handshake.LoaderStage.load(), kStageLoadTrack);
  EXPECT_EQ(Plays(MenuClickSound), 1u);
  EXPECT_EQ(TargetScreen.load(), kScreenPause);
  Frames(5);
  Handshake.LoaderStage.store(kStageTrackLoaded);
  Frame();
  EXPECT_EQ(CurrentScreen.load(), kScreenRace);
  EXPECT_EQ(TargetScreen.load(), kScreenRace);
  EXPECT_EQ(ScreenFade, 0.0f);
  EXPECT_EQ(Handshake.LoaderStage.load(), kStageMenuLoaded);
  EXPECT_EQ(Handshake.UpdateToggle.load(), Handshake.RenderToggle.load()) << "the first update in step";
  EXPECT_EQ(Plays(RaceLoadSound), 0u);
  // Unlike a resume, the gear and look return to 0 while the camera keeps 2.
  ExpectNextUpdateTakes(0.0f, 0.0f, 0, 2, 0);
}

TEST_F(PauseQuitPause, ExitReturnsToTheMenuOfTheRaceModeOnTheNextFrame) {
  // Each race mode maps to the menu an exit returns to, and each case settles on the pause again
  // before exiting.
  const struct {
    int mode, screen;
  } cases[] = {{3, kScreenQuickStart}, {1, kScreenCareerHub}, {2, kScreenMainMenu}};
  for (const auto& c : cases) {
    Career.RaceMode = c.mode;
    SettleOn(kScreenPause);
    EntrySelection = 3;
    Tap('2');
    ASSERT_EQ(Handshake.LoaderStage.load(), kStageUnloadTrack);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    LoaderAnswersUnload(c.screen);
  }
}

TEST_F(PauseQuitPause, ThePauseHidesTheRacePicture) {
  // The race picture is painted solid red. The sampled pixel reading near grey shows the pause
  // covers it.
  FillRectTexture(Renderer.targets.SceneTextures[0], kScreenW, kScreenH, 250, 0, 0);
  Frame();
  const FramePicture frame = LastFrame();
  const uint8_t* p = frame.At(-150.0f, 60.0f);
  EXPECT_NEAR(p[0], 133, 3);
  EXPECT_NEAR(p[1], 128, 3);
  EXPECT_NEAR(p[2], 122, 3);
  const DrawnText* pause = FindLastText("PAUSE");
  ASSERT_NE(pause, nullptr);
  EXPECT_FLOAT_EQ(pause->y, 0.0f);
}

class PauseQuitConfirm : public FrontendGlTest {
 protected:
  void SetUp() override {
    FrontendGlTest::SetUp();
    if (IsSkipped()) return;
    SettleOn(kScreenQuitConfirm);
  }
};

TEST_F(PauseQuitConfirm, EscapeAnswersNo) {
  // Esc on the quit question returns to the main menu, resets the selection from 2 to 0 and raises
  // no quit request.
  EntrySelection = 2;
  Press(kVkEscape);
  Frame();
  EXPECT_EQ(TargetScreen.load(), kScreenMainMenu);
  EXPECT_EQ(EntrySelection, 0);
  EXPECT_EQ(Handshake.QuitRequest.load(), 0);
  const DrawnText* question = FindLastText("You are really want to quit?");
  ASSERT_NE(question, nullptr);
  EXPECT_FLOAT_EQ(question->y, 40.0f);
  EXPECT_EQ(question->colour, 0);
  EXPECT_NE(FindLastText("EXIT"), nullptr);
}

TEST_F(PauseQuitConfirm, EnterAnswersYesWithoutASound) {
  // Enter raises the quit request without a click or change sound.
  Press(kVkReturn);
  Frame();
  EXPECT_EQ(Handshake.QuitRequest.load(), 1);
  EXPECT_EQ(Plays(MenuClickSound), 0u);
  EXPECT_EQ(Plays(MenuChangeSound), 0u);
}

}  // namespace
