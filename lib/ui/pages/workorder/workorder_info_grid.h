#pragma once

// The header's groups of label/value entries, flowing in rows by the width at hand:
// 3 groups a row from 760 units, 2 from 440, else 1, 16 units between groups and 10
// between rows, every group of a row equally wide.

#include <QList>
#include <QPointer>
#include <QWidget>

class QGridLayout;

namespace client {

class WorkorderInfoGrid final : public QWidget {
    Q_OBJECT
public:
    explicit WorkorderInfoGrid(QWidget* parent = nullptr);

    // The groups shown, in order; the grid takes them.
    void setGroups(const QList<QWidget*>& groups);
    [[nodiscard]] int groupsPerRow() const { return _perRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place();

    QGridLayout* _grid;
    QList<QPointer<QWidget>> _groups;
    int _perRow = 0;
};

}  // namespace client
