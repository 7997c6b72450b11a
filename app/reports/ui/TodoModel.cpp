/*
 * Presents the to-do lists as a two-level tree for a Qt view, with one top-level heading row per
 * list and that list's items as children. Each index's internal id encodes its level: 0 marks a
 * heading, and for an item it is the list's position plus one. So item row 2 of list 3 carries id
 * 4, and rowOf() and parent() recover list 3 from it. setLists() replaces all data at once, and
 * every other method reads lists_.
 */
#include "TodoModel.h"

#include <QFont>

namespace gw {

TodoModel::TodoModel(QObject* parent) : QAbstractItemModel(parent) {}

// The reset tells attached views to drop every index they hold, because the lists and their sizes
// may all change.
void TodoModel::setLists(DashboardLists lists)
{
    beginResetModel();
    lists_ = std::move(lists);
    endResetModel();
}

const TodoRow* TodoModel::rowOf(const QModelIndex& index) const
{
    // A heading, or an index from no model at all, has no item behind it.
    if (!index.isValid() || index.internalId() == 0)
        return nullptr;
    const auto& rows = lists_.lists[std::size_t(index.internalId() - 1)];
    // The row is checked against the list's current size, so a stale index gives nullptr rather
    // than reading past the end.
    return index.row() < int(rows.size()) ? &rows[std::size_t(index.row())] : nullptr;
}

qint64 TodoModel::itemId(const QModelIndex& index) const
{
    const TodoRow* r = rowOf(index);
    return r ? r->id : 0;
}

QModelIndex TodoModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < TodoListCount ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || row >= int(lists_.lists[std::size_t(parent.row())].size()))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex TodoModel::parent(const QModelIndex& child) const
{
    // Headings are top level. An item's parent is its heading, found again from the id less one,
    // in column 0.
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int TodoModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return TodoListCount;
    // Only column 0 of a heading expands, so a view does not show a duplicate child set under the
    // heading's other columns.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return int(lists_.lists[std::size_t(parent.row())].size());
}

int TodoModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant TodoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // A heading fills only column 0, with its caption and item count in bold.
    if (index.internalId() == 0) {
        if (index.column() != 0)
            return {};
        if (role == Qt::DisplayRole)
            return QStringLiteral("%1 (%2)")
                .arg(todoCaption(TodoList(index.row()), lists_.paymentDays))
                .arg(lists_.lists[std::size_t(index.row())].size());
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    const TodoRow* r = rowOf(index);
    if (!r)
        return {};
    if (role == ItemIdRole)
        return r->id;
    // The numeric columns (item ID, days and price) are right-aligned.
    if (role == Qt::TextAlignmentRole && (index.column() == ItemColumn || index.column() == DaysColumn || index.column() == PriceColumn))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ItemColumn: return r->id;
    case EbayColumn: return r->ebayId;
    case TitleColumn: return r->title;
    case SinceColumn: return r->since.toString(Qt::ISODate);
    case DaysColumn: return r->days;
    case PriceColumn: return r->salePrice.toFixed(2);
    case BuyerColumn: return r->buyer;
    }
    return {};
}

QVariant TodoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The names follow the order of the Column enum, so the two must change together.
    static const char* const names[] = {"Item", "eBay #", "Short Description", "Since", "Days", "Price", "Buyer"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

} // namespace gw
