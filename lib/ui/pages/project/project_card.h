#pragma once

// One project of the project list: the first floor plan's picture ("No image"
// without one), the name, and the alarm configuration, edit and delete buttons.
// A click elsewhere on the card opens the project.

#include "services/project/project_info.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace client {

class FloorPlanImageLoader;
class FloorPlanPicture;

class ProjectCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 232;
    static constexpr int kHeight = 264;

    ProjectCard(ProjectInfo project, FloorPlanImageLoader& pictures, QWidget* parent = nullptr);

    [[nodiscard]] const ProjectInfo& project() const { return _project; }
    [[nodiscard]] FloorPlanPicture* picture() const { return _picture; }
    [[nodiscard]] QLabel* nameLabel() const { return _name; }
    [[nodiscard]] QToolButton* alarmButton() const { return _alarm; }
    [[nodiscard]] QToolButton* editButton() const { return _edit; }
    [[nodiscard]] QToolButton* deleteButton() const { return _delete; }

Q_SIGNALS:
    void opened();
    void alarmConfigRequested();
    void editRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProjectInfo _project;
    FloorPlanPicture* _picture;
    QLabel* _name;
    QToolButton* _alarm;
    QToolButton* _edit;
    QToolButton* _delete;
};

}  // namespace client
