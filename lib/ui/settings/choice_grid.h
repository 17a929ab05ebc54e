#pragma once

// The settings pages that offer one choice a cell: the cells in a grid of four
// columns on a transparent scroll area, each under a tap that shrinks it briefly and
// then chooses; the cell of the configured choice shows itself selected.

#include <QWidget>

#include <functional>

class QGridLayout;
class QScrollArea;

namespace client {
class Clock;
class FeedbackView;
}  // namespace client

namespace app {

// Repaints when it becomes or stops being the chosen one.
class ChoiceCell : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    [[nodiscard]] bool isSelected() const { return _selected; }
    void setSelected(bool selected);

private:
    bool _selected = false;
};

class ChoiceGrid final {
public:
    static constexpr int kColumns = 4;
    static constexpr qreal kFeedbackFactor = 0.95;
    static constexpr qint64 kFeedbackMs = 200;

    explicit ChoiceGrid(QWidget* page);

    // Where the cells go: their parent.
    [[nodiscard]] QWidget* grid() const { return _grid; }
    [[nodiscard]] QScrollArea* scroll() const { return _scroll; }
    // The next cell, in reading order.
    client::FeedbackView* add(QWidget* cell, client::Clock& clock, std::function<void()> choose);
    // Keeps the rows at the top: call after the last add().
    void close();

private:
    QScrollArea* _scroll;
    QWidget* _grid;
    QGridLayout* _cells;
    int _count = 0;
};

}  // namespace app
