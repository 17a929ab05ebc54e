#pragma once

// The start-duration line: "App启动耗时:" and the time in milliseconds from the
// process start (as the kernel recorded it, so the program's own loading counts) to
// the first frame the main window painted, printed to the console once.

#include <QObject>

#include <functional>

class QWidget;

namespace shell {

// Milliseconds since this process started; -1 when the system does not say.
[[nodiscard]] qint64 processAgeMs();

// Watches `window` for its first frame on screen, prints the line then and goes.
class StartDurationLine final : public QObject {
    Q_OBJECT
public:
    using Age = std::function<qint64()>;

    static void watch(QWidget* window, Age age = processAgeMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartDurationLine(QWidget* window, Age age);

    Age _age;
};

}  // namespace shell
