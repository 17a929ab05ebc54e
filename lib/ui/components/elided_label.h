#pragma once

// One line of plain text cut with an ellipsis at the width it gets, so a long value
// never pushes the controls beside it out of sight; while cut, its whole text is its
// tooltip.

#include <QColor>
#include <QWidget>

#include <optional>

namespace client {

class ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return _text; }
    void setText(const QString& text);
    // A colour of its own in place of the palette's text colour.
    void setColor(std::optional<QColor> color);
    [[nodiscard]] bool isElided() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QString _shownText() const;
    void _updateToolTip();

    QString _text;
    std::optional<QColor> _color;
};

}  // namespace client
