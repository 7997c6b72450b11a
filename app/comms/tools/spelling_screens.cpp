// Pictures of the main window with an underlined description and of the correction dialog
// over it, in a program folder and settings file of their own:
//   spelling_screens WINDOW.png DIALOG.png
// Run under a display (xvfb-run) so that the fonts are drawn as on a desktop.

#include "MainWindowSpelling.h"
#include "SpellChecker.h"
#include "SpellDialog.h"

#include "ItemBrowser.h"
#include "ItemDatabase.h"
#include "ItemSchema.h"
#include "ItemsWindow.h"
#include "RecordSet.h"

#include "core/ProgramValues.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    // Set before QApplication is built, so anything that reads GW_SETTINGS_FILE at start-up gets
    // the file inside the temporary folder, which is removed when dir goes out of scope.
    qputenv("GW_SETTINGS_FILE", QFile::encodeName(dir.filePath(QStringLiteral("settings.ini"))));
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW.png DIALOG.png\n", argv[0]);
        return 2;
    }
    gw::values().ProgramDir = dir.path();
    gw::DbError error;
    {
        auto created = gw::Database::create(dir.filePath(QStringLiteral("gw2.mdb")), &error);
        if (!created) {
            std::fprintf(stderr, "%s\n", qPrintable(error.description));
            return 1;
        }
        gw::createItemsTable(*created, true);
    }
    auto db = gw::Database::open(dir.filePath(QStringLiteral("gw2.mdb")), gw::OpenMode::Shared, &error);
    auto rs = db->openRecordSet(QStringLiteral("Select * from Items Order by ID"));
    rs->addNew();
    rs->setValue(QStringLiteral("ShortDescription"), QStringLiteral("Victorian brass oil lamp"));
    rs->setValue(QStringLiteral("Description"),
                 QStringLiteral("<font face=\"Georgia\" color=\"#801818\"><b>Antiqe</b> brass oil lamp</font> with its "
                                "original glass shade &amp; chimney.\nA beautifull piece in verry good conditon, "
                                "minor scratches.\nCarefully packed and shipped with insurence."));
    rs->setValue(QStringLiteral("Reserve"), QStringLiteral("0"));
    rs->setValue(QStringLiteral("ImageLocation"), QStringLiteral("Left"));
    rs->update();
    rs.reset();

    gw::ItemBrowser browser(*db);
    gw::ItemsWindow window(browser);
    gw::connectSpellingCommands(window);
    window.load();
    window.selectView(gw::ItemView::All);
    window.move(0, 0);
    window.show();

    gw::SpellChecker& checker = gw::programSpellChecker();
    const QString description = browser.field(QStringLiteral("Description"));
    // The selection below depends on where the checker stopped: wordStart() gives the word's
    // offset in the description text and word() its length. The description field then shows the
    // flagged word selected.
    checker.checkText(description, true);
    auto* field = qobject_cast<QPlainTextEdit*>(window.fieldWidget(QStringLiteral("Description")));
    QTextCursor c = field->textCursor();
    c.setPosition(checker.wordStart());
    c.setPosition(checker.wordStart() + int(checker.word().size()), QTextCursor::KeepAnchor);
    field->setTextCursor(c);
    gw::SpellDialog dialog(checker, &window);
    int rc = 0;
    // The 800 ms delay gives the window time to lay out and paint before the grab. The dialog is
    // then placed 200 px left of the window's right edge, and it is grabbed 500 ms later, after
    // which quit ends exec().
    QTimer::singleShot(800, &app, [&] {
        if (!window.grab().save(QString::fromLocal8Bit(argv[1])))
            rc = 1;
        dialog.move(window.frameGeometry().right() - 200, 120);
        dialog.show();
        QTimer::singleShot(500, &app, [&] {
            if (!dialog.grab().save(QString::fromLocal8Bit(argv[2])))
                rc = 1;
            app.quit();
        });
    });
    // rc is 1 if either picture failed to save, and 0 otherwise.
    QApplication::exec();
    return rc;
}
