// What the four setup dialogs share: the string table, the help button and its keys.
#pragma once

#include "shell/core/Prompt.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qn::setup {

// String table entry `id` with its %s and %d fields filled in order.
QString text(int id, const QStringList &fields = {});
// Caption of the driver's own boxes (string 4).
QString driverCaption();

// The HTML help page; an empty name hides every Help button.
QString helpFile();
void setHelpFile(const QString &path);

class DialogBase : public QDialog {
public:
    DialogBase(QWidget *parent, int helpContext);

protected:
    // Adds the Help button (999) to the box, hidden when there is no help page.
    void addHelpButton(QDialogButtonBox *box);
    void showHelp();
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    int helpContext_;
    bool f11Held_ = false;
    bool zHeld_ = false;
};

// Controls named for tests and numbered as the dialog resources number them.
QLineEdit *namedField(QWidget *parent, const char *name, int id, int maxLength);
QPushButton *namedButton(QWidget *parent, const QString &label, const char *name, int id);
// A label whose mnemonic moves the focus to `buddy`.
QLabel *buddyLabel(const QString &text, QWidget *buddy);

// Answers of a Yes/No/Cancel question as the dialogs use them.
enum class Choice { Yes, No, Cancel };
Choice askYesNoCancel(const QString &message, const QString &caption);

} // namespace qn::setup
