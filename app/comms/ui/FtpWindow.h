#pragma once
// The FTP window (frmFTP, caption "FTP"): runs one transfer while it is open and lists its
// progress in lstStatus; the gauge (Gauge, Meter, Pct) and "Abort" (CancelBtn) appear while a
// file moves; "Close" (cmdClose) is enabled only when the run is over. There is no close box.

#include "FtpTransfer.h"

#include <QDialog>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace gw {

class ItemsWindow;

class FtpWindow : public QDialog {
    Q_OBJECT
public:
    explicit FtpWindow(QWidget* parent = nullptr);
    ~FtpWindow() override;

    // The one window of the program, or nullptr.
    static FtpWindow* current();
    // Shows the window (modeless) and starts the run for `mode` with the program-wide values
    // (PictureFiles, FTP settings); returns at once. While a run is under way, brings its
    // window to the front instead.
    static FtpWindow* start(const QString& mode, QWidget* parent);

    // Runs `input` now; returns when the run is over.
    void run(const FtpTransferInput& input);
    bool isRunning() const { return running_; }
    void abortTransfer();

    FtpTransfer& transfer() { return transfer_; }
    QListWidget* statusList() const { return status_; }
    QPushButton* abortButton() const { return abort_; }
    QPushButton* closeButton() const { return close_; }
    QFrame* gauge() const { return gauge_; }
    QFrame* meter() const { return meter_; }
    QLabel* percentLabel() const { return pct_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc does nothing while a run is under way

private:
    void addLine(const QString& line);
    void onProgress(int percent);
    void showGauge(bool on);

    FtpTransfer transfer_;
    QListWidget* status_;
    QFrame* gauge_;
    QFrame* meter_;
    QLabel* pct_;
    QPushButton* abort_;
    QPushButton* close_;
    bool running_ = false;
};

// The main window's "Upload Images" and Ad Studio's "Upload Media Files" open this window.
void connectFtpCommands(ItemsWindow& window);

} // namespace gw
