#pragma once

// The body of a project's detail page: the floor plan with the project's placed
// instruments and points (DataTabMarks holds them), two filter chips with the count
// of each kind (hidden ones counted too), the "Add" sheet (bind an instrument, add a
// point, create a work order), and four cards leading to the project's data,
// reports, alarms and assets. Screens it opens are reached through the screen
// factory; a screen that is not registered opens nothing.
//
// The page hands it new inputs with setInputs(); the marks load when the tab is made
// and again when the reload count or the project's id changes, never for a new alarm
// count alone.

#include "services/project/project_info.h"
#include "ui/components/glyph_icon.h"
#include "view_models/office/floor_plan_marks.h"

#include <QFrame>
#include <QPushButton>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;

namespace client {

class AppServices;
class DataTabMarks;
class FloorPlanBox;

// A filter chip: its label and, beside it, a count in a pill.
class MarkFilterChip final : public QPushButton {
    Q_OBJECT
public:
    explicit MarkFilterChip(QWidget* parent = nullptr);
    void setState(const QString& label, int count, bool on);
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString countText() const;

private:
    QLabel* _label;
    QLabel* _count;
};

// A feature card: icon, title, subtitle, chevron, and an optional count badge.
class FeatureCard final : public QFrame {
    Q_OBJECT
public:
    FeatureCard(Glyph glyph, const QColor& tint, QString title, QString subtitle, QWidget* parent = nullptr);
    // Hidden below 1; "99+" above 99.
    void setBadge(qint64 count);
    [[nodiscard]] QString title() const { return _title; }
    // The badge's text; empty without a badge.
    [[nodiscard]] QString badgeText() const;

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString _title;
    QLabel* _badge;
};

class DataTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlanHeight = 320;
    // What the add sheet's rows mean, in their order.
    enum class AddAction { bindDevice = 0, addPoint = 1, createWorkorder = 2 };

    DataTab(AppServices& services, ProjectInfo project, qint64 alarmCount, int reloadCount, QWidget* parent = nullptr);

    void setInputs(ProjectInfo project, qint64 alarmCount, int reloadCount);

    [[nodiscard]] DataTabMarks& marks() const { return *_marks; }
    [[nodiscard]] FloorPlanBox* plan() const { return _plan; }
    [[nodiscard]] MarkFilterChip* deviceChip() const { return _deviceChip; }
    [[nodiscard]] MarkFilterChip* pointChip() const { return _pointChip; }
    [[nodiscard]] QPushButton* addButton() const { return _add; }
    [[nodiscard]] const QList<FeatureCard*>& featureCards() const { return _cards; }

    // A tap on a mark with info; the marker card hooks in here.
    std::function<void(const FloorPlanMarkerWithInfo&)> onMarkTapped;

    QCoro::Task<> showAddActionSheet();
    // The edit action of a point mark: loads the point and opens its editor.
    QCoro::Task<> editPoint(cloud::EntityId pointId);

private:
    void _reloadMarks();
    void _showMarks();
    void _onTapMark(const QString& id);
    void _onDragged(const QString& id, QPointF percent);
    QCoro::Task<> _onReleased(QString id);
    QCoro::Task<> _openCreateWorkorder();
    void _openFeature(const char* screen);
    [[nodiscard]] int _indexOf(const QString& id) const;

    AppServices& _services;
    ProjectInfo _project;
    qint64 _alarmCount;
    int _reloadCount;
    DataTabMarks* _marks;
    FloorPlanBox* _plan;
    MarkFilterChip* _deviceChip;
    MarkFilterChip* _pointChip;
    QPushButton* _add;
    QList<FeatureCard*> _cards;
};

}  // namespace client
