/*
 * Builds the maintenance dialog and the archive dialog that it opens. A bare tab bar switches
 * between two group boxes by showing one and hiding the other, tracked in frames_ and currentTab_.
 * The constructor loads the settings and apply() writes them back. Window placement is read from
 * settings in twips at construction and saved from done() on every close. Backup and Restore first
 * confirm, then close the windows holding the database, then run CompactDatabaseWindow modally.
 * That window runs the archive through a WindowHost, which updates its own status panel and
 * buttons before passing each call to the program's host.
 */
#include "MaintWindow.h"

#include "Maintenance.h"

#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <functional>

namespace gw {

namespace {

// Designed size of the maintenance window, in twips.
constexpr double DesignedWidth = 6600;
constexpr double DesignedHeight = 5200;

// Twips per pixel from the horizontal logical DPI, at 1440 twips to the inch. A DPI of zero or
// less falls back to 96. At 96 dpi this gives 15, so the designed 6600-twip width becomes 440
// pixels.
double twipsPerPixel(const QWidget* w)
{
    const int dpi = w->logicalDpiX();
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

// Shows the busy cursor for this object's lifetime. The destructor restores it even when the scope
// is left early, and each instance pushes exactly one override onto Qt's cursor stack.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// The archive window's view of a run: its status panel and buttons, then the program's host.
class WindowHost : public ArchiveHost {
public:
    WindowHost(MaintenanceHost& host, std::function<void()> started, std::function<void()> cleared)
        : host_(host), started_(std::move(started)), cleared_(std::move(cleared))
    {
    }
    // The archive window's callback runs before the program host's, so the processing text shows
    // and the buttons are disabled before the host does its part.
    void processingStarted() override
    {
        started_();
        host_.processingStarted();
    }
    // Connection handling passes straight through to the program's host.
    void closeConnections() override { host_.closeConnections(); }
    void reopenDatabase() override { host_.reopenDatabase(); }
    // The status panel is emptied before the host clears its own status, the same order as
    // processingStarted.
    void clearStatus() override
    {
        cleared_();
        host_.clearStatus();
    }

private:
    MaintenanceHost& host_;
    std::function<void()> started_, cleared_;
};

// A function-local static, so the filler exists on first use whatever the static initialization
// order. It stays empty until setUpgradesTabFiller is called.
std::function<void(MaintWindow&, MaintenanceHost&)>& upgradesTabFiller()
{
    static std::function<void(MaintWindow&, MaintenanceHost&)> f;
    return f;
}

} // namespace

// Replaces any earlier filler. The filler runs only in the constructor, so windows already built
// keep the tab they were given.
void setUpgradesTabFiller(std::function<void(MaintWindow&, MaintenanceHost&)> filler)
{
    upgradesTabFiller() = std::move(filler);
}

// Blocks in exec until the window closes. The window lives on the stack, so it and its child
// widgets are destroyed on return.
void runMaintenance(QWidget* owner, MaintenanceHost& host)
{
    MaintWindow w(host, owner);
    w.exec();
}

MaintWindow::MaintWindow(MaintenanceHost& host, QWidget* owner) : QDialog(owner), host_(host)
{
    // The busy cursor covers the whole construction, including the upgrades filler and the
    // settings reads, and is restored when the constructor returns.
    WaitCursor wait;
    setObjectName(QStringLiteral("frmMaint"));
    setWindowTitle(QStringLiteral("Maintenance"));

    // The tab bar has no pages of its own; selectTab shows and hides the frames. The tab order
    // here must therefore match frames_ indices 0 and 1.
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tabMaint"));
    tabs_->addTab(QStringLiteral("Database"));
    tabs_->setTabToolTip(0, QStringLiteral("Maintain database archives."));
    tabs_->addTab(QStringLiteral("Program Upgrades"));
    tabs_->setTabToolTip(1, QStringLiteral("Get the latest program upgrade."));

    auto* db = new QGroupBox(this);
    db->setObjectName(QStringLiteral("fraDatabase"));
    auto* dbLayout = new QVBoxLayout(db);
    dbLayout->addWidget(wrapped(
        QStringLiteral("For disaster recovery purposes, you should make frequent backups of your database "
                       "information.  Gavelwise can help in this task by reminding you at defined intervals. "),
        db));
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(wrapped(QStringLiteral("Please enter the frequency in days that you would like to be "
                                              "reminded about making backups (0 = never remind me)."),
                               db),
                       1);
    days_ = new QLineEdit(db);
    days_->setObjectName(QStringLiteral("txtBackupDays"));
    days_->setMaximumWidth(60);
    // Routes key presses and focus-out through eventFilter, which limits the characters accepted
    // and rewrites the text on leaving.
    days_->installEventFilter(this);
    daysRow->addWidget(days_);
    dbLayout->addLayout(daysRow);
    auto* backup = new QPushButton(QStringLiteral("Backup Now"), db);
    backup->setObjectName(QStringLiteral("cmdBackupNow"));
    // Not auto-default, so giving this button focus does not take the Return key away from Ok.
    backup->setAutoDefault(false);
    dbLayout->addWidget(backup, 0, Qt::AlignLeft);
    dbLayout->addWidget(wrapped(QStringLiteral("If your database gets corrupted, you can also restore an existing "
                                               "backup as the current database."),
                                db));
    auto* restore = new QPushButton(QStringLiteral("Restore Now"), db);
    restore->setObjectName(QStringLiteral("cmdRestoreNow"));
    restore->setAutoDefault(false);
    dbLayout->addWidget(restore, 0, Qt::AlignLeft);

    auto* upgrades = new QGroupBox(QStringLiteral("Program Updates"), this);
    upgrades->setObjectName(QStringLiteral("fraUpgrades"));
    auto* upLayout = new QVBoxLayout(upgrades);
    // The long caption wraps in a label of its own: a check box's text never wraps and would
    // widen the window when this tab is chosen. Clicking the label toggles the box.
    const QString upgradeText = QStringLiteral("Check this box if you want to perform this test the first "
                                               "time you start Gavelwise each day.");
    upgradeAlways_ = new QCheckBox(upgrades);
    upgradeAlways_->setObjectName(QStringLiteral("chkUpgradeAlways"));
    upgradeAlways_->setAccessibleName(upgradeText);
    upgradeLabel_ = wrapped(upgradeText, upgrades);
    // The label's mouse releases reach eventFilter, which toggles the check box, so the wrapped
    // caption behaves like the box's own text.
    upgradeLabel_->installEventFilter(this);
    auto* upgradeRow = new QHBoxLayout;
    upgradeRow->addWidget(upgradeAlways_, 0, Qt::AlignTop);
    upgradeRow->addWidget(upgradeLabel_, 1);
    upLayout->addLayout(upgradeRow);
    upLayout->addStretch(1);
    frames_[0] = db;
    frames_[1] = upgrades;
    // Runs after frames_ is set, so upgradesFrame() already returns the upgrades group box when
    // the filler runs.
    if (upgradesTabFiller())
        upgradesTabFiller()(*this, host_);

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setDefault(true);
    auto* applyButton = new QPushButton(QStringLiteral("&Apply"), this);
    applyButton->setObjectName(QStringLiteral("cmdApply"));
    applyButton->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    // Both frames get the same stretch. Only one is ever visible, and a hidden widget takes no
    // layout space, so the visible frame fills the area.
    layout->addWidget(db, 1);
    layout->addWidget(upgrades, 1);
    layout->addLayout(buttons);

    connect(tabs_, &QTabBar::currentChanged, this, &MaintWindow::selectTab);
    // Ok saves the settings before closing. accept() goes through done(), which stores the
    // placement.
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(applyButton, &QPushButton::clicked, this, &MaintWindow::apply);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(backup, &QPushButton::clicked, this, [this] { backupOrRestore(ArchiveOperation::Archive); });
    connect(restore, &QPushButton::clicked, this, [this] { backupOrRestore(ArchiveOperation::Restore); });

    // Placement: the stored size and left edge (else the designed ones, centred on the
    // owner), the stored top edge (else the top of the screen).
    const double tpp = twipsPerPixel(this);
    // Sizes are stored in twips. The default is passed and also used with value_or, so an absent
    // or unreadable value gives the designed size.
    const double width = readWindowSize(keys::MaintWidth, DesignedWidth).value_or(DesignedWidth);
    const double height = readWindowSize(keys::MaintHeight, DesignedHeight).value_or(DesignedHeight);
    resize(int(width / tpp), int(height / tpp));
    double left = 0;
    // The default of -1, and any negative stored value, count as no stored left edge. Centring
    // example: owner centre x 800 and a width of 440 pixels give a left edge of 800 - 220 = 580.
    if (const auto stored = readWindowSize(keys::MaintLeft, -1); stored && *stored >= 0)
        left = *stored / tpp;
    else if (owner)
        left = owner->frameGeometry().center().x() - (width / tpp) / 2;
    // The top edge is read as a whole number, matching how storePlacement writes it with qRound.
    // It defaults to 0, the top of the screen.
    move(int(left), int(readWhole(keys::MaintTop).value_or(0) / tpp));

    const MaintenanceValues v = loadMaintenanceValues();
    days_->setText(v.backupDays);
    upgradeAlways_->setChecked(v.upgradeAlways);
    // currentTab_ is set before setCurrentIndex(0). Any currentChanged(0) that follows then hits
    // the same-index check in selectTab and does nothing.
    frames_[1]->hide();
    currentTab_ = 0;
    tabs_->setCurrentIndex(0);
}

void MaintWindow::selectTab(int index)
{
    // A repeated index, or one outside 0..1 such as the -1 that QTabBar reports with no tabs,
    // leaves the frames as they are.
    if (index == currentTab_ || index < 0 || index > 1)
        return;
    frames_[index]->show();
    frames_[currentTab_]->hide();
    currentTab_ = index;
}

// The field's text goes as typed, limited only by the key filter and the rewrite on focus-out.
void MaintWindow::apply() { applyMaintenanceValues({days_->text(), upgradeAlways_->isChecked()}); }

void MaintWindow::storePlacement()
{
    // Skipped when minimized, so the minimized geometry never overwrites the stored placement.
    if (isMinimized())
        return;
    // Pixels are converted back to twips. At 15 twips per pixel, x = 580 is stored as 8700.
    const double tpp = twipsPerPixel(this);
    writeSetting(keys::MaintLeft, windowSizeText(x() * tpp));
    writeSetting(keys::MaintTop, QString::number(qRound(y() * tpp)));
    writeSetting(keys::MaintWidth, windowSizeText(width() * tpp));
    writeSetting(keys::MaintHeight, windowSizeText(height() * tpp));
}

void MaintWindow::done(int result)
{
    // Every close passes through done(), whether by Ok, Cancel, Escape, the close box or the
    // reject after an archive, so placement is saved on each.
    storePlacement();
    QDialog::done(result);
}

bool MaintWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == days_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // Editing and navigation keys, and keys that produce no text, pass through unchecked.
            const bool control = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab
                                 || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return
                                 || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape
                                 || text.isEmpty();
            // Anything else must be a single character that daysKeyAccepted allows. Otherwise the
            // key beeps and is swallowed; multi-character input such as a composed sequence is
            // refused whole.
            if (!control && (text.size() != 1 || !daysKeyAccepted(text.front()))) {
                QApplication::beep();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // On leaving the field, its text is replaced by daysFieldLeft's result.
            days_->setText(daysFieldLeft(days_->text()));
        }
    }
    // The release still goes on to the base class, so the label receives it as usual.
    if (watched == upgradeLabel_ && event->type() == QEvent::MouseButtonRelease)
        upgradeAlways_->toggle();
    return QDialog::eventFilter(watched, event);
}

void MaintWindow::backupOrRestore(ArchiveOperation op)
{
    // Declining the confirmation leaves every window open. The database windows close only after
    // the confirmation, and before the archive window opens.
    if (!confirmClosingDatabase(op))
        return;
    host_.closeDatabaseWindows();
    CompactDatabaseWindow archive(op, host_, this);
    archive.exec();
    // After a completed run the maintenance window is rejected, so any unapplied edits to its
    // settings are dropped.
    if (archive.result() == ArchiveResult::Done)
        reject();
}

// ---- archive window

CompactDatabaseWindow::CompactDatabaseWindow(ArchiveOperation op, MaintenanceHost& host, QWidget* owner)
    : QDialog(owner), op_(op), host_(host)
{
    setObjectName(QStringLiteral("frmCompactDatabase"));
    setWindowTitle(archiveWindowCaption(op));
    auto* text = wrapped(archiveExplanation(op), this);
    text->setObjectName(QStringLiteral("lblExplain"));
    fileName_ = new QLineEdit(this);
    fileName_->setObjectName(QStringLiteral("txtFileName"));
    fileName_->setMinimumWidth(fileName_->fontMetrics().averageCharWidth() * 40); // room for a path
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    browse->setAutoDefault(false);
    ok_ = new QPushButton(QStringLiteral("&Ok"), this);
    ok_->setObjectName(QStringLiteral("cmdOk"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    cancel_->setAutoDefault(false);
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("sbStatus"));
    status_->setSizeGripEnabled(false);
    msg_ = new QLabel(status_);
    msg_->setObjectName(QStringLiteral("Msg"));
    // With stretch 1 the message label fills the status bar.
    status_->addWidget(msg_, 1);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(fileName_, 1);
    nameRow->addWidget(browse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);
    layout->addWidget(status_);

    connect(browse, &QPushButton::clicked, this, &CompactDatabaseWindow::browse);
    connect(ok_, &QPushButton::clicked, this, &CompactDatabaseWindow::ok);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void CompactDatabaseWindow::browse()
{
    // Only a chosen path replaces the field's text; cancelling the file dialog leaves it
    // unchanged.
    if (const auto path = prompt().openFile(archiveWindowCaption(op_), values().ProgramDir, QStringLiteral("(*.mdb)")))
        fileName_->setText(*path);
}

void CompactDatabaseWindow::ok()
{
    // The WindowHost is built for each click, captures this and lives only for this call.
    WindowHost host(
        host_,
        [this] {
            msg_->setText(QString::fromLatin1(ProcessingText));
            ok_->setEnabled(false);
            cancel_->setEnabled(false);
        },
        [this] { msg_->clear(); });
    {
        // The busy cursor covers only the run, so it is restored before the window closes.
        WaitCursor wait;
        result_ = runArchiveOk(op_, fileName_->text(), host, currentArchivePaths());
    }
    // result_ was assigned just above. A completed run closes this window first and then ends the
    // program; any other result leaves the window open.
    if (*result_ == ArchiveResult::Done) {
        accept();
        host_.endProgram();
    }
}

void CompactDatabaseWindow::keyPressEvent(QKeyEvent* event)
{
    // With "&Cancel" disabled the window closes only through its close box.
    if (event->key() == Qt::Key_Escape && !cancel_->isEnabled())
        return;
    QDialog::keyPressEvent(event);
}

} // namespace gw
