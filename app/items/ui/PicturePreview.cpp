/*
 * Shows a picture at its natural size inside a white frame and scrolls it with two stand-alone
 * scroll bars. PreviewScroll::compute works out the scroll ranges and centred values in twips from
 * the picture and frame sizes. placePicture turns the bar values back into a pixel offset through
 * previewOffset. Loading a picture re-centres the bars, while a resize keeps their values.
 */
#include "PicturePreview.h"

#include "PreviewScroll.h"

#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace gw {

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picPreview"));
    frame_ = new QWidget(this);
    frame_->setObjectName(QStringLiteral("picFrame"));
    frame_->setAutoFillBackground(true);
    QPalette pal = frame_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame_->setPalette(pal);
    inner_ = new QLabel(frame_);
    inner_->setObjectName(QStringLiteral("picInner"));
    h_ = new QScrollBar(Qt::Horizontal, this);
    h_->setObjectName(QStringLiteral("hsbPreview"));
    v_ = new QScrollBar(Qt::Vertical, this);
    v_->setObjectName(QStringLiteral("vsbPreview"));
    h_->hide();
    v_->hide();
    connect(h_, &QScrollBar::valueChanged, this, [this] { placePicture(); });
    connect(v_, &QScrollBar::valueChanged, this, [this] { placePicture(); });
}

double PicturePreview::twipsPerPixel() const
{
    return 1440.0 / (logicalDpiX() > 0 ? logicalDpiX() : 96);
}

void PicturePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bars take their thickness from the style; the frame takes the rest, and each bar
    // is as long as the frame.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // max(1, …) keeps the frame at least one pixel on each side even when the widget is thinner
    // than a bar.
    const int fw = std::max(1, width() - bar);
    const int fh = std::max(1, height() - bar);
    frame_->setGeometry(0, 0, fw, fh);
    h_->setGeometry(0, fh, fw, bar);
    v_->setGeometry(fw, 0, bar, fh);
    // With no picture there is nothing to rescale; clear() has already set the bars for an empty
    // frame.
    if (inner_->pixmap().isNull())
        return;
    applyScroll(false);
}

bool PicturePreview::showPicture(const QString& path, const QString& fallback)
{
    if (path.trimmed().isEmpty()) {
        clear();
        return false;
    }
    QImageReader reader(path.trimmed());
    // Applies the file's orientation metadata, so the size used for scrolling is the size as
    // displayed.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        image = QImageReader(fallback).read();
    inner_->setPixmap(QPixmap::fromImage(image));
    inner_->resize(image.size());
    return applyScroll(true).tooLarge;
}

void PicturePreview::clear()
{
    inner_->setPixmap(QPixmap());
    inner_->resize(0, 0);
    applyScroll(true);
}

// Ranges and values are twips, as the frame's scale; the picture moves in pixels.
PreviewScroll PicturePreview::applyScroll(bool centre)
{
    const double tpp = twipsPerPixel();
    const QSize pic = inner_->pixmap().isNull() ? QSize(0, 0) : inner_->size();
    const PreviewScroll s = PreviewScroll::compute(static_cast<int>(std::lround(pic.width() * tpp)),
                                                   static_cast<int>(std::lround(pic.height() * tpp)),
                                                   static_cast<int>(std::lround(frame_->width() * tpp)),
                                                   static_cast<int>(std::lround(frame_->height() * tpp)));
    // Blocking the signals stops each setRange and setValue from moving the picture; a single
    // placePicture runs at the end instead.
    const QSignalBlocker bh(h_);
    const QSignalBlocker bv(v_);
    h_->setRange(0, s.hRange);
    v_->setRange(0, s.vRange);
    h_->setPageStep(static_cast<int>(frame_->width() * tpp));
    v_->setPageStep(static_cast<int>(frame_->height() * tpp));
    // A step of 150 twips is 10 pixels at 96 dpi.
    h_->setSingleStep(150);
    v_->setSingleStep(150);
    if (centre) {
        h_->setValue(s.hValue);
        v_->setValue(s.vValue);
    }
    h_->setVisible(s.hVisible);
    v_->setVisible(s.vVisible);
    placePicture();
    return s;
}

void PicturePreview::placePicture()
{
    const double tpp = twipsPerPixel();
    // previewOffset gives the offset in twips; dividing by twips per pixel moves the label in
    // pixels.
    inner_->move(static_cast<int>(std::lround(previewOffset(h_->value()) / tpp)),
                 static_cast<int>(std::lround(previewOffset(v_->value()) / tpp)));
}

} // namespace gw
