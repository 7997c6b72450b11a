/*
 * Drives the item window's browsing over one record set of the item database. A view picks the
 * bound columns and the query, the current record is copied into text fields, and edits in those
 * fields are written back when the user moves, adds, finds or switches view. Position and total
 * are kept as text, and they decide which navigation commands are enabled. Effects on the window
 * side, such as focus, preview and beeps, collect in a request structure that the window takes
 * through takeRequests. Engine failures during navigation and deletion go to the standard error
 * box instead of ending the command.
 */
#include "ItemBrowser.h"

#include "DateValue.h"
#include "ItemSchema.h"
#include "Money.h"

#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

namespace gw {

namespace {

const QString DeleteText = QStringLiteral(
    "You are about to delete the current auction.  You will not be able to get it back. "
    "\n\r\n\r"
    "Click OK to continue, or Cancel to Abort");
const QString DeleteCaption = QStringLiteral("Deleting Auction");
const QString LastItemText = QStringLiteral("You cannot delete the last item.");

// Turns a stored value into field text. LastPrice is checked before the null test: a null price
// gives empty text, and any other value shows as a two-decimal amount whatever its column type. A
// null YesNo shows "0", so its box reads unticked. Money and Date values that are not already
// Money or QDateTime fall back to their plain string.
QString textOf(ColumnType type, const QString& column, const QVariant& v)
{
    if (column == QLatin1String("LastPrice")) {
        if (v.isNull())
            return QString();
        return v.value<Money>().toFixed(2);
    }
    if (!v.isValid() || v.isNull())
        return type == ColumnType::YesNo ? QStringLiteral("0") : QString();
    switch (type) {
    case ColumnType::Money:
        return v.typeId() == qMetaTypeId<Money>() ? v.value<Money>().toString() : v.toString();
    case ColumnType::Date:
        return v.typeId() == QMetaType::QDateTime ? dateText(v.toDateTime()) : v.toString();
    case ColumnType::YesNo:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

// The field's text as a value for its column; nullopt when the column cannot hold it.
std::optional<QVariant> valueOf(const QString& column, ColumnType type, const QString& text)
{
    // Text longer than the schema limit is refused. With a limit of 50, a 51-character field gives
    // nullopt and commit skips that column. Other text goes through toStorage and back through
    // fromStorage, so the result compares like a value read from the record set.
    const ItemColumn* info = findItemColumn(column);
    if (type == ColumnType::Text && info && info->limit > 0 && text.size() > info->limit)
        return std::nullopt;
    try {
        return fromStorage(type, toStorage(type, text));
    } catch (const DbException&) {
        return std::nullopt;
    }
}

// Engine failures of a command show the standard error box; the command then goes on.
template <typename F>
void reportingFailures(F&& f)
{
    // Only DbException is caught here; any other exception passes through to the caller.
    try {
        f();
    } catch (const DbException& e) {
        showStandardError(e.error().number, e.error().source, e.error().description);
    }
}

} // namespace

ItemBrowser::ItemBrowser(Database& db) : db_(db) {}

ItemBrowser::~ItemBrowser() = default;

QString ItemBrowser::caption() const { return view_ ? viewCaption(*view_) : noViewCaption(); }

bool ItemBrowser::hasCurrent() const { return rs_ && rs_->hasCurrent(); }

QStringList ItemBrowser::boundColumns() const { return columns_; }

bool ItemBrowser::isBound(const QString& column) const { return columns_.contains(column); }

QString ItemBrowser::field(const QString& column) const { return fields_.value(column); }

void ItemBrowser::setField(const QString& column, const QString& text)
{
    if (isBound(column))
        fields_.insert(column, text);
}

NavCommands ItemBrowser::navigation() const
{
    // Both counters are parsed from text, and text that is not a number counts as 0. For example,
    // position 1 of 3 enables first, last, delete and next but not previous. With 1 of 1 or 0 of
    // 0, every command is off.
    const int pos = position_.toInt();
    const int tot = total_.toInt();
    NavCommands n;
    n.first = n.last = n.del = tot > 1;
    n.previous = pos > 1;
    n.next = tot > pos;
    return n;
}

WindowRequests ItemBrowser::takeRequests()
{
    // The requests are handed out and reset, so the window acts on each one once.
    WindowRequests r = requests_;
    requests_ = WindowRequests();
    return r;
}

// ---- views

void ItemBrowser::selectView(ItemView view)
{
    // The current record is filled and saved before the record set is replaced, because the old
    // set and its pending edits are dropped here.
    if (hasCurrent())
        validate();
    view_ = view;
    columns_ = viewColumns(view);
    rs_ = db_.openRecordSet(viewQuery(view));
    if (rs_->isEmpty()) {
        // An empty All view gets a new record with the defaults at once. Other empty views show
        // blank fields, with position and total both "0".
        if (view == ItemView::All) {
            addWithDefaults();
        } else {
            position_ = total_ = QStringLiteral("0");
            clearFields();
        }
    } else {
        position_ = QStringLiteral("1");
        // The count is read while the set stands at its last record, then the set returns to the
        // first record, which is shown as position 1.
        rs_->moveLast();
        total_ = QString::number(rs_->recordCount());
        rs_->moveFirst();
        showRecord();
    }
    // The chosen view is saved in the settings, under its saved name.
    writeSetting(keys::ItemsViewed, viewSavedName(view));
}

void ItemBrowser::refresh()
{
    if (!rs_)
        return;
    // After the requery, position is reset to 1 and the first current record is shown, or blank
    // fields when none remains. total_ keeps its earlier value.
    rs_->requery();
    position_ = QStringLiteral("1");
    if (rs_->hasCurrent())
        showRecord();
    else
        clearFields();
}

void ItemBrowser::reshow()
{
    if (!hasCurrent())
        return;
    // The current row is reloaded from the database before it is shown.
    rs_->refreshCurrent();
    showRecord();
}

// ---- showing a record

void ItemBrowser::clearFields()
{
    // Every bound column gets empty text, so the fields keep the same keys they have after
    // showRecord.
    fields_.clear();
    for (const QString& c : columns_)
        fields_.insert(c, QString());
    updateRecordCommands();
}

void ItemBrowser::showRecord()
{
    fields_.clear();
    for (const QString& c : columns_) {
        QString text;
        try {
            // A column whose read fails shows empty text instead of stopping the fill.
            text = textOf(rs_->columnType(c), c, rs_->value(c));
        } catch (const DbException&) {
        }
        fields_.insert(c, text);
    }
    updateRecordCommands();

    // The length box follows the two dates when the record has an end date.
    const auto ends = parseDateText(fields_.value(QStringLiteral("DateAuctionEnds")));
    const auto started = parseDateText(fields_.value(QStringLiteral("DateAuctionStarted")));
    if (ends && started) {
        // For example, started 1 March and ending 8 March gives "7". A span under 3 or over 10
        // days also gives "7". If either date is missing or cannot be parsed, the length is left
        // as it was.
        const qint64 days = started->date().daysTo(ends->date());
        auctionLength_ = days > 10 || days < 3 ? QStringLiteral("7") : QString::number(days);
    }
    const QString location = fields_.value(QStringLiteral("ImageLocation"));
    // An empty ImageLocation is shown as Left.
    placement_ = location.isEmpty() ? QStringLiteral("Left") : location;
    // Without a picture 1 the logo shows, not the picture of the record shown before.
    if (!fields_.value(QStringLiteral("Picture1Path")).trimmed().isEmpty())
        requests_.previewPicture = 1;
    else
        requests_.showDefaultPreview = true;

    // Filling the fields fires their change rules.
    idChanged(fields_.value(QStringLiteral("ID")));
    // The program-wide values follow the record shown.
    values().CurrentEbayId = fields_.value(QStringLiteral("EbayID"));
    values().CurrentShortDescription = fields_.value(QStringLiteral("ShortDescription"));
}

void ItemBrowser::updateRecordCommands()
{
    // The commands depend only on field text. Ending the auction and the listing need an eBay ID.
    // Upload needs at least one picture path that is not blank after trimming. Viewing the listing
    // needs a short description or a description.
    auto blank = [this](const char* c) { return fields_.value(QLatin1String(c)).trimmed().isEmpty(); };
    commands_.endingAuction = commands_.ebayListing = !fields_.value(QStringLiteral("EbayID")).isEmpty();
    commands_.uploadImages = !(blank("Picture1Path") && blank("Picture2Path") && blank("Picture3Path"));
    commands_.viewListing = !(fields_.value(QStringLiteral("ShortDescription")).isEmpty()
                              && fields_.value(QStringLiteral("Description")).isEmpty());
}

// ---- commit and validation

void ItemBrowser::commit()
{
    if (!hasCurrent())
        return;
    // Key columns are never written. Each other column is set only when its converted value
    // differs from the stored one, then the row is updated once. An engine failure cancels the
    // pending update and is not reported.
    try {
        for (const QString& c : columns_) {
            const ColumnType type = rs_->columnType(c);
            if (type == ColumnType::Key)
                continue;
            const auto value = valueOf(c, type, fields_.value(c));
            if (!value)
                continue; // the binding drops what the column cannot hold
            if (*value != rs_->value(c))
                rs_->setValue(c, *value);
        }
        rs_->update();
    } catch (const DbException&) {
        rs_->cancelUpdate();
    }
}

void ItemBrowser::validate()
{
    if (!hasCurrent())
        return;
    // Empty bound fields are filled before the commit: Reserve and Cost with 0, MinBid with 1,
    // ImageLocation with Left. Unbound columns are left alone.
    const struct {
        const char* column;
        const char* fill;
    } defaults[] = {{"Reserve", "0"}, {"MinBid", "1"}, {"Cost", "0"}, {"ImageLocation", "Left"}};
    for (const auto& d : defaults) {
        const QString c = QLatin1String(d.column);
        if (isBound(c) && fields_.value(c).isEmpty())
            fields_.insert(c, QLatin1String(d.fill));
    }
    commit();
}

bool ItemBrowser::moveWithValidation(void (RecordSet::*move)())
{
    // The record left behind is filled and committed before the move. If the move leaves no
    // current record, false is returned and the fields keep the old record's text.
    validate();
    (rs_.get()->*move)();
    if (rs_->hasCurrent()) {
        showRecord();
        return true;
    }
    return false;
}

// ---- add, delete, duplicate

void ItemBrowser::addRecord()
{
    // An empty row is added and saved at once, then the last record is shown. Position and total
    // both become the new count, for example 5 after adding to four items.
    rs_->addNew();
    rs_->update();
    moveWithValidation(&RecordSet::moveLast);
    position_ = total_ = QString::number(rs_->recordCount());
}

void ItemBrowser::add()
{
    // A total of "0" means the view shown has no records.
    if (total_ == QLatin1String("0")) {
        // Selecting the All view adds the item by itself when the table is empty; a second
        // empty record would be a stray.
        const bool tableEmpty = db_.openRecordSet(viewQuery(ItemView::All))->isEmpty();
        selectView(ItemView::All);
        if (tableEmpty)
            return;
    }
    addWithDefaults();
}

void ItemBrowser::addWithDefaults()
{
    // The settings reach the record through the same change handlers the fields use. The counter
    // is turned on only when its setting, once trimmed, reads 1.
    addRecord();
    requests_.focusShortDescription = true;
    requests_.showDefaultPreview = true;

    if (readSetting(keys::DefaultCounters).trimmed().toInt() == 1)
        useCounterChanged(true);
    moneyChanged(QStringLiteral("MinBid"), readSetting(keys::DefaultMinimumBid));
    moneyChanged(QStringLiteral("Reserve"), readSetting(keys::DefaultReserveBid));
    placementChosen(readSetting(keys::DefaultImageLocation));
    auctionLength_ = readSetting(keys::DefaultAuctionLength);
}

void ItemBrowser::removeCurrent()
{
    if (prompt().message(DeleteText, DeleteCaption, PromptIcon::Warning, PromptButtons::OkCancel)
        == PromptAnswer::Cancel)
        return;
    // This check comes after the question. When position equals total, as with record 3 of 3,
    // nothing is deleted.
    if (position_ == total_) {
        prompt().message(LastItemText);
        return;
    }
    reportingFailures([&] {
        rs_->deleteCurrent();
        rs_->moveNext();
        // Deleting the final record of the set runs past the end, so the set steps back to the new
        // last record and the position drops by one.
        if (rs_->eof()) {
            rs_->moveLast();
            position_ = QString::number(position_.toInt() - 1);
        }
        // The count is taken at the last record, and the bookmark then brings the set back to the
        // record that will be shown.
        const RecordSet::Bookmark mark = rs_->bookmark();
        rs_->moveLast();
        total_ = QString::number(rs_->recordCount());
        rs_->setBookmark(mark);
        showRecord();
    });
}

void ItemBrowser::duplicate()
{
    // These nine fields, the length and the placement are saved before add, because add shows the
    // new record and overwrites the fields. setField keeps only the columns the view binds. The
    // copies reach the database on a later commit or validate.
    static const char* const copied[] = {"ShortDescription", "Description", "Picture1Path", "Picture2Path",
                                         "Picture3Path", "Reserve", "MinBid", "Cost", "UseCounter"};
    QHash<QString, QString> taken;
    for (const char* c : copied)
        taken.insert(QLatin1String(c), fields_.value(QLatin1String(c)));
    const QString length = auctionLength_;
    const QString place = placement_;

    add();
    for (auto it = taken.constBegin(); it != taken.constEnd(); ++it)
        setField(it.key(), it.value());
    updateRecordCommands();
    auctionLength_ = length;
    placementChosen(place);
}

// ---- navigation

void ItemBrowser::moveFirst()
{
    if (!rs_)
        return;
    // The commit comes before the move, so the record left is saved even when the move then fails.
    commit();
    reportingFailures([&] {
        moveWithValidation(&RecordSet::moveFirst);
        position_ = QStringLiteral("1");
    });
}

void ItemBrowser::moveLast()
{
    if (!rs_)
        return;
    commit();
    reportingFailures([&] {
        moveWithValidation(&RecordSet::moveLast);
        position_ = QString::number(rs_->recordCount());
    });
}

void ItemBrowser::step(bool forward)
{
    if (!rs_)
        return;
    // For example, Next from record 4 of 5 moves to 5 and sets the position to 5. If that move
    // runs past the end, toEnd shows the last record again and resets the position, with no beep.
    commit();
    // Past either end the set goes back to that end's record (with a beep if it was already there).
    const auto atEnd = [&] { return forward ? rs_->eof() : rs_->bof(); };
    const auto toEnd = [&] {
        moveWithValidation(forward ? &RecordSet::moveLast : &RecordSet::moveFirst);
        position_ = forward ? QString::number(rs_->recordCount()) : QStringLiteral("1");
    };
    reportingFailures([&] {
        if (atEnd()) {
            ++requests_.beeps;
            toEnd();
            return;
        }
        moveWithValidation(forward ? &RecordSet::moveNext : &RecordSet::movePrevious);
        position_ = QString::number(position_.toInt() + (forward ? 1 : -1));
        if (atEnd())
            toEnd();
    });
}

void ItemBrowser::moveNext() { step(true); }

void ItemBrowser::movePrevious() { step(false); }

// Empty criteria move nothing. Either way, the position is read from the set's zero-based absolute
// position afterwards, even after a reported failure.
void ItemBrowser::find(const Criteria& criteria, bool fromFirst)
{
    if (!rs_)
        return;
    validate();
    reportingFailures([&] {
        if (!criteria.isEmpty() && (fromFirst ? rs_->findFirst(criteria) : rs_->findNext(criteria)))
            showRecord();
    });
    position_ = QString::number(rs_->absolutePosition() + 1);
}

void ItemBrowser::goToPosition(int position)
{
    if (!rs_)
        return;
    validate();
    reportingFailures([&] {
        // The position is 1-based, so 3 moves to absolute position 2.
        rs_->moveTo(position - 1);
        showRecord();
    });
    position_ = QString::number(rs_->absolutePosition() + 1);
}

} // namespace gw
