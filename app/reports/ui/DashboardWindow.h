#pragma once
// The dashboard (frmDashboard): what needs doing, as five lists from the item fields. A
// double click (or Enter, or "Open Item") on a row hands its item ID to openItem.

#include "Dashboard.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class QTreeView;

namespace gw {

class Database;
class TodoModel;

class DashboardWindow : public QWidget {
    Q_OBJECT
public:
    // `database` is asked at each refresh (the program may have opened its file again).
    explicit DashboardWindow(std::function<Database*()> database, QWidget* parent = nullptr);
    ~DashboardWindow() override;

    std::function<void(qint64 id)> openItem;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Reads the lists again; the selected item stays selected when it is still listed.
    void refresh();
    void openSelected();
    TodoModel* model() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Coming back to the window (after working on an item) reads the lists again.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<Database*()> database_;
    TodoModel* model_;
    QTreeView* tree_;
    QSpinBox* days_;
    QLabel* summary_;
    QPushButton* open_;
    QElapsedTimer sinceRefresh_;
};

} // namespace gw
