/*
 * Provides ListingFixture, whose SetUp makes a temporary program folder, creates a themeset in it
 * with a fixed timestamp, and fills `in` with a remote "Left" listing of one picture in the
 * "Default" theme. Tests then change single fields of `in` before calling GenerateListing. It also
 * provides the readBytes and writeBytes file helpers used by the test files.
 */
#pragma once
// A program folder with a fresh themeset, the prompt and settings doubles, and an input
// record shaped like the written example (remote, "Left", one picture, "Default" theme).

#include "ListingGenerator.h"
#include "ListingSources.h"
#include "Themeset.h"

#include "ScriptedPrompt.h"
#include "core/SettingKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace gw::test {

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, exactly like an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The assertion only leaves writeBytes, because gtest's ASSERT returns from the current void
    // function. The calling test keeps running, with the failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class ListingFixture : public PromptTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        themeset = dir.filePath("standard.adt");
        // The fixed timestamp makes every fixture's themeset bytes the same, which the
        // byte-for-byte and truncation tests depend on.
        ASSERT_TRUE(CreateThemeSet(themeset, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
        in.themesetPath = themeset;
        in.themeName = "Default";
        in.remote = true;
        in.programDir = dir.path();
        in.item.shortDescription = "Red car";
        in.item.description = "Nice.";
        // A Windows path is fine here because remote mode does not check pictures on disk. It is
        // reduced to its file name under the image base.
        in.item.pictures = {"C:\\Pics\\red car.jpg", "", ""};
        in.item.reserve = "0";
        in.item.placement = "Left";
        in.item.position = "1";
        in.studio.paymentOptions = readSetting(keys::PayOptions);
        in.studio.reserveMessage = readSetting(keys::NoReserve);
        in.studio.seeOtherLink = readSetting(keys::SeeOther);
        // The address of `imageLoc` is passed so the generator can rewrite it.
        // WebImageBaseKeepsItsSlash sets the member and then reads it back after generating.
        in.settings = listingSettingsFromStore(&imageLoc);
        in.settings.userEmail = "seller7";
    }

    QString listingPath() const { return dir.filePath("listing.htm"); }

    // A media file that exists, inside the program folder.
    QString makeFile(const QString& name)
    {
        // Missing parent folders are created first, so names such as "My Pics/x.jpg" work. The
        // file holds one byte, since only its existence matters.
        const QString p = dir.filePath(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        writeBytes(p, "x");
        return p;
    }

    QTemporaryDir dir;
    QString themeset;
    // The web image base that remote listings put in front of picture file names.
    QString imageLoc = "http://web.example/pics/";
    ListingInput in;
};

} // namespace gw::test
