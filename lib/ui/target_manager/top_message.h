#pragma once

// An information message across the top of a window, gone after kTopMessageMs on the
// clock given; a newer one takes the place of the one shown. Plain text.

#include "base/clock.h"

#include <QLabel>

namespace client {

inline constexpr qint64 kTopMessageMs = 3000;

class TopMessage final : public QLabel {
    Q_OBJECT
public:
    // Use showTopMessage(); the message belongs to `window` and deletes itself.
    TopMessage(const QString& text, QWidget* window, Clock& clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();
};

// Shows `text` at the top of the window of `anchor`; null without an anchor.
TopMessage* showTopMessage(QWidget* anchor, const QString& text, Clock& clock);

// The message shown at the top of the window of `anchor` now; null when none is.
[[nodiscard]] TopMessage* shownTopMessage(const QWidget* anchor);

}  // namespace client
