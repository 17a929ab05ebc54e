#pragma once

// One card of the cruise path sheet: a path's title (and what it stands in for),
// order arrows, on/off switch and delete button, on primary cards the add buttons,
// its points, and inside a primary card the cards of its fallback paths. The card
// only shows and reports: every action goes to the sheet through CruisePathCardActions,
// and the sheet builds the cards again from what the instrument reports.

#include "instrument/rpc/m7/cruise_path.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace client {

struct CruisePathCardActions {
    // Empty: the arrow is grey and does nothing.
    std::function<void()> moveUp;
    std::function<void()> moveDown;
    std::function<void(bool enabled)> switchTo;  // the switch shows the path's flag until the sheet says otherwise
    std::function<void()> deletePath;
    std::function<void()> addFallback;  // primary cards only
    std::function<void()> addPoint;     // primary cards only
    std::function<void(const CruisePoint& point)> movePoint;
    std::function<void(const CruisePoint& point)> deletePoint;  // the deletable point only
};

class CruisePointRow final : public QWidget {
    Q_OBJECT
public:
    // "H" shows with motor 2, "V" with motor 1.
    CruisePointRow(const CruisePoint& point, const QList<int>& motors, bool deletable,
                   const CruisePathCardActions& actions, QWidget* parent = nullptr);

    [[nodiscard]] int pointId() const { return _pointId; }
    [[nodiscard]] QLabel* title() const { return _title; }
    [[nodiscard]] QLabel* horizontal() const { return _horizontal; }  // null without motor 2
    [[nodiscard]] QLabel* vertical() const { return _vertical; }      // null without motor 1
    [[nodiscard]] QPushButton* moveButton() const { return _move; }
    [[nodiscard]] QToolButton* deleteButton() const { return _delete; }

private:
    int _pointId;
    QLabel* _title;
    QLabel* _horizontal = nullptr;
    QLabel* _vertical = nullptr;
    QPushButton* _move;
    QToolButton* _delete;
};

class CruisePathCard final : public QFrame {
    Q_OBJECT
public:
    CruisePathCard(const CruisePath& path, bool primary, const QList<int>& motors, CruisePathCardActions actions,
                   QWidget* parent = nullptr);

    // Nests the card of one of this primary path's fallbacks, below the points.
    void addFallbackCard(CruisePathCard* card);

    [[nodiscard]] int pathId() const { return _pathId; }
    [[nodiscard]] bool isPrimary() const { return _primary; }
    [[nodiscard]] QLabel* title() const { return _title; }
    [[nodiscard]] QLabel* fallbackLine() const { return _fallbackLine; }  // null on primary cards
    // Null when the card shows no arrows.
    [[nodiscard]] QToolButton* upButton() const { return _up; }
    [[nodiscard]] QToolButton* downButton() const { return _down; }
    [[nodiscard]] QCheckBox* enabledSwitch() const { return _switch; }
    [[nodiscard]] QToolButton* deleteButton() const { return _delete; }
    // Null on other than primary cards.
    [[nodiscard]] QPushButton* addFallbackButton() const { return _addFallback; }
    [[nodiscard]] QPushButton* addPointButton() const { return _addPoint; }
    [[nodiscard]] const QList<CruisePointRow*>& pointRows() const { return _pointRows; }
    [[nodiscard]] QLabel* noPointsHint() const { return _noPoints; }  // null when the path has points
    [[nodiscard]] const QList<CruisePathCard*>& fallbackCards() const { return _fallbackCards; }

private:
    int _pathId;
    bool _primary;
    CruisePathCardActions _actions;
    QLabel* _title;
    QLabel* _fallbackLine = nullptr;
    QToolButton* _up = nullptr;
    QToolButton* _down = nullptr;
    QCheckBox* _switch;
    QToolButton* _delete;
    QPushButton* _addFallback = nullptr;
    QPushButton* _addPoint = nullptr;
    QList<CruisePointRow*> _pointRows;
    QLabel* _noPoints = nullptr;
    QList<CruisePathCard*> _fallbackCards;
    QVBoxLayout* _column;
};

}  // namespace client
