/*
 * Builds one auction listing as HTML and writes it to the program folder. GenerateListing runs a
 * short-lived Generator through fixed stages: find the theme, require both descriptions, check
 * local files (local mode only), work out remote picture addresses, then assemble and write the
 * text. A failing stage calls stop, which shows the message and records caption, message and focus
 * in the result, whose text stays empty. Lesser problems only warn, and generation goes on.
 * listingRunState is one process-wide object that carries the preview flag in and the last remote
 * picture addresses out.
 */
#include "ListingGenerator.h"

#include "FileProbe.h"
#include "ListingText.h"
#include "Themeset.h"

#include "core/Helpers.h"
#include "core/Prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>


namespace gw {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Used as the message both when a picture is missing and when the theme's background or sound is
// missing.
const QString PictureMissingText =
    QStringLiteral("Can't find a graphic file. \r\n"
                   "A full valid path name to an image file must be provided.\r\n"
                   "You cannot put a URL in as an image path. It must be a path to an image on "
                   "the hard drive.");

// A stop of the generation: the message is shown and the result is empty.
struct Stop {
    QString caption, text;
    PromptIcon icon = PromptIcon::Warning;
    // Which item field the caller should put the focus on after the message.
    ListingFocus focus = ListingFocus::None;
};

// Turns an error number into a stop: 76 for the listing folder, 52 for an unusable file name, and
// any other number through the standard error text without an icon.
Stop errorStop(long number)
{
    if (number == fileerr::PathNotFound)
        return {QStringLiteral("Invalid directory"),
                QStringLiteral("You have entered an invalid path for listing files. \n\r"
                               "Please enter a correct path under the Directories tab on the "
                               "Options panel."),
                PromptIcon::Warning};
    if (number == fileerr::BadFileName)
        return {QStringLiteral("Missing file"),
                QStringLiteral("A file is bad or missing. Please ensure the drive with any "
                               "referenced graphic files is available.\n\r"
                               "This includes any images in the Picture X boxes, or any of the "
                               "media files chosen for the current theme."),
                PromptIcon::Warning};
    return {QStringLiteral("Error"),
            standardErrorText(number, QStringLiteral("Gavelwise"),
                              QStringLiteral("Path/File access error")),
            PromptIcon::None};
}

struct Style {
    QString fontTag, open, close;
};

// The font tag carries the face, the colour and a size converted by ConvertAbsFontToRel. Bold and
// italic add <b> and <i> to both the opening and the closing strings.
Style styleOf(const TextStyle& s)
{
    Style out;
    out.fontTag = QStringLiteral("<font face='") + s.font + QStringLiteral("' color=#") +
                  HtmlColor(s.color) + QStringLiteral(" size=") +
                  QString::number(ConvertAbsFontToRel(static_cast<qint16>(s.size))) +
                  QLatin1Char('>');
    if (s.bold) {
        out.open += QLatin1String("<b>");
        out.close += QLatin1String("</b>");
    }
    if (s.italic) {
        out.open += QLatin1String("<i>");
        out.close += QLatin1String("</i>");
    }
    return out;
}

// True for any number at or below zero, so "0" and " -1 " give the reserve message, while "12.50",
// an empty string or non-numeric text do not. The C locale is used, so the decimal point is a dot.
bool reserveWantsMessage(const QString& reserve)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(reserve.trimmed(), &ok);
    return ok && v <= 0;
}

// A script that writes the background either as a body attribute or as a style rule, chosen by the
// browser's reported name and major version; each line ends in CRLF.
QString backgroundScript(const QString& url)
{
    const QString lines[] = {
        QStringLiteral("<SCRIPT LANGUAGE=JavaScript>"),
        QStringLiteral("if (navigator.appName == 'Microsoft Internet Explorer') {"),
        QStringLiteral("  if (navigator.appVersion.substring(0,1) < 4) {"),
        QStringLiteral("    document.write(\"<body background='%1'>\");").arg(url),
        QStringLiteral("  }"),
        QStringLiteral("  else {"),
        QStringLiteral("    document.write(\"<HEAD>\");"),
        QStringLiteral("    document.write(\"<STYLE type='text/css'>\");"),
        QStringLiteral("    document.write(\"  BODY { background: url(%1) }\");").arg(url),
        QStringLiteral("    document.write(\"</STYLE>\");"),
        QStringLiteral("    document.write(\"</HEAD>\");"),
        QStringLiteral("  }"),
        QStringLiteral("}"),
        QStringLiteral("else {  //Default to Netscape settings."),
        QStringLiteral("    document.write(\"<body background='%1'>\");").arg(url),
        QStringLiteral("}"),
        QStringLiteral("</SCRIPT>"),
    };
    QString out;
    for (const QString& l : lines)
        out += l + CRLF;
    return out;
}

// Lives for one GenerateListing call and holds a reference to the input, so it must not outlive
// it.
class Generator {
public:
    explicit Generator(const ListingInput& in) : in_(in) {}

    ListingResult run();

private:
    bool findTheme();
    bool requiredTexts();
    bool localChecks();
    bool output();
    void stop(const Stop& s);
    void warn(const QString& caption, const QString& text, PromptIcon icon);

    QString imageCell() const;
    QString themeImage(const QString& path, const QString& after) const;
    QString counterBlock();

    const ListingInput& in_;
    ThemeRecord theme_;
    // The web image base from the image location, set at the start of run and used for every
    // remote address.
    QString base_;
    // Remote addresses of the three pictures, filled in run before output uses them in the image
    // cell.
    std::array<QString, 3> remotePics_;
    QString text_;
    ListingResult result_;
    bool stopped_ = false;
};

// Every stop both shows the message and copies it into the result, so a caller without a visible
// prompt still gets it.
void Generator::stop(const Stop& s)
{
    prompt().message(s.text, s.caption, s.icon, PromptButtons::Ok);
    result_.caption = s.caption;
    result_.message = s.text;
    result_.focus = s.focus;
    stopped_ = true;
}

void Generator::warn(const QString& caption, const QString& text, PromptIcon icon)
{
    prompt().message(text, caption, icon, PromptButtons::Ok);
}

bool Generator::findTheme()
{
    const ThemesetRead r = readThemeset(in_.themesetPath);
    // Reading stops at the first record of the name, so damage after it does not matter.
    const ThemeRecord* found = r.headerWhole ? r.data.find(in_.themeName) : nullptr;
    // A theme that was found counts as Ok even in a damaged file. With no theme, the read's own
    // status decides, and an Ok read without the name falls through to the Missing Theme message.
    switch (found ? ThemesetStatus::Ok : r.status) {
    case ThemesetStatus::Missing:
        stop({QStringLiteral("Missing Themeset"),
              QStringLiteral("The requested Themeset file does not exist.  Request aborted.")});
        return false;
    case ThemesetStatus::Invalid:
        stop({QStringLiteral("Invalid Themeset File"),
              QStringLiteral("Your Themeset file is either empty or not complete.  Please check it.")});
        return false;
    case ThemesetStatus::Unreadable:
    case ThemesetStatus::WriteFailed:
        stop(errorStop(fileerr::PathFileAccess));
        return false;
    case ThemesetStatus::Ok: break;
    }
    if (!found) {
        stop({QStringLiteral("Missing Theme"),
              QStringLiteral("Theme: ") + in_.themeName +
                  QStringLiteral(" does not exist in Themeset: ") + in_.themesetPath +
                  QStringLiteral(".  Request aborted.")});
        return false;
    }
    theme_ = *found;
    return true;
}

bool Generator::requiredTexts()
{
    // Text made only of blanks counts as missing; the focus tells the caller which field to return
    // to.
    if (in_.item.shortDescription.trimmed().isEmpty()) {
        stop({QStringLiteral("Missing Information"),
              QStringLiteral("A short description is required. Please supply."),
              PromptIcon::Warning, ListingFocus::ShortDescription});
        return false;
    }
    if (in_.item.description.trimmed().isEmpty()) {
        stop({QStringLiteral("Missing Information"),
              QStringLiteral("A long description is required. Please supply."),
              PromptIcon::Warning, ListingFocus::Description});
        return false;
    }
    return true;
}

bool Generator::localChecks()
{
    struct Check {
        QString path;
        const char* what; // nullptr: a picture
    };
    const AdStudioState& s = in_.studio;
    // Pictures come first, then the five Ad Studio media paths. The first failing path stops
    // generation: a probe error by its number, or a missing file with a caption holding the
    // untrimmed path.
    const Check checks[] = {
        {in_.item.pictures[0], nullptr},
        {in_.item.pictures[1], nullptr},
        {in_.item.pictures[2], nullptr},
        {s.backgroundImage, "Could not find the background image "},
        {s.soundFile, "Could not find the sound file "},
        {s.borderImage, "Could not find the border image "},
        {s.titleImage, "Could not find the Title image "},
        {s.inlineImage, "Could not find the Inline image "},
    };
    for (const Check& c : checks) {
        const QString trimmed = c.path.trimmed();
        if (trimmed.isEmpty())
            continue;
        const ProbeResult p = probeFile(trimmed);
        if (p.probe == Probe::Error) {
            stop(errorStop(p.error));
            return false;
        }
        if (p.probe == Probe::Missing) {
            const QString caption = QStringLiteral("File: ") + c.path + QStringLiteral(" not found.");
            stop({caption, c.what ? QString::fromLatin1(c.what) + trimmed +
                                        QStringLiteral(" specified in Ad Studio.")
                                  : PictureMissingText});
            return false;
        }
    }
    return true;
}

// Empty when all three pictures are blank, so no cell is written at all. In remote mode it uses
// remotePics_, which run has already filled.
QString Generator::imageCell() const
{
    bool any = false;
    for (const QString& p : in_.item.pictures)
        any = any || !p.trimmed().isEmpty();
    if (!any)
        return QString();
    QString cell = QStringLiteral("<td align=") + theme_.cellAlignment() + QStringLiteral(" width='1%'>");
    for (int i = 0; i < 3; ++i) {
        const QString& p = in_.item.pictures[i];
        if (p.trimmed().isEmpty())
            continue;
        cell += QStringLiteral("<br><br><img align=top hspace=5 src='") +
                (in_.remote ? remotePics_[i] : localPictureAddress(p)) + QStringLiteral("'>");
    }
    return cell + QStringLiteral("</td>");
}

// Border, title and inline images: `after` follows the tag ("<br><p>" or nothing).
QString Generator::themeImage(const QString& path, const QString& after) const
{
    return QStringLiteral("<img align=top hspace=5 src='") +
           (in_.remote ? remoteAddress(base_, path) : localThemeImageAddress(path)) +
           QStringLiteral("'>") + after;
}

// The account name and password are URL-escaped first. If either ends up empty, the seller is told
// and the listing gets no counter, but generation does not stop.
QString Generator::counterBlock()
{
    const QString user = EscapeForUrl(in_.settings.honestyEmail);
    const QString pass = EscapeForUrl(in_.settings.honestyPass);
    if (user.isEmpty() || pass.isEmpty()) {
        warn(QStringLiteral("Account not created"),
             QStringLiteral("You have not filled in your ") + QLatin1String(listing::CounterServiceName) +
                 QStringLiteral(" counter settings on the Options page yet.") + CRLF +
                 QStringLiteral("Before you can list with counters you must create a counter account") +
                 CRLF + QStringLiteral("at ") + QLatin1String(listing::CounterHomeAddress) +
                 QStringLiteral(" and then fill in your counter account info on the Options page.") +
                 CRLF + CRLF + QStringLiteral("This auction will not get a counter."),
             PromptIcon::Information);
        return QString();
    }
    // A valid `now` in the input fixes the time used in the counter id; otherwise the current time
    // is taken.
    const QDateTime now = in_.now.isValid() ? in_.now : QDateTime::currentDateTime();
    return CRLF + QStringLiteral("<!-- Begin Honesty Counter -->") + CRLF +
           QStringLiteral("<br><IMG SRC=") + QLatin1String(listing::CounterImageAddress) +
           QStringLiteral("?df=rmsw.") + counterId(in_.settings.userEmail, now, in_.item.position) +
           QStringLiteral(">") + CRLF + QStringLiteral("<br><font size=2><a href=") +
           QLatin1String(listing::CounterHomeAddress) + QStringLiteral(">Free counters provided by ") +
           QLatin1String(listing::CounterServiceName) + QStringLiteral("</a></font>") + CRLF +
           QStringLiteral("<!-- End Honesty Counter -->");
}

bool Generator::output()
{
    const ListingItem& item = in_.item;
    const AdStudioState& s = in_.studio;
    const QString& place = item.placement;
    const QString align = theme_.cellAlignment();
    // Style slots as used below: 0 short description, 1 subheading, 2 description, 3 payment, 4
    // tax, 5 reserve, 6 link to other auctions.
    std::array<Style, ThemeSlots> st;
    for (int i = 0; i < ThemeSlots; ++i)
        st[i] = styleOf(theme_.styles[i]);
    QString& t = text_;
    const QString brp = QStringLiteral("<br><p>");

    t += QStringLiteral("</BLOCKQUOTE>") + CRLF;

    // The theme's media, with their placeholders expanded so that shipped themes work.
    const QString background = expandMediaPlaceholder(theme_.backgroundImage(), MediaKind::Background, in_.programDir);
    // The background and sound come from the theme record, with placeholders expanded, and are
    // probed again in both modes; a missing one only warns and is left out.
    if (!background.trimmed().isEmpty()) {
        const ProbeResult p = probeFile(background.trimmed());
        if (p.probe == Probe::Exists) {
            if (in_.remote)
                t += backgroundScript(remoteAddress(base_, background));
            else
                t += QStringLiteral("<body background='") + localMediaAddress(background) + QStringLiteral("'>") + CRLF;
        } else {
            warn(QStringLiteral("File: ") + background + QStringLiteral(" not found.  No background image will be used."),
                 PictureMissingText, PromptIcon::Warning);
        }
    }

    t += QStringLiteral("<br>");
    const auto width = theme_.head[4].toNumber();
    // The table has no bgcolor attribute only when head[4] reads as the number 0; any other value,
    // including one that is not a number, keeps the table colour.
    const QString colorPart = width && *width == 0
                                  ? QString()
                                  : QStringLiteral("bgcolor=\"") + HtmlColor(theme_.tableColor()) + QLatin1Char('"');
    t += QStringLiteral("<table align=center cellpadding=8 width='100%' border=") + theme_.borderWidthText() +
         QStringLiteral(" cellspacing=0 ") + colorPart + QLatin1Char('>') + CRLF;
    t += QStringLiteral("<tr>") + CRLF;
    // Placement puts the image cell before the text cell for Left and Top, with Top adding a row
    // break so the pictures sit above. Right and Bottom put it after the text cell. Any other
    // placement leaves the pictures out.
    if (place == QLatin1String("Left") || place == QLatin1String("Top"))
        t += imageCell();
    if (place == QLatin1String("Top"))
        t += QStringLiteral("</tr><tr>");
    t += CRLF;
    t += QStringLiteral("<td valign=top align=") + align + QLatin1Char('>') + CRLF;

    if (!s.borderImage.trimmed().isEmpty() && s.borderTop)
        t += QStringLiteral("<br>") + themeImage(s.borderImage, brp);
    if (!s.titleImage.trimmed().isEmpty() && s.titleLeft)
        t += themeImage(s.titleImage, QString());
    t += st[0].fontTag + st[0].open + item.shortDescription.trimmed() + st[0].close + QStringLiteral("</font>");
    if (!s.titleImage.trimmed().isEmpty() && s.titleRight)
        t += themeImage(s.titleImage, QString());
    t += QStringLiteral("<br>") + CRLF;
    t += st[1].fontTag + st[1].open + s.subHeading.trimmed() + st[1].close + QStringLiteral("</font><br>") + CRLF +
         QStringLiteral("<p>");

    const QString sound = expandMediaPlaceholder(theme_.soundFile(), MediaKind::Sound, in_.programDir);
    if (!sound.trimmed().isEmpty()) {
        const ProbeResult p = probeFile(sound.trimmed());
        if (p.probe == Probe::Exists) {
            if (in_.remote)
                t += QStringLiteral("<embed src='") + remoteAddress(base_, sound) +
                     QStringLiteral("' autostart=true controls=console volume=100 hidden=true ");
            else
                t += QStringLiteral("<embed src='") + localMediaAddress(sound) +
                     QStringLiteral("' autostart=true volume=100 controls=console hidden=true ");
            t += theme_.loopIsTrue() ? QStringLiteral("loop=true>") : QStringLiteral("loop=false>");
            t += CRLF;
        } else {
            warn(QStringLiteral("File: ") + sound + QStringLiteral(" not found.  No background sound will be used."),
                 PictureMissingText, PromptIcon::Warning);
        }
    }

    if (!s.inlineImage.trimmed().isEmpty() && s.inlineOn)
        t += QStringLiteral("<br>") + themeImage(s.inlineImage, brp);
    t += st[2].fontTag + st[2].open + item.description.trimmed() + st[2].close + QStringLiteral("</font><br>") +
         CRLF + QStringLiteral("<p>");
    // The reserve message appears only for a reserve of zero or less, as reserveWantsMessage
    // decides.
    if (reserveWantsMessage(item.reserve))
        t += st[5].fontTag + st[5].open + s.reserveMessage.trimmed() + st[5].close +
             QStringLiteral("</font><br>") + CRLF + QStringLiteral("<p>");
    t += st[3].fontTag + st[3].open + s.paymentOptions.trimmed() + st[3].close + QStringLiteral("</font><p>");
    // The link is the seller report address with its first "WithEmails" removed, followed by the
    // user's email and fixed query parameters.
    if (!s.seeOtherLink.trimmed().isEmpty())
        t += st[6].open + QStringLiteral("<a href='") +
             ReplaceFirst(in_.settings.sellerReport, QStringLiteral("WithEmails"), QString()).trimmed() +
             in_.settings.userEmail.trimmed() + QStringLiteral("&since=-1&sort=2'>") + st[6].fontTag +
             s.seeOtherLink.trimmed() + QStringLiteral("</font></a>") + st[6].close + QStringLiteral("<br>") +
             CRLF + QStringLiteral("<p>");
    t += st[4].fontTag + st[4].open + s.taxMessage.trimmed() + st[4].close + QStringLiteral("</font><br>") + CRLF;
    if (!s.borderImage.trimmed().isEmpty() && s.borderBottom)
        t += QStringLiteral("<br>") + themeImage(s.borderImage, brp);

    // In preview the counter becomes placeholder text, so no counter address is built and no
    // account warning is shown.
    if (item.useCounter && !in_.preview)
        t += counterBlock();
    else if (item.useCounter)
        t += QStringLiteral("<p>{Your counter will go here}");

    t += QStringLiteral("</td>") + CRLF;
    if (place == QLatin1String("Bottom"))
        t += QStringLiteral("</tr><tr>") + CRLF;
    if (place == QLatin1String("Right") || place == QLatin1String("Bottom"))
        t += imageCell() + CRLF;
    t += QStringLiteral("</tr></table>") + CRLF;

    const QString maker = QLatin1String(listing::MakerAddress);
    t += QStringLiteral("<!-- --------------------------------------------------------- -->"
                        "<!-- I'd appreciate the advertising, but if you rather not,    -->"
                        "<!-- then don't include everything below the line.             -->"
                        "<center><small>This HTML automatically generated with ") +
         QStringLiteral("<A HREF='") + maker + QStringLiteral("'>Gavelwise</A>") + QStringLiteral(" from ") +
         QStringLiteral("<A HREF='") + maker + QStringLiteral("'>Ravenmoor Software.</a></small></center>");

    // Escaping covers the whole page, footer included, and happens before writing, so the file
    // holds the escaped form too.
    if (in_.escape)
        t = EscapeHtml(t);

    const QString dir = in_.programDir;
    const QFileInfo dirInfo(dir);
    // A missing program directory, or one that is not a folder, stops with error 76 before
    // anything is written.
    if (dir.isEmpty() || !dirInfo.isDir()) {
        stop(errorStop(fileerr::PathNotFound));
        return false;
    }
    // Written whole, in UTF-8 with a final CRLF, without the flushes to disk, since the page can
    // be made again.
    if (!writeFileAtomically(dir + QLatin1Char('/') + QLatin1String(listing::ListingFile), (t + CRLF).toUtf8(), {},
                             false)) {
        stop(errorStop(fileerr::PathFileAccess));
        return false;
    }
    return true;
}

ListingResult Generator::run()
{
    // When the settings carry no image location, webImageBase is given this empty local string.
    QString scratch;
    base_ = webImageBase(in_.settings.imageLoc ? *in_.settings.imageLoc : scratch);
    if (!findTheme() || !requiredTexts())
        return result_;
    // Remote mode skips the local file checks.
    if (!in_.remote && !localChecks())
        return result_;

    bool anyPicture = false;
    for (int i = 0; i < 3; ++i) {
        const QString& p = in_.item.pictures[i];
        anyPicture = anyPicture || !p.trimmed().isEmpty();
        remotePics_[i] = p.trimmed().isEmpty() ? QString() : remoteAddress(base_, p);
    }
    // The shared remote picture list is replaced only when at least one picture is given, so a
    // listing without pictures keeps the previous addresses there.
    if (anyPicture)
        listingRunState().remotePictures = remotePics_;

    if (!output())
        return result_;
    // The text reaches the result only after a successful write, so an empty text means the
    // generation stopped.
    result_.text = text_;
    return result_;
}

} // namespace

ListingResult GenerateListing(const ListingInput& input)
{
    return Generator(input).run();
}

ListingRunState& listingRunState()
{
    // One object for the whole process, created on first use.
    static ListingRunState state;
    return state;
}

// The id is five characters of the email, the time as yyMMddhhmmss and a three-character position.
// The last three characters of the position are zero-padded when they form a non-negative number:
// "1" becomes "001" and "1234" becomes "234", while "ab" or "-5" stay as they are.
QString counterId(const QString& userEmail, const QDateTime& now, const QString& position)
{
    const QString tail = position.right(3);
    bool numeric = false;
    const int n = tail.toInt(&numeric);
    const QString pos = numeric && n >= 0 ? QStringLiteral("%1").arg(n, 3, 10, QChar('0')) : tail;
    return userEmail.left(5) + now.toString(QStringLiteral("yyMMddhhmmss")) + pos;
}

} // namespace gw
