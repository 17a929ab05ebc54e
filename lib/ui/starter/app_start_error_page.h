#pragma once

// Why the start failed, or which location matched no route: the error's text in red.
// These texts are shown in Chinese in every language.

#include <QVariant>
#include <QWidget>

class QLabel;

namespace shell {

class AppStartErrorPage final : public QWidget {
    Q_OBJECT
public:
    explicit AppStartErrorPage(const QVariant& error, QWidget* parent = nullptr);

    [[nodiscard]] QString errorText() const;

    // The text an error value shows: "null" when there is none.
    [[nodiscard]] static QString textOf(const QVariant& error);

private:
    QLabel* _error;
};

}  // namespace shell
