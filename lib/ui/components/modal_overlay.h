#pragma once

// A modal layer over a whole window: a dimmed backdrop that takes every click, and
// one content view placed on it by the opener's rule, again whenever the window
// changes size. Closing it deletes it and its content. What a pop-up or a bottom
// sheet is pushed into. Esc closes the topmost overlay of the window it is typed in,
// before any shortcut of the screen behind sees it.

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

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

    // Closes with `result`, what finished() hands on; a backdrop click or Esc closes
    // with none.
    void close(const QVariant& result = {});
    [[nodiscard]] const QVariant& result() const { return _result; }

    // co_await ModalOverlay::finished(overlay): the result it closed with, none when it
    // was destroyed unclosed (its window went) or is null. Never exec() in a coroutine.
    [[nodiscard]] static QCoro::Task<QVariant> finished(ModalOverlay* overlay);

Q_SIGNALS:
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ModalOverlay(QWidget* window, QWidget* content, Placement placement, bool closeOnBackdrop);

    QPointer<QWidget> _content;
    Placement _placement;
    bool _closeOnBackdrop;
    bool _closing = false;
    QVariant _result;
};

inline constexpr double kSheetHeightCap = 0.9;

// Pushes `sheet` as a modal bottom sheet over the window of `anchor`: the window's
// width, as tall as it needs up to `heightCap` of the window's height, at the bottom
// edge. A backdrop click or Esc closes it.
ModalOverlay* showBottomSheet(QWidget* anchor, QWidget* sheet, double heightCap = kSheetHeightCap);

// As showBottomSheet(), awaited: completes with what the sheet closed with
// (closeSheet), none when it was cancelled.
[[nodiscard]] QCoro::Task<QVariant> openBottomSheet(QWidget* anchor, QWidget* sheet,
                                                    double heightCap = kSheetHeightCap);
// Closes the overlay holding `inside` with `result`; false when none holds it.
bool closeSheet(const QWidget* inside, const QVariant& result = {});

}  // namespace client
