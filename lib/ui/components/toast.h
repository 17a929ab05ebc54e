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

}  // namespace client
