// Building the Options panel: the tab strip, the ten frames and their controls.

#include "OptionsWindow.h"

#include "OptionLists.h"
#include "OptionRules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>
#include <QVBoxLayout>

namespace gw {

namespace {

// Captions of the ten tabs in strip order. The frame builders index this array from 0 to 9, while
// the frames themselves are numbered 1 to 10 through their Index property.
const char* const TabCaptions[10] = {
    "Connections", "Email", "Web Page Locations", "Custom Links", "Automated Entry", "Proxies",
    "Shipping/Payment Defaults", "Input Defaults", "Counters", "Misc.",
};

// The buddy gives the label's mnemonic a focus target. The object name is set only when one is
// given, so most labels stay unnamed.
QLabel* label(const QString& text, QWidget* buddy = nullptr, const char* name = nullptr)
{
    auto* l = new QLabel(text);
    if (buddy)
        l->setBuddy(buddy);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// Gives several widgets the same object name and tells them apart by the Index property. For
// example, the ten link name boxes are all txtLinkName, with Index 0 to 9.
template <typename W>
W* indexed(W* w, const char* name, int index)
{
    w->setObjectName(QLatin1String(name));
    w->setProperty("Index", index);
    return w;
}

QRadioButton* option(const char* name, const QString& text)
{
    auto* b = new QRadioButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

QCheckBox* check(const char* name, const QString& text)
{
    auto* b = new QCheckBox(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A frame of the array: the tab's page with its caption.
QGroupBox* framePage(int n, const QString& caption)
{
    auto* f = new QGroupBox(caption);
    f->setObjectName(QStringLiteral("fraOptions"));
    // Every frame shares the name fraOptions. Its Index runs from 1 to 10, one more than its
    // position in stkFrames, so frame n sits at stack position n-1.
    f->setProperty("Index", n);
    return f;
}

// Lays the widgets out in one row with no margins. The trailing stretch, when asked for, keeps
// them packed to the left instead of spreading across the grid cell.
QWidget* row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : widgets)
        h->addWidget(x);
    if (stretch)
        h->addStretch(1);
    return w;
}

} // namespace

// A maxLength of zero or less leaves Qt's default limit in place. Every edit built here gets this
// window's event filter, so key and focus handling is the same for all of them.
QLineEdit* OptionsWindow::lineEdit(const char* name, int maxLength)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->installEventFilter(this);
    return e;
}

// The height is the number of lines times the font's line spacing plus 12 pixels; for example, 3
// lines at a 16-pixel spacing give 60 pixels. Tab moves focus on instead of inserting a tab
// character, like the line edits around it.
QPlainTextEdit* OptionsWindow::textBox(const char* name, int lines)
{
    auto* e = new QPlainTextEdit;
    e->setObjectName(QLatin1String(name));
    e->setTabChangesFocus(true);
    const int h = e->fontMetrics().lineSpacing() * lines + 12;
    e->setFixedHeight(h);
    e->installEventFilter(this);
    return e;
}

QCheckBox* OptionsWindow::passwordToggle(QLineEdit* field, const char* name)
{
    // The field starts masked and shows its text only while the box beside it is ticked. The field
    // is the connection's context object, so the connection ends with the field.
    field->setEchoMode(QLineEdit::Password);
    auto* show = check(name, tr("Show"));
    show->setToolTip(tr("Show the password in clear while this box is ticked"));
    connect(show, &QCheckBox::toggled, field, [field](bool on) {
        field->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    return show;
}

void OptionsWindow::buildWindow()
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));

    // The tab strip is a list, not a tab bar. Row r selects frame r+1 through selectTab, and only
    // one row can be selected at a time.
    strip_ = new QListWidget;
    strip_->setObjectName(QStringLiteral("tabOptions"));
    for (const char* c : TabCaptions)
        strip_->addItem(QString::fromLatin1(c));
    strip_->setSelectionMode(QAbstractItemView::SingleSelection);
    strip_->setSpacing(2);
    // The width fits the widest caption plus both frame borders and 8 pixels of room, so no
    // caption is cut off and the strip does not grow with the window.
    strip_->setFixedWidth(strip_->sizeHintForColumn(0) + 2 * strip_->frameWidth() + 8);

    frames_ = new QStackedWidget;
    frames_->setObjectName(QStringLiteral("stkFrames"));
    // The builders are listed in the same order as TabCaptions, so stack position i holds the
    // frame with Index i+1 and the strip row with the same caption.
    QWidget* (OptionsWindow::*builders[10])() = {
        &OptionsWindow::buildConnections, &OptionsWindow::buildEmail, &OptionsWindow::buildWebPages,
        &OptionsWindow::buildLinks, &OptionsWindow::buildAutomatedEntry, &OptionsWindow::buildProxies,
        &OptionsWindow::buildShipping, &OptionsWindow::buildInputDefaults, &OptionsWindow::buildCounters,
        &OptionsWindow::buildMisc,
    };
    // Each builder also sets the member pointers to its own controls. All controls of all ten
    // frames therefore exist once buildWindow returns, whatever tab is shown first.
    for (auto b : builders)
        frames_->addWidget((this->*b)());

    ok_ = new QPushButton(tr("OK"));
    ok_->setObjectName(QStringLiteral("cmdOk"));
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    cancel_ = new QPushButton(tr("Cancel"));
    cancel_->setObjectName(QStringLiteral("cmdCancel"));
    cancel_->setAutoDefault(false);
    apply_ = new QPushButton(tr("Apply"));
    apply_->setObjectName(QStringLiteral("cmdApply"));
    apply_->setAutoDefault(false);
    // Apply is built and connected like OK and Cancel, but it is hidden and so takes no space in
    // the button row.
    apply_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* top = new QHBoxLayout;
    top->addWidget(strip_);
    top->addWidget(frames_, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top, 1);
    v->addLayout(buttons);

    // A row of -1 (no current row) is ignored. Any other row is passed on as a one-based tab
    // number.
    connect(strip_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            selectTab(row + 1);
    });
    connect(ok_, &QPushButton::clicked, this, &OptionsWindow::ok);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &OptionsWindow::apply);
}

QWidget* OptionsWindow::buildConnections()
{
    auto* f = framePage(1, QString::fromLatin1(TabCaptions[0]));
    auto* v = new QVBoxLayout(f);

    auto* ftp = new QGroupBox(tr("FTP Settings"));
    ftp->setObjectName(QStringLiteral("fraFTP"));
    auto* g = new QGridLayout(ftp);
    ftpUserid_ = lineEdit("txtFTPUserid");
    ftpPassword_ = lineEdit("txtFTPPassword");
    remoteHost_ = lineEdit("txtRemoteHost");
    remotePort_ = lineEdit("txtRemotePort");
    imageLoc_ = lineEdit("txtImageLoc");
    auctionDir_ = lineEdit("txtAuctionDir");
    auto* helpWrl = new QPushButton(QStringLiteral("?"));
    helpWrl->setObjectName(QStringLiteral("cmdHelpWRL"));
    helpWrl->setFixedWidth(28);
    helpWrl->setAutoDefault(false);
    auto* helpHul = new QPushButton(QStringLiteral("?"));
    helpHul->setObjectName(QStringLiteral("cmdHelpHUL"));
    helpHul->setFixedWidth(28);
    helpHul->setAutoDefault(false);
    connect(helpWrl, &QPushButton::clicked, this, &OptionsWindow::showWebRootHelp);
    connect(helpHul, &QPushButton::clicked, this, &OptionsWindow::showHostDirHelp);
    uploadRelative_ = option("optUploadRelative", tr("Relative"));
    uploadAbsolute_ = option("optUploadAbsolute", tr("Absolute"));
    // Relative and Absolute exclude each other through a button group owned by the FTP box, so the
    // group is deleted with it.
    auto* pair = new QButtonGroup(ftp);
    pair->addButton(uploadRelative_);
    pair->addButton(uploadAbsolute_);
    passive_ = check("chkPassive", tr("Passive?"));
    ftpSecure_ = check("chkFTPSecure", tr("FTPS (TLS)?"));
    ftpSecure_->setToolTip(tr("Explicit TLS (AUTH TLS), for hosts that require it"));
    testFtp_ = new QPushButton(tr("Test FTP Connection"));
    testFtp_->setObjectName(QStringLiteral("cmdTestFTP"));
    testFtp_->setAutoDefault(false);
    connect(testFtp_, &QPushButton::clicked, this, &OptionsWindow::testFtp);

    // r counts grid rows. The post-increment on each row's last widget moves the next pair down
    // one row, so rows can be added or removed without renumbering.
    int r = 0;
    g->addWidget(label(tr("FTP Userid:"), ftpUserid_), r, 0);
    g->addWidget(ftpUserid_, r++, 1, 1, 2);
    g->addWidget(label(tr("FTP Password:"), ftpPassword_), r, 0);
    g->addWidget(ftpPassword_, r, 1);
    g->addWidget(passwordToggle(ftpPassword_, "chkShowFTPPassword"), r++, 2);
    g->addWidget(label(tr("Remote FTP Host:"), remoteHost_), r, 0);
    g->addWidget(remoteHost_, r++, 1, 1, 2);
    g->addWidget(label(tr("Remote FTP Port:"), remotePort_), r, 0);
    remotePort_->setMaximumWidth(80);
    // The port box and its hint share one row widget, so the hint stays next to the narrow box
    // instead of the far end of the column.
    g->addWidget(row({remotePort_, label(tr("(usually 21)"))}), r++, 1, 1, 2);
    g->addWidget(label(tr("Web Images URL:"), imageLoc_), r, 0);
    g->addWidget(imageLoc_, r, 1);
    g->addWidget(helpWrl, r++, 2);
    g->addWidget(label(tr("Host Image Dir:"), auctionDir_), r, 0);
    g->addWidget(auctionDir_, r, 1);
    g->addWidget(helpHul, r++, 2);
    g->addWidget(row({uploadRelative_, uploadAbsolute_, passive_, ftpSecure_}), r++, 1, 1, 2);
    g->addWidget(row({testFtp_}), r++, 1, 1, 2);
    g->setColumnStretch(1, 1);
    v->addWidget(ftp);

    auto* mail = new QGroupBox(tr("Mail (SMTP) Settings"));
    mail->setObjectName(QStringLiteral("fraMail"));
    auto* m = new QGridLayout(mail);
    smtpHost_ = lineEdit("txtRemoteSMTPHost");
    smtpPort_ = lineEdit("txtRemoteSMTPPort");
    smtpPort_->setMaximumWidth(80);
    testMail_ = new QPushButton(tr("Test Mail Connection"));
    testMail_->setObjectName(QStringLiteral("cmdTestMail"));
    testMail_->setAutoDefault(false);
    connect(testMail_, &QPushButton::clicked, this, &OptionsWindow::testMail);
    // r is reused from 0 because the mail box has its own grid.
    r = 0;
    m->addWidget(label(tr("Remote Mail Host:"), smtpHost_), r, 0);
    m->addWidget(smtpHost_, r++, 1);
    m->addWidget(label(tr("Remote Mail Port:"), smtpPort_), r, 0);
    m->addWidget(row({smtpPort_, label(tr("(usually 25)"))}), r++, 1);
    // The security choices are by position: 0 is none, 1 is STARTTLS, 2 is TLS from the start.
    smtpSecurity_ = new QComboBox;
    smtpSecurity_->setObjectName(QStringLiteral("cmbSMTPSecurity"));
    smtpSecurity_->addItem(tr("None"));
    smtpSecurity_->addItem(tr("STARTTLS"));
    smtpSecurity_->addItem(tr("SMTPS (TLS from the start)"));
    smtpUserid_ = lineEdit("txtSMTPUserid");
    smtpPassword_ = lineEdit("txtSMTPPassword");
    smtpTimeout_ = lineEdit("txtSMTPTimeout");
    smtpTimeout_->setMaximumWidth(80);
    m->addWidget(label(tr("Security:"), smtpSecurity_), r, 0);
    m->addWidget(row({smtpSecurity_}), r++, 1);
    m->addWidget(label(tr("Login User:"), smtpUserid_), r, 0);
    m->addWidget(row({smtpUserid_, label(tr("(empty: no login)"))}), r++, 1);
    m->addWidget(label(tr("Login Password:"), smtpPassword_), r, 0);
    m->addWidget(row({smtpPassword_, passwordToggle(smtpPassword_, "chkShowSMTPPassword")}), r++, 1);
    m->addWidget(label(tr("Time-out:"), smtpTimeout_), r, 0);
    m->addWidget(row({smtpTimeout_, label(tr("seconds (1 - 600)"))}), r++, 1);
    m->addWidget(row({testMail_}), r++, 1);
    m->setColumnStretch(1, 1);
    v->addWidget(mail);
    v->addStretch(1);
    return f;
}

QWidget* OptionsWindow::buildEmail()
{
    auto* f = framePage(2, QString::fromLatin1(TabCaptions[1]));
    auto* g = new QGridLayout(f);
    // The reply-to address is limited to 64 characters, the same limit as the eBay/e-mail address
    // on the Automated Entry frame.
    sendFrom_ = lineEdit("txtSendFrom", 64);
    cc_ = lineEdit("txtCC");
    payMsg_ = textBox("txtPayMsg", 3);
    recdMsg_ = textBox("txtRecdMsg", 3);
    closing_ = lineEdit("txtClosing");
    signature_ = lineEdit("txtSignature");
    int r = 0;
    g->addWidget(label(tr("Reply To Address:"), sendFrom_), r, 0);
    g->addWidget(sendFrom_, r++, 1);
    g->addWidget(label(tr("Default CC:"), cc_), r, 0);
    g->addWidget(cc_, r++, 1);
    g->addWidget(label(tr("Payment Message:"), payMsg_), r, 0, Qt::AlignTop);
    g->addWidget(payMsg_, r++, 1);
    // Four payment address lines share the name txtSendAddress, with Index 0 to 3, one grid row
    // each. Only the first row carries the "Send Payment to:" label.
    for (int i = 0; i < 4; ++i) {
        sendAddress_[static_cast<std::size_t>(i)] = indexed(lineEdit("txtSendAddress"), "txtSendAddress", i);
        if (i == 0)
            g->addWidget(label(tr("Send Payment to:"), sendAddress_[0]), r, 0);
        g->addWidget(sendAddress_[static_cast<std::size_t>(i)], r++, 1);
    }
    g->addWidget(label(tr("Received Payment Message:"), recdMsg_), r, 0, Qt::AlignTop);
    g->addWidget(recdMsg_, r++, 1);
    g->addWidget(label(tr("Closing:"), closing_), r, 0);
    g->addWidget(closing_, r++, 1);
    g->addWidget(label(tr("Signature:"), signature_), r, 0);
    g->addWidget(signature_, r++, 1);
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);
    return f;
}

QWidget* OptionsWindow::buildWebPages()
{
    auto* f = framePage(3, QString::fromLatin1(TabCaptions[2]));
    auto* g = new QGridLayout(f);
    homePage_ = lineEdit("txtHomePage");
    ebayStart_ = lineEdit("txtEbayStartPage");
    leaveFeedback_ = lineEdit("txteBayLeaveFeedback");
    viewFeedback_ = lineEdit("txteBayViewFeedback");
    sellerReport_ = lineEdit("txteBaySellerReport");
    listing_ = lineEdit("txteBayListing");
    // An edit of either address makes the kept copy of its form stale (moving through the
    // field does not).
    connect(ebayStart_, &QLineEdit::textEdited, this, [this] { state_.startFormStale = true; });
    connect(leaveFeedback_, &QLineEdit::textEdited, this, [this] { state_.leaveFormStale = true; });
    // Each pair is a label text and its edit, in the order the rows appear. The text goes through
    // tr() when each label is made.
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"Ravenmoor Home Page:", homePage_},          {"eBay Start Auction:", ebayStart_},
        {"eBay Leave User Feedback:", leaveFeedback_}, {"eBay View User Feedback:", viewFeedback_},
        {"eBay Seller Report:", sellerReport_},       {"eBay Listing:", listing_},
    };
    int r = 0;
    for (const auto& [text, edit] : rows) {
        g->addWidget(label(tr(text), edit), r, 0);
        g->addWidget(edit, r++, 1);
    }
    // The note text is HTML-escaped and wrapped in a link. Activating the link calls
    // openPageLocations; the href itself is never followed.
    pageLocations_ = new QLabel(QStringLiteral("<a href=\"#\">%1</a>")
                                    .arg(QString::fromLatin1(options::PageLocationsNote).toHtmlEscaped()));
    pageLocations_->setObjectName(QStringLiteral("lblWebPageLocPointer"));
    pageLocations_->setWordWrap(true);
    pageLocations_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(pageLocations_, &QLabel::linkActivated, this, [this] { openPageLocations(); });
    g->addWidget(pageLocations_, r++, 0, 1, 2);
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);
    return f;
}

QWidget* OptionsWindow::buildLinks()
{
    auto* f = framePage(4, QString::fromLatin1(TabCaptions[3]));
    auto* g = new QGridLayout(f);
    g->addWidget(label(tr("Name")), 0, 1);
    g->addWidget(label(tr("URL")), 0, 2);
    // Ten links with Index 0 to 9 sit in rows 1 to 10, under the header row 0. The captions count
    // from 1, so Index 0 is "Link 1:".
    for (int i = 0; i < 10; ++i) {
        auto* name = indexed(lineEdit("txtLinkName", 20), "txtLinkName", i);
        auto* url = indexed(lineEdit("txtLinkURL"), "txtLinkURL", i);
        // The name boxes are capped at the width of 14 letter W's and limited to 20 characters.
        // The URL column takes the rest of the width.
        name->setMaximumWidth(name->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 14);
        linkName_[static_cast<std::size_t>(i)] = name;
        linkUrl_[static_cast<std::size_t>(i)] = url;
        g->addWidget(label(tr("Link %1:").arg(i + 1), name), i + 1, 0);
        g->addWidget(name, i + 1, 1);
        g->addWidget(url, i + 1, 2);
    }
    // Row 11, just below the last link, takes the spare height so the links stay at the top.
    g->setRowStretch(11, 1);
    g->setColumnStretch(2, 1);
    return f;
}

QWidget* OptionsWindow::buildAutomatedEntry()
{
    auto* f = framePage(5, QString::fromLatin1(TabCaptions[4]));
    auto* g = new QGridLayout(f);
    // The limits are 64 characters for the address, 50 for the password and 100 for the location.
    userEmail_ = lineEdit("txtUserEmail", 64);
    ebayPassword_ = lineEdit("txteBayPassword", 50);
    location_ = lineEdit("txtLocation", 100);
    region_ = new QComboBox;
    region_->setObjectName(QStringLiteral("cmbRegion"));
    region_->setMaxVisibleItems(20);
    country_ = new QComboBox;
    country_->setObjectName(QStringLiteral("cmbCountry"));
    country_->setMaxVisibleItems(20);
    feedback_ = textBox("txtFeedback", 2);
    connect(feedback_, &QPlainTextEdit::textChanged, this, [this] {
        // At most 80 characters, typed or pasted.
        const QString t = feedback_->toPlainText();
        if (t.size() <= FeedbackLimit)
            return;
        // What was just typed or pasted (before the caret) gives way, as in a limited line.
        QTextCursor c = feedback_->textCursor();
        const int excess = static_cast<int>(t.size()) - FeedbackLimit;
        // Worked example with a limit of 80: a paste leaves 85 characters and the caret at 50, so
        // excess is 5 and end is 50. The kept text is the first 45 characters plus everything from
        // 50 on, so the 5 characters before the caret go, and the caret lands at 45. If the caret
        // is before position excess, end becomes excess and the text is cut from the start.
        const int end = std::max(c.position(), excess);
        const QString kept = t.left(end - excess) + t.mid(end);
        // Blocking signals keeps setPlainText from running this handler again for the shortened
        // text.
        const QSignalBlocker block(feedback_);
        feedback_->setPlainText(kept);
        c = feedback_->textCursor();
        // The caret goes back to where the removed characters began, so typing continues at the
        // same place.
        c.setPosition(end - excess);
        feedback_->setTextCursor(c);
    });
    picImageUrl_ = lineEdit("txtPICImageURL");
    int r = 0;
    g->addWidget(label(tr("Your eBay/Email Address:"), userEmail_), r, 0);
    g->addWidget(userEmail_, r++, 1, 1, 2);
    g->addWidget(label(tr("eBay Password:"), ebayPassword_), r, 0);
    g->addWidget(ebayPassword_, r, 1);
    g->addWidget(passwordToggle(ebayPassword_, "chkShoweBayPassword"), r++, 2);
    g->addWidget(label(tr("Your Location:"), location_), r, 0);
    g->addWidget(location_, r++, 1, 1, 2);
    g->addWidget(label(tr("Region:"), region_), r, 0);
    g->addWidget(row({region_}), r++, 1, 1, 2);
    g->addWidget(label(tr("Country Located:"), country_), r, 0);
    g->addWidget(row({country_}), r++, 1, 1, 2);
    g->addWidget(label(tr("Default Feedback:"), feedback_), r, 0, Qt::AlignTop);
    g->addWidget(feedback_, r++, 1, 1, 2);
    auto* pic = label(tr("Please enter the complete URL of the desired image here..."), picImageUrl_);
    pic->setWordWrap(true);
    g->addWidget(pic, r++, 0, 1, 3);
    g->addWidget(picImageUrl_, r++, 0, 1, 3);
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);
    // Region and country selections go straight to state_, by index, as soon as they change.
    connect(region_, &QComboBox::currentIndexChanged, this, [this](int i) { state_.selectRegion(i); });
    connect(country_, &QComboBox::currentIndexChanged, this, [this](int i) { state_.selectCountry(i); });
    return f;
}

QWidget* OptionsWindow::buildProxies()
{
    auto* f = framePage(6, QString::fromLatin1(TabCaptions[5]));
    auto* g = new QGridLayout(f);
    proxy_ = check("chkProxy", tr("Check here if you use a Proxy Server for your connection."));
    proxyServer_ = lineEdit("txtProxyServer");
    proxyPort_ = lineEdit("txtProxyPort");
    proxyPort_->setMaximumWidth(80);
    proxyServerLabel_ = label(tr("HTTP Proxy Server:"), proxyServer_, "lblProxyServer");
    proxyPortLabel_ = label(tr("Port:"), proxyPort_, "lblProxyPort");
    g->addWidget(proxy_, 0, 0, 1, 2);
    g->addWidget(proxyServerLabel_, 1, 0);
    g->addWidget(proxyServer_, 1, 1);
    g->addWidget(proxyPortLabel_, 2, 0);
    g->addWidget(proxyPort_, 2, 1, Qt::AlignLeft);
    g->setRowStretch(3, 1);
    g->setColumnStretch(1, 1);
    // The server and port rows follow the checkbox through setProxyShown, each time it is ticked
    // or cleared.
    connect(proxy_, &QCheckBox::toggled, this, &OptionsWindow::setProxyShown);
    return f;
}

QWidget* OptionsWindow::buildShipping()
{
    auto* f = framePage(7, QString::fromLatin1(TabCaptions[6]));
    auto* v = new QVBoxLayout(f);
    v->addWidget(label(tr("Accepted Payment Methods (Choose as many as apply):")));
    auto* pay = new QGridLayout;
    // Nine payment boxes, Index 0 to 8, fill a 3x3 grid: i/3 is the row and i%3 the column. For
    // example, i = 5 lands at row 1, column 2.
    for (int i = 0; i < 9; ++i) {
        auto* c = indexed(check("chkPayment", QString::fromLatin1(options::PaymentCaptions[static_cast<std::size_t>(i)])),
                          "chkPayment", i);
        payment_[static_cast<std::size_t>(i)] = c;
        pay->addWidget(c, i / 3, i % 3);
    }
    v->addLayout(pay);
    v->addWidget(label(tr("Payment Terms:")));
    auto* ship = new QGridLayout;
    // Four payment terms, Index 0 to 3, sit in two columns. For example, i = 3 lands at row 1,
    // column 1.
    for (int i = 0; i < 4; ++i) {
        auto* c = indexed(check("chkShipping", QString::fromLatin1(options::ShippingCaptions[static_cast<std::size_t>(i)])),
                          "chkShipping", i);
        shipping_[static_cast<std::size_t>(i)] = c;
        ship->addWidget(c, i / 2, i % 2);
    }
    v->addLayout(ship);
    v->addWidget(label(tr("Shipping Terms:")));
    homeCountry_ = option("optHomeCountry", tr("Ship to United States Only"));
    internationally_ = option("optInternationally", tr("Will Ship Internationally"));
    homeAndOthers_ = option("optHomeAndOthers", tr("United States and the Following:"));
    // The three destination options exclude each other through a group owned by the frame.
    auto* group = new QButtonGroup(f);
    for (QRadioButton* b : {homeCountry_, internationally_, homeAndOthers_}) {
        group->addButton(b);
        v->addWidget(b);
    }
    auto* others = new QGridLayout;
    // The 24-pixel left margin indents the other-country boxes under the third option, to which
    // they belong.
    others->setContentsMargins(24, 0, 0, 0);
    for (int i = 0; i < 9; ++i) {
        auto* c = indexed(check("chkOtherCountries",
                                QString::fromLatin1(options::OtherCountryCaptions[static_cast<std::size_t>(i)])),
                          "chkOtherCountries", i);
        otherCountries_[static_cast<std::size_t>(i)] = c;
        others->addWidget(c, i / 3, i % 3);
    }
    v->addLayout(others);
    v->addStretch(1);
    // clicked, not toggled, is used, so only a user's click calls setDestination. Checking a radio
    // button from code does not emit clicked.
    connect(homeCountry_, &QRadioButton::clicked, this, [this] { setDestination(options::Destination::HomeCountryOnly); });
    connect(internationally_, &QRadioButton::clicked, this, [this] { setDestination(options::Destination::Internationally); });
    connect(homeAndOthers_, &QRadioButton::clicked, this, [this] { setDestination(options::Destination::HomeCountryPlus); });
    return f;
}

QWidget* OptionsWindow::buildInputDefaults()
{
    auto* f = framePage(8, QString::fromLatin1(TabCaptions[7]));
    auto* g = new QGridLayout(f);
    reserveBid_ = lineEdit("txtReserveBid");
    minimumBid_ = lineEdit("txtMinimumBid");
    for (QLineEdit* e : {reserveBid_, minimumBid_}) {
        e->setMaximumWidth(110);
        // When a bid box is emptied, its text is replaced by options::moneyWhenEmptied of the
        // empty text. The box is the context object, so the connection ends with it.
        connect(e, &QLineEdit::textChanged, this, [e](const QString& t) {
            if (t.isEmpty())
                e->setText(options::moneyWhenEmptied(t));
        });
    }
    auctionLength_ = new QComboBox;
    auctionLength_->setObjectName(QStringLiteral("cmbAuctionLength"));
    imageLocation_ = new QComboBox;
    imageLocation_->setObjectName(QStringLiteral("cmbImageLocation"));
    defaultCounters_ = check("chkDefaultCounters", tr("Click here to enable counters by default."));
    int r = 0;
    g->addWidget(label(tr("Enter the Default Reserve Bid:"), reserveBid_), r, 0);
    g->addWidget(row({label(QStringLiteral("$")), reserveBid_}), r++, 1);
    g->addWidget(label(tr("Enter the Default Minimum Bid:"), minimumBid_), r, 0);
    g->addWidget(row({label(QStringLiteral("$")), minimumBid_}), r++, 1);
    g->addWidget(label(tr("Select the Default Auction Length:"), auctionLength_), r, 0);
    g->addWidget(row({auctionLength_}), r++, 1);
    g->addWidget(label(tr("Select the Default Image Location:"), imageLocation_), r, 0);
    g->addWidget(row({imageLocation_}), r++, 1);
    g->addWidget(defaultCounters_, r++, 0, 1, 2);
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);
    return f;
}

QWidget* OptionsWindow::buildCounters()
{
    auto* f = framePage(9, QString::fromLatin1(TabCaptions[8]));
    auto* g = new QGridLayout(f);
    honestyEmail_ = lineEdit("txtHonestyEmail");
    honestyPass_ = lineEdit("txtHonestyPass");
    honestyDays_ = lineEdit("txtHonestyDays");
    // The day count box is kept narrow. The label states the range as 0 to 30, with 0 meaning
    // current auctions only.
    honestyDays_->setMaximumWidth(60);
    int r = 0;
    g->addWidget(label(tr("E-mail address registered at the counter service:"), honestyEmail_), r, 0);
    g->addWidget(honestyEmail_, r++, 1, 1, 2);
    g->addWidget(label(tr("Password registered at the counter service:"), honestyPass_), r, 0);
    g->addWidget(honestyPass_, r, 1);
    g->addWidget(passwordToggle(honestyPass_, "chkShowHonestyPass"), r++, 2);
    auto* days = label(tr("How many days in the past do you want to appear in your counter list "
                          "(0 - 30, 0=current auctions only):"),
                       honestyDays_);
    days->setWordWrap(true);
    g->addWidget(days, r, 0);
    g->addWidget(honestyDays_, r++, 1, Qt::AlignLeft);
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);
    return f;
}

QWidget* OptionsWindow::buildMisc()
{
    // Frame 10's caption is spelt out, while its strip entry reads "Misc.".
    auto* f = framePage(10, tr("Miscellaneous"));
    auto* v = new QVBoxLayout(f);
    yesPast_ = option("optYesPast", tr("show all auctions in the past"));
    pastDays_ = lineEdit("txtPastDays");
    pastDays_->setMaximumWidth(60);
    // The past-days option is alone in its group, so nothing in this frame clears it once it is
    // checked.
    auto* pastGroup = new QButtonGroup(f);
    pastGroup->addButton(yesPast_);
    v->addWidget(label(tr("When displaying Sellers List...")));
    v->addWidget(row({yesPast_, pastDays_, label(tr("days."))}));
    afEvery_ = option("optAFEvery", tr("retrieve the form from eBay every time."));
    afOnce_ = option("optAFOnce", tr("retrieve the form from eBay once per session"));
    auto* af = new QButtonGroup(f);
    af->addButton(afEvery_);
    af->addButton(afOnce_);
    v->addSpacing(8);
    v->addWidget(label(tr("When displaying AutoFilled forms...")));
    v->addWidget(afEvery_);
    v->addWidget(afOnce_);
    newCat_ = option("optNewCat", tr("use the new style category selection."));
    oldCat_ = option("optOldCat", tr("use the old style category selection."));
    auto* cat = new QButtonGroup(f);
    cat->addButton(newCat_);
    cat->addButton(oldCat_);
    v->addSpacing(8);
    v->addWidget(label(tr("When displaying the Start Auction page...")));
    v->addWidget(newCat_);
    v->addWidget(oldCat_);
    underlineMisspelt_ = check("chkUnderlineMisspelt", tr("Underline misspelt words as I type."));
    v->addSpacing(8);
    v->addWidget(label(tr("When editing descriptions and notes...")));
    v->addWidget(underlineMisspelt_);
    v->addStretch(1);
    // Another category style makes the kept start-auction form stale.
    for (QRadioButton* b : {newCat_, oldCat_})
        connect(b, &QRadioButton::clicked, this, [this] { state_.startFormStale = true; });
    return f;
}

} // namespace gw
