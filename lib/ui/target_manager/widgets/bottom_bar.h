#pragma once

// A message bar along the bottom of a window, gone after its time on the clock
// given; a newer one takes the place of the one shown. Plain text. A progress bar
// turns a small circle beside its text; a failure bar is red.

#include "base/clock.h"

#include <QWidget>

class QLabel;

namespace client {

enum class BottomBarKind { progress, failure };

class BottomBar final : public QWidget {
    Q_OBJECT
public:
    // Use showBottomBar(); the bar belongs to `window` and deletes itself.
    BottomBar(const QString& text, BottomBarKind kind, qint64 durationMs, QWidget* window, Clock& clock);
    ~BottomBar() override;

    [[nodiscard]] QString text() const;
    [[nodiscard]] BottomBarKind kind() const { return _kind; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _place();

    BottomBarKind _kind;
    QLabel* _text;
};

// Shows `text` at the bottom of the window of `anchor` for `durationMs`; null
// without an anchor.
BottomBar* showBottomBar(QWidget* anchor, const QString& text, BottomBarKind kind, qint64 durationMs, Clock& clock);

// The bar shown at the bottom of the window of `anchor` now; null when none is.
[[nodiscard]] BottomBar* shownBottomBar(const QWidget* anchor);

}  // namespace client
