/*
 * Builds the modal find dialog: a text search over four fields with a choice of starting from the
 * first or the current record, and a direct item-number search. Its data goes round a loop:
 * loadFields copies the shared FindState into the widgets, storeFields copies them back, and the
 * ItemFind functions work on FindState alone. find() prepares the state, runs the dialog with
 * exec() and then passes the state and browser to finishFindCommand. The dialog's buttons only
 * store the fields and run a search on the state. The window is reused, so cancelling keeps what
 * was typed.
 */
#include "FindWindow.h"

#include "ItemBrowser.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace gw {

namespace {

// Puts a caption in column 0 and a line edit in column 1 of one grid row. The buddy link ties the
// caption to its edit, so a mnemonic in the caption would move focus there.
QLineEdit* addField(QGridLayout* grid, int row, const QString& label, const QString& name, QWidget* parent)
{
    auto* text = new QLabel(label, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

} // namespace

FindWindow::FindWindow(ItemBrowser& browser, QWidget* parent, FindState& state)
    : QDialog(parent), browser_(&browser), state_(state)
{
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral("Find an Item"));
    setModal(true);

    auto* textFrame = new QGroupBox(QStringLiteral("Text Search"), this);
    textFrame->setObjectName(QStringLiteral("fraTextSearch"));
    auto* textGrid = new QGridLayout(textFrame);
    auto* intro = new QLabel(QStringLiteral("Provide any information you have, then push the Find button."), textFrame);
    intro->setWordWrap(true);
    // The intro and the hint span both columns (row span 1, column span 2).
    textGrid->addWidget(intro, 0, 0, 1, 2);
    auto* hint = new QLabel(
        QStringLiteral("Use the asterisk (*) for a wildcard character. (Example: *lamp* in the Description "
                       "field finds any listing with the word lamp anywhere in the description, and "
                       "*@mailhost.example in the Buyer Email field finds the first record whose buyer "
                       "e-mail ends in @mailhost.example.)"),
        textFrame);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setWordWrap(true);
    textGrid->addWidget(hint, 1, 0, 1, 2);
    ebayId_ = addField(textGrid, 2, QStringLiteral("EbayId:"), QStringLiteral("txtEbayId"), textFrame);
    description_ = addField(textGrid, 3, QStringLiteral("Description:"), QStringLiteral("txtDescription"), textFrame);
    buyerEmail_ = addField(textGrid, 4, QStringLiteral("Buyer Email:"), QStringLiteral("txtBuyerEmail"), textFrame);
    buyerName_ = addField(textGrid, 5, QStringLiteral("Buyer Name:"), QStringLiteral("txtBuyerName"), textFrame);
    fromFirst_ = new QRadioButton(QStringLiteral("Search from first record"), textFrame);
    fromFirst_->setObjectName(QStringLiteral("optFromFirst"));
    fromCurrent_ = new QRadioButton(QStringLiteral("Search from current record"), textFrame);
    fromCurrent_->setObjectName(QStringLiteral("optFromCurrent"));
    textGrid->addWidget(fromFirst_, 6, 0, 1, 2);
    textGrid->addWidget(fromCurrent_, 7, 0, 1, 2);
    textFind_ = new QPushButton(QStringLiteral("&Find"), textFrame);
    textFind_->setObjectName(QStringLiteral("cmdFind"));
    // The text Find sits under the edits in column 1, aligned right.
    textGrid->addWidget(textFind_, 8, 1, Qt::AlignRight);

    auto* numberFrame = new QGroupBox(QStringLiteral("Item Number Search"), this);
    numberFrame->setObjectName(QStringLiteral("fraItemNumber"));
    auto* numberGrid = new QGridLayout(numberFrame);
    numberGrid->addWidget(new QLabel(QStringLiteral("Select an Item Number to go directly to:"), numberFrame), 0, 0);
    itemNumber_ = new QLineEdit(numberFrame);
    itemNumber_->setObjectName(QStringLiteral("txtItemNumber"));
    numberGrid->addWidget(itemNumber_, 0, 1);
    numberFind_ = new QPushButton(QStringLiteral("&Find"), numberFrame);
    numberFind_->setObjectName(QStringLiteral("cmdFindNumber"));
    numberGrid->addWidget(numberFind_, 0, 2);
    // Hidden: it carries the state's total between find() and numberFind, which copies it back
    // into FindState before itemNumberFind.
    total_ = new QLineEdit(this);
    total_->setObjectName(QStringLiteral("txtTotal"));
    total_->hide();

    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cmdCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textFrame);
    layout->addWidget(numberFrame);
    layout->addWidget(cancel_, 0, Qt::AlignRight);

    // Each edit is filtered: FocusIn picks the default Find, and the item-number edit also has its
    // keys checked.
    for (QLineEdit* e : {ebayId_, description_, buyerEmail_, buyerName_, itemNumber_})
        e->installEventFilter(this);
    // The text search is the default until focus enters the item-number edit.
    textFind_->setDefault(true);
    connect(textFind_, &QPushButton::clicked, this, &FindWindow::textFind);
    connect(numberFind_, &QPushButton::clicked, this, &FindWindow::numberFind);
    connect(cancel_, &QPushButton::clicked, this, &FindWindow::reject);
    // Loading here makes a new window show whatever an earlier search left in FindState.
    loadFields();
}

void FindWindow::loadFields()
{
    ebayId_->setText(state_.fields.ebayId);
    description_->setText(state_.fields.description);
    buyerEmail_->setText(state_.fields.buyerEmail);
    buyerName_->setText(state_.fields.buyerName);
    itemNumber_->setText(state_.itemNumber);
    total_->setText(state_.total);
    (state_.fromFirst ? fromFirst_ : fromCurrent_)->setChecked(true);
}

void FindWindow::storeFields()
{
    // Brace assignment fills the fields struct in member order, so the order of these four values
    // must match its declaration.
    state_.fields = {ebayId_->text(), description_->text(), buyerEmail_->text(), buyerName_->text()};
    state_.itemNumber = itemNumber_->text();
    // Only fromFirst is stored; fromCurrent is its opposite.
    state_.fromFirst = fromFirst_->isChecked();
}

void FindWindow::find()
{
    // The state is prepared before the dialog shows, and the total it holds goes into the hidden
    // edit.
    beginFindCommand(state_, *browser_);
    total_->setText(state_.total);
    // Blocks until textFind or numberFind calls done, or until the user cancels.
    exec();
    // Runs whatever exec() returned, cancel included, because the result is not checked.
    finishFindCommand(state_, *browser_);
}

void FindWindow::findAgain() { gw::findAgain(state_, *browser_); }

void FindWindow::activated()
{
    // Runs on every show, after loadFields, so the start choice always returns to "from first" and
    // focus goes to the first field.
    findWindowActivated(state_);
    fromFirst_->setChecked(true);
    ebayId_->setFocus();
}

void FindWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (parentWidget()) {
        // Centred on the owner, but never off the screen: a short main window at the top
        // of the screen would otherwise push the title bar out of reach.
        const QRect owner = parentWidget()->frameGeometry();
        // Example: an owner frame centred at (500,400) and a 400x300 dialog whose rect().center()
        // is (199,149) give a top-left of (301,251).
        QPoint topLeft = owner.center() - rect().center();
        if (const QScreen* screen = parentWidget()->screen()) {
            const QRect area = screen->availableGeometry();
            // Clamps each axis to the available area. An owner centred at y 50 with that dialog
            // gives 50-149 = -99, raised to area.top(). When the dialog is larger than the area,
            // the left or top edge wins because max is applied last.
            topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() - frameGeometry().width())));
            topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() - frameGeometry().height())));
        }
        move(topLeft);
    }
    // Called after the move so the focus lands in the window where it ends up.
    activated();
}

bool FindWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Enter presses the "&Find" of the frame that holds the focus.
        const bool number = watched == itemNumber_;
        numberFind_->setDefault(number);
        textFind_->setDefault(!number);
    } else if (event->type() == QEvent::KeyPress && watched == itemNumber_) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Editing and navigation keys pass through to the edit. Empty text covers keys such as
        // arrows and modifiers.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape
            || text.isEmpty())
            return false;
        // Text of more than one character, or a character that itemNumberKeyAccepted refuses, is
        // swallowed with a beep.
        if (text.size() != 1 || !itemNumberKeyAccepted(text.front())) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FindWindow::textFind()
{
    storeFields();
    // textSearchFind works on the state only; loadFields then shows the state as it left it.
    textSearchFind(state_);
    loadFields();
    // A text search always closes the dialog, whether or not a record matched.
    done(QDialog::Accepted);
}

void FindWindow::numberFind()
{
    storeFields();
    // storeFields does not read the hidden total, so it is copied here.
    state_.total = total_->text();
    const bool found = itemNumberFind(state_);
    // The number is shown as itemNumberFind left it. When nothing is found the dialog stays open
    // so the user can try again.
    itemNumber_->setText(state_.itemNumber);
    if (found)
        done(QDialog::Accepted);
}

// Reached through Cancel and Escape.
void FindWindow::reject()
{
    // The window is only hidden: the fields keep what was typed, FindCriteria stays.
    storeFields();
    QDialog::reject();
}

} // namespace gw
