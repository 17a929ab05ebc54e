#pragma once

// One tab cell of the navigation rail: icon and label, wider and brighter when
// active. A label too long for one line wraps onto a second; what still does not fit
// is cut with an ellipsis, and then the full label is the cell's tooltip.

#include "ui/shell/app_tab.h"

#include <QStringList>
#include <QWidget>

class QFontMetrics;

namespace shell {

class PavonisMenuCell final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 42;
    static constexpr int kMaxLines = 2;

    PavonisMenuCell(AppTab tab, QString label, bool active, int railWidth, QWidget* parent = nullptr);

    [[nodiscard]] AppTab tab() const { return _tab; }
    [[nodiscard]] bool active() const { return _active; }
    [[nodiscard]] const QString& label() const { return _label; }
    // The label's lines as drawn.
    [[nodiscard]] QStringList shownLines() const;
    // Whether part of the label is cut off.
    [[nodiscard]] bool elided() const;

    // `text` broken into at most `maxLines` lines of `width`, at blanks; the last line
    // is cut with an ellipsis when the rest does not fit.
    [[nodiscard]] static QStringList fitLines(const QString& text, const QFontMetrics& metrics, int width,
                                              int maxLines);

Q_SIGNALS:
    void tapped(shell::AppTab tab);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kPadding = 6;  // before the icon
    static constexpr int kGap = 5;      // between icon and label

    [[nodiscard]] QRect _iconRect() const;
    [[nodiscard]] QFont _labelFont() const;
    [[nodiscard]] QRect _labelRect() const;
    void _updateToolTip();

    AppTab _tab;
    QString _label;
    bool _active;
    int _railWidth;
};

}  // namespace shell
