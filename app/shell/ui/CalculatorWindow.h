#pragma once
// "Calculator": one calculator control from the control library, with the function keys
// "Copy" (its TextValue to the clipboard) and "Off" (closes the window).

#include <QWidget>

namespace gw {

class CalculatorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* ClassId = "cvTally.cvTallyCtrl.1";
    explicit CalculatorWindow(QWidget* parent = nullptr);
    // nullptr when the control library could not be loaded.
    QWidget* control() const { return tally_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void copyValue();

private:
    QWidget* tally_ = nullptr;
};

} // namespace gw
