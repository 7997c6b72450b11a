#pragma once
// Themeset files (".adt"): CR LF lines of comma-separated values; a header of four lines of
// two values each, then one theme record of 50 values per line. Strings in double quotes
// without escaping, numbers with ".", #TRUE#/#FALSE#, #yyyy-mm-dd hh:mm:ss#.
//
// Values 1 to 15 of a record are kept as they stand (kind and value), so a record copied by a
// rewrite keeps them; the seven text styles are read typed (sizes as whole numbers).

#include "AtomicFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace gw {

// One value of a themeset line as it stands in the file.
struct AdtValue {
    enum class Kind { String, Number, Boolean, DateTime };
    Kind kind = Kind::String;
    QString text;       // String: the text; DateTime: the text between the # marks
    double number = 0;  // Number
    bool boolean = false;

    static AdtValue string(const QString& s);
    static AdtValue num(double n);
    static AdtValue flag(bool b);
    static AdtValue dateTime(const QDateTime& t);

    // As a program variable reads it: strings as themselves, numbers in their shortest
    // decimal form, booleans as "True"/"False".
    QString toText() const;
    // Whole-number reading (half to even); strings that hold a number count as that number.
    std::optional<double> toNumber() const;
    // Nonzero numbers and true are set; a string "True"/"False" (any case) as written.
    bool isSet() const;
    // The written form of the value.
    QString written() const;
    bool operator==(const AdtValue& o) const;
};

// Splits one line (without its line end) into values; nullopt when the line is malformed
// (an unterminated quote or # mark, text after a closing mark, an unknown #...# form).
std::optional<std::vector<AdtValue>> parseAdtLine(const QString& line);
// Joins values into one line (without its line end).
QString writeAdtLine(const std::vector<AdtValue>& values);

struct TextStyle {
    QString font;
    quint32 color = 0;   // 0x00BBGGRR
    double size = 10;    // points as written; a read record holds whole numbers
    bool bold = false;
    bool italic = false;
};

inline constexpr int ThemeSlots = 7;
inline constexpr int ThemeRecordValues = 50;

// The slots: 0 Heading, 1 Sub Heading, 2 Description, 3 Payment Options, 4 Tax Message,
// 5 Reserve Message, 6 See Other Link.
struct ThemeRecord {
    std::array<AdtValue, 15> head; // values 1..15 as they stand
    std::array<TextStyle, ThemeSlots> styles;

    QString name() const { return head[0].toText(); }
    quint32 tableColor() const;
    QString backgroundImage() const { return head[2].toText(); }
    QString soundFile() const { return head[3].toText(); }
    // The border width as the generator writes it (the value as it stands).
    QString borderWidthText() const { return head[4].toText(); }
    int borderWidth() const; // whole number, clamped to 0..10
    QString cellAlignment() const { return head[5].toText(); }
    // The generator's loop test: only a true value (boolean true or the number -1).
    bool loopIsTrue() const;
    bool loopSwitch() const { return head[6].isSet(); } // the switch as Ad Studio shows it
    QString borderImage() const { return head[7].toText(); }
    bool borderTop() const { return head[8].isSet(); }
    bool borderBottom() const { return head[9].isSet(); }
    QString titleImage() const { return head[10].toText(); }
    bool titleLeft() const { return head[11].isSet(); }
    bool titleRight() const { return head[12].isSet(); }
    QString inlineImage() const { return head[13].toText(); }
    bool inlineOn() const { return head[14].isSet(); }

    std::vector<AdtValue> values() const; // all 50 in file order
};

// The record a new theme gets: the name, white table, border 4, "Left", loop the number 1,
// every switch true, "MS Sans Serif" in black at 16, 10, 12, 8, 8, 10, 10.
ThemeRecord newThemeRecord(const QString& name);

// The values of a theme as Ad Studio holds them (what Save and Save As write).
struct ThemeValues {
    QString name;
    quint32 tableColor = 0xFFFFFF;
    QString backgroundImage, soundFile;
    int borderWidth = 4;
    QString cellAlignment = QStringLiteral("Left");
    bool loop = false;
    QString borderImage;
    bool borderTop = true, borderBottom = true;
    QString titleImage;
    bool titleLeft = true, titleRight = true;
    QString inlineImage;
    bool inlineOn = true;
    std::array<TextStyle, ThemeSlots> styles;

    ThemeRecord toRecord() const;
};

// Media placeholders: "AppBackgrPath", "AppImagePath", "AppSoundPath" at the start of a path
// stand for programDir + "/Backgr", "/Images", "/Sounds".
enum class MediaKind { Background, Image, Sound };
QString expandMediaPlaceholder(const QString& path, MediaKind kind, const QString& programDir);

struct ThemesetData {
    QStringList header; // the four header lines exactly as read (copied unchanged)
    std::vector<ThemeRecord> records;

    // The first record with this exact name, or nullptr.
    const ThemeRecord* find(const QString& name) const;
    QStringList names() const;
    QString serialize() const; // CR LF after every line
};

enum class ThemesetStatus { Ok, Missing, Invalid, Unreadable, WriteFailed };

struct ThemesetRead {
    ThemesetStatus status = ThemesetStatus::Missing;
    ThemesetData data;
    // Also for an Invalid file: the four header lines were read, and `data.records` holds
    // every whole record before the damage, as a reader that stops at the first match sees
    // them (a last line without its line end counts when it holds a whole record).
    bool headerWhole = false;
};

// Reads and checks the whole file. A file that ends within its header or within a record,
// that lacks the line end of its last line, or holds a line that is not a header or a
// 50-value record, is Invalid.
ThemesetRead readThemeset(const QString& path);
ThemesetRead parseThemeset(const QByteArray& bytes);

// The four header lines and one "Default" record (new-record values); `now` for line 4.
ThemesetData newThemeset(const QString& fileName, const QDateTime& now);
bool CreateThemeSet(const QString& path, const QDateTime& now = QDateTime::currentDateTime());

// A damaged file that still yields its header and at least one whole record.
bool salvageable(const ThemesetRead& read);

// Rewrites: every record with `name` replaced by `replacement` (Save) or left out (Delete),
// or `added` appended (Save As, New). Each reads the file first and refuses (returning the
// read status) when it is missing or invalid, so a damaged file is never overwritten, unless
// `salvage` allows rewriting a salvageable one with the whole records before its damage.
ThemesetStatus replaceThemes(const QString& path, const QString& name, const ThemeRecord& replacement,
                             bool salvage = false);
ThemesetStatus deleteThemes(const QString& path, const QString& name, bool salvage = false);
ThemesetStatus appendTheme(const QString& path, const ThemeRecord& added, bool salvage = false);

} // namespace gw
