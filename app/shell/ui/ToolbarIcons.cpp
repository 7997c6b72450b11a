/*
 * Supplies vector toolbar icons by name. Each name maps to a drawing function working on a 24 x 24
 * grid. A private QIconEngine centres the largest square that fits the asked rectangle, scales the
 * grid to it, and passes the ink colour: navy normally, grey when disabled. Drawings swap in a
 * green, red or teal accent only when the ink is navy, so disabled icons are all grey. The program
 * icon shares the table but is left out of the key list.
 */
#include "ToolbarIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace gw {

namespace {

// Every picture is drawn on a 24 x 24 grid; the engine scales the grid to the asked size.
using Draw = std::function<void(QPainter&, const QColor& ink)>;

// Navy is the normal ink, and comparing against it is how drawings tell an enabled icon from a
// disabled one.
const QColor Navy(0, 0, 128);
const QColor Green(0, 128, 0);
const QColor Red(192, 0, 0);
const QColor Paper(255, 255, 240);

// Round caps and joins keep the short, thick strokes from looking clipped when scaled down.
void pen(QPainter& p, const QColor& c, double w)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A filled triangle 8 units wide starting at x, spanning y 5 to 19, pointing left or right.
void triangle(QPainter& p, const QColor& c, double x, bool left)
{
    QPainterPath path;
    if (left) {
        path.moveTo(x + 8, 5);
        path.lineTo(x, 12);
        path.lineTo(x + 8, 19);
    } else {
        path.moveTo(x, 5);
        path.lineTo(x + 8, 12);
        path.lineTo(x, 19);
    }
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

// A page outline from (5,2) to (19,22) with its top-right corner cut from x 15 and the fold drawn
// back in.
void page(QPainter& p, const QColor& ink)
{
    QPainterPath path;
    path.moveTo(5, 2);
    path.lineTo(15, 2);
    path.lineTo(19, 6);
    path.lineTo(19, 22);
    path.lineTo(5, 22);
    path.closeSubpath();
    pen(p, ink, 1.2);
    p.setBrush(Paper);
    p.drawPath(path);
    p.drawLine(QPointF(15, 2), QPointF(15, 6));
    p.drawLine(QPointF(15, 6), QPointF(19, 6));
}

void lines(QPainter& p, const QColor& c, double x0, double x1, std::initializer_list<double> ys)
{
    pen(p, c, 1.2);
    for (double y : ys)
        p.drawLine(QPointF(x0, y), QPointF(x1, y));
}

// The handle runs along the down-right diagonal from 0.7 r to 1.9 r past the centre. For Find
// (centre 10,10, r 5.5) it goes from about (13.9,13.9) to (20.5,20.5), inside the grid.
void magnifier(QPainter& p, const QColor& ink, double cx, double cy, double r)
{
    pen(p, ink, 2.2);
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QPointF(cx, cy), r, r);
    pen(p, ink, 3.2);
    p.drawLine(QPointF(cx + r * 0.7, cy + r * 0.7), QPointF(cx + r * 1.9, cy + r * 1.9));
}

void plus(QPainter& p, const QColor& c, double cx, double cy, double r, double w)
{
    pen(p, c, w);
    p.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
    p.drawLine(QPointF(cx, cy - r), QPointF(cx, cy + r));
}

// The table is built once, on the first call, as a function-local static. std::map keeps keys in
// QString order, so toolbarIconKeys lists them in case-sensitive sorted order.
const std::map<QString, Draw>& pictures()
{
    static const std::map<QString, Draw> map = {
        {QStringLiteral("Options"),
         [](QPainter& p, const QColor& ink) {
             // Eight spokes 45 degrees apart, each from radius 6 to 10 around the centre, make the
             // gear's teeth before the wheel is drawn over them.
             pen(p, ink, 3);
             for (int i = 0; i < 8; ++i) {
                 p.save();
                 p.translate(12, 12);
                 p.rotate(i * 45);
                 p.drawLine(QPointF(0, 6), QPointF(0, 10));
                 p.restore();
             }
             pen(p, ink, 2);
             p.setBrush(QColor(210, 210, 210));
             p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
         }},
        {QStringLiteral("Add"), [](QPainter& p, const QColor& ink) { plus(p, ink == Navy ? Green : ink, 12, 12, 8, 4); }},
        {QStringLiteral("Del"),
         [](QPainter& p, const QColor& ink) {
             pen(p, ink == Navy ? Red : ink, 4);
             p.drawLine(QPointF(5, 5), QPointF(19, 19));
             p.drawLine(QPointF(19, 5), QPointF(5, 19));
         }},
        {QStringLiteral("First"),
         [](QPainter& p, const QColor& ink) {
             // A bar at x 4 to 6.5, then triangles from 8 and 14, reaching x 22. "Last" mirrors
             // this with triangles from 2 and 8 and the bar at 17.5.
             p.fillRect(QRectF(4, 5, 2.5, 14), ink);
             triangle(p, ink, 8, true);
             triangle(p, ink, 14, true);
         }},
        {QStringLiteral("Prev"), [](QPainter& p, const QColor& ink) { triangle(p, ink, 7, true); }},
        {QStringLiteral("Next"), [](QPainter& p, const QColor& ink) { triangle(p, ink, 9, false); }},
        {QStringLiteral("Last"),
         [](QPainter& p, const QColor& ink) {
             triangle(p, ink, 2, false);
             triangle(p, ink, 8, false);
             p.fillRect(QRectF(17.5, 5, 2.5, 14), ink);
         }},
        {QStringLiteral("SpellCheck"),
         [](QPainter& p, const QColor& ink) {
             // The text fills the top 11 units and the tick sits below it; the font is asked for
             // by family name, so the platform may substitute another.
             QFont f(QStringLiteral("DejaVu Sans"));
             f.setPixelSize(9);
             f.setBold(true);
             p.setFont(f);
             p.setPen(ink);
             p.drawText(QRectF(0, 1, 24, 11), Qt::AlignCenter, QStringLiteral("ABC"));
             pen(p, ink == Navy ? Green : ink, 2.5);
             p.drawLine(QPointF(6, 16), QPointF(10, 20));
             p.drawLine(QPointF(10, 20), QPointF(19, 12));
         }},
        {QStringLiteral("Find"), [](QPainter& p, const QColor& ink) { magnifier(p, ink, 10, 10, 5.5); }},
        {QStringLiteral("Upload"),
         [](QPainter& p, const QColor& ink) {
             pen(p, ink, 2);
             p.drawLine(QPointF(4, 16), QPointF(4, 21));
             p.drawLine(QPointF(4, 21), QPointF(20, 21));
             p.drawLine(QPointF(20, 21), QPointF(20, 16));
             pen(p, ink == Navy ? Green : ink, 3);
             p.drawLine(QPointF(12, 17), QPointF(12, 4));
             p.drawLine(QPointF(12, 4), QPointF(7, 9));
             p.drawLine(QPointF(12, 4), QPointF(17, 9));
         }},
        {QStringLiteral("AutoMail"),
         [](QPainter& p, const QColor& ink) {
             pen(p, ink, 1.6);
             p.setBrush(Paper);
             p.drawRect(QRectF(3, 6, 18, 13));
             p.drawLine(QPointF(3, 6), QPointF(12, 13));
             p.drawLine(QPointF(21, 6), QPointF(12, 13));
         }},
        {QStringLiteral("Locally"),
         [](QPainter& p, const QColor& ink) {
             page(p, ink);
             p.fillRect(QRectF(8, 9, 8, 6), ink == Navy ? QColor(0, 128, 128) : ink);
             lines(p, ink, 8, 16, {18});
         }},
        {QStringLiteral("Remotely"),
         [](QPainter& p, const QColor& ink) {
             pen(p, ink, 1.6);
             p.setBrush(QColor(200, 225, 255));
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(12, 12), 4, 9);
             p.drawLine(QPointF(3, 12), QPointF(21, 12));
             p.drawLine(QPointF(5, 7.5), QPointF(19, 7.5));
             p.drawLine(QPointF(5, 16.5), QPointF(19, 16.5));
         }},
        {QStringLiteral("AddItem"),
         [](QPainter& p, const QColor& ink) {
             page(p, ink);
             plus(p, ink == Navy ? Green : ink, 12, 13, 4.5, 3);
         }},
        {QStringLiteral("ViewListing"),
         [](QPainter& p, const QColor& ink) {
             page(p, ink);
             lines(p, ink, 8, 16, {8, 11});
             magnifier(p, ink, 12, 15, 3.2);
         }},
        {QStringLiteral("ViewAllAuc"),
         [](QPainter& p, const QColor& ink) {
             // The pen is cleared so each bullet is a filled dot with no outline.
             for (double y : {6.0, 12.0, 18.0}) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(ink);
                 p.drawEllipse(QPointF(5, y), 1.8, 1.8);
             }
             lines(p, ink, 9, 21, {6, 12, 18});
         }},
        {QStringLiteral("Help"),
         [](QPainter& p, const QColor& ink) {
             pen(p, ink, 2);
             p.setBrush(QColor(255, 255, 200));
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             QFont f(QStringLiteral("DejaVu Sans"));
             f.setPixelSize(14);
             f.setBold(true);
             p.setFont(f);
             p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {QStringLiteral("Exit"),
         [](QPainter& p, const QColor& ink) {
             pen(p, ink, 1.8);
             p.setBrush(QColor(222, 184, 135));
             p.drawRect(QRectF(4, 3, 10, 18));
             pen(p, ink == Navy ? Red : ink, 2.6);
             p.drawLine(QPointF(10, 12), QPointF(21, 12));
             p.drawLine(QPointF(21, 12), QPointF(17, 8));
             p.drawLine(QPointF(21, 12), QPointF(17, 16));
         }},
        {QStringLiteral("Dashboard"),
         [](QPainter& p, const QColor& ink) {
             // A clipboard with a ticked list.
             pen(p, ink, 1.4);
             p.setBrush(QColor(222, 184, 135));
             p.drawRoundedRect(QRectF(4, 3, 16, 19), 1.5, 1.5);
             p.setBrush(Paper);
             p.drawRect(QRectF(6.5, 6, 11, 14));
             p.setBrush(QColor(160, 160, 160));
             p.drawRect(QRectF(9, 1.5, 6, 3.5));
             pen(p, ink == Navy ? Green : ink, 1.6);
             for (double y : {9.5, 13.5, 17.5}) {
                 p.drawLine(QPointF(7.8, y), QPointF(9, y + 1.2));
                 p.drawLine(QPointF(9, y + 1.2), QPointF(11, y - 1.2));
             }
             pen(p, ink, 1.2);
             for (double y : {9.5, 13.5, 17.5})
                 p.drawLine(QPointF(12.5, y), QPointF(16, y));
         }},
        {QStringLiteral("Program"),
         [](QPainter& p, const QColor& ink) {
             // A gavel: head and handle, over its block.
             p.save();
             // The gavel is rotated -35 degrees about (12,10), and save/restore keeps the base
             // block drawn unrotated.
             p.translate(12, 10);
             p.rotate(-35);
             pen(p, ink, 1.2);
             p.setBrush(QColor(150, 90, 40));
             p.drawRect(QRectF(-7, -4, 14, 7));
             p.drawRect(QRectF(-1.5, 3, 3, 11));
             p.restore();
             p.setBrush(QColor(110, 60, 25));
             p.drawRect(QRectF(3, 19, 18, 3));
         }},
    };
    return map;
}

class VectorIconEngine : public QIconEngine {
public:
    explicit VectorIconEngine(Draw draw) : draw_(std::move(draw)) {}
    // Example: a 32 x 24 rect gives side 24, an x offset of 4 and scale 1; a 48 x 48 rect gives
    // scale 2. The icon state is ignored.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        const double side = std::min(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 24.0, side / 24.0);
        // Only the disabled mode changes the ink; active and selected draw like normal.
        draw_(*painter, mode == QIcon::Disabled ? QColor(160, 160, 160) : Navy);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // The pixmap is cleared to transparent first, so only the drawn strokes show.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    // Clones share the same drawing function by copy, so each QIcon copy can paint on its own.
    QIconEngine* clone() const override { return new VectorIconEngine(draw_); }

private:
    Draw draw_;
};

} // namespace

QIcon toolbarIcon(const QString& key)
{
    const auto it = pictures().find(key);
    // An unknown key gives a null QIcon. Otherwise the new engine is handed to QIcon, which takes
    // ownership of it.
    return it == pictures().end() ? QIcon() : QIcon(new VectorIconEngine(it->second));
}

QStringList toolbarIconKeys()
{
    QStringList keys;
    // "Program" is the application icon, not a toolbar button, so it is skipped.
    for (const auto& kv : pictures())
        if (kv.first != QLatin1String("Program"))
            keys << kv.first;
    return keys;
}

QIcon programIcon() { return toolbarIcon(QStringLiteral("Program")); }

} // namespace gw
