// Dialog 103, "Quill Net Server Manager" (the servers of QUILLNET.INI), and dialog 102,
// "%s Data Sources" (the data sources a server offers).
#pragma once

#include "DialogBase.h"

#include "driver/setup/core/ServerCheck.h"

class QListWidget;
class QPushButton;

namespace qn::setup {

class ServerManagerDialog : public DialogBase {
public:
    ServerManagerDialog(QWidget *parent, const QString &server);
    QString chosenServer() const { return chosen_; }

    void addServer();
    void editServer();
    void deleteServer();
    void choose();

private:
    void refill(const QString &select);
    void updateButtons();
    void runProperties(const QString &server);

    QString chosen_;
    QListWidget *list_;
    QPushButton *edit_, *delete_;
};

class ServerDataSourcesDialog : public DialogBase {
public:
    ServerDataSourcesDialog(QWidget *parent, const ServerTarget &target, const QString &current);
    // Asks the server; false (after telling the user) when the list cannot be had.
    bool load();
    QString chosenDataSource() const { return chosen_; }
    void choose();

private:
    ServerTarget target_;
    QString current_, chosen_;
    QListWidget *list_;
};

} // namespace qn::setup
