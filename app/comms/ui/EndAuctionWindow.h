#pragma once
// The end-of-auction window (frmEndingAuction, "Ending an Auction"): the after-sale fields of
// the main window's current item, the four note commands and the two feedback commands. The
// fields form the array txtFields (property "Index"); the save step runs on closing and
// before a winner note. One window at a time, modeless.

#include "BuyerNotes.h"
#include "EndAuction.h"

#include <QMainWindow>

#include <functional>
#include <map>

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gw {

class EndAuctionWindow : public QMainWindow {
    Q_OBJECT
public:
    // The one window, made (on the current item) and shown when needed.
    static EndAuctionWindow* open(QWidget* parent);
    static EndAuctionWindow* current();
    ~EndAuctionWindow() override;

    qint64 itemId() const { return id_; }
    QWidget* field(int index) const;
    QString fieldText(int index) const;
    void setFieldText(int index, const QString& text, bool changed = true);
    QCheckBox* feedbackComplete() const { return feedback_; }

    // Positions on the current item of the main window (saving edits of another item first).
    void showCurrentItem();
    // The save step; failures are shown. False when one happened.
    bool save();
    void runNote(NoteKind kind);
    void viewFeedback();
    // `buyerId` not empty: the clean-up's buyer instead of the e-mail field.
    bool leaveFeedback(const QString& buyerId = QString());
    void updateCommands();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EndAuctionWindow(QWidget* parent);
    void build();
    QWidget* buildFields();
    void load(qint64 id);
    void showAmountsAsCurrency();
    NoteBuyerFields noteFields() const;

    qint64 id_ = 0;
    bool loading_ = false;
    std::map<int, QWidget*> fields_;
    std::map<int, bool> changed_;
    QCheckBox* feedback_ = nullptr;
    bool feedbackChanged_ = false;
    std::vector<QAction*> buyerCommands_;
};

} // namespace gw
