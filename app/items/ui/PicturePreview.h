#pragma once
// The picture preview: a white frame holding the picture at its own size, with a scroll bar
// below and one to the right. Scroll arithmetic is PreviewScroll's.

#include "PreviewScroll.h"

#include <QWidget>

class QLabel;
class QScrollBar;

namespace gw {

class PicturePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameWidthTwips = 2955;
    static constexpr int FrameHeightTwips = 3615;

    explicit PicturePreview(QWidget* parent = nullptr);

    // Loads the picture (or, when it cannot be loaded, `fallback`); an empty path empties
    // the preview. Returns true when the picture was too large (the caller shows the message).
    bool showPicture(const QString& path, const QString& fallback);
    void clear();

    QLabel* picture() const { return inner_; }
    QWidget* frame() const { return frame_; }
    QScrollBar* horizontal() const { return h_; }
    QScrollBar* vertical() const { return v_; }
    double twipsPerPixel() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewScroll applyScroll(bool centre);
    void placePicture();

    QWidget* frame_ = nullptr;
    QLabel* inner_ = nullptr;
    QScrollBar* h_ = nullptr;
    QScrollBar* v_ = nullptr;
};

} // namespace gw
