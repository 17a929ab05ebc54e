#pragma once

// The App's small line icons, painted in one colour at any size, so they follow the
// theme's colours without picture files.

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <functional>

class QLabel;
class QPainter;
class QRectF;
class QWidget;

namespace client {

enum class Glyph {
    // Navigation and marks.
    back,
    close,
    chevronRight,
    chevronUp,
    chevronDown,
    check,
    plus,
    info,
    error,
    language,
    globe,
    envelope,
    // Places and things.
    route,
    location,
    network,
    devices,
    wifiOff,
    contact,
    person,
    notification,
    assignment,
    book,
    article,
    folder,
    link,
    alarm,
    paperclip,
    // Actions.
    search,
    searchOff,
    pencil,
    trash,
    pinFilled,
    pinOutlined,
    lockOpen,
    lockClosed,
    save,
    camera,
    clock,
    hourglass,
    eye,
    eyeOff,
    // Instrument settings.
    target,
    radar,
    sliders,
    gauge,
    gamepad,
    bulb,
    battery,
    image,
    stop,
    power,
    wifi,
    upload,
    cube,
    cloud,
    gear,
    // Media and views.
    play,
    pause,
    refresh,
    fullScreen,
    exitFullScreen,
    singleView,
    tiledView,
};

[[nodiscard]] QPixmap glyphPixmap(Glyph glyph, int side, const QColor& ink, qreal devicePixelRatio = 2);
[[nodiscard]] QIcon glyphIcon(Glyph glyph, int side, const QColor& ink);
// A label showing only the glyph.
QLabel* glyphLabel(Glyph glyph, int side, const QColor& ink, QWidget* parent);

// An icon of a screen's own, drawn as the glyphs are: on a 24 × 24 grid scaled to
// `side`, with the glyphs' pen in `ink` and no brush.
[[nodiscard]] QPixmap paintGlyph(int side, const QColor& ink, const std::function<void(QPainter&)>& draw,
                                 qreal devicePixelRatio = 2);

// The busy ring every spinner of the App draws: a round-capped arc a quarter short of
// a circle in `box`, starting at the top and turned clockwise by `turn` (0 to 1).
void paintBusyRing(QPainter& p, const QRectF& box, const QColor& ink, qreal stroke, double turn);

}  // namespace client
