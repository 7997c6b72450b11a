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

const QString TooLargeText = QStringLiteral(
    "The image you have chosen is very large.  It will not look good in your listing, and will slow "
    "performance of Gavelwise when editing this auction.  You should remove the image and replace it with a "
    "smaller one.");

} // namespace

ItemsWindow::ItemsWindow(ItemBrowser& browser, QWidget* parent) : QMainWindow(parent), browser_(&browser)
{
    setObjectName(QStringLiteral("frmItems"));
    setWindowTitle(QStringLiteral("Gavelwise Heritage"));
    setWindowIcon(programIcon());
    // The commands this window carries out with the find window and the CSV transfer.
    hooks_.find = [this] {
        findWindow()->find();
        showCurrent();
    };
    hooks_.findAgain = [this] {
        findWindow()->findAgain();
        showCurrent();
    };
    hooks_.exportItems = [this] { exportItemsInteractive(this, *browser_); };
    hooks_.importItems = [this] {
        importItemsInteractive(this, *browser_);
        showCurrent();
    };
    buildMenus();
    buildToolBar();
    buildFields();
    status_ = new StatusPanels(statusBar());
    wireFieldRules();
    wireCommands();

    repeatTimer_ = new QTimer(this);
    repeatTimer_->setInterval(NavRepeat::SlowMs);
    connect(repeatTimer_, &QTimer::timeout, this, &ItemsWindow::autoRepeatTick);
    repeatTimer_->start();

    setWidthTwips(DesignedWidthTwips);
    setHeightTwips(DesignedHeightTwips);
    // The stretch control takes its designed area as the size it scales from; it does so
    // on its first paint, so paint it once now, before the window takes another size.
    QPixmap first(stretch_->size());
    stretch_->render(&first);
    showCurrent();
}

ItemsWindow::~ItemsWindow() = default;

// ---- load and commands

void ItemsWindow::load()
{
    // 1. The stored size (the designed size when none, or not a number).
    setHeightTwips(readWindowSize(keys::MainFormHeight, DesignedHeightTwips).value_or(DesignedHeightTwips));
    setWidthTwips(readWindowSize(keys::MainFormWidth, DesignedWidthTwips).value_or(DesignedWidthTwips));
    // 2 and 3: the copies of settings are filled by start-up; the pictures are on the buttons.
    // 4. Commands of the record and of other parts.
    updateRecordCommands();
    // 5. The companion program.
    const bool lotwatch = lotwatchKnown();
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

void ItemsWindow::bindCommand(const QStringList& names, std::function<void()> run)
{
    for (const QString& n : names)
        if (QAction* a = command(n))
            connect(a, &QAction::triggered, this, [run] { run(); });
}

void ItemsWindow::wireCommands()
{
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
    bindCommand({QStringLiteral("mnuExit"), QStringLiteral("Exit")}, [this] { close(); });
    bindCommand({QStringLiteral("mnuCut")}, [this] { sendEditKey(Qt::Key_X); });
    bindCommand({QStringLiteral("mnuCopy")}, [this] { sendEditKey(Qt::Key_C); });
    bindCommand({QStringLiteral("mnuPaste")}, [this] { sendEditKey(Qt::Key_V); });
    bindCommand({QStringLiteral("mnuAdd"), QStringLiteral("Add")}, [this] { addItem(); });
    bindCommand({QStringLiteral("mnuDelete"), QStringLiteral("Del")}, [this] { deleteItem(); });
    bindCommand({QStringLiteral("mnuFirst"), QStringLiteral("First")}, [this] { moveFirst(); });
    bindCommand({QStringLiteral("mnuLast"), QStringLiteral("Last")}, [this] { moveLast(); });
    bindCommand({QStringLiteral("mnuPrevious")}, [this] { navigate(NavDirection::Previous); });
    bindCommand({QStringLiteral("mnuNext")}, [this] { navigate(NavDirection::Next); });
    bindCommand({QStringLiteral("Prev")}, [this] { toolbarNav(NavDirection::Previous); });
    bindCommand({QStringLiteral("Next")}, [this] { toolbarNav(NavDirection::Next); });
    bindCommand({QStringLiteral("mnuSpell"), QStringLiteral("SpellCheck")}, hook(&ItemsCommandHooks::spellCheck));
    bindCommand({QStringLiteral("mnuUpload"), QStringLiteral("Upload")}, hook(&ItemsCommandHooks::uploadImages));
    bindCommand({QStringLiteral("mnuLocally"), QStringLiteral("Locally")}, hook(&ItemsCommandHooks::viewLocally));
    bindCommand({QStringLiteral("mnuRemotely"), QStringLiteral("Remotely")}, hook(&ItemsCommandHooks::viewRemotely));
    bindCommand({QStringLiteral("mnuStart"), QStringLiteral("EAdd")}, hook(&ItemsCommandHooks::ebayStart));
    bindCommand({QStringLiteral("mnuListing"), QStringLiteral("EList")}, hook(&ItemsCommandHooks::ebayListing));
    bindCommand({QStringLiteral("mnuAllOpen"), QStringLiteral("EAll")}, hook(&ItemsCommandHooks::ebayAllOpen));
    bindCommand({QStringLiteral("mnuEnded"), QStringLiteral("Ended")}, [this] {
        for (QString& slot : values().PictureFiles)
            slot.clear();
        for (int n = 1; n <= 3; ++n)
            values().PictureFiles[static_cast<size_t>(n)] = browser_->field(QStringLiteral("Picture%1Path").arg(n));
        if (hooks_.endingAuction)
            hooks_.endingAuction();
    });
    bindCommand({QStringLiteral("mnuCounters")}, hook(&ItemsCommandHooks::viewCounters));
    bindCommand({QStringLiteral("mnuDuplicate")}, [this] { duplicateItem(); });
    bindCommand({QStringLiteral("mnuCleanup")}, [this] {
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
    bindCommand({QStringLiteral("mnuToolbar")}, [this] { toggleToolBar(); });
    bindCommand({QStringLiteral("mnuStatusBar")}, [this] { toggleStatusBar(); });
    bindCommand({QStringLiteral("mnuLotwatch")}, [] { startLotwatch(); });
    bindCommand({QStringLiteral("mnuCalculator")}, [this] { (new CalculatorWindow(this))->show(); });
    bindCommand({QStringLiteral("mnuCalendar")}, [this] { (new CalendarWindow(this))->show(); });
    for (int i = 0; i < 10; ++i)
        bindCommand({links_[static_cast<size_t>(i)]->objectName()}, [i] { OpenInBrowser(linkAddress(i)); });
    bindCommand({QStringLiteral("mnuGuide"), QStringLiteral("Help")}, [] { openUsersGuide(); });
    bindCommand({QStringLiteral("mnuHomePage")}, [] { OpenInBrowser(values().HomePage); });
    bindCommand({QStringLiteral("mnuAbout")}, [this] {
        AboutWindow about(this);
        about.exec();
    });
    if (auto* b = stretch_->findChild<QPushButton*>(QStringLiteral("cmdViewCounters")))
        connect(b, &QPushButton::clicked, this, hook(&ItemsCommandHooks::viewCounters));
    if (auto* b = stretch_->findChild<QPushButton*>(QStringLiteral("cmdAdStudio")))
        connect(b, &QPushButton::clicked, this, hook(&ItemsCommandHooks::adStudio));

    for (NavDirection d : {NavDirection::Previous, NavDirection::Next}) {
        QToolButton* b = toolButton(d == NavDirection::Previous ? QStringLiteral("Prev") : QStringLiteral("Next"));
        connect(b, &QToolButton::pressed, this, [this, d] { startAutoRepeat(d); });
        connect(b, &QToolButton::released, this, [this] { repeat_.releaseButton(); });
    }
}

void ItemsWindow::setCommandEnabled(const QStringList& names, bool on)
{
    for (const QString& n : names)
        if (QAction* a = command(n))
            a->setEnabled(on);
}

void ItemsWindow::updateRecordCommands()
{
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
    setCommandEnabled({QStringLiteral("mnuAllOpen"), QStringLiteral("EAll")}, has(h.ebayAllOpen));
    setCommandEnabled({QStringLiteral("mnuCounters")}, has(h.viewCounters));
    setCommandEnabled({QStringLiteral("mnuCleanup")}, has(h.cleanup) && browser_->hasCurrent());
    setCommandEnabled({QStringLiteral("mnuDuplicate")}, browser_->hasCurrent());
    setCommandEnabled({QStringLiteral("mnuEnded"), QStringLiteral("Ended")}, has(h.endingAuction) && c.endingAuction);
    setCommandEnabled({QStringLiteral("mnuListing"), QStringLiteral("EList")}, has(h.ebayListing) && c.ebayListing);
    setCommandEnabled({QStringLiteral("mnuUpload"), QStringLiteral("Upload")}, has(h.uploadImages) && c.uploadImages);
    setCommandEnabled({QStringLiteral("mnuLocally"), QStringLiteral("Locally")}, has(h.viewLocally) && c.viewListing);
    setCommandEnabled({QStringLiteral("mnuRemotely"), QStringLiteral("Remotely")}, has(h.viewRemotely) && c.viewListing);
    if (auto* b = stretch_->findChild<QPushButton*>(QStringLiteral("cmdViewCounters")))
        b->setEnabled(has(h.viewCounters));
    if (auto* b = stretch_->findChild<QPushButton*>(QStringLiteral("cmdAdStudio")))
        b->setEnabled(has(h.adStudio));
}

void ItemsWindow::UpdateNavButtons()
{
    const NavCommands n = browser_->navigation();
    setCommandEnabled({QStringLiteral("First"), QStringLiteral("mnuFirst"), QStringLiteral("Last"),
                       QStringLiteral("mnuLast")},
                      n.first);
    setCommandEnabled({QStringLiteral("Prev"), QStringLiteral("mnuPrevious")}, n.previous);
    setCommandEnabled({QStringLiteral("Next"), QStringLiteral("mnuNext")}, n.next);
    setCommandEnabled({QStringLiteral("Del"), QStringLiteral("mnuDelete")}, n.del);
}

// ---- views, records and navigation

void ItemsWindow::selectView(ItemView view)
{
    browser_->selectView(view);
    showCurrent();
}

void ItemsWindow::commitRecord()
{
    if (browser_)
        browser_->commit();
}

FindWindow* ItemsWindow::findWindow()
{
    if (find_ == nullptr)
        find_ = new FindWindow(*browser_, this);
    return find_;
}

void ItemsWindow::detachBrowser()
{
    repeatTimer_->stop();
    delete find_;
    find_ = nullptr;
    browser_ = nullptr;
}

void ItemsWindow::setBrowser(ItemBrowser& browser)
{
    browser_ = &browser;
    selectView(viewFromSavedName(readSetting(keys::ItemsViewed)).value_or(ItemView::All));
    repeatTimer_->start(NavRepeat::SlowMs);
}

void ItemsWindow::navigate(NavDirection direction)
{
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
    const WindowRequests r = browser_->takeRequests();
    for (int i = 0; i < r.beeps; ++i)
        QApplication::beep();
    if (r.focusShortDescription)
        fields_.value(QStringLiteral("ShortDescription"))->setFocus();
    if (r.showDefaultPreview)
        preview_->showPicture(values().programFile(QStringLiteral("logormsm.gif")),
                              values().programFile(QStringLiteral("logormsm.gif")));
    if (r.previewPicture >= 1 && r.previewPicture <= 3)
        loadPreview(r.previewPicture);
    if (r.focusPicture >= 1 && r.focusPicture <= 3) {
        QWidget* f = fields_.value(QStringLiteral("Picture%1Path").arg(r.focusPicture));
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
    const NavRepeat::Tick t = repeat_.tick(browser_->position().toInt(), browser_->total().toInt());
    if (repeatTimer_->interval() != t.intervalMs)
        repeatTimer_->setInterval(t.intervalMs);
    if (t.step)
        navigate(held);
    if (t.release)
        if (QToolButton* b = toolButton(held == NavDirection::Previous ? QStringLiteral("Prev") : QStringLiteral("Next")))
            b->setDown(false);
}

int ItemsWindow::autoRepeatInterval() const { return repeatTimer_->interval(); }

void ItemsWindow::toolbarNav(NavDirection d)
{
    if (repeat_.click())
        navigate(d);
}

// ---- pictures

void ItemsWindow::previewPicture(int n)
{
    if (n < 1 || n > 3 || browser_->field(QStringLiteral("Picture%1Path").arg(n)).trimmed().isEmpty())
        return;
    loadPreview(n);
}

void ItemsWindow::loadPreview(int n)
{
    highlighted_ = n;
    browser_->setPreviewedPicture(n);
    for (int i = 1; i <= 3; ++i) {
        QLabel* l = pictureLabels_[static_cast<size_t>(i)];
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, i == n ? QColor(0, 0, 128) : QColor(0, 0, 0));
        l->setPalette(p);
    }
    const QString fallback = values().programFile(QStringLiteral("logormsm.gif"));
    if (preview_->showPicture(browser_->field(QStringLiteral("Picture%1Path").arg(n)), fallback))
        prompt().message(TooLargeText, QStringLiteral("Image too large"), PromptIcon::Warning);
}

void ItemsWindow::choosePicture(int n)
{
    const QString folder = readSetting(keys::ImageDefFolder);
    const auto path = prompt().openFile(QString(), folder, dialogFilter(QLatin1String(PictureFilter)));
    if (!path)
        return;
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
    commitRecord();
    BigInputTargets targets;
    targets.itemDescription = [this](const QString& text) {
        auto* d = qobject_cast<QPlainTextEdit*>(fields_.value(QStringLiteral("Description")));
        d->setPlainText(text); // its change rule hands the text to the browser
    };
    targets.adStudioText = hooks_.adStudioText;
    runBigInput(QLatin1String(ItemsLongDescriptionKey), browser_->field(QStringLiteral("Description")), targets, this);
}

void ItemsWindow::sendEditKey(int key)
{
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr)
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, QString(QChar(key - Qt::Key_A + 1)));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier, QString(QChar(key - Qt::Key_A + 1)));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void ItemsWindow::refreshLinks()
{
    const auto items = readLinkItems();
    for (size_t i = 0; i < items.size(); ++i) {
        links_[i]->setText(items[i].caption);
        links_[i]->setVisible(items[i].visible);
    }
}

void ItemsWindow::toggleToolBar()
{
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

// ---- size, counters

QString ItemsWindow::positionText() const { return position_->text(); }
QString ItemsWindow::totalText() const { return total_->text(); }

double ItemsWindow::twipsPerPixel() const
{
    const int dpi = logicalDpiX();
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

// Sizes are the window's own area without the frame: the frame is only known once a window
// manager has placed the window, and mixing the two would make the window grow on every start.
double ItemsWindow::widthTwips() const { return width() * twipsPerPixel(); }
double ItemsWindow::heightTwips() const { return height() * twipsPerPixel(); }

void ItemsWindow::setWidthTwips(double twips)
{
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
    if (stretch_->geometry() != holder_->rect())
        stretch_->setGeometry(holder_->rect());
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshLinks();
}

bool ItemsWindow::event(QEvent* event)
{
    // The central area is laid out after the window's resize; follow it too.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] { placeStretch(); });
    return QMainWindow::event(event);
}

void ItemsWindow::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        closing_ = true;
        if (onClose_)
            onClose_();
    }
    event->accept();
}

bool ItemsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!browser_)
        return QMainWindow::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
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
        if (money && !k->text().isEmpty() && k->text().at(0).isPrint() && !browser_->moneyKeyTyped(k->text().at(0))) {
            browser_->takeRequests();
            QApplication::beep();
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        if (column.startsWith(QLatin1String("Picture")) && !showing_) {
            const int n = column.mid(7, 1).toInt();
            if (!browser_->picturePathLeft(n)) {
                pushField(column);
                updateRecordCommands();
            }
            applyRequests();
        } else if (length_ && watched == length_->lineEdit()) {
            browser_->auctionLengthLeft(length_->currentText());
            length_->setCurrentText(browser_->auctionLength());
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (fields_.value(QStringLiteral("Description")) && watched == static_cast<QPlainTextEdit*>(
                                                                 fields_.value(QStringLiteral("Description")))
                                                                 ->viewport()) {
            editDescription();
            return true;
        }
        if (!column.isEmpty() || qobject_cast<QCheckBox*>(w))
            commitRecord();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace gw
