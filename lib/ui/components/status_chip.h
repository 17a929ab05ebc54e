#pragma once

// A rounded status label of one target in a list: an icon (or, while busy, a small
// spinning ring), a text and a colour for all of it, fill and border included. Given
// less than kCompactBelow of width it shows only the icon or ring. It paints as
// narrow as its content and keeps no state: the caller sets new looks.

#include "base/clock.h"
#include "ui/components/animation_cycle.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>

namespace client {

struct StatusChipLook {
    QIcon icon;  // shown, in `color`, when not busy
    QString label;
    QColor color;
    bool isLoading = false;  // the ring in place of the icon
    std::optional<QString> tooltip;  // over the whole chip
};

class StatusChip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 80;
    static constexpr int kIconSize = 14;
    static constexpr int kGap = 6;
    static constexpr int kPadX = 10;
    static constexpr int kPadY = 5;

    // The clock turns the ring.
    StatusChip(StatusChipLook look, Clock& clock, QWidget* parent = nullptr);

    void setLook(StatusChipLook look);
    [[nodiscard]] const StatusChipLook& look() const { return _look; }

    // Compact below kCompactBelow; an unbounded width (infinity) is not.
    [[nodiscard]] static bool isCompactAt(qreal availableWidth) { return availableWidth < kCompactBelow; }
    [[nodiscard]] bool isCompact() const { return isCompactAt(width()); }
    // The pill as painted: the content's size, at most the width given.
    [[nodiscard]] QRect pillRect() const;
    // The label as painted; empty while compact.
    [[nodiscard]] QString shownLabel() const;
    [[nodiscard]] bool isSpinning() const { return _ticker.isRunning(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QFont _labelFont() const;
    [[nodiscard]] int _contentHeight() const;
    void _syncTicker();

    StatusChipLook _look;
    AnimationTicker _ticker;
};

}  // namespace client
