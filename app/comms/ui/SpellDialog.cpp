/*
 * Builds the modal correction dialog for the checker's current word and hands the user's one
 * choice back to the checker. The constructor asks the checker for suggestions, fills the list and
 * preloads the change box with the first one, or with the word itself when there are none. Every
 * button except Cancel wraps one checker call in decide(), which catches a SpellError, keeps it in
 * a shared slot and still closes the dialog. showSpellDialog() clears that slot before exec() and
 * throws its error once exec() has returned, so the error reaches the caller only after the dialog
 * is gone.
 */
#include "SpellDialog.h"

#include "SpellChecker.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace gw {

namespace {

// The first error of a step taken inside the dialog, thrown again once it is closed (never
// through the event loop).
std::optional<SpellError>& pendingError()
{
    // One slot for the whole program. showSpellDialog resets it before each dialog, so an error
    // left from an earlier dialog never reaches a later caller.
    static std::optional<SpellError> error;
    return error;
}

QPushButton* namedButton(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, a focused button does not take Enter for itself; Enter goes to Change,
    // which is made the default below.
    b->setAutoDefault(false);
    return b;
}

} // namespace

SpellDialog::SpellDialog(SpellChecker& checker, QWidget* parent)
    : QDialog(parent)
    , checker_(checker)
{
    setObjectName(QStringLiteral("frmSpell"));
    setWindowTitle(QStringLiteral("Spelling"));
    setModal(true);

    auto* grid = new QGridLayout(this);
    auto* notLabel = new QLabel(QStringLiteral("Not in the word list:"), this);
    notLabel->setObjectName(QStringLiteral("lblNotInList"));
    notInList_ = new QLineEdit(checker.word(), this);
    notInList_->setObjectName(QStringLiteral("txtNotInList"));
    notInList_->setReadOnly(true);
    auto* changeLabel = new QLabel(QStringLiteral("C&hange to:"), this);
    changeLabel->setObjectName(QStringLiteral("lblChangeTo"));
    changeTo_ = new QLineEdit(this);
    changeTo_->setObjectName(QStringLiteral("txtChangeTo"));
    changeLabel->setBuddy(changeTo_);
    auto* suggestLabel = new QLabel(QStringLiteral("Su&ggestions:"), this);
    suggestLabel->setObjectName(QStringLiteral("lblSuggestions"));
    suggestions_ = new QListWidget(this);
    suggestions_->setObjectName(QStringLiteral("cmbSuggestions"));
    suggestLabel->setBuddy(suggestions_);

    grid->addWidget(notLabel, 0, 0);
    grid->addWidget(notInList_, 0, 1);
    grid->addWidget(changeLabel, 1, 0);
    grid->addWidget(changeTo_, 1, 1);
    grid->addWidget(suggestLabel, 2, 0, Qt::AlignTop);
    grid->addWidget(suggestions_, 2, 1);

    auto* buttons = new QVBoxLayout;
    QPushButton* ignore = namedButton("cmdIgnore", QStringLiteral("&Ignore"), this);
    QPushButton* ignoreAll = namedButton("cmdIgnoreAll", QStringLiteral("I&gnore All"), this);
    QPushButton* change = namedButton("cmdChange", QStringLiteral("&Change"), this);
    QPushButton* changeAll = namedButton("cmdChangeAll", QStringLiteral("Change A&ll"), this);
    QPushButton* add = namedButton("cmdAdd", QStringLiteral("&Add"), this);
    QPushButton* cancel = namedButton("cmdCancel", QStringLiteral("Cancel"), this);
    for (QPushButton* b : {ignore, ignoreAll, change, changeAll, add})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 0, 2, 3, 1);

    QStringList offered;
    // A failing suggestion lookup leaves the list empty. The change box then holds the word
    // itself, e.g. "teh", so Change pressed without typing passes "teh" back to the checker.
    try {
        offered = checker.suggestions(checker.word());
    } catch (const SpellError&) {
        // No list to offer; the user can still type the change.
    }
    suggestions_->addItems(offered);
    changeTo_->setText(offered.isEmpty() ? checker.word() : offered.front());
    if (!offered.isEmpty())
        suggestions_->setCurrentRow(0);
    change->setDefault(true);
    changeTo_->setFocus();
    changeTo_->selectAll();

    // Choosing a row copies its text into the change box. Change and Change All send the box text,
    // so a row chosen in the list is what they send.
    connect(suggestions_, &QListWidget::currentTextChanged, changeTo_, &QLineEdit::setText);
    // A double-click acts as Change with the box text, which choosing that row has already set.
    connect(suggestions_, &QListWidget::itemDoubleClicked, this,
            [this] { decide([](SpellChecker& c, const QString& to) { c.change(to); }); });
    connect(ignore, &QPushButton::clicked, this, [this] { decide([](SpellChecker& c, const QString&) { c.ignore(); }); });
    connect(ignoreAll, &QPushButton::clicked, this,
            [this] { decide([](SpellChecker& c, const QString&) { c.ignoreAll(); }); });
    connect(change, &QPushButton::clicked, this,
            [this] { decide([](SpellChecker& c, const QString& to) { c.change(to); }); });
    connect(changeAll, &QPushButton::clicked, this,
            [this] { decide([](SpellChecker& c, const QString& to) { c.changeAll(to); }); });
    connect(add, &QPushButton::clicked, this,
            [this] { decide([](SpellChecker& c, const QString&) { c.addToDictionary(); }); });
    // Cancel goes through the overridden reject(), like Escape and the close box.
    connect(cancel, &QPushButton::clicked, this, &SpellDialog::reject);
}

// Runs one checker step with the current change-box text, then closes with accept() whether or not
// the step failed. Only the first error is kept, until showSpellDialog throws it.
void SpellDialog::decide(void (*choice)(SpellChecker&, const QString&))
{
    try {
        choice(checker_, changeTo_->text());
    } catch (const SpellError& e) {
        if (!pendingError())
            pendingError() = e;
    }
    accept();
}

void SpellDialog::reject()
{
    // The checker is told to cancel before the dialog closes.
    checker_.cancel();
    QDialog::reject();
}

QPoint showSpellDialog(SpellChecker& checker, QWidget* parent, std::optional<QPoint> place)
{
    SpellDialog dialog(checker, parent);
    if (place) {
        // Sized before the move so the dialog is laid out at its real size at the given place.
        dialog.adjustSize();
        dialog.move(*place);
    }
    pendingError().reset();
    dialog.exec();
    // Read after exec() so the caller can store where the user left the dialog.
    const QPoint where = dialog.pos();
    // exchange takes the error and empties the slot in one step, so nothing is left behind for the
    // next dialog.
    if (std::optional<SpellError> e = std::exchange(pendingError(), std::nullopt))
        throw *e;
    return where;
}

} // namespace gw
