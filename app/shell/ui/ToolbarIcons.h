#pragma once
// The program's pictures, drawn as vector shapes so that they stay sharp at any size:
// the toolbar's image list by key and the program icon.

#include <QIcon>
#include <QStringList>

namespace gw {

// An icon for an image-list key ("Options", "Add", ..., "AutoMail", "ViewListing", ...);
// a null icon for an unknown key.
QIcon toolbarIcon(const QString& key);
QStringList toolbarIconKeys();
QIcon programIcon();

} // namespace gw
