#pragma once
// "Full Screen Input Form": a large text box for a long text. Exit hands the text to the
// caller's target; closing it any other way discards the text.

#include <QDialog>

#include <functional>

class QPlainTextEdit;

namespace gw {

class BigInputWindow : public QDialog {
    Q_OBJECT
public:
    // `deliver` receives the text when the user chooses Exit.
    BigInputWindow(const QString& text, std::function<void(const QString&)> deliver, QWidget* parent = nullptr);
    QPlainTextEdit* editor() const { return text_; }
    void exitScreen();

private:
    QPlainTextEdit* text_ = nullptr;
    std::function<void(const QString&)> deliver_;
};

// Opens the editor modally for the caller key. The main window's description and Ad Studio's
// texts are the known targets; any other key closes the editor without copying.
struct BigInputTargets {
    std::function<void(const QString&)> itemDescription;
    // Ad Studio's texts 0..6 (heading ... see-other link); unset until Ad Studio exists.
    std::function<void(int index, const QString&)> adStudioText;
};
void runBigInput(const QString& callerKey, const QString& text, const BigInputTargets& targets,
                 QWidget* parent);

} // namespace gw
