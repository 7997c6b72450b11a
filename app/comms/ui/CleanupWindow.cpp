/*
 * Builds and runs the clean-up dialog, of which only one exists at a time. Each of its three check
 * boxes starts from the stored choices and writes its new state back on every click. OK runs the
 * chosen steps in a fixed order: erase local pictures, erase web pictures, then leave feedback.
 * Effects outside the dialog go through the replaceable CleanupHooks: startTransfer defaults to
 * the FTP window, and connectEndAuctionCommands fills showLogo with the main window's preview.
 * connectEndAuctionCommands also wires the main window's ending-auction and cleanup hooks; the
 * cleanup hook looks up the current item's buyer before it opens the dialog.
 */
#include "CleanupWindow.h"

#include "EndAuctionWindow.h"
#include "EndFeedback.h"
#include "FtpTransfer.h"
#include "FtpWindow.h"

#include "ItemDatabase.h"
#include "ItemsWindow.h"
#include "PicturePreview.h"
#include "RecordSet.h"
#include "core/Helpers.h"
#include "core/OptionsPanel.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace gw {

namespace {
// The QPointer clears itself when the window is destroyed, since the window is deleted on close,
// so current() returns null rather than a dangling pointer.
QPointer<CleanupWindow>& theWindow()
{
    static QPointer<CleanupWindow> w;
    return w;
}
} // namespace

CleanupHooks& cleanupHooks()
{
    // A function-local static is built on the first call and shared by every caller, so a member
    // set by a test or by connectEndAuctionCommands stays for later calls; showLogo starts empty.
    static CleanupHooks hooks{
        [](const QString& mode, QWidget* parent) { FtpWindow::start(mode, parent); },
        {},
    };
    return hooks;
}

CleanupWindow* CleanupWindow::current()
{
    return theWindow().data();
}

CleanupWindow* CleanupWindow::open(QWidget* parent, bool fromMainWindow)
{
    // An open window is closed, and so deleted through WA_DeleteOnClose, before its replacement is
    // made. The new window reads the stored choices again instead of taking over the old check
    // state.
    if (CleanupWindow* old = theWindow())
        old->close();
    auto* w = new CleanupWindow(parent, fromMainWindow);
    theWindow() = w;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

CleanupWindow::CleanupWindow(QWidget* parent, bool fromMainWindow) : QDialog(parent), fromMain_(fromMainWindow)
{
    setObjectName(QStringLiteral("frmCleanup"));
    setWindowTitle(QStringLiteral("Cleanup "));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* title = new QLabel(QStringLiteral("It's cleanup time!"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    auto* text = new QLabel(
        QStringLiteral("Please check the actions that you would like performed for the selected auction."), this);
    text->setObjectName(QStringLiteral("lblText"));
    text->setWordWrap(true);

    // Initial states come from the stored choices. setChecked does not emit clicked, so only a
    // user click calls the store function, and a choice is kept even when the dialog is cancelled.
    const CleanupChoices stored = CleanupChoices::stored();
    auto box = [this](const char* name, const char* label, bool on, void (*store)(bool)) {
        auto* b = new QCheckBox(QLatin1String(label), this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(on);
        connect(b, &QCheckBox::clicked, this, [store](bool checked) { store(checked); });
        return b;
    };
    local_ = box("chkEraseHDImgs", "Erase the image files from the hard drive.", stored.eraseLocal, storeEraseLocal);
    web_ = box("chkEraseWebImgs", "Erase the image files from your web host directory.", stored.eraseWeb,
               storeEraseWeb);
    feedback_ = box("chkLeaveFeedbackNow", "Leave feedback for the buyer.", stored.leaveFeedback,
                    storeLeaveFeedbackNow);
    // This box stays hidden and runChosen never reads it.
    auto* inactive = new QCheckBox(QStringLiteral("Flag this auction as inactive."), this);
    inactive->setObjectName(QStringLiteral("chkInactive"));
    inactive->setVisible(false);

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &CleanupWindow::runChosen);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(title);
    v->addWidget(text);
    v->addSpacing(6);
    v->addWidget(local_);
    v->addWidget(web_);
    v->addWidget(feedback_);
    v->addWidget(inactive);
    v->addStretch(1);
    v->addLayout(buttons);
    resize(430, 230);
}

void CleanupWindow::runChosen()
{
    // If the dialog is destroyed while a step runs, self becomes null; the checks after each step
    // stop before web_ or feedback_ are read from a deleted object.
    QPointer<CleanupWindow> self(this);
    // The owner is read before any step runs, so the transfer and the end-auction window get it
    // without touching this afterwards.
    QWidget* owner = parentWidget();
    try {
        if (local_->isChecked()) {
            const QString logo = values().programFile(QStringLiteral("logormsm.gif"));
            // The callback ignores the file name it receives. On each call it shows the logo if a
            // showLogo hook is set, then calls Pause(1).
            eraseLocalPictures([&logo](const QString&) {
                if (cleanupHooks().showLogo)
                    cleanupHooks().showLogo(logo);
                Pause(1);
            });
        }
        if (!self)
            return;
        if (web_->isChecked()) {
            const QString missing = cleanupMissingSettingText();
            // A missing setting ends the whole run here. The message is shown, the Options panel
            // opens on Connections, and the early return skips feedback and leaves the dialog
            // open.
            if (!missing.isEmpty()) {
                prompt().message(missing, QStringLiteral("Missing Information"), PromptIcon::Warning);
                openOptionsPanel(OptionsTab::Connections);
                return;
            }
            if (cleanupHooks().startTransfer)
                cleanupHooks().startTransfer(QString::fromLatin1(RemoveImagesMode), owner);
        }
        if (!self)
            return;
        if (feedback_->isChecked()) {
            // Only a window opened from the main window uses the buyer id stored by the cleanup
            // hook. Otherwise the empty id makes leaveFeedback fall back to the end-auction
            // window's buyer field.
            const QString buyer = fromMain_ ? cleanupBuyerId() : QString();
            EndAuctionWindow::open(owner)->leaveFeedback(buyer);
        }
    } catch (const DbException& e) {
        showStandardError(e.error().number, e.error().source, e.error().description);
    } catch (const std::exception& e) {
        showStandardError(5, QStringLiteral("Gavelwise"), QString::fromLocal8Bit(e.what()));
    }
    if (self)
        close();
}

void connectEndAuctionCommands(ItemsWindow& window)
{
    QPointer<ItemsWindow> w(&window);
    // Only the first call installs showLogo, so with several connected windows the logo goes to
    // the first one, or to whatever a test set before.
    if (!cleanupHooks().showLogo)
        cleanupHooks().showLogo = [w](const QString& logo) {
            if (!w || !w->preview())
                return;
            w->preview()->clear();
            w->preview()->showPicture(logo, QString());
            w->preview()->repaint();
        };
    window.hooks().endingAuction = [w] {
        if (!w)
            return;
        // The item's pending edits are committed before the end-auction window loads the current
        // item from the database.
        w->commitRecord();
        EndAuctionWindow::open(w);
    };
    window.hooks().cleanup = [w] {
        if (!w)
            return;
        // The main window fills slots 1 to 3; media of an earlier upload must not stay behind.
        values().PictureFiles[4].clear();
        values().PictureFiles[5].clear();
        QString buyer;
        // With no open database or no matching row, the buyer stays empty and the empty id is
        // stored. A database error is reported, and the dialog opens all the same.
        if (Database* db = values().ItemDatabase) {
            try {
                auto rs = db->openRecordSet(QStringLiteral("SELECT * FROM Items WHERE ID = ?"),
                                            {qint64(values().CurrentItemId)});
                if (rs && !rs->isEmpty()) {
                    rs->moveFirst();
                    buyer = rs->value(QStringLiteral("BuyerEmail")).toString();
                }
            } catch (const DbException& e) {
                showStandardError(e.error().number, e.error().source, e.error().description);
            }
        }
        setCleanupBuyerId(buyer);
        CleanupWindow::open(w, true);
    };
}

} // namespace gw
