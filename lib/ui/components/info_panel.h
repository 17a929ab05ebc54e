#pragma once

// A titled panel: a dot in the primary colour and the title in bold, and below them
// a Panel in the primary colour at alpha 33 holding the content.

#include <QColor>
#include <QWidget>

class QLabel;

namespace client {

class Panel;

class InfoPanel final : public QWidget {
    Q_OBJECT
public:
    InfoPanel(const QString& title, QWidget* content, const QColor& primary, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;
    void setTitle(const QString& title);

private:
    QLabel* _title;
    Panel* _panel;
};

}  // namespace client
