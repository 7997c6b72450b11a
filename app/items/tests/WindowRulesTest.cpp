// Main-window decisions without a window: auto-repeat timing, preview arithmetic, links,
// bar toggles, the companion program, the description editor's keys and the chooser filter.

#include "ItemsWindowRules.h"
#include "NavRepeat.h"
#include "PreviewScroll.h"

#include "ScriptedPrompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using namespace gw;

namespace {

// Drives NavRepeat like the window's timer: each tick comes `interval` after the previous.
struct RepeatRun {
    std::vector<int> stepTimes; // ms after the press
    int position;
    bool released = false;
};

RepeatRun holdNext(int position, int total, int holdMs)
{
    NavRepeat r;
    RepeatRun run{{}, position};
    r.press(NavDirection::Next);
    int now = 0, interval = NavRepeat::SlowMs; // the timer restarts at the press
    while (now + interval <= holdMs) {
        now += interval;
        const NavRepeat::Tick t = r.tick(run.position, total);
        interval = t.intervalMs;
        if (t.step) {
            ++run.position;
            run.stepTimes.push_back(now);
        }
        if (t.release) {
            run.released = true;
            break;
        }
    }
    if (!run.released)
        r.releaseButton();
    // The user's release clicks only a button the program has not let go already.
    if (!run.released && r.click())
        ++run.position;
    return run;
}

TEST(NavRepeatTest, HeldNextSlowFourStepsThenFastAndStopsAtTheEnd)
{
    const RepeatRun run = holdNext(1, 20, 60000);
    // Four ticks at 500 ms, then the interval drops to 100 ms from the tick after the fourth step.
    const std::vector<int> expectedStart = {500, 1000, 1500, 2000, 2500, 2600, 2700};
    ASSERT_GE(run.stepTimes.size(), expectedStart.size());
    for (size_t i = 0; i < expectedStart.size(); ++i)
        EXPECT_EQ(run.stepTimes[i], expectedStart[i]) << "step " << i;
    EXPECT_EQ(run.stepTimes.size(), 19u);
    EXPECT_TRUE(run.released);
    EXPECT_EQ(run.position, 20); // no extra step when the mouse is let go
}

TEST(NavRepeatTest, ReleaseAfterRepeatingMakesNoExtraStep)
{
    const RepeatRun run = holdNext(1, 20, 1200); // steps at 500 and 1000
    EXPECT_EQ(run.stepTimes, (std::vector<int>{500, 1000}));
    EXPECT_EQ(run.position, 3);
}

TEST(NavRepeatTest, ShortClickStepsOnceAndNextClickIsNotLost)
{
    NavRepeat r;
    r.press(NavDirection::Next);
    r.releaseButton();
    EXPECT_TRUE(r.click());
    // A repeat that ends at the last record: the button is let go by the program, the user's
    // release brings no click; the next click must still work.
    r.press(NavDirection::Previous);
    EXPECT_TRUE(r.tick(3, 3).step);
    EXPECT_TRUE(r.tick(2, 3).step);
    EXPECT_TRUE(r.tick(1, 3).release);
    EXPECT_FALSE(r.repeating());
    EXPECT_TRUE(r.click());
    // Let go away from the button (no click): the next tick forgets the repetition.
    r.press(NavDirection::Next);
    EXPECT_TRUE(r.tick(1, 5).step);
    r.releaseButton();
    EXPECT_FALSE(r.tick(2, 5).step);
    EXPECT_TRUE(r.click());
    EXPECT_EQ(r.tick(2, 5).intervalMs, NavRepeat::SlowMs);
}

TEST(PreviewScrollTest, RangesBarsAndTheCap)
{
    struct Case {
        int pw, ph, fw, fh;
        int hRange, vRange, hValue, vValue;
        bool hVisible, vVisible, tooLarge;
    };
    const Case cases[] = {
        {1000, 1000, 2955, 3615, 0, 0, 0, 0, false, false, false},          // smaller: no bars
        {2955, 3615, 2955, 3615, 0, 0, 0, 0, false, false, false},          // same size
        {4000, 3000, 2955, 3615, 1045, 0, 522, 0, true, false, false},      // 522.5 -> even
        {40000, 2000, 2955, 3615, 32000, 0, 16000, 0, true, false, true},   // the cap
        {40000, 50000, 2955, 3615, 32000, 32000, 16000, 16000, true, true, true},
        {34955, 3616, 2955, 3615, 32000, 1, 16000, 0, true, true, false},   // exactly 32000: no cap
    };
    for (const Case& c : cases) {
        const PreviewScroll s = PreviewScroll::compute(c.pw, c.ph, c.fw, c.fh);
        EXPECT_EQ(s.hRange, c.hRange) << c.pw;
        EXPECT_EQ(s.vRange, c.vRange) << c.ph;
        EXPECT_EQ(s.hValue, c.hValue) << c.pw;
        EXPECT_EQ(s.vValue, c.vValue) << c.ph;
        EXPECT_EQ(s.hVisible, c.hVisible) << c.pw;
        EXPECT_EQ(s.vVisible, c.vVisible) << c.ph;
        EXPECT_EQ(s.tooLarge, c.tooLarge) << c.pw << "x" << c.ph;
    }
    EXPECT_EQ(previewOffset(16000), -16000);
}

class WindowRulesTest : public gw::test::PromptTest {};

TEST_F(WindowRulesTest, LinksBlankNamesHiddenAndTheTenth)
{
    writeSetting(keys::linkName(1), QStringLiteral("USPS Tracking"));
    writeSetting(keys::linkName(2), QStringLiteral("   "));
    writeSetting(keys::linkName(10), QStringLiteral("LinkName 10"));
    writeSetting(keys::linkUrl(10), QStringLiteral("http://example.test/ten"));
    const auto items = readLinkItems();
    EXPECT_TRUE(items[0].visible);
    EXPECT_EQ(items[0].caption, "USPS Tracking");
    EXPECT_FALSE(items[1].visible);
    EXPECT_FALSE(items[2].visible);
    EXPECT_TRUE(items[9].visible);
    EXPECT_EQ(items[9].caption, "LinkName 10");
    EXPECT_EQ(linkAddress(9), "http://example.test/ten");
    EXPECT_EQ(linkAddress(4), "");
}

TEST_F(WindowRulesTest, BarHeightFollowsOnlyInTheNormalState)
{
    EXPECT_EQ(heightAfterBarToggle(400, 30, false, true), 370);
    EXPECT_EQ(heightAfterBarToggle(370, 30, true, true), 400);
    EXPECT_EQ(heightAfterBarToggle(800, 30, false, false), 800);
    storeToolBarShown(false);
    storeStatusBarShown(true);
    EXPECT_EQ(settingsFile.store().read(keys::App, "Options", "ToolBar", "?"), "False");
    EXPECT_EQ(settingsFile.store().read(keys::App, "Options", "StatusBar", "?"), "True");
    EXPECT_FALSE(toolBarShownAtLoad()); // the load step reads "Toolbar": the same key, any case
}

TEST_F(WindowRulesTest, LotwatchMissingAndPresent)
{
    EXPECT_FALSE(lotwatchKnown());
    QTemporaryDir dir;
    writeSetting(keys::LotwatchAppPath, dir.path());
    EXPECT_TRUE(lotwatchKnown());
    const QString program = dir.path() + QDir::separator() + QStringLiteral("LotWtch.exe");
    prompts.expectMessage(QStringLiteral("Can't find Lotwatch at ") + program + QStringLiteral(".  Aborting."),
                          QString(), PromptIcon::None, PromptButtons::Ok, PromptAnswer::Ok);
    startLotwatch();
    EXPECT_TRUE(prompts.programStarts().empty());
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    startLotwatch();
    ASSERT_EQ(prompts.programStarts().size(), 1u);
    EXPECT_EQ(prompts.programStarts()[0].first, program);
}

TEST_F(WindowRulesTest, GuideOpensInTheBrowserFromTheProgramFolder)
{
    values().ProgramDir = QStringLiteral("/opt/gw");
    openUsersGuide();
    EXPECT_EQ(prompts.browserOpenings(), QStringList{QStringLiteral("/opt/gw/GWHeritage.html")});
}

TEST(BigInputTargetTest, CallerKeys)
{
    EXPECT_EQ(bigInputTarget(QStringLiteral("ItemsLongDescription")).kind, BigInputTarget::Kind::ItemDescription);
    const char* theme[] = {"ThemeHeading", "ThemeSubheading", "ThemeLongDescription", "ThemePayment",
                           "ThemeTax",     "ThemeNoReserve",  "ThemeSeeOther"};
    for (int i = 0; i < 7; ++i) {
        const BigInputTarget t = bigInputTarget(QLatin1String(theme[i]));
        EXPECT_EQ(t.kind, BigInputTarget::Kind::AdStudioText) << theme[i];
        EXPECT_EQ(t.index, i);
    }
    EXPECT_EQ(bigInputTarget(QStringLiteral("itemslongdescription")).kind, BigInputTarget::Kind::None);
    EXPECT_EQ(bigInputTarget(QString()).kind, BigInputTarget::Kind::None);
}

TEST(DialogFilterTest, PictureFilterInTheDialogsSyntax)
{
    EXPECT_EQ(dialogFilter(QLatin1String(PictureFilter)),
              "Internet Image Files (*.gif *.jpg *.jpeg);;All Files (*)");
    EXPECT_EQ(dialogFilter(QStringLiteral("Text|*.txt")), "Text (*.txt)");
    EXPECT_EQ(dialogFilter(QString()), "");
}

} // namespace
