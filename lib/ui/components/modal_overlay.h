#pragma once

// A modal layer over a whole window: a dimmed backdrop that takes every click, and
// one content view placed on it by the opener's rule, again whenever the window
// changes size. Closing it deletes it and its content. What a pop-up or a bottom
// sheet is pushed into. Esc closes the topmost overlay of the window it is typed in,
// before any shortcut of the screen behind sees it.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace client {

class ModalOverlay final : public QWidget {
    Q_OBJECT
public:
    // Where the content goes in an overlay of `area`.
    using Placement = std::function<QRect(const QSize& area, QWidget* content)>;

    // Puts `content` over the window of `anchor`. A backdrop click closes the overlay
    // only when `closeOnBackdrop`.
    static ModalOverlay* open(QWidget* anchor, QWidget* content, Placement placement, bool closeOnBackdrop);

    // The overlay that holds `widget`; null when none does.
    [[nodiscard]] static ModalOverlay* holding(const QWidget* widget);
    // The topmost open overlay over the window of `anchor`; null when none is.
    [[nodiscard]] static ModalOverlay* topmost(const QWidget* anchor);

    [[nodiscard]] QWidget* content() const { return _content; }
    // Places the content again, for a content whose size rule changed.
    void relayout();

    void close();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ModalOverlay(QWidget* window, QWidget* content, Placement placement, bool closeOnBackdrop);

    QPointer<QWidget> _content;
    Placement _placement;
    bool _closeOnBackdrop;
    bool _closing = false;
};

// Pushes `sheet` as a modal bottom sheet over the window of `anchor`: the window's
// width, as tall as it needs up to 0.9 of the window's height, at the bottom edge. A
// backdrop click closes it.
ModalOverlay* showBottomSheet(QWidget* anchor, QWidget* sheet);

}  // namespace client
