// The main window's fields inside the stretch control, and their binding to the browser:
// texts shown from the current record, every edit handed to the field rules.

#include "ItemsWindow.h"

#include "ControlFactory.h"
#include "ItemBrowser.h"
#include "PicturePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace gw {

namespace {

// Designed positions in pixels at 96 dpi inside the stretch control's designed area.
constexpr int RowH = 21;
// The Find buttons run from FindX to the left field's right edge less 4: 2 + 92 + 254 - 306 - 4 =
// 38 pixels wide.
constexpr int LeftLabelX = 2, LeftLabelW = 89, LeftFieldX = 92, LeftFieldW = 254, PathW = 210, FindX = 306;
constexpr int RightLabelX = 352, RightLabelW = 82, RightFieldX = 436, RightFieldW = 140;

const QString AutoFilledTip = QStringLiteral("This field will be automatically filled in when you view the listing.");

// Read-only edits take the window colour as their base, so they look like background rather than
// input.
void greyReadOnly(QLineEdit* e)
{
    e->setReadOnly(true);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
}

// A caption that reports clicks (the picture labels start the preview).
class CaptionLabel : public QLabel {
public:
    CaptionLabel(const QString& text, QWidget* parent, std::function<void()> onClick = {})
        : QLabel(text, parent), onClick_(std::move(onClick))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The callback runs before the base handler; captions built without one behave as plain
        // labels.
        if (onClick_)
            onClick_();
        QLabel::mousePressEvent(e);
    }

private:
    std::function<void()> onClick_;
};

} // namespace

void ItemsWindow::buildFields()
{
    // The filter lets the holder's Resize events reach eventFilter, which refits the stretch
    // control.
    holder_ = new QWidget(this);
    holder_->setObjectName(QStringLiteral("picClient"));
    holder_->installEventFilter(this);
    setCentralWidget(holder_);
    QString error;
    // Created by name; on failure it returns null and the reason is written to error.
    stretch_ = ControlFactory::create(QStringLiteral("cvStretch.cvStretchCtrl.1"), holder_, &error);
    if (stretch_ == nullptr) {
        // Without the control library the fields still work; they just keep their size.
        stretch_ = new QWidget(holder_);
        qWarning("frmItems: %s", qPrintable(error));
    }
    stretch_->setObjectName(QStringLiteral("cvStretch1"));
    // The designed area must be in place before the constructor's first render, which fixes the
    // size the control scales from.
    stretch_->setGeometry(0, 0, DesignedStretchWidth, DesignedStretchHeight);
    stretch_->setProperty("BorderType", QVariant::fromValue(short(1)));  // none
    stretch_->setProperty("ChildAlign", QVariant::fromValue(short(3)));  // proportional, sizes too
    stretch_->setProperty("AutoConfig", QVariant::fromValue(short(1)));  // collect the children
    // Fonts keep their size: scaled by the height alone they would overflow a wide, low window.
    stretch_->setProperty("AdjustFont", false);
    QWidget* s = stretch_;
    // The designed size of the fields' font; the stretch control scales it with the window.
    QFont small = s->font();
    small.setPointSizeF(8.25);
    s->setFont(small);

    auto label = [s](const QString& text, int x, int y, int w) {
        auto* l = new CaptionLabel(text, s);
        l->setObjectName(QStringLiteral("lblLabels"));
        l->setGeometry(x, y, w, RowH);
        return l;
    };
    // Every edit made here is registered in fields_ under its column. A limit of 0 leaves the
    // length unlimited.
    auto line = [this, s](const QString& column, int x, int y, int w, int limit) {
        auto* e = new QLineEdit(s);
        e->setObjectName(QStringLiteral("txtFields"));
        e->setProperty("DataField", column);
        e->setGeometry(x, y, w, RowH);
        if (limit > 0)
            e->setMaxLength(limit);
        // pushField, showCurrent and the field rules look widgets up by this column key.
        fields_.insert(column, e);
        return e;
    };

    // Left column.
    label(QStringLiteral("Short Desc:"), LeftLabelX, 6, LeftLabelW);
    QLineEdit* shortDesc = line(QStringLiteral("ShortDescription"), LeftFieldX, 6, LeftFieldW, 45);
    QFont bold = shortDesc->font();
    bold.setBold(true);
    shortDesc->setFont(bold);
    label(QStringLiteral("Description:"), LeftLabelX, 31, LeftLabelW);
    auto* description = new QPlainTextEdit(s);
    description->setObjectName(QStringLiteral("txtFields"));
    description->setProperty("DataField", QStringLiteral("Description"));
    description->setGeometry(LeftFieldX, 31, LeftFieldW, 90);
    // Double-clicks reach the viewport rather than the editor itself, so the viewport is filtered
    // to open the large editor.
    description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    description->setCenterOnScroll(false);
    description->viewport()->installEventFilter(this);
    fields_.insert(QStringLiteral("Description"), description);
    for (int n = 1; n <= 3; ++n) {
        // Picture rows land at y 126, 150 and 174.
        const int y = 126 + (n - 1) * 24;
        auto* l = new CaptionLabel(QStringLiteral("Picture %1:").arg(n), s, [this, n] { previewPicture(n); });
        l->setObjectName(QStringLiteral("lblPicture%1").arg(n));
        l->setGeometry(LeftLabelX, y, LeftLabelW, RowH);
        // The array is indexed by the picture number n, from 1 to 3.
        pictureLabels_[static_cast<size_t>(n)] = l;
        line(QStringLiteral("Picture%1Path").arg(n), LeftFieldX, y, PathW, 100);
        auto* find = new QPushButton(QStringLiteral("Find"), s);
        find->setObjectName(QStringLiteral("cmdFind%1").arg(n));
        find->setGeometry(FindX, y, LeftLabelX + LeftFieldX + LeftFieldW - FindX - 4, RowH + 1);
        // Each button's lambda captures n, so its click opens the chooser for its own row.
        connect(find, &QPushButton::clicked, this, [this, n] { choosePicture(n); });
    }
    label(QStringLiteral("Image Location:"), LeftLabelX, 198, LeftLabelW);
    placement_ = new QComboBox(s);
    placement_->setObjectName(QStringLiteral("cmbImageLocation"));
    placement_->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Top"), QStringLiteral("Bottom")});
    placement_->setGeometry(LeftFieldX, 198, 80, RowH + 1);
    // A hidden edit holds the ImageLocation column so pushField has a widget for it; the combo is
    // what the user sees. Its geometry is irrelevant while it is hidden.
    line(QStringLiteral("ImageLocation"), 0, 0, 10, 0)->hide();
    auto* counter = new QCheckBox(QStringLiteral("Use Counter"), s);
    counter->setObjectName(QStringLiteral("chkUseCounter"));
    counter->setGeometry(LeftFieldX + 90, 198, 110, RowH);
    // The checkboxes have no DataField property; the loop at the end filters them by type instead.
    fields_.insert(QStringLiteral("UseCounter"), counter);
    auto* viewCounters = new QPushButton(QStringLiteral("View Counters"), s);
    viewCounters->setObjectName(QStringLiteral("cmdViewCounters"));
    viewCounters->setGeometry(LeftFieldX, 222, 110, 23);
    auto* adStudio = new QPushButton(QStringLiteral("Ad Studio"), s);
    adStudio->setObjectName(QStringLiteral("cmdAdStudio"));
    adStudio->setGeometry(LeftFieldX + 118, 222, 110, 23);
    label(QStringLiteral("Category:"), LeftLabelX, 249, LeftLabelW);
    // Category gets a 250-character limit but is read-only and grey.
    greyReadOnly(line(QStringLiteral("Category"), LeftFieldX, 249, LeftFieldW, 250));

    // Right column.
    label(QStringLiteral("Item:"), RightLabelX, 6, 40);
    // Position and total are not in fields_; showCurrent sets them from the browser's texts.
    position_ = new QLineEdit(QStringLiteral("0"), s);
    position_->setObjectName(QStringLiteral("txtPosition"));
    position_->setGeometry(RightLabelX + 42, 6, 50, RowH);
    greyReadOnly(position_);
    label(QStringLiteral("of"), RightLabelX + 96, 6, 18);
    total_ = new QLineEdit(QStringLiteral("0"), s);
    total_->setObjectName(QStringLiteral("txtTotal"));
    total_->setGeometry(RightLabelX + 116, 6, 50, RowH);
    greyReadOnly(total_);
    const struct {
        const char* caption;
        const char* column;
        int limit;
    } money[] = {{"Cost:", "Cost", 8}, {"Reserve:", "Reserve", 8}, {"Minimum Bid:", "MinBid", 8}};
    int y = 31;
    for (const auto& m : money) {
        label(QLatin1String(m.caption), RightLabelX, y, RightLabelW);
        // Filtered so each typed key can be refused in eventFilter before it reaches the edit.
        line(QLatin1String(m.column), RightFieldX, y, 90, m.limit)->installEventFilter(this);
        y += 24;
    }
    label(QStringLiteral("Length:"), RightLabelX, y, RightLabelW);
    length_ = new QComboBox(s);
    length_->setObjectName(QStringLiteral("cmbLength"));
    length_->setEditable(true);
    // Editable, so lengths other than these four can be typed; a typed value is checked when focus
    // leaves.
    length_->addItems({QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("10")});
    length_->setGeometry(RightFieldX, y, 60, RowH + 1);
    // Focus-out arrives at the combo's inner line edit, so that is the widget filtered.
    length_->lineEdit()->installEventFilter(this);
    y += 24;
    label(QStringLiteral("EbayID:"), RightLabelX, y, RightLabelW);
    line(QStringLiteral("EbayID"), RightFieldX, y, 100, 12);
    y += 24;
    label(QStringLiteral("Item Active?:"), RightLabelX, y, RightLabelW);
    auto* active = new QCheckBox(s);
    active->setObjectName(QStringLiteral("chkActive"));
    active->setGeometry(RightFieldX, y, 30, RowH);
    fields_.insert(QStringLiteral("Active"), active);
    y += 24;
    const struct {
        const char* caption;
        const char* column;
    } filled[] = {{"Date Started:", "DateAuctionStarted"},
                  {"Date Ends:", "DateAuctionEnds"},
                  {"Last Price:", "LastPrice"},
                  {"Last Checked:", "LastChecked"}};
    for (const auto& f : filled) {
        // The Last Price caption is 70 wide instead of 82, which leaves room for the "$" at x 426.
        const bool price = QLatin1String(f.column) == QLatin1String("LastPrice");
        label(QLatin1String(f.caption), RightLabelX, y, price ? 70 : RightLabelW);
        if (price)
            label(QStringLiteral("$"), RightFieldX - 10, y, 10);
        QLineEdit* e = line(QLatin1String(f.column), RightFieldX, y, RightFieldW, 0);
        // Auto-filled fields are read-only, grey and carry the tooltip.
        greyReadOnly(e);
        e->setToolTip(AutoFilledTip);
        y += 24;
    }
    line(QStringLiteral("ID"), 0, 0, 10, 0)->hide();

    // Far right: the preview, its frame the designed 2955 x 3615 twips plus the two bars.
    preview_ = new PicturePreview(s);
    // The scroll-bar extent is added to both sides for the two bars. The 197 x 241 pixels are the
    // 2955 x 3615 twips at 15 twips per pixel.
    const int bar = preview_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    preview_->setGeometry(580, 6, 197 + bar, 241 + bar);

    // Filters every data field and every checkbox, so the window sees their key, focus and
    // double-click events.
    for (QWidget* w : fields_)
        if (w->property("DataField").isValid() || qobject_cast<QCheckBox*>(w))
            w->installEventFilter(this);
}

// A column with no widget, or a widget of another type, is left alone.
void ItemsWindow::pushField(const QString& column)
{
    QWidget* w = fields_.value(column);
    const QString text = browser_->field(column);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Text is written only when it differs, so a field being typed in keeps its cursor.
        if (e->text() != text) {
            e->setText(text);
            e->setCursorPosition(0); // the start of a long text stays in sight
        }
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        if (p->toPlainText() != text)
            p->setPlainText(text);
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
        // Only "1" or "-1", after trimming, checks the box; "0", an empty text or anything else
        // clears it.
        c->setChecked(text.trimmed() == QLatin1String("1") || text.trimmed() == QLatin1String("-1"));
    }
}

void ItemsWindow::showCurrent()
{
    // While set, the handlers that also fire on programmatic changes (description text, placement
    // text) ignore them.
    showing_ = true;
    for (auto it = fields_.constBegin(); it != fields_.constEnd(); ++it) {
        // A field can be edited only when its column is bound and a current record exists.
        it.value()->setEnabled(browser_->isBound(it.key()) && browser_->hasCurrent());
        pushField(it.key());
    }
    placement_->setCurrentText(browser_->placement());
    // A typed length that the browser has not yet taken is kept, unless there is no current
    // record.
    if (!browser_->auctionLength().isEmpty() || !browser_->hasCurrent())
        length_->setCurrentText(browser_->auctionLength());
    position_->setText(browser_->position());
    total_->setText(browser_->total());
    setWindowTitle(browser_->caption());
    // Until a view is chosen the menu keeps its first state (All checked).
    if (browser_->view()) {
        command(QStringLiteral("mnuAll"))->setChecked(browser_->isChecked(ItemView::All));
        command(QStringLiteral("mnuActive"))->setChecked(browser_->isChecked(ItemView::Active));
        command(QStringLiteral("mnuInactive"))->setChecked(browser_->isChecked(ItemView::Inactive));
    }
    // Cleared before the follow-up calls, which update commands and act on the browser's queued
    // requests.
    showing_ = false;
    updateRecordCommands();
    UpdateNavButtons();
    applyRequests();
}

void ItemsWindow::wireFieldRules()
{
    // Returns null when the column's widget is not a line edit.
    auto edit = [this](const char* column) { return qobject_cast<QLineEdit*>(fields_.value(QLatin1String(column))); };

    // textEdited fires only on user edits, not on setText, so these handlers need no showing_
    // guard.
    connect(edit("EbayID"), &QLineEdit::textEdited, this, [this](const QString& t) {
        browser_->ebayIdChanged(t);
        // The field is shown again from the browser, so its rule's result replaces what was typed.
        pushField(QStringLiteral("EbayID"));
        updateRecordCommands();
    });
    connect(edit("ShortDescription"), &QLineEdit::textEdited, this, [this](const QString& t) {
        browser_->shortDescriptionChanged(t);
        updateRecordCommands();
    });
    auto* description = qobject_cast<QPlainTextEdit*>(fields_.value(QStringLiteral("Description")));
    // textChanged also fires on setPlainText, hence the showing_ guard.
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] {
        if (showing_)
            return;
        browser_->descriptionChanged(description->toPlainText());
        updateRecordCommands();
    });
    for (int n = 1; n <= 3; ++n) {
        // The temporary Latin-1 array lives until the end of this statement, and the edit lambda
        // finishes using it before then.
        QLineEdit* e = edit(QStringLiteral("Picture%1Path").arg(n).toLatin1().constData());
        connect(e, &QLineEdit::textEdited, this, [this, n](const QString& t) {
            browser_->picturePathChanged(n, t);
            updateRecordCommands();
            applyRequests();
        });
    }
    for (const char* column : {"Cost", "Reserve", "MinBid"}) {
        const QString c = QLatin1String(column);
        connect(edit(column), &QLineEdit::textEdited, this, [this, c](const QString& t) {
            browser_->moneyChanged(c, t);
            // The money field is redrawn with the value the browser kept.
            pushField(c);
        });
    }
    // editingFinished fires on Enter or when focus leaves; the end date is recomputed from the
    // start date and shown.
    connect(edit("DateAuctionStarted"), &QLineEdit::editingFinished, this, [this] {
        browser_->dateStartedLeft(qobject_cast<QLineEdit*>(fields_.value(QStringLiteral("DateAuctionStarted")))->text());
        pushField(QStringLiteral("DateAuctionEnds"));
    });
    // textActivated fires only when the user chooses an entry.
    connect(length_, &QComboBox::textActivated, this, [this](const QString& t) {
        browser_->auctionLengthChosen(t);
        pushField(QStringLiteral("DateAuctionEnds"));
    });
    connect(placement_, &QComboBox::textActivated, this, [this](const QString& t) {
        browser_->placementChosen(t);
        pushField(QStringLiteral("ImageLocation"));
    });
    // Scrolling the list with the keys chooses too.
    connect(placement_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (showing_ || t.isEmpty())
            return;
        browser_->placementChosen(t);
        pushField(QStringLiteral("ImageLocation"));
    });
    auto check = [this](const char* column) { return qobject_cast<QCheckBox*>(fields_.value(QLatin1String(column))); };
    // clicked fires only on user action, not on setChecked from pushField.
    connect(check("UseCounter"), &QCheckBox::clicked, this, [this](bool on) { browser_->useCounterChanged(on); });
    connect(check("Active"), &QCheckBox::clicked, this, [this](bool on) { browser_->activeChanged(on); });
}

} // namespace gw
