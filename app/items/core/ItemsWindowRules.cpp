/*
 * Settings-backed rules for the main item window: Links menu captions and addresses, the window
 * height when a bar is toggled, the stored bar flags, starting the companion program, opening the
 * guide, the file dialog's filter and where the description editor's text returns. No function
 * here keeps state; each reads or writes its setting when called.
 */
#include "ItemsWindowRules.h"

#include "core/ProgramValues.h"
#include "core/Prompt.h"
#include "core/SettingKeys.h"

#include <QDir>
#include <QFileInfo>

namespace gw {

std::array<LinkItem, 10> readLinkItems()
{
    std::array<LinkItem, 10> items;
    for (int i = 0; i < 10; ++i) {
        // Setting keys count from 1 while the array counts from 0; a blank caption hides the item.
        items[i].caption = readSetting(keys::linkName(i + 1));
        items[i].visible = !items[i].caption.trimmed().isEmpty();
    }
    return items;
}

QString linkAddress(int i)
{
    return readSetting(keys::linkUrl(i + 1));
}

int heightAfterBarToggle(int height, int barHeight, bool showing, bool normalState)
{
    if (!normalState)
        return height;
    // Height 6000 with a 400 bar gives 6400 when showing and 5600 when hiding.
    return showing ? height + barHeight : height - barHeight;
}

void storeToolBarShown(bool shown) { writeFlag(keys::ToolBar, shown); }
void storeStatusBarShown(bool shown) { writeFlag(keys::StatusBar, shown); }
// A value that is no flag keeps the bar: the load step must not fail on it.
bool toolBarShownAtLoad() { return readFlag(keys::ToolbarAtLoad).value_or(true); }
bool statusBarShownAtLoad() { return readFlag(keys::StatusbarAtLoad).value_or(true); }

bool lotwatchKnown()
{
    return !readSetting(keys::LotwatchAppPath).isEmpty();
}

void startLotwatch()
{
    QString folder = readSetting(keys::LotwatchAppPath);
    // One trailing separator is dropped so the join does not double it.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    const QString program = folder + QDir::separator() + QLatin1String(LotwatchProgramName);
    if (!QFileInfo(program).isFile()) {
        prompt().message(QStringLiteral("Can't find Lotwatch at ") + program + QStringLiteral(".  Aborting."));
        return;
    }
    prompt().startProgram(program, {});
}

void openUsersGuide()
{
    prompt().openInBrowser(values().programFile(QLatin1String(UsersGuideFile)));
}

QString dialogFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList out;
    // Parts go in name/pattern pairs, and a last name with no pattern part is dropped;
    // PictureFilter becomes "Internet Image Files (*.gif *.jpg *.jpeg);;All Files (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const int paren = name.indexOf(QLatin1Char('('));
        // The name's own parenthesized list is cut off because the patterns are added back from
        // the pattern part; a name starting with "(" stays whole.
        if (paren > 0)
            name = name.left(paren).trimmed();
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
            if (!p.isEmpty())
                patterns << p;
        }
        out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

BigInputTarget bigInputTarget(const QString& callerKey)
{
    static const char* const themeKeys[] = {"ThemeHeading", "ThemeSubheading", "ThemeLongDescription",
                                            "ThemePayment", "ThemeTax",        "ThemeNoReserve",
                                            "ThemeSeeOther"};
    BigInputTarget t;
    if (callerKey == QLatin1String(ItemsLongDescriptionKey)) {
        t.kind = BigInputTarget::Kind::ItemDescription;
        return t;
    }
    // A theme key's index is its place in themeKeys, ThemeHeading 0 to ThemeSeeOther 6; any other
    // key leaves Kind::None and index -1.
    for (int i = 0; i < 7; ++i)
        if (callerKey == QLatin1String(themeKeys[i])) {
            t.kind = BigInputTarget::Kind::AdStudioText;
            t.index = i;
        }
    return t;
}

} // namespace gw
