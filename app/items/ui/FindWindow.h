#pragma once
// The window "Find an Item" (frmFind) and the main window's Find and Find Again commands.
// The main window keeps one FindWindow: it is loaded on first use and only hidden afterwards,
// so its fields persist. After find() or findAgain() the main window shows the browser's
// current record and position and updates its navigation commands.

#include "ItemFind.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gw {

class ItemBrowser;

class FindWindow : public QDialog {
    Q_OBJECT
public:
    FindWindow(ItemBrowser& browser, QWidget* parent, FindState& state = findState());

    // The Find command (F3): shows the window modally, then carries out the search.
    void find();
    // The Find Again command (F4).
    void findAgain();
    // The main window's browser after the database was opened again.
    void setBrowser(ItemBrowser& browser) { browser_ = &browser; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void activated();
    void textFind();
    void numberFind();
    void loadFields();
    void storeFields();

    ItemBrowser* browser_;
    FindState& state_;
    QLineEdit* ebayId_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* buyerEmail_ = nullptr;
    QLineEdit* buyerName_ = nullptr;
    QRadioButton* fromFirst_ = nullptr;
    QRadioButton* fromCurrent_ = nullptr;
    QLineEdit* itemNumber_ = nullptr;
    QLineEdit* total_ = nullptr; // hidden
    QPushButton* textFind_ = nullptr;
    QPushButton* numberFind_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace gw
