#pragma once
// Fixture pages of the marketplace, read as the page fetch gives them (CR LF line ends).

#include <QFile>
#include <QString>

#include "SellersListSample.h"

#include <gtest/gtest.h>

namespace gw::test {

inline QString fixturePage(const QString& name)
{
    QFile f(QStringLiteral(GW_STATUS_FIXTURES "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace gw::test
