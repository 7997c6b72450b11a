#pragma once
// A program folder for tests and benchmarks: the shipped themeset and media copied from the
// source tree (GW_LISTING_DATA), without the scripts and build files that live beside them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace gw::test {

inline void copyShippedData(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copyShippedData(f.filePath(), QDir(to).filePath(f.fileName()));
        else if (f.suffix() == "adt" || f.suffix() == "png" || f.suffix() == "wav")
            QFile::copy(f.filePath(), QDir(to).filePath(f.fileName()));
    }
}

inline void copyShippedData(const QString& to)
{
    copyShippedData(QStringLiteral(GW_LISTING_DATA), to);
}

} // namespace gw::test
