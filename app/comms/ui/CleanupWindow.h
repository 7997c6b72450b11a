#pragma once
// The clean-up window (frmCleanup, "Cleanup "): three remembered choices, then on OK the
// item's pictures erased from the disk (the logo shown in the main window's preview first)
// and from the web folder (the FTP window in "RemoveImages" mode), and feedback left.

#include <QDialog>

#include <functional>

class QCheckBox;

namespace gw {

class ItemsWindow;

// How the clean-up reaches the rest of the program; tests replace parts.
struct CleanupHooks {
    // Starts the FTP window on PictureFiles in the given mode; returns at once.
    std::function<void(const QString& mode, QWidget* parent)> startTransfer;
    // Shows `logo` in the main window's picture preview (before a local delete).
    std::function<void(const QString& logo)> showLogo;
};
CleanupHooks& cleanupHooks();

class CleanupWindow : public QDialog {
    Q_OBJECT
public:
    // A new modeless window. `fromMainWindow`: feedback goes to the clean-up buyer id.
    static CleanupWindow* open(QWidget* parent, bool fromMainWindow);
    static CleanupWindow* current();

    QCheckBox* eraseLocal() const { return local_; }
    QCheckBox* eraseWeb() const { return web_; }
    QCheckBox* leaveFeedback() const { return feedback_; }

    // OK: the chosen steps in order, then the window closes (stays open when the web erase
    // stops for a missing setting).
    void runChosen();

private:
    CleanupWindow(QWidget* parent, bool fromMainWindow);

    bool fromMain_;
    QCheckBox* local_;
    QCheckBox* web_;
    QCheckBox* feedback_;
};

// The main window's "Ending an Auction" and "Cleanup".
void connectEndAuctionCommands(ItemsWindow& window);

} // namespace gw
