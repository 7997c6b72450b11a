#pragma once
// An item database with items put in by column values, and a fixed clock.

#include "ItemDbFixture.h"

#include "DbSupport.h"

#include <QDateTime>

namespace gw::test {

class ReportFixture : public ItemDbFixture {
protected:
    // The clock of every test: Sunday 15 March 2026, noon.
    const QDateTime now{QDate(2026, 3, 15), QTime(12, 0)};

    QString at(int daysAgo, int hour = 12) const
    {
        return QDateTime(now.date().addDays(-daysAgo), QTime(hour, 0)).toString(Qt::ISODate);
    }

    // Inserts one row with the given stored values (money in ten-thousandths, dates ISO).
    qint64 insert(const QVariantMap& values)
    {
        QStringList cols, marks;
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            marks << QStringLiteral("?");
        }
        dbsupport::Statement st(db->handle(),
                                QStringLiteral("INSERT INTO Items (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')),
                                QStringLiteral("test"));
        int i = 1;
        for (const QVariant& v : values)
            st.bind(i++, v);
        st.step();
        return sqlite3_last_insert_rowid(db->handle());
    }

    static qint64 cents(qint64 c) { return c * 100; }
};

} // namespace gw::test
