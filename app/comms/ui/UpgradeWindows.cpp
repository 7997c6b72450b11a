/*
 * Shows the note before the daily upgrade check and connects the check to the program's windows.
 * runDailyUpgradeCheck shows the note unless ShowUpgradeNote is 0, with a missing key counting as
 * 1, and then runs upgrade::runUpgradeCheck. scheduleDailyUpgradeCheck defers that run until the
 * event loop takes over. WindowUpgradeHost turns the check's requests into closing the open
 * Options panel and ending the program through the maintenance host. installUpgradeCheck registers
 * addUpgradeButton as the filler of each maintenance window's Program Upgrades tab.
 */
#include "UpgradeWindows.h"

#include "MaintWindow.h"
#include "OptionsWindow.h"

#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace gw {

const char* const UpgradeNoteText =
    "Once a day, the first time you start it, Gavelwise checks the Ravenmoor web site for a newer "
    "version of the program, for new eBay page addresses and for messages.\r\n\r\n"
    "If you do not want this check, you can switch it off on the Program Upgrades tab of the "
    "Maintenance window.";

UpgradeNoteWindow::UpgradeNoteWindow(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmUpgradeNote"));
    setWindowTitle(QLatin1String(UpgradeNoteCaption));
    setModal(true);
    // The stored text uses CRLF line breaks; they become plain newlines for the label.
    auto* text = new QLabel(QString::fromLatin1(UpgradeNoteText).replace(QLatin1String("\r\n"), QLatin1String("\n")), this);
    text->setObjectName(QStringLiteral("lblNote"));
    text->setWordWrap(true);
    show_ = new QCheckBox(QStringLiteral("&Show this note at Startup"), this);
    show_->setObjectName(QStringLiteral("chkShowNote"));
    // A missing key leaves the box checked.
    show_->setChecked(readWhole(keys::ShowUpgradeNote).value_or(1) != 0);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(show_);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text, 1);
    layout->addLayout(buttons);
    // Wide enough for about 60 average characters of the current font.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);

    // Stored the moment it is clicked, whatever closes the note afterwards.
    connect(show_, &QCheckBox::clicked, this,
            [](bool on) { writeSetting(keys::ShowUpgradeNote, on ? QStringLiteral("1") : QStringLiteral("0")); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void WindowUpgradeHost::closeOptionsPanel()
{
    if (OptionsWindow* panel = OptionsWindow::current())
        panel->close();
}

void WindowUpgradeHost::endProgram()
{
    host_.endProgram();
}

void addUpgradeButton(MaintWindow& window, MaintenanceHost& host)
{
    QWidget* frame = window.upgradesFrame();
    auto* button = new QPushButton(QLatin1String(UpgradeButtonText), frame);
    button->setObjectName(QStringLiteral("cmdUpgradeTest"));
    button->setAutoDefault(false);
    if (auto* layout = qobject_cast<QVBoxLayout*>(frame->layout()))
        layout->insertWidget(0, button, 0, Qt::AlignLeft);
    QObject::connect(button, &QPushButton::clicked, &window, [&host] {
        // Each click builds a fresh host wrapper around the same maintenance host, which is
        // captured by reference.
        WindowUpgradeHost h(host);
        upgrade::runUpgradeCheck(h);
    });
}

void installUpgradeCheck()
{
    setUpgradesTabFiller(addUpgradeButton);
}

upgrade::CheckOutcome runDailyUpgradeCheck(QWidget* mainWindow, upgrade::UpgradeHost& host)
{
    if (readWhole(keys::ShowUpgradeNote).value_or(1) != 0) {
        // When the prompt object is a StderrPrompt, the modal note becomes one line on stderr, so
        // nothing waits for a user.
        if (dynamic_cast<StderrPrompt*>(&prompt())) {
            std::fprintf(stderr, "window frmUpgradeNote: %s\n", UpgradeNoteCaption);
            std::fflush(stderr);
        } else {
            UpgradeNoteWindow note(mainWindow);
            note.exec();
        }
    }
    return upgrade::runUpgradeCheck(host);
}

void scheduleDailyUpgradeCheck(QWidget* mainWindow, MaintenanceHost& host)
{
    if (!mainWindow)
        return;
    // The QPointer becomes null if the main window is deleted before the timer fires. A hidden
    // window also skips the check.
    QTimer::singleShot(0, mainWindow, [w = QPointer<QWidget>(mainWindow), &host] {
        if (!w || !w->isVisible())
            return;
        WindowUpgradeHost h(host);
        runDailyUpgradeCheck(w, h);
    });
}

} // namespace gw
