#pragma once

// Whether the platform shows a dark or a light look, and when that changes during
// the run. The theme mode "system" follows it.

#include <QObject>

namespace app {

class PlatformAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool dark() const = 0;

    // The application's own appearance, read from the platform's palette.
    static PlatformAppearance& system();

Q_SIGNALS:
    // Sent once per change of dark(), after it changed.
    void changed(bool dark);
};

// Reads the platform's palette and reads it again whenever the platform tells the
// windows that its theme changed (Qt 6.4 has no colour-scheme signal of its own).
class QtPlatformAppearance final : public PlatformAppearance {
    Q_OBJECT
public:
    explicit QtPlatformAppearance(QObject* parent = nullptr);

    [[nodiscard]] bool dark() const override { return _dark; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _reread();

    bool _dark;
    bool _rereadPending = false;
};

}  // namespace app
