#pragma once
// The five to-do lists as a tree: one heading row per list (with its count), the items below.

#include "Dashboard.h"

#include <QAbstractItemModel>

namespace gw {

class TodoModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { ItemColumn, EbayColumn, TitleColumn, SinceColumn, DaysColumn, PriceColumn, BuyerColumn, ColumnCount };
    static constexpr int ItemIdRole = Qt::UserRole + 1;

    explicit TodoModel(QObject* parent = nullptr);
    void setLists(DashboardLists lists);
    const DashboardLists& lists() const { return lists_; }
    // The item ID of a row (0 for a heading).
    qint64 itemId(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TodoRow* rowOf(const QModelIndex& index) const;
    DashboardLists lists_;
};

} // namespace gw
