#pragma once

// "Version " and the version text: "1.0.0" until the package information has been
// read, then the package's version.

#include <QLabel>

namespace client {
class Clock;
}

namespace app {

class VersionShower final : public QLabel {
    Q_OBJECT
public:
    explicit VersionShower(client::Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] QString version() const { return _version; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _show();

    QString _version = QStringLiteral("1.0.0");
};

}  // namespace app
