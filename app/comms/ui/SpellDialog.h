#pragma once
// The correction dialog (frmSpell): the word that is not in the word list, a box for its
// replacement with Hunspell's suggestions, and the choices Ignore, Ignore All, Change,
// Change All, Add and Cancel. The choice goes to the checker, which goes on from there.

#include <QDialog>
#include <QPoint>

#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace gw {

class SpellChecker;

class SpellDialog : public QDialog {
    Q_OBJECT
public:
    SpellDialog(SpellChecker& checker, QWidget* parent = nullptr);

    QLineEdit* notInList() const { return notInList_; }
    QLineEdit* changeTo() const { return changeTo_; }
    QListWidget* suggestions() const { return suggestions_; }

protected:
    void reject() override; // Escape and the close box: Cancel

private:
    void decide(void (*choice)(SpellChecker&, const QString&));

    SpellChecker& checker_;
    QLineEdit* notInList_ = nullptr;
    QLineEdit* changeTo_ = nullptr;
    QListWidget* suggestions_ = nullptr;
};

// Shows the dialog for the checker's current word, modal, at `place` when given (left and
// top of its frame in screen pixels); returns where it was when it closed. An error of the
// chosen step (the user dictionary could not be written) is thrown here, after the dialog.
QPoint showSpellDialog(SpellChecker& checker, QWidget* parent, std::optional<QPoint> place = std::nullopt);

} // namespace gw
