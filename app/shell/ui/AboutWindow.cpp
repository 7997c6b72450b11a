/*
 * Builds the modal "About" dialog with fixed flags: the program icon, an enlarged bold title, the
 * version line and a description. An OK button accepts the dialog, and a "System Info..." button
 * starts an outside tool, leaving the dialog open. A three-column grid puts the icon on the left,
 * the text in the middle and the buttons on the right.
 */
#include "AboutWindow.h"

#include "ToolbarIcons.h"
#include "core/Startup.h"
#include "core/ToolWindows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace gw {

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Gavelwise"));
    // Only title and close hints are given, so no minimize or maximize buttons are requested.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setPixmap(programIcon().pixmap(48, 48));
    auto* title = new QLabel(QStringLiteral("Gavelwise Heritage"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    // Scales the label's own font by 1.6, so the title follows the platform's base size.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    auto* version = new QLabel(splashVersionLine(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    auto* description = new QLabel(
        QStringLiteral("This application helps users manage Auctions being run on Ebay's internet auction. "), this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);
    auto* maker = new QLabel(QStringLiteral("Ravenmoor Software"), this);
    maker->setObjectName(QStringLiteral("lblDisclaimer"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* info = new QPushButton(QStringLiteral("&System Info..."), this);
    info->setObjectName(QStringLiteral("cmdSysInfo"));
    // The slot captures nothing and does not close the dialog; a missing tool shows a message
    // instead.
    connect(info, &QPushButton::clicked, this, [] { startSystemInfo(); });

    auto* grid = new QGridLayout(this);
    // The icon spans the title and version rows in column 0.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->addWidget(description, 2, 1);
    grid->addWidget(maker, 3, 1);
    grid->addWidget(ok, 0, 2);
    grid->addWidget(info, 1, 2, Qt::AlignTop);
    grid->setColumnMinimumWidth(1, 300);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it. The
    // 300-pixel minimum in column 1 sets the width at which the description wraps.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace gw
