// Dialog 115 (data source setup) and dialog 1004 (connect prompt), both
// "Quill Net Internet Driver", on one setup record.
#pragma once

#include "DialogBase.h"

#include "driver/setup/core/SetupRecord.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qn::setup {

class SetupDialog : public DialogBase {
public:
    SetupDialog(QWidget *parent, SetupRecord &record);
    // The opening steps that may ask the user; false when the dialog ends with Cancel
    // before it is shown.
    bool prepare();

    void chooseEncryption();
    void manageServers();
    void chooseServerDataSource();
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool setupMode() const { return record_.setupMode != 0; }
    QString selectedServer() const;
    void fillServers(const QString &select);
    void updateButtons();
    // The server-changed check for the opening server; Cancel stops the caller.
    Choice checkServerChanged();

    SetupRecord &record_;
    QString openingServer_;
    QLineEdit *name_ = nullptr, *description_ = nullptr;
    QComboBox *server_;
    QPushButton *servers_, *serverDsns_, *browse_, *ok_;
    QLineEdit *serverDsn_, *user_, *password_, *encryption_, *timeout_;
    QLineEdit *bulkRows_ = nullptr; // setup mode only
    QCheckBox *getData_ = nullptr, *dataDict_ = nullptr;
    QWidget *group_ = nullptr;
    bool aligned_ = false;
};

} // namespace qn::setup
