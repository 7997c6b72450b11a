/*
 * Runs the main items window: a QMainWindow that shows one ItemBrowser record at a time, hands
 * record commands to the browser and redraws through showCurrent. The constructor sets the find,
 * find-again, export and import hooks, builds menus, toolbar, fields and status panels, starts the
 * navigation repeat timer and applies the designed size. load() later applies stored sizes, bar
 * visibility and the picture placement. The browser can be detached and replaced when the database
 * is reopened; while it is detached, the repeat tick and the event filter skip browser work.
 * Requests the browser queues (beeps, focus, preview) are carried out by applyRequests after
 * updates.
 */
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

ItemsWindow::ItemsWindow(ItemBrowser& browser, QWidget* parent) : QMainWindow(parent), browser_(&browser)
{
    setObjectName(QStringLiteral("frmItems"));
    setWindowTitle(QStringLiteral("Gavelwise Heritage"));
    setWindowIcon(programIcon());
    // The commands this window carries out with the find window and the CSV transfer.
    hooks_.find = [this] {
        // The find window is created on first use.
        findWindow()->find();
        // Redrawing afterwards shows the record the search moved to.
        showCurrent();
    };
    hooks_.findAgain = [this] {
        findWindow()->findAgain();
        showCurrent();
    };
    // Export changes no record, so there is no redraw.
    hooks_.exportItems = [this] { exportItemsInteractive(this, *browser_); };
    hooks_.importItems = [this] {
        importItemsInteractive(this, *browser_);
        // A successful import switches to the All view, so the window is redrawn.
        showCurrent();
    };
    buildMenus();
    buildToolBar();
    buildFields();
    status_ = new StatusPanels(statusBar());
    // Must follow buildFields, whose widgets it looks up in fields_.
    wireFieldRules();
    wireCommands();

    repeatTimer_ = new QTimer(this);
    // The timer runs all the time at the slow rate; each tick decides whether to step.
    repeatTimer_->setInterval(NavRepeat::SlowMs);
    connect(repeatTimer_, &QTimer::timeout, this, &ItemsWindow::autoRepeatTick);
    repeatTimer_->start();

    setWidthTwips(DesignedWidthTwips);
    setHeightTwips(DesignedHeightTwips);
    // The stretch control takes its designed area as the size it scales from; it does so
    // on its first paint, so paint it once now, before the window takes another size.
    QPixmap first(stretch_->size());
    // Rendering into a throwaway pixmap triggers the control's first paint while it still has its
    // designed size.
    stretch_->render(&first);
    showCurrent();
}

ItemsWindow::~ItemsWindow() = default;

// ---- load

void ItemsWindow::load()
{
    // 1. The stored size (the designed size when none, or not a number).
    setHeightTwips(readWindowSize(keys::MainFormHeight, DesignedHeightTwips).value_or(DesignedHeightTwips));
    // readWindowSize yields no value when none is stored or it is not a number, and the designed
    // size is used then.
    setWidthTwips(readWindowSize(keys::MainFormWidth, DesignedWidthTwips).value_or(DesignedWidthTwips));
    // 2 and 3: the copies of settings are filled by start-up; the pictures are on the buttons.
    // 4. Commands of the record and of other parts.
    updateRecordCommands();
    // 5. The companion program.
    const bool lotwatch = lotwatchKnown();
    // This command and its separator are shown only when lotwatchKnown() is true.
    command(QStringLiteral("mnuLotwatch"))->setVisible(lotwatch);
    lotwatchSeparator_->setVisible(lotwatch);
    // 7. Bars stored as hidden. The stored height was saved with the bar hidden, so the
    // window is not made shorter again here.
    if (!toolBarShownAtLoad()) {
        toolBar_->hide();
        command(QStringLiteral("mnuToolbar"))->setChecked(false);
    }
    if (!statusBarShownAtLoad()) {
        statusBar()->hide();
        command(QStringLiteral("mnuStatusBar"))->setChecked(false);
    }
    // 8. The picture placement.
    placement_->setCurrentText(readSetting(keys::ImgPlacement));
    refreshLinks();
}

// ---- views, records and navigation

void ItemsWindow::selectView(ItemView view)
{
    browser_->selectView(view);
    showCurrent();
}

void ItemsWindow::commitRecord()
{
    // The browser pointer is null after detachBrowser.
    if (browser_)
        browser_->commit();
}

FindWindow* ItemsWindow::findWindow()
{
    // Parented to this window and kept, so its fields persist between uses.
    if (find_ == nullptr)
        find_ = new FindWindow(*browser_, this);
    return find_;
}

void ItemsWindow::detachBrowser()
{
    // The timer stops before the pointer is cleared, and autoRepeatTick also checks for null.
    repeatTimer_->stop();
    browser_ = nullptr;
}

void ItemsWindow::setBrowser(ItemBrowser& browser)
{
    browser_ = &browser;
    // The find window, if it exists, follows the new browser too.
    if (find_)
        find_->setBrowser(browser);
    // A saved view name that viewFromSavedName does not know falls back to All.
    selectView(viewFromSavedName(readSetting(keys::ItemsViewed)).value_or(ItemView::All));
    repeatTimer_->start(NavRepeat::SlowMs);
}

void ItemsWindow::navigate(NavDirection direction)
{
    // Only Previous and Next move the record; any other direction only redraws.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (direction == NavDirection::Previous)
        browser_->movePrevious();
    else if (direction == NavDirection::Next)
        browser_->moveNext();
    showCurrent();
    QApplication::restoreOverrideCursor();
}

void ItemsWindow::moveFirst()
{
    browser_->moveFirst();
    showCurrent();
}

void ItemsWindow::moveLast()
{
    browser_->moveLast();
    showCurrent();
}

void ItemsWindow::addItem()
{
    browser_->add();
    showCurrent();
}

void ItemsWindow::deleteItem()
{
    browser_->removeCurrent();
    showCurrent();
}

void ItemsWindow::duplicateItem()
{
    browser_->duplicate();
    showCurrent();
}

void ItemsWindow::applyRequests()
{
    // takeRequests returns the queued requests; each is acted on once.
    const WindowRequests r = browser_->takeRequests();
    for (int i = 0; i < r.beeps; ++i)
        QApplication::beep();
    if (r.focusShortDescription)
        fields_.value(QStringLiteral("ShortDescription"))->setFocus();
    if (r.showDefaultPreview)
        preview_->showPicture(values().programFile(QStringLiteral("logormsm.gif")),
                              values().programFile(QStringLiteral("logormsm.gif")));
    // Picture numbers outside 1 to 3 are ignored.
    if (r.previewPicture >= 1 && r.previewPicture <= 3)
        loadPreview(r.previewPicture);
    if (r.focusPicture >= 1 && r.focusPicture <= 3) {
        QWidget* f = fields_.value(QStringLiteral("Picture%1Path").arg(r.focusPicture));
        // Focus is set on the next event-loop pass, after the current event finishes. f is the
        // context, so the call is dropped if f is deleted.
        QTimer::singleShot(0, f, [f] { f->setFocus(); });
    }
}

// ---- auto-repeat

void ItemsWindow::startAutoRepeat(NavDirection d)
{
    repeat_.press(d);
    // The first step comes a full interval after the press.
    repeatTimer_->start(NavRepeat::SlowMs);
}

void ItemsWindow::autoRepeatTick()
{
    if (!browser_)
        return;
    const NavDirection held = repeat_.held();
    // toInt gives 0 for a position or total that is not a number.
    const NavRepeat::Tick t = repeat_.tick(browser_->position().toInt(), browser_->total().toInt());
    // The interval is changed only when the tick asks for a different rate.
    if (repeatTimer_->interval() != t.intervalMs)
        repeatTimer_->setInterval(t.intervalMs);
    if (t.step)
        navigate(held);
    // A release raises the toolbar button that was drawn held down.
    if (t.release)
        if (QToolButton* b = toolButton(held == NavDirection::Previous ? QStringLiteral("Prev") : QStringLiteral("Next")))
            b->setDown(false);
}

int ItemsWindow::autoRepeatInterval() const { return repeatTimer_->interval(); }

void ItemsWindow::toolbarNav(NavDirection d)
{
    // Steps only when repeat_ reports that the click should count.
    if (repeat_.click())
        navigate(d);
}


// ---- size, counters

QString ItemsWindow::positionText() const { return position_->text(); }
QString ItemsWindow::totalText() const { return total_->text(); }

double ItemsWindow::twipsPerPixel() const
{
    const int dpi = logicalDpiX();
    // At 96 dpi a pixel is 15 twips, at 120 dpi 12. A dpi of zero or less counts as 96.
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

// Sizes are the window's own area without the frame: the frame is only known once a window
// manager has placed the window, and mixing the two would make the window grow on every start.
double ItemsWindow::widthTwips() const { return width() * twipsPerPixel(); }
double ItemsWindow::heightTwips() const { return height() * twipsPerPixel(); }

void ItemsWindow::setWidthTwips(double twips)
{
    // Example: 9000 twips at 15 twips per pixel resize the window to 600 pixels; the result is
    // never below 1.
    resize(std::max(1, static_cast<int>(std::lround(twips / twipsPerPixel()))), height());
}

void ItemsWindow::setHeightTwips(double twips)
{
    resize(width(), std::max(1, static_cast<int>(std::lround(twips / twipsPerPixel()))));
}

void ItemsWindow::hideSmallScreenButtons()
{
    spellSeparator_->setVisible(false);
    command(QStringLiteral("SpellCheck"))->setVisible(false);
    command(QStringLiteral("Find"))->setVisible(false);
}

void ItemsWindow::placeStretch()
{
    // The geometry is set only when it differs, so no extra resize is caused, but ReSize is
    // invoked every time.
    if (stretch_->geometry() != holder_->rect())
        stretch_->setGeometry(holder_->rect());
    // On the plain QWidget fallback there is no ReSize, so the call returns false and has no
    // effect.
    QMetaObject::invokeMethod(stretch_, "ReSize");
}

// ---- events

void ItemsWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeStretch();
}

void ItemsWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Links are refreshed each time the window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshLinks();
}

void ItemsWindow::closeEvent(QCloseEvent* event)
{
    // closing_ makes onClose_ run only on the first close.
    if (!closing_) {
        closing_ = true;
        if (onClose_)
            onClose_();
    }
    event->accept();
}

bool ItemsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The client area also changes when a bar is shown or hidden.
    if (watched == holder_ && event->type() == QEvent::Resize) {
        placeStretch();
        // Returning false lets the holder handle its resize as usual.
        return false;
    }
    if (!browser_)
        return QMainWindow::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // The column comes from DataField; it is empty for checkboxes and widgets without the
    // property.
    const QString column = w ? w->property("DataField").toString() : QString();
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The view shortcuts win over the fields' own Ctrl+A, Ctrl+I and Ctrl+L.
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() == Qt::ControlModifier
            && (k->key() == Qt::Key_A || k->key() == Qt::Key_I || k->key() == Qt::Key_L))
            return true;
        break;
    }
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool money = column == QLatin1String("Cost") || column == QLatin1String("Reserve")
                           || column == QLatin1String("MinBid");
        // Only printable characters in the money fields are checked. A refused one is swallowed
        // with a single beep.
        if (money && !k->text().isEmpty() && k->text().at(0).isPrint() && !browser_->moneyKeyTyped(k->text().at(0))) {
            // Clears what the browser queued for the refused key, so it is not acted on later.
            browser_->takeRequests();
            QApplication::beep();
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        if (column.startsWith(QLatin1String("Picture")) && !showing_) {
            // "Picture2Path" gives mid(7,1) = "2", the picture number.
            const int n = column.mid(7, 1).toInt();
            // A false return redraws the field from the browser and updates the commands.
            if (!browser_->picturePathLeft(n)) {
                pushField(column);
                updateRecordCommands();
            }
            applyRequests();
        } else if (length_ && watched == length_->lineEdit()) {
            browser_->auctionLengthLeft(length_->currentText());
            // The combo shows the length the browser kept after its check.
            length_->setCurrentText(browser_->auctionLength());
        }
        break;
    case QEvent::MouseButtonDblClick:
        // A double-click in the description opens the large editor and goes no further.
        if (fields_.value(QStringLiteral("Description")) && watched == static_cast<QPlainTextEdit*>(
                                                                 fields_.value(QStringLiteral("Description")))
                                                                 ->viewport()) {
            editDescription();
            return true;
        }
        // A double-click on any other data field or a checkbox commits the record.
        if (!column.isEmpty() || qobject_cast<QCheckBox*>(w))
            commitRecord();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace gw
