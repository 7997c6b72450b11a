#pragma once
// Ad Studio without its window: the current themeset, its theme names, the theme shown, the
// five message texts and the changed flag, and every command of the window. The window binds
// its controls to `shown` and `texts`, calls these commands, and shows the state again after
// each. Messages and dialogs go through prompt().

#include "ListingGenerator.h"
#include "ListingSources.h"
#include "Themeset.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace gw {

class AdStudioSession {
public:
    explicit AdStudioSession(QString programDir);

    // Loading Ad Studio: "standard.adt" of the program folder, its names, the theme "Default",
    // the five message texts from the settings; the changed flag cleared.
    void load();

    // Load theme names / load theme of the written behaviour; false when nothing changed.
    bool loadThemeNames(const QString& path);
    bool loadTheme(const QString& name, const QString& path);
    // A click in the theme list.
    void selectTheme(int index);

    // Asked when the seller enters the theme list and before New theme, Themeset New and
    // Themeset Open, if the changed flag is set; Yes runs Save.
    void askToSaveChanges();

    void save();
    void saveAs();
    void newTheme();
    void deleteTheme();
    void themesetNew();
    void themesetOpen();

    // Leaving a path box: false when the box must be emptied and get the focus again.
    bool pathAcceptable(const QString& text);

    // Upload Media Files up to the transfer window: fills PictureFiles 1-5 from the five boxes
    // and checks the in-memory FTP settings. Opens the transfer window through
    // `openTransferWindow` ("UploadImages"); while there is none, says so.
    void uploadMedia();

    // The generator's input from this state (the selected theme of the current themeset).
    ListingInput listingInput(const ListingItem& item, bool remote, bool escape) const;

    // Set by the window's edits.
    void markChanged() { changed_ = true; }
    bool changed() const { return changed_; }

    const QString& themesetPath() const { return themesetPath_; }
    const QStringList& names() const { return names_; }
    int selectedIndex() const { return selected_; }
    QString selectedName() const;

    ThemeValues shown;  // the theme as the controls show it
    MessageTexts texts; // the five message boxes

    // Hooks of windows that arrive with later work; nothing happens while they are unset.
    std::function<void()> openOptions;
    std::function<void(const QString& mode)> openTransferWindow;

private:
    bool reportRewrite(ThemesetStatus status);
    void missingThemesetMessage();
    void appendAndSelect(const QString& name, const ThemeRecord& record);

    QString programDir_;
    QString themesetPath_;
    QStringList names_;
    int selected_ = -1;
    bool changed_ = false;
    // A damaged themeset the seller was warned about: its whole records are shown, and a
    // rewrite keeps only those.
    QString salvaged_;
    bool salvaging() const { return !salvaged_.isEmpty() && salvaged_ == themesetPath_; }
    bool readable(const ThemesetRead& r, const QString& path) const;
};

} // namespace gw
