// The about, calendar and calculator windows, and their logic.

#include "AboutWindow.h"
#include "CalculatorWindow.h"
#include "CalendarWindow.h"
#include "ScriptedPrompt.h"
#include "ToolbarIcons.h"
#include "core/ToolWindows.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace gw;

namespace {

TEST(ToolWindowsTest, SystemInfoToolIsFoundOnThePathOrReportedMissing)
{
    // Folder a stays empty and b holds the tool; listing a first makes the search pass a folder
    // without it.
    QTemporaryDir a, b;
    const QString tool = QDir(b.path()).filePath(QStringLiteral("hardinfo"));
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString path = a.path() + QDir::listSeparator() + b.path();
    // The file exists but has no execute permission, so it is not found.
    EXPECT_EQ(findSystemInfoTool(path), QString()); // not executable
    f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(findSystemInfoTool(path), tool);
    // An empty search path finds nothing.
    EXPECT_EQ(findSystemInfoTool(QString()), QString());

    gw::test::ScriptedPrompt prompts;
    const QByteArray oldPath = qgetenv("PATH");
    // With only a on PATH the button must show the unavailable message; with b on PATH it must
    // start the tool once, as recorded by prompts.
    qputenv("PATH", a.path().toLocal8Bit());
    prompts.expectMessage("System Information Is Unavailable At This Time", QString(), PromptIcon::None,
                          PromptButtons::Ok, PromptAnswer::Ok);
    AboutWindow about;
    about.findChild<QPushButton*>("cmdSysInfo")->click();
    qputenv("PATH", b.path().toLocal8Bit());
    about.findChild<QPushButton*>("cmdSysInfo")->click();
    // PATH is restored before any ASSERT, which would return early and leave it changed for later
    // tests.
    qputenv("PATH", oldPath);
    ASSERT_EQ(prompts.programStarts().size(), 1u);
    EXPECT_EQ(prompts.programStarts()[0].first, tool);
    EXPECT_EQ(about.windowTitle(), "About Gavelwise");
    EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), "Version 2.1 (2/2/2000)");
    EXPECT_TRUE(about.findChild<QPushButton*>("cmdOK")->isDefault());
}

TEST(ToolWindowsTest, CalculatorCopiesItsValueAndOffCloses)
{
    // A 5x5 frame yields 0x0 rather than a negative size.
    EXPECT_EQ(calculatorControlSize(QSize(300, 400), 15.0), QSize(292, 373));
    EXPECT_EQ(calculatorControlSize(QSize(5, 5), 15.0), QSize(0, 0));

    // Made with new and watched through QPointer, because Off deletes the window itself.
    QPointer<CalculatorWindow> w = new CalculatorWindow;
    QWidget* tally = w->control();
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(w->windowTitle(), "Calculator");
    EXPECT_EQ(tally->property("FunctionKeys").toInt(), 2);
    EXPECT_EQ(tally->property("FncKeyText1").toString(), "Copy");
    EXPECT_EQ(tally->property("FncKeyText2").toString(), "Off");
    w->show();
    w->resize(300, 400);
    QApplication::processEvents();
    // The control follows the frame size by the same rule, bounded to the client area.
    EXPECT_EQ(tally->size(), calculatorControlSize(w->frameGeometry().size(), 15.0).boundedTo(w->size()));
    tally->setProperty("TextValue", QStringLiteral("12.5"));
    // The clipboard is preset so the check shows that Copy wrote it.
    QApplication::clipboard()->setText(QStringLiteral("old"));
    QMetaObject::invokeMethod(tally, "Function1");
    EXPECT_EQ(QApplication::clipboard()->text(), tally->property("TextValue").toString());
    EXPECT_EQ(QApplication::clipboard()->text(), "12.5");
    QMetaObject::invokeMethod(tally, "Function2");
    QApplication::processEvents();
    // processEvents does not run deferred deletions here, so they are dispatched explicitly before
    // the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST(ToolWindowsTest, CalendarTodayPagingAndClose)
{
    QPointer<CalendarWindow> w = new CalendarWindow;
    w->show();
    QCalendarWidget* c = w->calendar();
    // From January 2000, page(1) shows February 2000 and page(-12) shows February 1999. The back
    // button then shows January 1999.
    c->setCurrentPage(2000, 1);
    w->page(1);
    EXPECT_EQ(c->monthShown(), 2);
    w->page(-12);
    EXPECT_EQ(c->yearShown(), 1999);
    EXPECT_EQ(c->monthShown(), 2);
    w->findChild<QToolButton*>("cvSpinBack")->click();
    EXPECT_EQ(c->monthShown(), 1);
    // Today both selects the current date and moves the shown page to it.
    w->findChild<QPushButton*>("cmdToday")->click();
    EXPECT_EQ(c->selectedDate(), QDate::currentDate());
    EXPECT_EQ(c->yearShown(), QDate::currentDate().year());
    w->findChild<QPushButton*>("cmdClose")->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST(ToolbarIconsTest, EveryKeyDrawsSharplyAtAnySize)
{
    // Each key is rendered at 16 and 64 pixels.
    for (const char* name : {"Options", "Add", "Del", "First", "Prev", "Next", "Last", "SpellCheck", "Find",
                               "Upload", "AutoMail", "Locally", "Remotely", "AddItem", "ViewListing", "ViewAllAuc",
                               "Help", "Exit", "Dashboard"}) {
        const QString key = QLatin1String(name);
        const QIcon icon = toolbarIcon(key);
        ASSERT_FALSE(icon.isNull()) << key.toStdString();
        for (int side : {16, 64}) {
            const QImage img = icon.pixmap(side, side).toImage();
            ASSERT_EQ(img.width(), side);
            int inked = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    inked += qAlpha(img.pixel(x, y)) > 128;
            // More than 2% of pixels must be over half opaque. At 16 pixels that is more than 5 of
            // 256, and at 64 pixels more than 81 of 4096.
            EXPECT_GT(inked, side * side / 50) << key.toStdString() << " at " << side;
        }
    }
    // An unknown key gives a null icon, not a fallback.
    EXPECT_TRUE(toolbarIcon("NoSuchKey").isNull());
}

} // namespace
