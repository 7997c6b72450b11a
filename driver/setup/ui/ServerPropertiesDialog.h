// Dialog 101, "Quill Net Server Properties": one server definition of QUILLNET.INI.
#pragma once

#include "DialogBase.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qn::setup {

class ServerPropertiesDialog : public DialogBase {
public:
    // `server` empty for a new server.
    ServerPropertiesDialog(QWidget *parent, const QString &server);
    // The (possibly new) name after OK.
    QString serverName() const { return savedName_; }

    void findPort();
    void save();

private:
    void updateButtons();

    QString original_;
    QString savedName_;
    QLineEdit *name_, *address_, *port_;
    QCheckBox *storeIp_;
    QPushButton *findPort_, *ok_;
};

} // namespace qn::setup
