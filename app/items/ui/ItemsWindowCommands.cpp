// The main window's commands: binding menu items and buttons, their enabled states, and the
// commands on pictures, the description, the edit keys, the links and the bars.

#include "ItemsWindow.h"

#include "AboutWindow.h"
#include "BigInputWindow.h"
#include "CalculatorWindow.h"
#include "CalendarWindow.h"
#include "FindWindow.h"
#include "ItemBrowser.h"
#include "ItemTransfer.h"
#include "ItemsWindowRules.h"
#include "PicturePreview.h"
#include "StatusPanels.h"
#include "ToolbarIcons.h"
#include "core/Helpers.h"
#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace gw {

namespace {

// Warning text that loadPreview shows when the preview reports that the chosen picture is too
// large.
const QString TooLargeText = QStringLiteral(
    "The image you have chosen is very large.  It will not look good in your listing, and will slow "
    "performance of Gavelwise when editing this auction.  You should remove the image and replace it with a "
    "smaller one.");

} // namespace

// Each name is looked up through command(), and a name with no registered action is skipped. The
// same callable is connected to every action found, so a menu item and its toolbar button (for
// example "mnuAdd" and "Add") run identical code.
void ItemsWindow::bindCommand(const QStringList& names, std::function<void()> run)
{
    for (const QString& n : names)
        if (QAction* a = command(n))
            connect(a, &QAction::triggered, this, [run] { run(); });
}

void ItemsWindow::wireCommands()
{
    // Builds a callable from a pointer to one ItemsCommandHooks member. The hook is read when the
    // command fires, not when it is bound, so hooks set after wiring still take effect. An unset
    // hook does nothing; updateRecordCommands also disables its command.
    auto hook = [this](std::function<void()> ItemsCommandHooks::*member) {
        return [this, member] {
            if (hooks_.*member)
                (hooks_.*member)();
        };
    };
    bindCommand({QStringLiteral("mnuOptions"), QStringLiteral("Options")}, hook(&ItemsCommandHooks::options));
    bindCommand({QStringLiteral("mnuMaint")}, hook(&ItemsCommandHooks::maintenance));
    bindCommand({QStringLiteral("mnuExport")}, hook(&ItemsCommandHooks::exportItems));
    bindCommand({QStringLiteral("mnuImport")}, hook(&ItemsCommandHooks::importItems));
    // Exit goes through close(), so closeEvent runs just as it does for the window's own close
    // button.
    bindCommand({QStringLiteral("mnuExit"), QStringLiteral("Exit")}, [this] { close(); });
    // Cut, Copy and Paste are sent to the focused widget as synthetic Ctrl+key events, so
    // whichever field has focus handles them itself.
    bindCommand({QStringLiteral("mnuCut")}, [this] { sendEditKey(Qt::Key_X); });
    bindCommand({QStringLiteral("mnuCopy")}, [this] { sendEditKey(Qt::Key_C); });
    bindCommand({QStringLiteral("mnuPaste")}, [this] { sendEditKey(Qt::Key_V); });
    bindCommand({QStringLiteral("mnuAdd"), QStringLiteral("Add")}, [this] { addItem(); });
    bindCommand({QStringLiteral("mnuDelete"), QStringLiteral("Del")}, [this] { deleteItem(); });
    bindCommand({QStringLiteral("mnuFirst"), QStringLiteral("First")}, [this] { moveFirst(); });
    bindCommand({QStringLiteral("mnuLast"), QStringLiteral("Last")}, [this] { moveLast(); });
    // The menu's Previous and Next call navigate() directly. The toolbar buttons go through
    // toolbarNav instead, and their press and release also drive auto-repeat (connected at the end
    // of this method).
    bindCommand({QStringLiteral("mnuPrevious")}, [this] { navigate(NavDirection::Previous); });
    bindCommand({QStringLiteral("mnuNext")}, [this] { navigate(NavDirection::Next); });
    bindCommand({QStringLiteral("Prev")}, [this] { toolbarNav(NavDirection::Previous); });
    bindCommand({QStringLiteral("Next")}, [this] { toolbarNav(NavDirection::Next); });
    bindCommand({QStringLiteral("mnuSpell"), QStringLiteral("SpellCheck")}, hook(&ItemsCommandHooks::spellCheck));
    bindCommand({QStringLiteral("mnuUpload"), QStringLiteral("Upload")}, hook(&ItemsCommandHooks::uploadImages));
    bindCommand({QStringLiteral("mnuListingLocally"), QStringLiteral("Locally")}, hook(&ItemsCommandHooks::viewLocally));
    bindCommand({QStringLiteral("mnuListingRemotely"), QStringLiteral("Remotely")}, hook(&ItemsCommandHooks::viewRemotely));
    bindCommand({QStringLiteral("mnuStart"), QStringLiteral("EAdd")}, hook(&ItemsCommandHooks::ebayStart));
    bindCommand({QStringLiteral("mnuEbayList"), QStringLiteral("EList")}, hook(&ItemsCommandHooks::ebayListing));
    bindCommand({QStringLiteral("mnuAllOpenRep"), QStringLiteral("EAll")}, hook(&ItemsCommandHooks::ebayAllOpen));
    bindCommand({QStringLiteral("mnuEnded"), QStringLiteral("Ended")}, [this] {
        // Ending an Auction first clears every PictureFiles slot. It then fills slots 1 to 3 from
        // Picture1Path..Picture3Path of the current record, so the hook sees only this record's
        // pictures and slot 0 stays empty.
        for (QString& slot : values().PictureFiles)
            slot.clear();
        for (int n = 1; n <= 3; ++n)
            values().PictureFiles[static_cast<size_t>(n)] = browser_->field(QStringLiteral("Picture%1Path").arg(n));
        if (hooks_.endingAuction)
            hooks_.endingAuction();
    });
    bindCommand({QStringLiteral("mnuActionsViewCounters")}, hook(&ItemsCommandHooks::viewCounters));
    bindCommand({QStringLiteral("mnuDuplicate")}, [this] { duplicateItem(); });
    bindCommand({QStringLiteral("mnuCleanup")}, [this] {
        // Cleanup fills slots 1 to 3 from the current record in the same way, but without clearing
        // the other slots first.
        for (int n = 1; n <= 3; ++n)
            values().PictureFiles[static_cast<size_t>(n)] = browser_->field(QStringLiteral("Picture%1Path").arg(n));
        if (hooks_.cleanup)
            hooks_.cleanup();
    });
    bindCommand({QStringLiteral("mnuActive")}, [this] { selectView(ItemView::Active); });
    bindCommand({QStringLiteral("mnuInactive")}, [this] { selectView(ItemView::Inactive); });
    bindCommand({QStringLiteral("mnuAll")}, [this] { selectView(ItemView::All); });
    bindCommand({QStringLiteral("mnuFind"), QStringLiteral("Find")}, hook(&ItemsCommandHooks::find));
    bindCommand({QStringLiteral("mnuFindAgain")}, hook(&ItemsCommandHooks::findAgain));
    bindCommand({QStringLiteral("mnuDashboard"), QStringLiteral("Dashboard")}, hook(&ItemsCommandHooks::dashboard));
    bindCommand({QStringLiteral("mnuSalesReport")}, hook(&ItemsCommandHooks::salesReport));
    bindCommand({QStringLiteral("mnuToolbar")}, [this] { toggleToolBar(); });
    bindCommand({QStringLiteral("mnuStatusBar")}, [this] { toggleStatusBar(); });
    bindCommand({QStringLiteral("mnuLotwatch")}, [] { startLotwatch(); });
    // Calculator and Calendar create a new window, parented to this one, on every use; Qt's parent
    // ownership deletes them with this window.
    bindCommand({QStringLiteral("mnuCalculator")}, [this] { (new CalculatorWindow(this))->show(); });
    bindCommand({QStringLiteral("mnuCalendar")}, [this] { (new CalendarWindow(this))->show(); });
    // links_ must already hold the ten actions created by buildMenus. Each action captures its own
    // index i by value and opens linkAddress(i).
    for (int i = 0; i < 10; ++i)
        bindCommand({links_[static_cast<size_t>(i)]->objectName()}, [i] { OpenInBrowser(linkAddress(i)); });
    bindCommand({QStringLiteral("mnuGuide"), QStringLiteral("Help")}, [] { openUsersGuide(); });
    bindCommand({QStringLiteral("mnuHomePage")}, [] { OpenInBrowser(values().HomePage); });
    // About is modal: the dialog lives on the stack and exec() blocks until it closes.
    bindCommand({QStringLiteral("mnuAbout")}, [this] {
        AboutWindow about(this);
        about.exec();
    });
    // These two stretch-area QPushButtons are not in commands_, so they are found by object name
    // and connected here; a button that is missing is skipped. updateRecordCommands sets their
    // enabled state.
    if (auto* b = stretch_->findChild<QPushButton*>(QStringLiteral("cmdViewCounters")))
        connect(b, &QPushButton::clicked, this, hook(&ItemsCommandHooks::viewCounters));
    if (auto* b = stretch_->findChild<QPushButton*>(QStringLiteral("cmdAdStudio")))
        connect(b, &QPushButton::clicked, this, hook(&ItemsCommandHooks::adStudio));

    // Pressing Prev or Next starts auto-repeat and releasing it ends repeat_. This is in addition
    // to the triggered connection to toolbarNav made above.
    for (NavDirection d : {NavDirection::Previous, NavDirection::Next}) {
        QToolButton* b = toolButton(d == NavDirection::Previous ? QStringLiteral("Prev") : QStringLiteral("Next"));
        connect(b, &QToolButton::pressed, this, [this, d] { startAutoRepeat(d); });
        connect(b, &QToolButton::released, this, [this] { repeat_.releaseButton(); });
    }
}

// A name with no registered action is ignored.
void ItemsWindow::setCommandEnabled(const QStringList& names, bool on)
{
    for (const QString& n : names)
        if (QAction* a = command(n))
            a->setEnabled(on);
}

void ItemsWindow::updateRecordCommands()
{
    // Enabled states combine two sources: whether the hook is set and, for record-dependent
    // commands, the browser's ItemCommands. For example, Upload is enabled only when uploadImages
    // is set and c.uploadImages is true; if either is false, both the menu item and the button are
    // disabled.
    const ItemCommands c = browser_->commands();
    const ItemsCommandHooks& h = hooks_;
    auto has = [](const auto& f) { return static_cast<bool>(f); };
    setCommandEnabled({QStringLiteral("mnuOptions"), QStringLiteral("Options")}, has(h.options));
    setCommandEnabled({QStringLiteral("mnuMaint")}, has(h.maintenance));
    setCommandEnabled({QStringLiteral("mnuExport")}, has(h.exportItems));
    setCommandEnabled({QStringLiteral("mnuImport")}, has(h.importItems));
    setCommandEnabled({QStringLiteral("mnuSpell"), QStringLiteral("SpellCheck")}, has(h.spellCheck));
    setCommandEnabled({QStringLiteral("mnuFind"), QStringLiteral("Find")}, has(h.find));
    setCommandEnabled({QStringLiteral("mnuFindAgain")}, has(h.findAgain));
    setCommandEnabled({QStringLiteral("mnuStart"), QStringLiteral("EAdd")}, has(h.ebayStart));
    setCommandEnabled({QStringLiteral("mnuAllOpenRep"), QStringLiteral("EAll")}, has(h.ebayAllOpen));
    setCommandEnabled({QStringLiteral("mnuActionsViewCounters")}, has(h.viewCounters));
    setCommandEnabled({QStringLiteral("mnuDashboard"), QStringLiteral("Dashboard")}, has(h.dashboard));
    setCommandEnabled({QStringLiteral("mnuSalesReport")}, has(h.salesReport));
    // Cleanup and Duplicate also require a current record. Duplicate has no hook; it depends only
    // on hasCurrent().
    setCommandEnabled({QStringLiteral("mnuCleanup")}, has(h.cleanup) && browser_->hasCurrent());
    setCommandEnabled({QStringLiteral("mnuDuplicate")}, browser_->hasCurrent());
    setCommandEnabled({QStringLiteral("mnuEnded"), QStringLiteral("Ended")}, has(h.endingAuction) && c.endingAuction);
    setCommandEnabled({QStringLiteral("mnuEbayList"), QStringLiteral("EList")}, has(h.ebayListing) && c.ebayListing);
    setCommandEnabled({QStringLiteral("mnuUpload"), QStringLiteral("Upload")}, has(h.uploadImages) && c.uploadImages);
    // Both listing views share the single c.viewListing flag and differ only in which hook they
    // need.
    setCommandEnabled({QStringLiteral("mnuListingLocally"), QStringLiteral("Locally")}, has(h.viewLocally) && c.viewListing);
    setCommandEnabled({QStringLiteral("mnuListingRemotely"), QStringLiteral("Remotely")}, has(h.viewRemotely) && c.viewListing);
    if (auto* b = stretch_->findChild<QPushButton*>(QStringLiteral("cmdViewCounters")))
        b->setEnabled(has(h.viewCounters));
    if (auto* b = stretch_->findChild<QPushButton*>(QStringLiteral("cmdAdStudio")))
        b->setEnabled(has(h.adStudio));
}

void ItemsWindow::UpdateNavButtons()
{
    // First and Last share the n.first flag. Previous, Next and Delete each follow their own flag,
    // so a menu item always matches its toolbar button.
    const NavCommands n = browser_->navigation();
    setCommandEnabled({QStringLiteral("First"), QStringLiteral("mnuFirst"), QStringLiteral("Last"),
                       QStringLiteral("mnuLast")},
                      n.first);
    setCommandEnabled({QStringLiteral("Prev"), QStringLiteral("mnuPrevious")}, n.previous);
    setCommandEnabled({QStringLiteral("Next"), QStringLiteral("mnuNext")}, n.next);
    setCommandEnabled({QStringLiteral("Del"), QStringLiteral("mnuDelete")}, n.del);
}

// ---- pictures

void ItemsWindow::previewPicture(int n)
{
    // Only pictures 1 to 3 whose path is non-blank after trimming are previewed. Any other request
    // leaves the highlight and the preview as they were.
    if (n < 1 || n > 3 || browser_->field(QStringLiteral("Picture%1Path").arg(n)).trimmed().isEmpty())
        return;
    loadPreview(n);
}

// Does no range or empty check of its own; its callers decide n. Labels 1 to 3 of the four-slot
// array are recoloured, and slot 0 is not touched here.
void ItemsWindow::loadPreview(int n)
{
    highlighted_ = n;
    browser_->setPreviewedPicture(n);
    for (int i = 1; i <= 3; ++i) {
        QLabel* l = pictureLabels_[static_cast<size_t>(i)];
        QPalette p = l->palette();
        // The previewed picture's label turns dark blue (0,0,128) and the other two turn black.
        p.setColor(QPalette::WindowText, i == n ? QColor(0, 0, 128) : QColor(0, 0, 0));
        l->setPalette(p);
    }
    const QString fallback = values().programFile(QStringLiteral("logormsm.gif"));
    // showPicture receives the program's logormsm.gif as a fallback image. A true result is taken
    // as "too large" and triggers the warning.
    if (preview_->showPicture(browser_->field(QStringLiteral("Picture%1Path").arg(n)), fallback))
        prompt().message(TooLargeText, QStringLiteral("Image too large"), PromptIcon::Warning);
}

void ItemsWindow::choosePicture(int n)
{
    // The file dialog opens in the folder stored under ImageDefFolder. After a successful choice,
    // the chosen file's folder is stored back, so the next dialog opens there.
    const QString folder = readSetting(keys::ImageDefFolder);
    const auto path = prompt().openFile(QString(), folder, dialogFilter(QLatin1String(PictureFilter)));
    if (!path)
        return;
    // A cancelled dialog or a refusal by pictureChosen leaves the field, the setting and the
    // preview untouched. On success, the order is: show the field, store the folder, update
    // commands, take the browser's requests, then preview.
    if (!browser_->pictureChosen(n, *path))
        return;
    pushField(QStringLiteral("Picture%1Path").arg(n));
    writeSetting(keys::ImageDefFolder, FolderOfPath(*path));
    updateRecordCommands();
    browser_->takeRequests();
    loadPreview(n);
}

// ---- description editor, edit keys, links, bars

void ItemsWindow::editDescription()
{
    // Committing first makes the browser hold the current field texts, and the editor starts from
    // browser_->field("Description").
    commitRecord();
    BigInputTargets targets;
    targets.itemDescription = [this](const QString& text) {
        auto* d = qobject_cast<QPlainTextEdit*>(fields_.value(QStringLiteral("Description")));
        d->setPlainText(text); // its change rule hands the text to the browser
    };
    // The Ad Studio hook is passed on as it is, including when it is unset.
    targets.adStudioText = hooks_.adStudioText;
    runBigInput(QLatin1String(ItemsLongDescriptionKey), browser_->field(QStringLiteral("Description")), targets, this);
}

void ItemsWindow::sendEditKey(int key)
{
    // The key goes to whichever widget has focus in the whole application. If nothing has focus,
    // the command does nothing.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        return;
    // The event text is the matching control character. For example, Key_X (0x58) - Key_A (0x41) +
    // 1 = 24, Key_C gives 3 and Key_V gives 22. The press and release are delivered synchronously,
    // in that order.
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, QString(QChar(key - Qt::Key_A + 1)));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, QString(QChar(key - Qt::Key_A + 1)));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void ItemsWindow::refreshLinks()
{
    const auto items = readLinkItems();
    // Each item read sets the caption and visibility of the link action at the same index. Actions
    // past the number of items keep their previous state.
    for (size_t i = 0; i < items.size(); ++i) {
        links_[i]->setText(items[i].caption);
        links_[i]->setVisible(items[i].visible);
    }
}

void ItemsWindow::toggleToolBar()
{
    // The bar's height is taken from its current size, or from sizeHint when its height is 0 (not
    // yet laid out). heightAfterBarToggle is also told whether the window is in its normal state,
    // and the window is resized only when the computed height differs. The new state is then
    // mirrored in the menu check mark and stored.
    const bool showing = !toolBar_->isVisible();
    const int barHeight = toolBar_->height() > 0 ? toolBar_->height() : toolBar_->sizeHint().height();
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const int h = heightAfterBarToggle(height(), barHeight, showing, normal);
    toolBar_->setVisible(showing);
    if (h != height())
        resize(width(), h);
    command(QStringLiteral("mnuToolbar"))->setChecked(showing);
    storeToolBarShown(showing);
}

void ItemsWindow::toggleStatusBar()
{
    // Same sequence as toggleToolBar, applied to the window's status bar and its mnuStatusBar
    // check mark.
    QStatusBar* bar = statusBar();
    const bool showing = !bar->isVisible();
    const int barHeight = bar->height() > 0 ? bar->height() : bar->sizeHint().height();
    const bool normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const int h = heightAfterBarToggle(height(), barHeight, showing, normal);
    bar->setVisible(showing);
    if (h != height())
        resize(width(), h);
    command(QStringLiteral("mnuStatusBar"))->setChecked(showing);
    storeStatusBarShown(showing);
}

} // namespace gw
