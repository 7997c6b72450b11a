#include "CalculatorWindow.h"

#include "ControlFactory.h"
#include "core/Prompt.h"
#include "core/ToolWindows.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace gw {

CalculatorWindow::CalculatorWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCalculator"));
    setWindowTitle(QStringLiteral("Calculator"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    QString error;
    tally_ = ControlFactory::create(QLatin1String(ClassId), this, &error);
    if (tally_ == nullptr) {
        auto* missing = new QLabel(QStringLiteral("The calculator control is not available: ") + error, this);
        missing->setWordWrap(true);
        auto* v = new QVBoxLayout(this);
        v->addWidget(missing);
        return;
    }
    tally_->setObjectName(QStringLiteral("cvTally1"));
    tally_->setProperty("FunctionKeys", QVariant::fromValue(short(2)));
    tally_->setProperty("FncKeyText1", QStringLiteral("Copy"));
    tally_->setProperty("FncKeyText2", QStringLiteral("Off"));
    connect(tally_, SIGNAL(Function1()), this, SLOT(copyValue()));
    // Queued: the control is still inside its key handler when it raises the event.
    connect(tally_, SIGNAL(Function2()), this, SLOT(close()), Qt::QueuedConnection);
    // Designed 3015 x 3360 twips at 96 dpi, widened where this platform's font would clip
    // the widest key caption (five keys a row).
    const int keyWidth = fontMetrics().horizontalAdvance(QStringLiteral("Copy")) + 16;
    resize(std::max(201, 5 * keyWidth + 48), 224);
}

void CalculatorWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (tally_ && !isMinimized()) {
        // The rule counts the frame, as the window's outer size; the control fills the rest.
        const double tpp = 1440.0 / (logicalDpiX() > 0 ? logicalDpiX() : 96);
        tally_->setGeometry(QRect(QPoint(0, 0), calculatorControlSize(frameGeometry().size(), tpp).boundedTo(size())));
    }
}

void CalculatorWindow::copyValue()
{
    QClipboard* clip = QGuiApplication::clipboard();
    clip->clear();
    clip->setText(tally_->property("TextValue").toString());
}

} // namespace gw
