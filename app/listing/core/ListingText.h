#pragma once
// Text helpers of the listing generator, used also by the start-auction form and the
// end-of-auction window.

#include <QString>

namespace gw {

// Trimmed, then "%" -> "%25", "\" -> "/", " " -> "%20", "#" -> "%23", in this order.
QString EscapeForUrl(const QString& text);
// "<" "&lt;", ">" "&gt;", '"' "&quot;", "'" "&#39;"; "&" and everything else unchanged.
QString EscapeHtml(const QString& text);
// Point size -> HTML font size 1..7 (or below 1 for small fonts).
qint16 ConvertAbsFontToRel(qint16 points);

// The web image base: `imageLoc` gets a "/" appended in place when it does not end in one
// (so it keeps it), and is returned.
QString webImageBase(QString& imageLoc);
// web image base + EscapeForUrl(FileNameOfPath(path)).
QString remoteAddress(const QString& base, const QString& path);

// Local addresses. A path that starts with "/" (a path of this system) is made a well-formed
// file: address a browser opens; other paths keep the written forms.
// "file:///" + EscapeForUrl(path).
QString localPictureAddress(const QString& path);
// "file://" + the trimmed path with only its first "\" made "/" (rest unescaped).
QString localThemeImageAddress(const QString& path);
// "file:///" + the path as stored (background image and sound).
QString localMediaAddress(const QString& path);

} // namespace gw
