#pragma once

// The one toast of every screen: a short message over the middle of the window,
// gone after kToastMs on the clock given. A newer toast in the same window takes
// the place of the one shown. The text is shown as plain text, so server messages
// and names show as they are.
//
//   showToast(this, l10n::AppL10n::of().saved(), services.clock(), ToastKind::success);
//   showToast(this, client::userText(e), services.clock(), ToastKind::failure);

#include "base/clock.h"

#include <QWidget>

class QLabel;

namespace client {

// Plain (hints, refused input), warning, success and failure.
enum class ToastKind { text, warning, success, failure };

inline constexpr qint64 kToastMs = 2000;

class Toast final : public QWidget {
    Q_OBJECT
public:
    // Use showToast(); the toast belongs to `window` and deletes itself.
    Toast(const QString& text, ToastKind kind, QWidget* window, Clock& clock, qint64 durationMs = kToastMs);

    [[nodiscard]] QString text() const;
    [[nodiscard]] ToastKind kind() const { return _kind; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _place();

    ToastKind _kind;
    QLabel* _text;
};

// Shows `text` over the window of `anchor` for `durationMs`; null when there is no
// anchor.
Toast* showToast(QWidget* anchor, const QString& text, Clock& clock, ToastKind kind = ToastKind::text,
                 qint64 durationMs = kToastMs);

// The toast shown over the window of `anchor` now; null when none is.
[[nodiscard]] Toast* shownToast(const QWidget* anchor);

// What the window's one-at-a-time messages share (the toast, the bottom bar): the
// shown one of kind `Overlay`, a direct child of `anchor`'s window; null when none is.
template <class Overlay>
[[nodiscard]] Overlay* shownOverlay(const QWidget* anchor)
{
    if (!anchor)
        return nullptr;
    for (Overlay* overlay : anchor->window()->template findChildren<Overlay*>(Qt::FindDirectChildrenOnly)) {
        if (!overlay->isHidden())
            return overlay;
    }
    return nullptr;
}

// Hides the shown `Overlay` of `window`, to make room for a newer one; it goes later.
template <class Overlay>
void dropShownOverlay(QWidget* window)
{
    if (Overlay* before = shownOverlay<Overlay>(window)) {
        before->hide();
        before->deleteLater();
    }
}

}  // namespace client
