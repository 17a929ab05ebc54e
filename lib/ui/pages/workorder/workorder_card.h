#pragma once

// One work order of the list: title, status tag and, for the roles that may delete,
// a delete button; the type tag, up to two lines of description, and the small facts
// (creator, assignees, collaborators, creation time). A click anywhere else emits
// tapped().

#include "cloud/model/workorder_view.h"

#include <QFrame>
#include <QStringList>

class QLabel;
class QToolButton;

namespace client {

class WorkorderCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 148;

    WorkorderCard(cloud::WorkorderView view, bool deletable, QWidget* parent = nullptr);

    [[nodiscard]] const cloud::WorkorderView& view() const { return _view; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString statusText() const;
    // Empty when the card shows no type tag or no description.
    [[nodiscard]] QString typeText() const;
    [[nodiscard]] QString descriptionText() const;
    // "label value", in order.
    [[nodiscard]] QStringList factTexts() const { return _facts; }
    // Null when the card cannot delete.
    [[nodiscard]] QToolButton* deleteButton() const { return _delete; }

Q_SIGNALS:
    void tapped();
    void deleteClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    cloud::WorkorderView _view;
    QLabel* _title;
    QLabel* _status;
    QLabel* _type = nullptr;
    QLabel* _description = nullptr;
    QToolButton* _delete = nullptr;
    QStringList _facts;
};

}  // namespace client
