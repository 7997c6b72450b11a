#pragma once
// Shared set-up for tests that drive the main window over a temporary item database.

#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "RecordSet.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace gw::test {

// Control libraries come from the program folder unless the environment names another.
// Call from a namespace-scope initialiser so it runs before the first window loads them.
inline bool useControlsFrom(const char* programFolder)
{
    if (qEnvironmentVariableIsEmpty("GW_CONTROL_PATH"))
        qputenv("GW_CONTROL_PATH", programFolder);
    return true;
}

// A new item database with the upgraded columns at path, opened shared; null (with a test
// failure) when it cannot be made.
inline std::unique_ptr<Database> createItemDatabase(const QString& path)
{
    DbError error;
    auto created = Database::create(path, &error);
    if (!created) {
        ADD_FAILURE() << "cannot create " << qPrintable(path) << ": " << qPrintable(error.description);
        return nullptr;
    }
    createItemsTable(*created, true);
    created.reset();
    auto db = Database::open(path, OpenMode::Shared, &error);
    if (!db)
        ADD_FAILURE() << "cannot open " << qPrintable(path) << ": " << qPrintable(error.description);
    return db;
}

// Adds one item, setting the columns in the order given.
inline void addItemRow(Database& db, std::initializer_list<std::pair<const char*, QVariant>> columns)
{
    auto rs = db.openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    rs->addNew();
    for (const auto& [name, value] : columns)
        rs->setValue(QString::fromLatin1(name), value);
    rs->update();
}

} // namespace gw::test
