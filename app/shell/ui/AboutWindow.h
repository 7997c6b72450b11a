#pragma once
// "About Gavelwise": modal, fixed size, with the version line and "System Info...".

#include <QDialog>

namespace gw {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);
};

} // namespace gw
