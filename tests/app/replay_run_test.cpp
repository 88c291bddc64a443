// The game played headless from a recorded input script: the battle's outcome and
// backup bytes are the same on every run and match the recorded ones, and the
// pictures of the chosen frames match their references. QUENLOW_UPDATE_GOLDEN=1
// records the results and pictures again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d/pixels.h"
#include "tests/app/game_program_fixture.h"
#include "tests/graphics/golden.h"

namespace replay_run_test {

using game_program_test::GameProgramTest;
namespace d3d = platform::d3d;

// The script's pictures, compared at a quarter of the screen's size: enough to see
// the floor, the characters and the panels, small enough to keep as references.
constexpr const char* kShots[] = {"replay_a.png", "replay_b.png", "replay_c.png"};
constexpr uint32_t kShotWidth = 320, kShotHeight = 180;

std::string Fixture(const std::string& name) {
    return std::string(QUENLOW_GRAPHICS_FIXTURES) + "/" + name;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool Updating() {
    const char* update = std::getenv("QUENLOW_UPDATE_GOLDEN");
    return update && *update == '1';
}

// The results must be byte for byte the recorded ones.
void ExpectRecorded(const std::string& actual_path, const std::string& name) {
    const std::string actual = ReadBytes(actual_path);
    if (Updating()) {
        std::ofstream(Fixture(name), std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, ReadBytes(Fixture(name))) << name << " differs from the recorded one";
}

// The lines are in the log, in this order.
void ExpectLinesInOrder(const std::string& log, std::initializer_list<const char*> lines) {
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " is missing or out of order:\n" << log;
        at = found;
    }
}

// A picture of the run at the size of the references.
d3d::ArgbImage LoadShot(const std::string& path) {
    return d3d::ResampleArgb(game_program_test::LoadPng(path), kShotWidth, kShotHeight, d3d::imgfilter::kBox);
}

// A part of a picture as the game drew it (x, y, w, h in its pixels), for what is
// too small to judge at a quarter of the size.
d3d::ArgbImage CropShot(const std::string& path, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    return graphics_test::Crop(game_program_test::LoadPng(path), x, y, w, h);
}

// The relative luminance of a colour's sRGB bytes, as the contrast of text is judged.
double Luminance(uint32_t argb) {
    auto channel = [](uint32_t byte) {
        const double c = static_cast<double>(byte & 0xFFu) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
}

double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of the part of a picture with the highest luminance.
uint32_t Lightest(const d3d::ArgbImage& picture) {
    uint32_t found = 0;
    for (uint32_t p : picture.pixels)
        if (Luminance(p) > Luminance(found)) found = p;
    return found;
}

class ReplayRunTest : public GameProgramTest {
protected:
    // The pictures are compared at a quarter of the game's own size: played at half
    // its size, a sanitized run costs a third of the full one, and shows as much.
    void SetUp() override {
        GameProgramTest::SetUp();
        SetDword("ScreenWidth", 640);
        SetDword("ScreenHeight", 360);
    }
    // Plays the recorded script into the sandbox folder `out`; the exit status.
    std::optional<int> Play(const std::string& out) {
        const std::string dir = sandbox_.root() + out;
        sandbox_.WriteFile(out + "/.keep", "");
        return Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("replay.txt")}, {"QUENLOW_REPLAY_OUT", dir}}));
    }
    // Plays a recorded script into the sandbox folder `out` and compares its pictures.
    // `env` adds the sample's switches.
    void PlayAndCompare(const char* script, const std::string& out, std::initializer_list<const char*> shots,
                        std::map<std::string, std::string> env = {}) {
        sandbox_.WriteFile(out + "/.keep", "");
        env["QUENLOW_REPLAY"] = Fixture(script);
        env["QUENLOW_REPLAY_OUT"] = sandbox_.root() + out;
        // The run ends at its last picture, unless the test looks at what follows it.
        env.try_emplace("QUENLOW_REPLAY_LAST_SHOT", shots.end()[-1]);
        ASSERT_EQ(Wait(Start(0, env)), std::optional<int>(0)) << Stderr();
        for (const char* shot : shots) {
            const d3d::ArgbImage image = LoadShot(sandbox_.root() + out + "/" + shot);
            ASSERT_EQ(image.width, kShotWidth) << shot << " was not written";
            EXPECT_TRUE(graphics_test::MatchesGolden(image, shot, 24, kShotWidth * kShotHeight / 100));
        }
    }
};

TEST_F(ReplayRunTest, TheSameScriptGivesTheRecordedBattleAndPictures) {
    // A run that strays from the recording (a draw or a frame that depends on more than
    // the script) shows in the recorded outcome and backup, so one play is enough.
    ASSERT_EQ(Play("first"), std::optional<int>(0)) << Stderr();
    for (const char* result : {"outcome.txt", "battle.bin"})
        ExpectRecorded(sandbox_.root() + "first/" + result, std::string("replay_") + result);
    for (const char* shot : kShots) {
        const d3d::ArgbImage image = LoadShot(sandbox_.root() + "first/" + shot);
        ASSERT_EQ(image.width, kShotWidth) << shot << " was not written";
        EXPECT_TRUE(graphics_test::MatchesGolden(image, shot, 24, kShotWidth * kShotHeight / 100));
    }
}

// The menu key opens the camp over the running dungeon and Escape closes it again.
TEST_F(ReplayRunTest, TheMenuKeyOpensTheCampOverTheDungeonAndEscapeClosesIt) {
    PlayAndCompare("camp_replay.txt", "camp", {"camp_a.png", "camp_b.png", "camp_c.png"});
}

// F6 opens the system menu over the opening and over the dungeon; Escape closes it.
// The camp's skill list casts Aya's whirlwind as her turn; the shortcut key 1 opens
// the shortcut list with the herb and the whirlwind on keys 1 and 2.
TEST_F(ReplayRunTest, TheSkillListCastsTheWhirlwindAndKeyOneOpensTheShortcutList) {
    PlayAndCompare("skill_replay.txt", "skill", {"skill_a.png", "skill_b.png", "skill_c.png", "skill_d.png"});
}

// Full screen on a 4:3 screen, with a 1024 x 768 back buffer: the camp's shop and the
// dungeon's skill list stand in the picture between black bars as they do at
// 1280 x 720, their headings, names, prices and costs whole and apart.
TEST_F(ReplayRunTest, InFullScreenOnAFourByThreeScreenTheCampsWindowsKeepTheirLayout) {
    SetDword("ScreenWidth", 1024);
    SetDword("ScreenHeight", 768);
    SetDword("Fullscreen", 1);
    const struct {
        const char* script;
        std::map<std::string, std::string> env;
        const char *shot, *golden;
        uint32_t x, y, w, h;  // a part worth comparing at the game's own pixels
        const char* part;
    } cases[] = {
        {"shop_replay.txt",
         {{"QUENLOW_SAMPLE_SHOP", "1"}, {"QUENLOW_SAMPLE_VISIT", "1"}},
         "shop_a.png",
         "shop_a_1024x768.png",
         280,
         192,
         390,
         110,
         "shop_goods_1024x768.png"},
        {"skill_replay.txt",
         {},
         "skill_a.png",
         "skill_a_1024x768.png",
         200,
         192,
         152,
         156,
         "skill_list_1024x768.png"},
    };
    for (const auto& c : cases) {
        const std::string out = std::string("four_by_three_") + c.shot;
        sandbox_.WriteFile(out + "/.keep", "");
        std::map<std::string, std::string> env = c.env;
        env["QUENLOW_REPLAY"] = Fixture(c.script);
        env["QUENLOW_REPLAY_OUT"] = sandbox_.root() + out;
        env["QUENLOW_REPLAY_LAST_SHOT"] = c.shot;
        ASSERT_EQ(Wait(Start(0, env)), std::optional<int>(0)) << Stderr();
        EXPECT_NE(sandbox_.ReadFile(game_program_test::kLog).find("Changed fullscreen mode: 1024x768"),
                  std::string::npos)
            << c.script;
        const d3d::ArgbImage whole = game_program_test::LoadPng(sandbox_.root() + out + "/" + c.shot);
        ASSERT_EQ(whole.width, 1024u) << c.shot << " was not written";
        const d3d::ArgbImage quarter = d3d::ResampleArgb(whole, 256, 192, d3d::imgfilter::kBox);
        EXPECT_TRUE(graphics_test::MatchesGolden(quarter, c.golden, 24, 256 * 192 / 100));
        EXPECT_TRUE(
            graphics_test::MatchesGolden(graphics_test::Crop(whole, c.x, c.y, c.w, c.h), c.part, 24, 60));
    }
}

TEST_F(ReplayRunTest, F6OpensTheSystemMenuOverTheOpeningAndTheDungeon) {
    PlayAndCompare("system_menu_replay.txt", "menu",
                   {"system_menu_a.png", "system_menu_b.png", "system_menu_c.png"});
}

// Every line in the log, in this order.
void ExpectInOrder(const std::string& log, std::initializer_list<const char*> lines) {
    size_t from = 0;
    for (const char* line : lines) {
        const size_t at = log.find(line, from);
        ASSERT_NE(at, std::string::npos) << "\"" << line << "\" missing or out of order in\n" << log;
        from = at;
    }
}

// With QUENLOW_SAMPLE_FIELD=1 a replay answers the opening's choice (the lantern; the
// choice is a framed window over the scene) and walks the glade: the picture shows the heroine and the
// glowing path to the exit; reaching it goes on to the cave mouth, where the remembered answer gives Ruri her
// line, and into the dungeon.
TEST_F(ReplayRunTest, TheOpeningsChoiceLeadsThroughTheGladeToTheCaveMouth) {
    // Played to its end: the log after its pictures is checked too.
    PlayAndCompare("field_replay.txt", "field", {"choice_a.png", "field_a.png"},
                   {{"QUENLOW_SAMPLE_FIELD", "1"}, {"QUENLOW_REPLAY_LAST_SHOT", ""}});
    ExpectInOrder(sandbox_.ReadFile(game_program_test::kLog),
                  {"trial: stage opening", "trial: the choice was 2", "trial: stage field",
                   "trial: the field walk reached the exit", "trial: Ruri lights the lantern",
                   "trial: a save point at the cave mouth", "dungeon: floor Quiet Cave 1F"});
}

// The start-up script shows the sample's title first when asked to under a replay:
// Down lights "New game"; "Settings" opens the settings sheet and comes back to the
// title, where it no longer stays lit: Up twice lights "New game" alone; "New game"
// then starts the story.
TEST_F(ReplayRunTest, TheTitleLeadsToTheOpeningWhenNewGameIsChosen) {
    sandbox_.WriteFile("title/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("title_replay.txt")},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "title"},
                             {"QUENLOW_SAMPLE_TITLE", "1"}})),
              std::optional<int>(0))
        << Stderr();
    ExpectInOrder(sandbox_.ReadFile(game_program_test::kLog),
                  {"trial: stage title", "trial: the title is shown", "title: Settings",
                   "title: the settings are closed", "title: New game", "trial: stage opening",
                   "trial: the opening scene has ended"});
    for (const char* shot : {"title_a.png", "title_b.png"}) {
        const d3d::ArgbImage image = LoadShot(sandbox_.root() + "title/" + shot);
        ASSERT_EQ(image.width, kShotWidth) << shot << " was not written";
        EXPECT_TRUE(graphics_test::MatchesGolden(image, shot, 24, kShotWidth * kShotHeight / 100));
    }
}

// The camp visit opens the rest camp before the fourth floor when asked to under a
// replay; closing it hands its result back to the script.
TEST_F(ReplayRunTest, TheStartUpScriptsRestCampClosesWithItsResultBeforeTheDungeon) {
    sandbox_.WriteFile("rest/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("rest_replay.txt")},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "rest"},
                             {"QUENLOW_SAMPLE_REST", "1"},
                             {"QUENLOW_SAMPLE_VISIT", "1"}})),
              std::optional<int>(0))
        << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    const size_t opened = log.find("trial: the rest camp opens");
    const size_t closed = log.find("trial: the rest camp closed with Result 0");
    const size_t floor = log.find("dungeon: floor Quiet Cave 4F");
    ASSERT_NE(opened, std::string::npos) << log;
    ASSERT_NE(closed, std::string::npos) << log;
    ASSERT_NE(floor, std::string::npos) << log;
    EXPECT_LT(opened, closed);
    EXPECT_LT(closed, floor);
    const d3d::ArgbImage image = LoadShot(sandbox_.root() + "rest/rest_a.png");
    ASSERT_EQ(image.width, kShotWidth) << "rest_a.png was not written";
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "rest_a.png", 24, kShotWidth * kShotHeight / 100));
}

// The camp visit's shop under a replay when asked to: the goods, a herb's quantity
// window with the money block, one herb bought; closing hands "Result" 2 (bought)
// back to the script.
TEST_F(ReplayRunTest, TheStartUpScriptsShopSellsAHerbAndHandsBackItsResult) {
    sandbox_.WriteFile("shop/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("shop_replay.txt")},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "shop"},
                             {"QUENLOW_SAMPLE_SHOP", "1"},
                             {"QUENLOW_SAMPLE_VISIT", "1"}})),
              std::optional<int>(0))
        << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    const size_t opened = log.find("trial: the shop opens");
    const size_t closed = log.find("trial: the shop closed with Result 2");
    ASSERT_NE(opened, std::string::npos) << log;
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_LT(opened, closed);
    for (const char* shot : {"shop_a.png", "shop_b.png"}) {
        const d3d::ArgbImage image = LoadShot(sandbox_.root() + "shop/" + shot);
        ASSERT_EQ(image.width, kShotWidth) << shot << " was not written";
        EXPECT_TRUE(graphics_test::MatchesGolden(image, shot, 24, kShotWidth * kShotHeight / 100));
    }
    // At the game's size: the goods' prices beside the quantity window, which stands
    // clear of them, and the status block with Aya's name, values and gear (the visit
    // reached without the first floors has her lead all the same).
    const std::string quantity = sandbox_.root() + "shop/shop_a.png";
    const d3d::ArgbImage prices = CropShot(quantity, 290, 70, 165, 60);
    ASSERT_EQ(prices.width, 165u);
    EXPECT_TRUE(graphics_test::MatchesGolden(prices, "shop_prices.png", 24, 60));
    const d3d::ArgbImage status = CropShot(quantity, 452, 88, 168, 152);
    ASSERT_EQ(status.width, 168u);
    EXPECT_TRUE(graphics_test::MatchesGolden(status, "shop_status_block.png", 24, 60));
}

// The camp visit's barn under a replay when asked to: Ruri's youkon lines and the
// distribute grid with 5 points given to her first stat, then the report; the stock
// falls by what was given.
TEST_F(ReplayRunTest, TheStartUpScriptsBarnGivesRuriYoukonFromTheStock) {
    sandbox_.WriteFile("barn/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("barn_replay.txt")},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "barn"},
                             {"QUENLOW_SAMPLE_BARN", "1"},
                             {"QUENLOW_SAMPLE_VISIT", "1"}})),
              std::optional<int>(0))
        << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    const size_t opened = log.find("trial: the barn opens");
    const size_t closed = log.find("trial: the barn closed with 35 youkon in the stock");
    ASSERT_NE(opened, std::string::npos) << log;
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_LT(opened, closed);
    for (const char* shot : {"barn_a.png", "barn_b.png"}) {
        const d3d::ArgbImage image = LoadShot(sandbox_.root() + "barn/" + shot);
        ASSERT_EQ(image.width, kShotWidth) << shot << " was not written";
        EXPECT_TRUE(graphics_test::MatchesGolden(image, shot, 24, kShotWidth * kShotHeight / 100));
    }
}

// The road's end under a replay when asked to: the closing scene's picture, stands and
// pages, the credits, and the title again.
TEST_F(ReplayRunTest, TheClosingSceneLeadsThroughTheCreditsBackToTheTitle) {
    sandbox_.WriteFile("closing/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("closing_replay.txt")},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "closing"},
                             {"QUENLOW_SAMPLE_ENDING", "1"},
                             {"QUENLOW_SAMPLE_TITLE", "1"}})),
              std::optional<int>(0))
        << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    ExpectLinesInOrder(
        log, {"trial: stage closing", "trial: the closing scene has ended", "trial: stage staffroll",
              "ending: the credits have rolled", "trial: restart", "trial: the title is shown"});
    const d3d::ArgbImage image = LoadShot(sandbox_.root() + "closing/closing_a.png");
    ASSERT_EQ(image.width, kShotWidth) << "closing_a.png was not written";
    EXPECT_TRUE(graphics_test::MatchesGolden(image, "closing_a.png", 24, kShotWidth * kShotHeight / 100));
}

// The pixels of `a` and `b` inside the rectangle (at the shots' own size) that differ
// by more than `tolerance` in a channel; every pixel when the sizes differ.
uint32_t PixelsApart(const d3d::ArgbImage& a, const d3d::ArgbImage& b, uint32_t left, uint32_t top,
                     uint32_t right, uint32_t bottom, uint32_t tolerance = 24) {
    if (a.width != b.width || a.height != b.height || right > a.width || bottom > a.height)
        return (right - left) * (bottom - top);
    uint32_t apart = 0;
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x) {
            const uint32_t p = a.pixels[y * a.width + x], q = b.pixels[y * b.width + x];
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
                if (static_cast<uint32_t>(d < 0 ? -d : d) > tolerance) {
                    ++apart;
                    break;
                }
            }
        }
    return apart;
}

// Back to the title from the first floor (the menu bar's command, answered yes), then
// "New game": the old floor is gone with its party and panels, so the glade, the cave
// mouth and the new first floor look as they did the first time, Ruri's panel and
// figure there too; the opening offers no saving until the cave mouth, as at first.
TEST_F(ReplayRunTest, BackToTheTitleFromTheDungeonANewGameStartsAsTheFirstDid) {
    sandbox_.WriteFile("back/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("back_to_title.txt")},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "back"},
                             {"QUENLOW_SAMPLE_TITLE", "1"},
                             {"QUENLOW_SAMPLE_FIELD", "1"}})),
              std::optional<int>(0))
        << Stderr();
    ExpectLinesInOrder(sandbox_.ReadFile(game_program_test::kLog),
                       {"title: New game", "trial: stage field", "dungeon: floor Quiet Cave 1F",
                        "trial: restart", "trial: the title is shown", "title: New game",
                        "trial: stage opening", "trial: stage field", "trial: Ruri lights the lantern",
                        "trial: a save point at the cave mouth", "dungeon: floor Quiet Cave 1F"});
    const auto shot = [&](const char* name) {
        return game_program_test::LoadPng(sandbox_.root() + "back/" + name);
    };
    for (const char* name : {"glade", "floor"}) {
        const d3d::ArgbImage first = shot((std::string(name) + "_first.png").c_str());
        const d3d::ArgbImage again = shot((std::string(name) + "_again.png").c_str());
        ASSERT_GT(first.width, 0u) << name << " was not shot";
        EXPECT_LE(PixelsApart(first, again, 0, 0, first.width, first.height),
                  first.width * first.height / 1000)
            << name << " differs from the first start's";
    }
    // The window's SAVE and QSAVE buttons, grey in the opening as at the first start.
    const d3d::ArgbImage text_first = shot("text_first.png"), text_again = shot("text_again.png");
    ASSERT_EQ(text_first.width, 640u);
    EXPECT_EQ(PixelsApart(text_first, text_again, 496, 346, 566, 360), 0u)
        << "the opening's save buttons differ from the first start's";
    for (const auto& [name, golden] :
         {std::pair{"glade_again.png", "field_a.png"}, std::pair{"cave_again.png", "back_cave.png"},
          std::pair{"floor_again.png", "back_floor.png"}}) {
        const d3d::ArgbImage image = LoadShot(sandbox_.root() + "back/" + name);
        ASSERT_EQ(image.width, kShotWidth) << name << " was not written";
        EXPECT_TRUE(graphics_test::MatchesGolden(image, golden, 24, kShotWidth * kShotHeight / 100)) << name;
    }
}

// The whole game as a player meets it, from the title to the title again, played by
// one script (road_replay.txt): every stage in its order, the pictures of the title,
// a typed page, the glade, a floor with its panels, the shop, the save screen and the
// credits, the camp's save and the quick save written, and the same outcome as every
// earlier run. Then a second run starts at the title and loads the camp's save from
// "Continue": the cave goes on at the fourth floor, where the first run's load ended.
TEST_F(ReplayRunTest, TheWholeRoadFromTheTitleToTheTitleAndTheCampsSaveLoadedBack) {
    // At the game's own size, as the docs' whole-road command plays it: the title after
    // the credits moves its light from the item lit under the pointer, or onto its first
    // item when none is, wherever the road left the pointer, so its "Continue" opens the
    // load screen at any size.
    SetDword("ScreenWidth", 1280);
    SetDword("ScreenHeight", 720);
    const std::map<std::string, std::string> road = {
        {"QUENLOW_SAMPLE_TITLE", "1"}, {"QUENLOW_SAMPLE_FIELD", "1"}, {"QUENLOW_SAMPLE_STAIRS", "1"},
        {"QUENLOW_SAMPLE_SHOP", "1"},  {"QUENLOW_SAMPLE_GEAR", "1"},  {"QUENLOW_SAMPLE_BARN", "1"},
        {"QUENLOW_SAMPLE_REST", "1"}};
    std::map<std::string, std::string> env = road;
    env["QUENLOW_REPLAY"] = Fixture("road_replay.txt");
    env["QUENLOW_REPLAY_OUT"] = sandbox_.root() + "road";
    sandbox_.WriteFile("road/.keep", "");
    // A replay that loses its way names its stage on stderr.
    ASSERT_EQ(Wait(Start(0, env)), std::optional<int>(0)) << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    // The script's stages as it met them, and the game's own lines in their order.
    std::vector<std::string> stages;
    for (size_t at = log.find("Replay: stage "); at != std::string::npos;
         at = log.find("Replay: stage ", at + 1)) {
        const size_t from = at + 14;
        stages.push_back(log.substr(from, log.find(' ', from) - from));
    }
    EXPECT_EQ(stages,
              (std::vector<std::string>{"title", "opening", "field",     "cave_mouth",  "1F",   "2F",    "3F",
                                        "shop",  "storage", "barn",      "refinery",    "rest", "saved", "4F",
                                        "5F",    "closing", "staffroll", "title_again", "load", "loaded"}));
    ExpectLinesInOrder(log, {"trial: stage title",
                             "title: New game",
                             "trial: stage opening",
                             "trial: the choice was 2",
                             "trial: stage field",
                             "trial: the field walk reached the exit",
                             "trial: Ruri lights the lantern",
                             "trial: stage dungeon",
                             "dungeon: floor Quiet Cave 1F",
                             "dungeon: floor Quiet Cave 3F",
                             "dungeon: up to the camp before the fourth floor",
                             "trial: stage camp",
                             "trial: the shop closed with Result 2",
                             "trial: the rest camp closed with Result 1",
                             "trial: the camp's save is told",
                             "dungeon: floor Quiet Cave 4F",
                             "dungeon: the goblin chief guards the last floor",
                             "dungeon: floor Quiet Cave 5F",
                             "dungeon: the cave is cleared",
                             "trial: stage closing",
                             "trial: stage staffroll",
                             "ending: the credits have rolled",
                             "trial: stage title",
                             "title: Continue",
                             "trial: the camp's save goes on into the cave",
                             "dungeon: floor Quiet Cave 4F"});
    for (const char* slot : {"save101.dat", "save001.dat"})
        EXPECT_TRUE(sandbox_.Exists(std::string("documents/HalvessaWorks/ostralim_20_trial/save/") + slot))
            << slot << " was not written";
    for (const char* shot : {"road_title.png", "road_text.png", "road_field.png", "road_battle.png",
                             "road_camp.png", "road_save.png", "road_staffroll.png"}) {
        const d3d::ArgbImage image = LoadShot(sandbox_.root() + "road/" + shot);
        ASSERT_EQ(image.width, kShotWidth) << shot << " was not written";
        EXPECT_TRUE(graphics_test::MatchesGolden(image, shot, 24, kShotWidth * kShotHeight / 100));
    }
    // The same script gives the same game on every run: the recorded outcome and backup.
    ExpectRecorded(sandbox_.root() + "road/outcome.txt", "road_outcome.txt");
    ExpectRecorded(sandbox_.root() + "road/battle.bin", "road_battle.bin");

    SetDword("ScreenWidth", 640);
    SetDword("ScreenHeight", 360);
    sandbox_.WriteFile("load/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("continue_load.txt")},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "load"},
                             {"QUENLOW_SAMPLE_TITLE", "1"}})),
              std::optional<int>(0))
        << Stderr();
    const std::string second = sandbox_.ReadFile(game_program_test::kLog);
    const size_t resumed = second.find("trial: the camp's save goes on into the cave");
    ASSERT_NE(resumed, std::string::npos) << second;
    EXPECT_NE(second.find("dungeon: floor Quiet Cave 4F", resumed), std::string::npos) << second;
    EXPECT_EQ(sandbox_.ReadFile("load/outcome.txt"), sandbox_.ReadFile("road/outcome.txt"))
        << "the save loaded in a new run leads to the same floor as in the first";
}

// Runs of the sample game that compare no pictures, played on the small screen.
using SampleCaveTest = GameProgramTest;

// The window closed while a camp is open: the camp's menus let go of their pictures
// before the device goes, and the program ends cleanly.
TEST_F(SampleCaveTest, ClosingTheWindowOverAnOpenCampEndsCleanly) {
    sandbox_.WriteFile("open_camp.txt",
                       "10 press return 4\n16 press return 4\n22 press return 4\n28 press return 4\n"
                       "stage camp\nwait 900 process Camp\n30 end\n");
    sandbox_.WriteFile("open_camp/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", sandbox_.root() + "open_camp.txt"},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "open_camp"},
                             {"QUENLOW_SAMPLE_VISIT", "1"},
                             {"QUENLOW_SAMPLE_REST", "1"}})),
              std::optional<int>(0))
        << Stderr();
    EXPECT_NE(sandbox_.ReadFile(game_program_test::kLog).find("Replay: stage camp"), std::string::npos);
}

// The whole cave under a replay, walked by its stairs: the third floor hands over to
// the camp visit and the visit back to the fourth floor, the last floor has its chief,
// and leaving it plays the closing scene.
TEST_F(SampleCaveTest, TheStairsLeadThroughTheCampVisitToTheChiefAndTheClosingScene) {
    sandbox_.WriteFile("cave/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("cave_stairs.txt")},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "cave"},
                             {"QUENLOW_SAMPLE_STAIRS", "1"}})),
              std::optional<int>(0))
        << Stderr();
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    ExpectLinesInOrder(log,
                       {"dungeon: floor Quiet Cave 3F", "dungeon: up to the camp before the fourth floor",
                        "trial: stage camp", "dungeon: floor Quiet Cave 4F",
                        "dungeon: the goblin chief guards the last floor", "dungeon: floor Quiet Cave 5F",
                        "dungeon: the cave is cleared", "trial: stage closing"});
}

// A script that cannot be played stops the program with status 2, and says why on
// stderr and in the log.
TEST_F(ReplayRunTest, ABrokenScriptStopsTheProgramWithItsReasonInTheLog) {
    sandbox_.WriteFile("broken.txt", "10 press return\n20 jump up\n");
    EXPECT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", sandbox_.root() + "broken.txt"}})), std::optional<int>(2));
    const std::string err = Stderr();
    EXPECT_EQ(err.rfind("quenlow: replay: " + sandbox_.root() + "broken.txt, line 2: ", 0), 0u) << err;
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    EXPECT_NE(log.find("Replay: " + sandbox_.root() + "broken.txt, line 2: "), std::string::npos) << log;
}

// A run asked to end at a picture writes it and the results, and plays no further; a
// picture the script does not take stops the program with the reason.
TEST_F(ReplayRunTest, ARunAskedToEndAtAPictureEndsThere) {
    sandbox_.WriteFile("two_shots.txt", "20 shot first.png\n60 shot second.png\n600 end\n");
    sandbox_.WriteFile("until/.keep", "");
    const std::map<std::string, std::string> env = {{"QUENLOW_REPLAY", sandbox_.root() + "two_shots.txt"},
                                                    {"QUENLOW_REPLAY_OUT", sandbox_.root() + "until"},
                                                    {"QUENLOW_REPLAY_LAST_SHOT", "first.png"}};
    ASSERT_EQ(Wait(Start(0, env)), std::optional<int>(0)) << Stderr();
    EXPECT_TRUE(sandbox_.Exists("until/first.png"));
    EXPECT_FALSE(sandbox_.Exists("until/second.png")) << "the run went on after its last picture";
    EXPECT_NE(sandbox_.ReadFile("until/outcome.txt").find("battle "), std::string::npos);

    auto missing = env;
    missing["QUENLOW_REPLAY_LAST_SHOT"] = "third.png";
    EXPECT_EQ(Wait(Start(0, missing)), std::optional<int>(2));
    EXPECT_NE(Stderr().find("two_shots.txt has no picture third.png"), std::string::npos) << Stderr();
}

// A replay that loses its way (here the camp it waits for never opens) stops at once
// with a failure that says where it was, instead of playing its keys into whatever
// screen is on top; a wait that is met logs its stage.
TEST_F(ReplayRunTest, AReplayThatLosesItsWayStopsNamingTheFrameStageAndTopProcess) {
    sandbox_.WriteFile("lost.txt",
                       "stage start\nwait 600 process Script\nstage camp\nwait 20 process Camp\n"
                       "1 press return\n");
    sandbox_.WriteFile("lost/.keep", "");
    EXPECT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", sandbox_.root() + "lost.txt"},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "lost"}})),
              std::optional<int>(1));
    const std::string err = Stderr();
    EXPECT_NE(err.find("stage \"camp\" not reached: waited 20 frames for the process \"Camp\" on top; the "
                       "process on top is \"Script\""),
              std::string::npos)
        << err;
    const std::string log = sandbox_.ReadFile(game_program_test::kLog);
    EXPECT_NE(log.find("Replay: stage start at frame "), std::string::npos) << log;
    EXPECT_NE(sandbox_.ReadFile("lost/outcome.txt").find("battle "), std::string::npos)
        << "the results are written for the run that failed";
}

// The opening's first page over the glade at night: the words (the lightest pixels
// of their lines) stand out of the window behind them (its lightest pixel where no
// letter is, beside the lines) by at least 4.5 : 1, and the window looks as recorded.
// The picture is half the game's size.
TEST_F(ReplayRunTest, TheMessageWindowKeepsItsTextReadableOverTheGlade) {
    sandbox_.WriteFile("window/.keep", "");
    ASSERT_EQ(Wait(Start(0, {{"QUENLOW_REPLAY", Fixture("message_window.txt")},
                             {"QUENLOW_REPLAY_OUT", sandbox_.root() + "window"}})),
              std::optional<int>(0))
        << Stderr();
    const std::string shot = sandbox_.root() + "window/message_window.png";
    const d3d::ArgbImage lines = CropShot(shot, 125, 268, 390, 40);
    const d3d::ArgbImage beside = CropShot(shot, 530, 250, 105, 90);
    ASSERT_FALSE(lines.pixels.empty()) << "message_window.png was not written";
    const uint32_t text = Lightest(lines), window = Lightest(beside);
    EXPECT_GE(Contrast(text, window), 4.5) << std::hex << "text 0x" << text << " on 0x" << window;
    EXPECT_TRUE(graphics_test::MatchesGolden(CropShot(shot, 0, 220, 640, 140), "message_window.png", 24, 90));
}

}  // namespace replay_run_test
