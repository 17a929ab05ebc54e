#pragma once

// One tab cell of the navigation rail: icon and label, wider and brighter when active.

#include "src/navigation/app_tab.h"

#include <QWidget>

namespace shell {

class PavonisMenuCell final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 42;

    PavonisMenuCell(AppTab tab, QString label, bool active, int railWidth, QWidget* parent = nullptr);

    [[nodiscard]] AppTab tab() const { return _tab; }
    [[nodiscard]] bool active() const { return _active; }
    [[nodiscard]] const QString& label() const { return _label; }
    // The label as drawn: cut with an ellipsis only when it does not fit.
    [[nodiscard]] QString shownLabel() const;

Q_SIGNALS:
    void tapped(shell::AppTab tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kPadding = 6;  // before the icon
    static constexpr int kGap = 5;      // between icon and label

    [[nodiscard]] QRect _iconRect() const;
    [[nodiscard]] QFont _labelFont() const;
    [[nodiscard]] QRect _labelRect() const;

    AppTab _tab;
    QString _label;
    bool _active;
    int _railWidth;
};

}  // namespace shell
