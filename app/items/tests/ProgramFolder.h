#pragma once
// A program folder of the test's own: the built program with a new item database beside it.

#include "ItemDatabase.h"
#include "ItemSchema.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace gw::test {

// Copies the program from programFolder into folder and creates folder/gw2.mdb with the
// upgraded columns; returns it open for the test's rows, or null after a test failure.
inline std::unique_ptr<Database> makeProgramFolder(const QString& programFolder, const QString& folder)
{
    if (!QFile::copy(QDir(programFolder).filePath("gavwis2"), QDir(folder).filePath("gavwis2"))) {
        ADD_FAILURE() << "cannot copy the program into " << folder.toStdString();
        return nullptr;
    }
    DbError error;
    auto db = Database::create(QDir(folder).filePath("gw2.mdb"), &error);
    if (!db) {
        ADD_FAILURE() << error.description.toStdString();
        return nullptr;
    }
    createItemsTable(*db, true);
    return db;
}

} // namespace gw::test
