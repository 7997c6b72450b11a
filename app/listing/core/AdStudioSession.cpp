/*
 * Keeps Ad Studio's state apart from its window: the current themeset path, its theme names, the
 * selected index, the values shown in the controls, the message texts and a changed flag. Commands
 * read the themeset file again through readThemeset and write it through replaceThemes,
 * appendTheme or deleteThemes. reportRewrite turns each returned status into a prompt message. A
 * damaged file whose whole records can still be used is warned about once and remembered in
 * salvaged_; after that, reads of that path count as readable and rewrites keep only those
 * records.
 */
#include "AdStudioSession.h"

#include "FileProbe.h"

#include "core/Prompt.h"
#include "core/ProgramValues.h"
#include "core/SettingKeys.h"

#include <QDir>

namespace gw {

namespace {

const QString MissingThemesetCaption = QStringLiteral("Missing Themeset");

QString pathOf(const QString& programDir, const QString& name)
{
    return programDir + QLatin1Char('/') + name;
}

} // namespace

// Before any themeset is read, `shown` holds the values of a fresh record named Default, so the
// controls always have values to bind.
AdStudioSession::AdStudioSession(QString programDir) : programDir_(std::move(programDir))
{
    shown = loadedThemeValues(newThemeRecord(QStringLiteral("Default")), programDir_);
}

QString AdStudioSession::selectedName() const
{
    return selected_ >= 0 && selected_ < names_.size() ? names_[selected_] : QString();
}

// A missing standard.adt gets only the warning: no names load, but the message texts are still
// read and the flag is cleared. Otherwise the names load first, which selects index 0, and then
// Default is loaded, so `shown` ends as Default whatever name is at index 0.
void AdStudioSession::load()
{
    const QString standard = pathOf(programDir_, QStringLiteral("standard.adt"));
    if (!QFileInfo::exists(standard)) {
        prompt().message(QStringLiteral("You are missing the file: standard.adt. Please get another copy from our web site."),
                         MissingThemesetCaption, PromptIcon::Warning, PromptButtons::Ok);
    } else {
        themesetPath_ = standard;
        loadThemeNames(themesetPath_);
        loadTheme(QStringLiteral("Default"), themesetPath_);
    }
    texts = readMessageTexts();
    changed_ = false;
}

void AdStudioSession::missingThemesetMessage()
{
    prompt().message(QStringLiteral("The requested Themeset file is not in your Gavelwise directory.  Request aborted."),
                     MissingThemesetCaption, PromptIcon::Warning, PromptButtons::Ok);
}

// True only for Ok. Every other status gets its message here, with Unreadable and WriteFailed both
// shown as standard error 75. The return after the switch covers a value outside the listed
// statuses.
bool AdStudioSession::reportRewrite(ThemesetStatus status)
{
    switch (status) {
    case ThemesetStatus::Ok: return true;
    case ThemesetStatus::Missing: missingThemesetMessage(); return false;
    case ThemesetStatus::Invalid:
        prompt().message(QStringLiteral("Your Themeset file is either empty or not complete.  Please check it."),
                         QStringLiteral("Invalid Themeset File"), PromptIcon::Warning, PromptButtons::Ok);
        return false;
    case ThemesetStatus::Unreadable:
    case ThemesetStatus::WriteFailed:
        showStandardError(fileerr::PathFileAccess, QStringLiteral("Gavelwise"), QStringLiteral("Path/File access error"));
        return false;
    }
    return false;
}

bool AdStudioSession::readable(const ThemesetRead& r, const QString& path) const
{
    // A damaged but salvageable read passes only for the path already recorded in salvaged_, that
    // is, once the seller has seen the warning.
    return r.status == ThemesetStatus::Ok || (salvageable(r) && path == salvaged_);
}

bool AdStudioSession::loadThemeNames(const QString& path)
{
    const ThemesetRead r = readThemeset(path);
    // The first salvageable read of a path warns, naming the last whole record, and records the
    // path; later reads of it pass silently. A different damaged file moves salvaged_ to that one.
    if (salvageable(r) && path != salvaged_) {
        prompt().message(QStringLiteral("Your Themeset file is damaged after the theme \"") + r.data.records.back().name()
                             + QStringLiteral("\".  Only the themes up to there can be used, and the themes after it "
                                              "will be lost when you save or delete a theme."),
                         QStringLiteral("Invalid Themeset File"), PromptIcon::Warning, PromptButtons::Ok);
        salvaged_ = path;
    }
    // An unreadable file leaves names_, the selection and `shown` as they were, and returns false
    // after the message.
    if (!readable(r, path))
        return reportRewrite(r.status);
    names_ = r.data.names();
    // An empty list leaves nothing selected and `shown` unchanged; otherwise the first name is
    // loaded at once.
    selected_ = names_.isEmpty() ? -1 : 0;
    if (selected_ >= 0)
        selectTheme(0);
    return true;
}

bool AdStudioSession::loadTheme(const QString& name, const QString& path)
{
    // Reads the whole file again rather than trusting the names in memory. A name missing from the
    // file gives the Invalid Theme message and keeps `shown`.
    const ThemesetRead r = readThemeset(path);
    if (!readable(r, path))
        return reportRewrite(r.status);
    const ThemeRecord* t = r.data.find(name);
    if (!t) {
        prompt().message(QStringLiteral("The theme ") + name + QStringLiteral(" was not found in the Themeset ") + path +
                             QStringLiteral(". Aborted"),
                         QStringLiteral("Invalid Theme"), PromptIcon::Warning, PromptButtons::Ok);
        return false;
    }
    shown = loadedThemeValues(*t, programDir_);
    return true;
}

void AdStudioSession::selectTheme(int index)
{
    // Out-of-range indexes are ignored. The index is taken and the flag cleared even when loading
    // that theme fails.
    if (index < 0 || index >= names_.size())
        return;
    selected_ = index;
    loadTheme(names_[index], themesetPath_);
    changed_ = false;
}

void AdStudioSession::askToSaveChanges()
{
    if (!changed_)
        return;
    if (prompt().message(QStringLiteral("Theme has been changed but not saved.  Do you want save now?"),
                         QStringLiteral("Theme Changed"), PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes)
        save();
}

void AdStudioSession::save()
{
    // Writes the shown values under the selected name, replacing that theme in the file;
    // salvaging() makes the rewrite keep only the whole records of a damaged file. On failure the
    // flag stays set and the message texts are not stored.
    ThemeValues v = shown;
    v.name = selectedName();
    if (!reportRewrite(replaceThemes(themesetPath_, v.name, v.toRecord(), salvaging())))
        return;
    changed_ = false;
    storeMessageTexts(texts);
}

void AdStudioSession::appendAndSelect(const QString& name, const ThemeRecord& record)
{
    // The name list is extended in memory rather than read again. The new last entry is then
    // selected, which loads the appended record back from the file.
    if (!reportRewrite(appendTheme(themesetPath_, record, salvaging())))
        return;
    // The name as the file holds it (a double quotation mark is written as "'").
    names_ << QString(name).replace(QLatin1Char('"'), QLatin1Char('\''));
    selectTheme(int(names_.size()) - 1);
}

void AdStudioSession::saveAs()
{
    // A cancelled or blank name does nothing; the record written is a copy of `shown` under the
    // new name.
    const auto name = prompt().input(QStringLiteral("Please provide a name to save as."), QStringLiteral("Save As Theme"));
    if (!name || name->trimmed().isEmpty())
        return;
    ThemeValues v = shown;
    v.name = *name;
    appendAndSelect(*name, v.toRecord());
}

void AdStudioSession::newTheme()
{
    // The save question comes before the name question, so a save can happen even when the name is
    // then cancelled. After appending, selecting the new record loads it from the file.
    askToSaveChanges();
    const auto name = prompt().input(QStringLiteral("Please provide a name for your new theme."), QStringLiteral("New Theme"));
    if (!name || name->trimmed().isEmpty())
        return;
    loadTheme(QStringLiteral("Default"), themesetPath_);
    appendAndSelect(*name, newThemeRecord(*name));
}

void AdStudioSession::deleteTheme()
{
    const QString name = selectedName();
    // Default is refused by name. After a deletion the names are read again, which selects the
    // first one, and then Default is loaded into the controls.
    if (name == QLatin1String("Default")) {
        prompt().message(QStringLiteral("You cannot delete the Default Theme.  You can only modify it."),
                         QStringLiteral("Cannot Delete"), PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    if (!reportRewrite(deleteThemes(themesetPath_, name, salvaging())))
        return;
    loadThemeNames(themesetPath_);
    loadTheme(QStringLiteral("Default"), themesetPath_);
    changed_ = false;
}

void AdStudioSession::themesetNew()
{
    askToSaveChanges();
    const auto file = prompt().saveFile(QString(), programDir_, QStringLiteral("Gavelwise Theme files (*.adt)|*.adt"));
    if (!file || file->trimmed().isEmpty())
        return;
    // The path switches to the new file before its names are read, and the flag is cleared whether
    // or not they load.
    if (!CreateThemeSet(*file)) {
        showStandardError(fileerr::PathFileAccess, QStringLiteral("Gavelwise"), QStringLiteral("Path/File access error"));
        return;
    }
    themesetPath_ = *file;
    loadThemeNames(themesetPath_);
    changed_ = false;
}

void AdStudioSession::themesetOpen()
{
    askToSaveChanges();
    const auto file = prompt().openFile(QString(), programDir_, QStringLiteral("Gavelwise ThemeSet files (*.adt)|*.adt"));
    if (!file || file->trimmed().isEmpty())
        return;
    // The path changes only with a themeset that could be read, so a bad choice keeps the
    // current one usable.
    const QString before = themesetPath_;
    themesetPath_ = *file;
    if (!loadThemeNames(themesetPath_))
        themesetPath_ = before;
    else
        changed_ = false;
}

bool AdStudioSession::pathAcceptable(const QString& text)
{
    // A blank box is accepted. Names with < > or " are refused as error 53 through rejectMarkup,
    // and a directory counts as missing. Every result other than an existing file ends with the
    // Can't find file message, which comes after the error's own message when the probe failed.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    const ProbeResult p = probeFile(t, true);
    if (p.probe == Probe::Exists)
        return true;
    if (p.probe == Probe::Error) {
        if (p.error == fileerr::FileNotFound)
            prompt().message(QStringLiteral("You have entered an invalid path for a media file.\n\r"
                                            "Please note that HTML is not allowed in these fields.  Please re-enter."),
                             QStringLiteral("Invalid file"), PromptIcon::Warning, PromptButtons::Ok);
        else if (p.error == fileerr::BadFileName)
            prompt().message(QStringLiteral("A file is bad or missing. Please ensure the drive with any referenced "
                                            "graphic files is available"),
                             QStringLiteral("Missing file"), PromptIcon::Warning, PromptButtons::Ok);
        else
            showStandardError(p.error, QStringLiteral("Gavelwise"), QStringLiteral("Path/File access error"));
    }
    prompt().message(QStringLiteral("Can't find file: ") + t + QStringLiteral(". Please re-enter."), QString(),
                     PromptIcon::None, PromptButtons::Ok);
    return false;
}

void AdStudioSession::uploadMedia()
{
    // PictureFiles 1 to 5 are emptied first, so a stopped run keeps none of an earlier run's
    // entries. The boxes fill slots 1 to 5 in the order background, sound, border, title, inline;
    // blank boxes stay empty, and the first missing file stops the whole upload.
    ProgramValues& pv = values();
    for (int i = 1; i <= 5; ++i)
        pv.PictureFiles[i].clear();
    const QString boxes[5] = {shown.backgroundImage, shown.soundFile, shown.borderImage, shown.titleImage,
                              shown.inlineImage};
    for (int i = 0; i < 5; ++i) {
        const QString t = boxes[i].trimmed();
        if (t.isEmpty())
            continue;
        if (probeFile(t).probe != Probe::Exists) {
            prompt().message(QStringLiteral("Can't find file: ") + t + QStringLiteral(". Upload not performed."), QString(),
                             PromptIcon::None, PromptButtons::Ok);
            return;
        }
        pv.PictureFiles[i + 1] = boxes[i];
    }
    const std::pair<const QString*, const char*> checks[] = {
        {&pv.RemoteHost, "A Remote Host must be specified on the options screen before uploading files."},
        {&pv.RemotePort, "A Remote Port must be specified on the options screen before uploading files."},
        {&pv.FTPUserid, "An FTP Userid must be specified before uploading files.  Please supply on the Options "
                        "panel under the ISP Properties tab."},
        {&pv.FTPPassword, "An FTP Password must be specified before uploading files.  Please supply on the "
                          "Options panel under the ISP Properties tab."},
        {&pv.ImageLoc, "A Web Root Location must be specified before uploading files.  Please supply on the "
                       "Options panel under the ISP Properties tab."},
    };
    // The first empty setting in the listed order gets its message and the options hook, and
    // nothing is uploaded.
    for (const auto& [value, text] : checks) {
        if (value->trimmed().isEmpty()) {
            prompt().message(QString::fromLatin1(text), QStringLiteral("Missing Information"), PromptIcon::Warning,
                             PromptButtons::Ok);
            if (openOptions)
                openOptions();
            return;
        }
    }
    if (openTransferWindow) {
        openTransferWindow(QStringLiteral("UploadImages"));
        return;
    }
    prompt().message(QStringLiteral("The media files and the upload settings are in order, but this version cannot "
                                    "transfer files yet, so nothing was uploaded."),
                     QStringLiteral("Upload Media Files"), PromptIcon::Information, PromptButtons::Ok);
}

ListingInput AdStudioSession::listingInput(const ListingItem& item, bool remote, bool escape) const
{
    ListingInput in;
    in.themesetPath = themesetPath_;
    in.themeName = selectedName();
    in.remote = remote;
    in.escape = escape;
    in.preview = listingRunState().preview;
    in.item = item;
    in.studio = studioStateFor(shown, texts);
    // The in-memory copies of the main window, and the counter account from the store.
    ListingSettings& st = in.settings;
    // Only the image location is passed by address, so the generator sees the main window's
    // current value; the other values are copied now.
    st.imageLoc = &values().ImageLoc;
    st.userEmail = values().UserEmail;
    st.sellerReport = values().EbaySellerReport;
    st.honestyEmail = readSetting(keys::HonestyEmail);
    st.honestyPass = readSetting(keys::HonestyPass);
    in.programDir = programDir_;
    return in;
}

} // namespace gw
