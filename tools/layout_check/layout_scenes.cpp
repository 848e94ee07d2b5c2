/*
 * Sets the game's global state so each menu page can be drawn at its widest or most crowded, for a
 * layout check. ResetGameState puts settings, career, input, loader stage and race cars back to a
 * known base while keeping the window size. Scenes pairs each page name with its screen and a
 * setup function that overwrites parts of that base. The setups write only the fields they change,
 * so everything else a page shows comes from the last ResetGameState. WideCareer and Results are
 * shared by several setups.
 */
#include "tools/layout_check/layout_scenes.h"

#include <cstring>

#include "app/career.h"
#include "app/controls.h"
#include "app/frame.h"
#include "app/handshake.h"
#include "app/input.h"
#include "app/settings.h"
#include "frontend/screen_blocks.h"
#include "frontend/screens.h"
#include "gfx/text.h"
#include "race/car.h"
#include "race/car_content.h"
#include "race/car_setup.h"

namespace layout {

namespace {

// The car whose name, with its number, is widest by the menus' font widths: every page
// that names a car (the results table's four rows among them) is judged with it.
int WidestCar() {
  // The loop starts from model 0 and measures each name against the current best with a strict
  // greater-than, so a tie keeps the lower index.
  int best = 0;
  for (int i = 1; i < kCarModels; ++i)
    if (MeasureText(1, 1.0f, "%s", CarName(i)) > MeasureText(1, 1.0f, "%s", CarName(best))) best = i;
  return best;
}

// Binding codes of every name the controls page can print: the keys with names, the
// letters, the joystick's four forms of twelve controls and its buttons.
std::vector<int> BindingCodes() {
  std::vector<int> codes = {-1, 16, 17, 32, 186, 188, 190, 191, 219, 221, 222, 37, 38, 39, 40};
  for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
  // Joystick codes are 1000 + 100 * form + k, so the four forms give 1000–1011, 1100–1111,
  // 1200–1211 and 1300–1311.
  for (int form = 0; form < 4; ++form)
    for (int k = 0; k < 12; ++k) codes.push_back(1000 + 100 * form + k);
  for (int b = 1012; b <= 1043; ++b) codes.push_back(b);
  return codes;
}

int WidestBinding(bool joystick) {
  // If no name measures wider than zero, this default comes back: 1000 for the joystick, 38 for
  // the keys.
  int best = joystick ? 1000 : 38;
  float widest = 0.0f;
  for (int code : BindingCodes()) {
    // The split is by code >= 1000, so -1 counts among the key codes.
    if ((code >= 1000) != joystick) continue;
    char text[32];
    BindingText(code, text, sizeof text);
    // Binding names are measured at scale 0.75, where car names are measured at 1.0.
    const float w = MeasureText(1, 0.75f, "%s", text);
    if (w > widest) {
      widest = w;
      best = code;
    }
  }
  return best;
}

void AllBindings(int code) {
  // All 30 slots get the same code, both the shown copy and the settings, so every row of the
  // controls page prints the widest name.
  for (int i = 0; i < 30; ++i) {
    ShownBindings[i] = code;
    Settings.bindings.slot[i] = code;
  }
}

void WideCareer() {
  Career.Cash = 9999999.0f;
  Career.Rating = 88;
  Career.Points = 9999.0f;
  // Seven of the widest capitals: Ж Щ Ш Ю М Ф Ы.
  const char name[] = "\xC6\xD9\xD8\xDE\xCC\xD4\xDB";
  // The buffer is cleared first so no tail of an earlier name stays past the seven bytes copied.
  std::memset(Career.PlayerName, 0, sizeof Career.PlayerName);
  std::memcpy(Career.PlayerName, name, 7);
  Career.PlayerNameLength = 7;
  Career.CareerCar = WidestCar();
  Career.ShopCarLimit = kCarModels - 1;
  for (int r = 0; r < kCareerRaces; ++r) {
    // Best places cycle 1, 2, 3 over the races: race 4 gets 1 + 4 % 3 = 2.
    Career.RaceBestPlace[r] = 1 + r % 3;
    Career.RaceWins[r] = 88;
    Career.RaceAttempts[r] = 88;
    Career.RaceBestLapMinutes[r] = 88;
    Career.RaceBestLapSeconds[r] = 58;
    Career.RaceBestLapHundredths[r] = 88;
  }
  // This runs after CareerCar is set, so the live car setup follows the widest car.
  LoadCarSetupFromCareer();
}

void Results(int place) {
  const int car = WidestCar();
  for (int i = 0; i < kRaceCarCount; ++i) {
    // Progress falls by one per car (100, 99, 98, ...), so index order is standing order.
    RaceCars[i].progress = 100.0f - static_cast<float>(i);
    RaceCars[i].modelIndex = car;
    RaceCars[i].raceTime = RaceClock{88, 58, 88.0f};
    RaceCars[i].bestLap = RaceClock{88, 58, 88.0f};
  }
  // The player (car 0) stands in the row of its place: the opponents above it crossed
  // the line before it, the others were still driving.
  RaceCars[0].place = place;
  // With place 3, cars 1 and 2 are marked as finished before the player and the rest are not.
  for (int i = 1; i < kRaceCarCount; ++i) RaceCars[i].finishedBeforePlayer = i < place ? 1 : 0;
}

void MainMenu() {}
void Hub() { WideCareer(); }
void Shop() {
  WideCareer();
  EntrySelection = WidestCar();
}
void Packages() {
  WideCareer();
  EntrySelection = 5;
}
void Graphics() {
  PendingGraphics.displayMode = 9;
  PendingGraphics.antiAliasing = 16;
  PendingGraphics.apply = 1;
  Settings.sightRange = 1;
  Settings.shadowDetail = 3;
  Settings.textureFiltering = 1;
}
void Audio() {
  Settings.sound = 0;
  Settings.music = 0;
  Settings.eax = 0;
}
void ControlsKeys() {
  Settings.transmission = 0;
  AllBindings(WidestBinding(false));
}
void ControlsJoystick() {
  Settings.transmission = 0;
  AllBindings(WidestBinding(true));
}
void ControlsCapture() {
  // Both capture scenes start from the joystick bindings and then open capture; the left one is at
  // row 3, column 0, and the right one at row 9, column 1.
  ControlsJoystick();
  BindingCaptureActive = 1;
  OptionRow = 3;
  BindingColumn = 0;
}
void ControlsCaptureRight() {
  ControlsJoystick();
  BindingCaptureActive = 1;
  OptionRow = 9;
  BindingColumn = 1;
}
void EnterName() { WideCareer(); }
void Bracket() {
  WideCareer();
  Career.BracketPosition = 2;
  Career.BracketUnlocked = 0;
}
template <int kStage>
void SelectRace() {
  WideCareer();
  Career.BracketPosition = kStage;
  Career.ChampionshipRace = 1;
  Career.RaceMode = 1;
}
void QuickStart() {
  Career.RaceMode = 3;
  Career.QuickRaceCar = WidestCar();
  Career.QuickRaceNumber = 3;  // the longest region name
  ApplyCarPreset(Career.QuickRaceCar);
  LoadCar(0);
}
void Loading() { Handshake.LoaderStage.store(kStageLoadTrack); }
template <int kPlace>
void Finish() {
  Results(kPlace);
  Handshake.LoaderStage.store(kStageUnloadTrack);
}
template <int kPlace>
void ResultsPage() {
  Career.RaceMode = 1;
  Results(kPlace);
}
void Pause() { Career.RaceMode = 1; }
void Intro() {
  IntroClock.store(12.0f);
  // The prompt's pulse at its brightest.
  PromptClock = 0.2094f;
}

}  // namespace

void ResetGameState() {
  // The window's size stays: the pages lay out on the virtual screen it gives.
  const GameSettings window = Settings;
  Settings = DefaultSettings();
  Settings.screenWidth = window.screenWidth;
  Settings.screenHeight = window.screenHeight;
  Settings.sound = 0;
  Settings.music = 0;
  // The career is zeroed byte by byte before ResetCareerFields sets its own values.
  std::memset(&Career, 0, sizeof Career);
  ResetCareerFields();
  LoadCarSetupFromCareer();
  LoadedCarType[0].store(LiveCarSetup.modelIndex);
  CarReloadPending = 0;
  CarSwapFade = 0.0f;
  Input = InputState();
  ClearKeyStates();
  // The pointer far off every widget: a hovered label takes another colour.
  Input.CursorPoint.x = -2000;
  Input.CursorPoint.y = -2000;
  Handshake.LoaderStage.store(kStageMenuLoaded);
  Handshake.WorldHandover.store(0);
  EntrySelection = SelectedItem = 0;
  LoadingBoxAlpha = 0.0f;
  BindingCaptureActive = 0;
  OptionRow = 0;
  BindingColumn = 0;
  // The shown bindings start equal to the default slots; AllBindings later overwrites both
  // together.
  for (int i = 0; i < 30; ++i) ShownBindings[i] = Settings.bindings.slot[i];
  PendingGraphics = PendingGraphicsState();
  PendingGraphics.displayMode = Settings.displayMode;
  // The cars are spaced three units of progress apart, with places 1, 2, 3, ... in index order.
  for (int i = 0; i < kRaceCarCount; ++i) {
    RaceCars[i].progress = 100.0f - 3.0f * static_cast<float>(i);
    RaceCars[i].modelIndex = i;
    RaceCars[i].place = i + 1;
  }
}

const std::vector<Scene>& Scenes() {
  // The list is built once, on the first call. One screen can appear in several scenes with
  // different setups, and MainMenu serves as the empty setup for pages that need none.
  static const std::vector<Scene> kScenes = {
      {"intro", kScreenIntro, Intro},
      {"main_menu", kScreenMainMenu, MainMenu},
      {"options", kScreenOptions, MainMenu},
      {"graphics", kScreenGraphics, Graphics},
      {"audio", kScreenAudio, Audio},
      {"controls_keys", kScreenControls, ControlsKeys},
      {"controls_joypad", kScreenControls, ControlsJoystick},
      {"controls_capture_left", kScreenControls, ControlsCapture},
      {"controls_capture_right", kScreenControls, ControlsCaptureRight},
      {"quit", kScreenQuitConfirm, MainMenu},
      {"quick_start", kScreenQuickStart, QuickStart},
      {"career_menu", kScreenCareerMenu, MainMenu},
      {"new_career", kScreenNewCareer, MainMenu},
      {"enter_name", kScreenEnterName, EnterName},
      {"career_hub", kScreenCareerHub, Hub},
      {"engine_packages", kScreenEnginePackages, Packages},
      {"car_shop", kScreenCarShop, Shop},
      {"competitions", kScreenChampionship, Bracket},
      {"select_race_quarterfinal", kScreenSelectRace, SelectRace<2>},
      {"select_race_semifinal", kScreenSelectRace, SelectRace<4>},
      {"select_race_final", kScreenSelectRace, SelectRace<5>},
      {"race_loading", kScreenRaceLoading, Loading},
      {"finish_1", kScreenFinish, Finish<1>},
      {"finish_4", kScreenFinish, Finish<4>},
      {"results_1", kScreenResults, ResultsPage<1>},
      {"results_2", kScreenResults, ResultsPage<2>},
      {"results_3", kScreenResults, ResultsPage<3>},
      {"results_4", kScreenResults, ResultsPage<4>},
      {"pause", kScreenPause, Pause},
  };
  return kScenes;
}

}  // namespace layout
