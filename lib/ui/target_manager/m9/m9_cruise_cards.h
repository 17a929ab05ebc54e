#pragma once

// The cards of the M9 cruise sheet: a path (its title, how many points it holds and
// its delete button) and, under it, one plain card per point with its move and delete
// buttons. They only show and report; the sheet acts and builds them again.

#include "instrument/rpc/m7/cruise_path.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace client {

class M9CruisePathCard final : public QFrame {
    Q_OBJECT
public:
    M9CruisePathCard(const CruisePath& path, std::function<void()> onDelete, QWidget* parent = nullptr);

    [[nodiscard]] int pathId() const { return _pathId; }
    [[nodiscard]] QLabel* title() const { return _title; }
    [[nodiscard]] QLabel* countLine() const { return _count; }
    [[nodiscard]] QPushButton* deleteButton() const { return _delete; }

private:
    int _pathId;
    QLabel* _title;
    QLabel* _count;
    QPushButton* _delete;
};

class M9CruisePointCard final : public QFrame {
    Q_OBJECT
public:
    M9CruisePointCard(int pathId, const CruisePoint& point, std::function<void()> onMove,
                      std::function<void()> onDelete, QWidget* parent = nullptr);

    [[nodiscard]] int pathId() const { return _pathId; }
    [[nodiscard]] int pointId() const { return _pointId; }
    [[nodiscard]] QLabel* title() const { return _title; }
    [[nodiscard]] QPushButton* moveButton() const { return _move; }
    [[nodiscard]] QPushButton* deleteButton() const { return _delete; }

private:
    int _pathId;
    int _pointId;
    QLabel* _title;
    QPushButton* _move;
    QPushButton* _delete;
};

}  // namespace client
