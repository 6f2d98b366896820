/*
 * Supplies the program's icons and its start picture. A themed icon is used when the desktop theme
 * has one of the kind's names, tried in order. Otherwise a vector drawing is wrapped in
 * PaintedIconEngine, which paints it afresh at every requested size. The program icon always comes
 * from an SVG resource rendered through the same engine. One SVG renderer, created on first use
 * after the resources are registered, serves both the program icon and the centre of startPicture.
 */
#include "ui/icons.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QSvgRenderer>

#include <functional>

// The resource file lives in a static library: it must be pulled in by name before first use.
static void initKaveloraResources() { Q_INIT_RESOURCE(kavelora); }

namespace kavelora {
namespace {

// Paints an icon afresh for every size it is asked for, so no picture is ever scaled up or down.
class PaintedIconEngine : public QIconEngine {
public:
    using Painter = std::function<void(QPainter&, const QRectF&, QIcon::Mode)>;
    explicit PaintedIconEngine(Painter paint) : paint_(std::move(paint)) {}

    // The save and restore keep each drawing's translate, scale, rotate and brush changes from
    // reaching the caller's painter. The draw functions rely on this and never undo their own
    // transforms.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        paint_(*painter, QRectF(rect), mode);
        painter->restore();
    }
    // A plain pixmap request is a scaled request at ratio 1, so both kinds of request go through
    // the same painting.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // size is in device pixels already (QIcon multiplies by the scale before it asks).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The transparent fill leaves the corners outside the drawing clear. The inner scope ends
        // the painter before the pixmap's ratio is set and the pixmap is returned.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        // With the ratio set, a 48 by 48 pixmap asked for at scale 2 reports a logical size of 24
        // by 24.
        pm.setDevicePixelRatio(scale);
        return pm;
    }
    // Any size can be painted, so the asked size is reported back unchanged.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The copy gets its own copy of the same painting function.
    QIconEngine* clone() const override { return new PaintedIconEngine(paint_); }
    QString key() const override { return QStringLiteral("kavelora-painted"); }

private:
    Painter paint_;
};

// The drawings use a 24 by 24 design grid, mapped onto the largest centred square of the target.
void toGrid(QPainter& p, const QRectF& r) {
    // For a 40 by 30 target, side is 30, the origin moves to (5, 0) and the scale is 1.25, so grid
    // point 24 lands on 30.
    const qreal side = qMin(r.width(), r.height());
    p.translate(r.center().x() - side / 2, r.center().y() - side / 2);
    p.scale(side / 24.0, side / 24.0);
}

// Disabled turns a colour to its grey value at alpha 110 of 255. Active and Selected lighten it by
// 15 percent, and every other mode keeps it as is.
QColor tone(QColor c, QIcon::Mode mode) {
    if (mode == QIcon::Disabled) {
        const int g = qGray(c.rgb());
        return QColor(g, g, g, 110);
    }
    if (mode == QIcon::Active || mode == QIcon::Selected) return c.lighter(115);
    return c;
}

void drawArrow(QPainter& p, const QRectF& r, QIcon::Mode mode, bool up) {
    toGrid(p, r);
    if (!up) {
        // Mirrors the grid about its horizontal middle, y becoming 24 - y, so the tip at y 3 ends
        // up at y 21 for the downward icon.
        p.translate(0, 24);
        p.scale(1, -1);
    }
    QPainterPath path;
    // A head from the tip at (12, 3) down to y 12.5, then a shaft from x 8.8 to 15.2 down to y 21.
    path.moveTo(12, 3);
    path.lineTo(21, 12.5);
    path.lineTo(15.2, 12.5);
    path.lineTo(15.2, 21);
    path.lineTo(8.8, 21);
    path.lineTo(8.8, 12.5);
    path.lineTo(3, 12.5);
    path.closeSubpath();
    const QColor c = tone(QColor(0x2f, 0x5d, 0x8a), mode);
    p.setPen(QPen(c.darker(130), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPath(path);
}

void drawStep(QPainter& p, const QRectF& r, QIcon::Mode mode, bool up) {
    toGrid(p, r);
    if (!up) {
        p.translate(0, 24);
        p.scale(1, -1);
    }
    QPainterPath path;
    // A filled triangle with its point at the top. It is flipped the same way as the arrow for the
    // downward step.
    path.moveTo(12, 7);
    path.lineTo(20, 16);
    path.lineTo(4, 16);
    path.closeSubpath();
    const QColor c = tone(QColor(0x33, 0x33, 0x33), mode);
    p.setPen(QPen(c, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPath(path);
}

void drawDelete(QPainter& p, const QRectF& r, QIcon::Mode mode) {
    toGrid(p, r);
    const QColor c = tone(QColor(0xb0, 0x2a, 0x2a), mode);
    p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The lid, handle and ribs are strokes only. The bin gets its light fill just before it is
    // drawn.
    p.setBrush(Qt::NoBrush);
    // Lid with its handle, then the bin narrowing to the bottom with three ribs.
    p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    QPainterPath handle;
    handle.moveTo(9.5, 6.5);
    handle.lineTo(9.5, 4);
    handle.lineTo(14.5, 4);
    handle.lineTo(14.5, 6.5);
    p.drawPath(handle);
    QPainterPath bin;
    // The bin's outline is left open at the top. The fill still closes it, but the stroke draws no
    // line under the lid.
    bin.moveTo(6, 8.5);
    bin.lineTo(7.3, 20.5);
    bin.lineTo(16.7, 20.5);
    bin.lineTo(18, 8.5);
    p.setBrush(tone(QColor(0xf3, 0xd6, 0xd6), mode));
    p.drawPath(bin);
    p.drawLine(QPointF(10, 11), QPointF(10.3, 18));
    p.drawLine(QPointF(14, 11), QPointF(13.7, 18));
}

void drawFolder(QPainter& p, const QRectF& r, QIcon::Mode mode) {
    toGrid(p, r);
    const QColor body = tone(QColor(0xe8, 0xb9, 0x3c), mode);
    QPainterPath back;
    back.moveTo(2.5, 6);
    back.lineTo(9, 6);
    back.lineTo(11, 8);
    back.lineTo(21.5, 8);
    back.lineTo(21.5, 19.5);
    back.lineTo(2.5, 19.5);
    back.closeSubpath();
    p.setPen(QPen(body.darker(150), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The back with its tab is drawn first in a darker shade, and the lighter front flap is drawn
    // over it.
    p.setBrush(body.darker(112));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(2.5, 19.5);
    front.lineTo(4.5, 10.5);
    front.lineTo(22.5, 10.5);
    front.lineTo(21.5, 19.5);
    front.closeSubpath();
    p.setBrush(body);
    p.drawPath(front);
}

void drawEdit(QPainter& p, const QRectF& r, QIcon::Mode mode) {
    toGrid(p, r);
    // A pencil lying from bottom left to top right.
    p.translate(12, 12);
    // Rotating -45 degrees about the grid's centre turns the pencil's axis so that its tip at x
    // -9.5 lands near (5.3, 18.7), bottom left, and the eraser end near the top right.
    p.rotate(-45);
    const QColor wood = tone(QColor(0xf0, 0xc0, 0x50), mode);
    const QColor ink = tone(QColor(0x40, 0x40, 0x40), mode);
    p.setPen(QPen(ink, 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(wood);
    // Along the axis: the body runs from -5 to 7 and the eraser from 7 to 9.6. The wooden tip
    // narrows from -5 to -9.5, and the dark lead fills its last 1.5.
    p.drawRect(QRectF(-5, -2.6, 12, 5.2));
    p.setBrush(tone(QColor(0xd0, 0x60, 0x60), mode));
    p.drawRect(QRectF(7, -2.6, 2.6, 5.2));
    QPainterPath tip;
    tip.moveTo(-5, -2.6);
    tip.lineTo(-9.5, 0);
    tip.lineTo(-5, 2.6);
    tip.closeSubpath();
    p.setBrush(tone(QColor(0xf5, 0xe1, 0xb5), mode));
    p.drawPath(tip);
    p.setBrush(ink);
    QPainterPath lead;
    lead.moveTo(-8, -0.85);
    lead.lineTo(-9.5, 0);
    lead.lineTo(-8, 0.85);
    lead.closeSubpath();
    p.drawPath(lead);
}

QSvgRenderer& appSvg() {
    // Kept for the whole run: the icon is drawn again for every size a window asks for.
    static QSvgRenderer* renderer = [] {
        initKaveloraResources();
        return new QSvgRenderer(QStringLiteral(":/kavelora/kavelora.svg"));
    }();
    return *renderer;
}

// Fits the SVG into the largest centred square of the target without the 24-unit grid. Disabled
// mode uses 45 percent opacity instead of tone, and every other mode draws the SVG as is.
void drawApp(QPainter& p, const QRectF& r, QIcon::Mode mode) {
    const qreal side = qMin(r.width(), r.height());
    const QRectF square(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    if (mode == QIcon::Disabled) p.setOpacity(0.45);
    appSvg().render(&p, square);
}

PaintedIconEngine::Painter painterFor(IconKind kind) {
    switch (kind) {
    // The two step kinds and the two list kinds share one drawing each, told apart by the
    // direction flag. The remaining kinds convert directly from their functions.
    case IconKind::StepUp: return [](QPainter& p, const QRectF& r, QIcon::Mode m) { drawStep(p, r, m, true); };
    case IconKind::StepDown: return [](QPainter& p, const QRectF& r, QIcon::Mode m) { drawStep(p, r, m, false); };
    case IconKind::ListUp: return [](QPainter& p, const QRectF& r, QIcon::Mode m) { drawArrow(p, r, m, true); };
    case IconKind::ListDown: return [](QPainter& p, const QRectF& r, QIcon::Mode m) { drawArrow(p, r, m, false); };
    case IconKind::Delete: return drawDelete;
    case IconKind::Folder: return drawFolder;
    case IconKind::Edit: return drawEdit;
    case IconKind::App: return drawApp;
    }
    // Reached only for a value outside the enumerators, which then gets the program icon.
    return drawApp;
}

// Theme names in the order they are tried; the freedesktop names first, then common symbolic ones.
QStringList themeNames(IconKind kind) {
    switch (kind) {
    case IconKind::StepUp: return {"pan-up-symbolic", "go-up"};
    case IconKind::StepDown: return {"pan-down-symbolic", "go-down"};
    case IconKind::ListUp: return {"go-up", "go-up-symbolic"};
    case IconKind::ListDown: return {"go-down", "go-down-symbolic"};
    case IconKind::Delete: return {"edit-delete", "user-trash", "edit-delete-symbolic"};
    case IconKind::Folder: return {"folder-open", "folder", "folder-symbolic"};
    case IconKind::Edit: return {"document-edit", "accessories-text-editor", "document-edit-symbolic"};
    case IconKind::App: return {};
    }
    return {};
}

}  // namespace

// The QIcon takes ownership of the engine created here.
QIcon drawnIcon(IconKind kind) { return QIcon(new PaintedIconEngine(painterFor(kind))); }

QIcon kaveloraIcon(IconKind kind) {
    // The program icon never looks in the theme. Every other kind takes the first listed name the
    // theme has; for example, Delete falls back to user-trash when the theme lacks edit-delete.
    // Only when none is found is the drawing used.
    if (kind == IconKind::App) return windowIcon();
    for (const QString& name : themeNames(kind)) {
        if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    }
    return drawnIcon(kind);
}

// The same painted SVG as drawnIcon(IconKind::App), at every size a window asks for.
QIcon windowIcon() { return drawnIcon(IconKind::App); }

QPixmap startPicture(QSize size) {
    // expandedTo makes a zero or negative size yield a 1 by 1 pixmap, so the painter always has a
    // surface to open.
    QPixmap pm(size.expandedTo(QSize(1, 1)));
    pm.fill(QColor(0xf4, 0xf4, 0xf4));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(QPointF(0, 0), QSizeF(pm.size()));
    const qreal w = all.width();
    const qreal h = all.height();

    // A quiet landscape in greys, like an empty photo frame.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0xe9, 0xee, 0xf3));
    sky.setColorAt(1, QColor(0xf7, 0xf7, 0xf7));
    p.fillRect(all, sky);
    QPainterPath hills;
    hills.moveTo(0, h);
    hills.lineTo(0, h * 0.78);
    hills.lineTo(w * 0.28, h * 0.52);
    hills.lineTo(w * 0.46, h * 0.70);
    hills.lineTo(w * 0.66, h * 0.45);
    hills.lineTo(w, h * 0.80);
    hills.lineTo(w, h);
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xdc, 0xe1, 0xe6));
    p.drawPath(hills);
    // The sun's radius is 9 percent of the shorter side, centred at 80 percent across and 24
    // percent down. A 400 by 300 picture gets radius 27 at (320, 72).
    const qreal sun = qMin(w, h) * 0.09;
    p.setBrush(QColor(0xee, 0xe6, 0xc8));
    p.drawEllipse(QPointF(w * 0.80, h * 0.24), sun, sun);

    // The program's icon in the middle.
    const qreal side = qMin(w, h) * 0.42;
    // The icon square is 42 percent of the shorter side and centred. In a 400 by 300 picture it is
    // 126 wide at (137, 87).
    appSvg().render(&p, QRectF(w / 2 - side / 2, h / 2 - side / 2, side, side));

    p.setPen(QPen(QColor(0xb4, 0xb4, 0xb4), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel border on pixel centres just inside the edge, so it is
    // drawn whole and not cut off.
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    return pm;
}

}  // namespace kavelora
