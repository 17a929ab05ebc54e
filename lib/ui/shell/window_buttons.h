#pragma once

// Minimise, maximise/restore and close, drawn for the theme's brightness; and the
// window drag area that moves the window from a view.

#include <QWidget>

class QToolButton;

namespace shell {

class WindowButtons final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 30;

    explicit WindowButtons(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _rebuild();
    void _toggleMinimised();
    void _toggleMaximised();

    QToolButton* _minimise;
    QToolButton* _maximise;
    QToolButton* _close;
};

// Pressing and moving on `area` starts the window manager's move; a double click does
// nothing. The filter lives as long as `area`.
void makeWindowDragArea(QWidget* area);

}  // namespace shell
