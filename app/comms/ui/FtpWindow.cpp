/*
 * Runs one FTP transfer at a time in a modeless dialog. start() raises a window whose run is under
 * way, or replaces an idle one, then queues run() so the window is shown before the blocking
 * transfer begins. The transfer's statusLine and progress signals feed the list and the gauge, and
 * its error codes become warning prompts. running_ controls closing: closeEvent and reject refuse
 * while it is set, and Close is enabled only after run() returns.
 */
#include "FtpWindow.h"

#include "FtpCallers.h"
#include "AdStudio.h"
#include "ItemsWindow.h"
#include "MainWindowListing.h"
#include "core/OptionsPanel.h"
#include "core/Prompt.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace gw {

namespace {
// The single window is held in a function-local QPointer. It becomes null by itself when the
// WA_DeleteOnClose window is deleted, so current() cannot return a dangling pointer.
QPointer<FtpWindow>& theWindow()
{
    static QPointer<FtpWindow> w;
    return w;
}
} // namespace

FtpWindow::FtpWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFTP"));
    setWindowTitle(QStringLiteral("FTP"));
    // No close box: the window is closed with "Close" only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);

    status_ = new QListWidget(this);
    status_->setObjectName(QStringLiteral("lstStatus"));
    status_->setMinimumSize(720, 180);

    gauge_ = new QFrame(this);
    gauge_->setObjectName(QStringLiteral("Gauge"));
    gauge_->setFrameShape(QFrame::Box);
    gauge_->setFixedHeight(20);
    meter_ = new QFrame(gauge_);
    meter_->setObjectName(QStringLiteral("Meter"));
    meter_->setAutoFillBackground(true);
    QPalette p = meter_->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    meter_->setPalette(p);
    meter_->setGeometry(0, 0, 0, 20);
    pct_ = new QLabel(QStringLiteral("0%"), this);
    pct_->setObjectName(QStringLiteral("Pct"));
    pct_->setMinimumWidth(40);

    abort_ = new QPushButton(QStringLiteral("Abort"), this);
    abort_->setObjectName(QStringLiteral("CancelBtn"));
    abort_->setAutoDefault(false);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("cmdClose"));
    // Close is the default button but stays disabled until run() finishes, so Enter cannot close
    // the window during a transfer.
    close_->setDefault(true);
    close_->setEnabled(false);
    connect(abort_, &QPushButton::clicked, this, &FtpWindow::abortTransfer);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);

    auto* gaugeRow = new QHBoxLayout;
    gaugeRow->addWidget(gauge_, 1);
    gaugeRow->addWidget(pct_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(abort_);
    buttons->addWidget(close_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(status_, 1);
    v->addLayout(gaugeRow);
    v->addLayout(buttons);
    showGauge(false);

    connect(&transfer_, &FtpTransfer::statusLine, this, &FtpWindow::addLine);
    connect(&transfer_, &FtpTransfer::progress, this, &FtpWindow::onProgress);
    connect(&transfer_, &FtpTransfer::showError, this, [](int code) {
        prompt().message(ftpErrorMessage(code), QString::fromLatin1(FtpErrorCaption), PromptIcon::Warning,
                         PromptButtons::Ok);
    });
}

FtpWindow::~FtpWindow() = default;

FtpWindow* FtpWindow::current()
{
    return theWindow().data();
}

FtpWindow* FtpWindow::start(const QString& mode, QWidget* parent)
{
    // While a run is under way the existing window is only brought to the front, and no second run
    // is started.
    if (FtpWindow* w = current(); w && w->isRunning()) {
        w->raise();
        w->activateWindow();
        return w;
    }
    // An idle window from a finished run is closed, and so deleted, before a new one is built for
    // the new mode.
    if (FtpWindow* w = current())
        w->close();
    auto* w = new FtpWindow(parent);
    theWindow() = w;
    w->show();
    const FtpTransferInput in = ftpInputFromProgram(mode);
    // The call is queued so that start() returns and the window can paint before run() blocks. The
    // input is read now and captured by copy.
    QMetaObject::invokeMethod(w, [w, in] { w->run(in); }, Qt::QueuedConnection);
    return w;
}

void FtpWindow::run(const FtpTransferInput& in)
{
    // running_ must be set before transfer_.run, so that onProgress accepts the progress signals
    // emitted during the run and closing is refused.
    running_ = true;
    close_->setEnabled(false);
    setCursor(Qt::WaitCursor);
    transfer_.run(in);
    showGauge(false);
    running_ = false;
    close_->setEnabled(true);
    unsetCursor();
}

void FtpWindow::addLine(const QString& line)
{
    status_->addItem(line);
    status_->setCurrentRow(status_->count() - 1);
    status_->scrollToBottom();
}

void FtpWindow::showGauge(bool on)
{
    gauge_->setVisible(on);
    meter_->setVisible(on);
    pct_->setVisible(on);
    abort_->setVisible(on);
    abort_->setEnabled(on);
}

void FtpWindow::onProgress(int percent)
{
    if (!running_)
        return;
    if (gauge_->isHidden())
        showGauge(true);
    // The meter width is the percentage of the gauge width in integer arithmetic. For example, 45%
    // of a 400-pixel gauge gives 45*400/100 = 180 pixels. Multiplying first keeps small
    // percentages from truncating to zero.
    meter_->setGeometry(0, 0, percent * gauge_->width() / 100, gauge_->height());
    pct_->setText(QString::number(percent) + QLatin1Char('%'));
    if (percent >= 100)
        showGauge(false);
}

void FtpWindow::abortTransfer()
{
    close_->setEnabled(false);
    transfer_.abort();
    showGauge(false);
}

void FtpWindow::closeEvent(QCloseEvent* event)
{
    // The close is ignored during a run, so the window and its transfer_ member are not deleted
    // mid-transfer.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FtpWindow::reject()
{
    if (!running_ && close_->isEnabled())
        QDialog::reject();
}

void connectFtpCommands(ItemsWindow& window)
{
    QPointer<ItemsWindow> w(&window);
    window.hooks().uploadImages = [w] {
        if (!w)
            return;
        // Only the first three picture entries are offered. start() runs only when
        // prepareImageUpload returns true, and its callback opens the Connections options tab.
        const ListingItem item = shownItem(*w);
        if (prepareImageUpload({item.pictures[0], item.pictures[1], item.pictures[2]},
                               [] { openOptionsPanel(OptionsTab::Connections); }))
            FtpWindow::start(QString::fromLatin1(UploadImagesMode), w);
    };
    // Ad Studio is made when first shown; its Upload Media Files opens this window.
    auto showStudio = window.hooks().adStudio;
    window.hooks().adStudio = [w, showStudio] {
        if (showStudio)
            showStudio();
        if (w)
            listingStudio(*w).session().openTransferWindow = [w](const QString& mode) {
                FtpWindow::start(mode, w);
            };
    };
}

} // namespace gw
