#pragma once

// The detail's three reference sections (Assignees, Related Entities, Collaborators,
// the last collapsible with its count) inside the header card. Adds go through the
// selector sheets and a confirmation, removes through their dialog; each is one
// reference action run by the page, which reloads after a success. A related
// project, point or device opens its screen; a related alarm opens its card in place,
// one at a time.

#include "cloud/model/workorder_view.h"

#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace client {

class AlarmCard;
class AppServices;
class WorkorderDetailPage;
struct WorkorderRefSelection;

// One reference's row; the alarm card under it when that alarm is open.
class WorkorderRefCell final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString title;
        QString subtitle;
        QPixmap icon;
        QString chevron;    // "up", "down", "right", or empty: the reference does not open
        QPixmap chevronIcon;
        bool removable = false;
        bool divider = false;

        // The same texts, chevron and controls (the pictures follow the type and chevron).
        [[nodiscard]] bool sameAs(const Look& other) const;
    };

    WorkorderRefCell(cloud::WorkorderEntityRef ref, const Look& look, QWidget* parent);

    [[nodiscard]] const cloud::WorkorderEntityRef& ref() const { return _ref; }
    [[nodiscard]] const QString& title() const { return _look.title; }
    [[nodiscard]] const QString& subtitle() const { return _look.subtitle; }
    // "up", "down" or "right"; empty without a chevron.
    [[nodiscard]] const QString& chevronDirection() const { return _look.chevron; }
    // Null when the user may not manage the section.
    [[nodiscard]] QToolButton* removeButton() const { return _remove; }
    [[nodiscard]] AlarmCard* alarmCard() const { return _alarm; }
    // Puts the card under the row; the cell owns it.
    void showAlarmCard(AlarmCard* card);

Q_SIGNALS:
    // Only for a reference that opens.
    void tapped();
    void removeAsked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    cloud::WorkorderEntityRef _ref;
    Look _look;
    QToolButton* _remove = nullptr;
    AlarmCard* _alarm = nullptr;
};

class WorkorderRefSections final : public QWidget {
    Q_OBJECT
public:
    // `services` and `page` outlive the sections (the page owns them).
    WorkorderRefSections(AppServices& services, WorkorderDetailPage& page, QWidget* parent = nullptr);

    // Redraws from the page's detail, displays, rights and open alarm.
    void redraw();

    [[nodiscard]] bool collaboratorsExpanded() const { return _collaboratorsExpanded; }
    void toggleCollaborators();
    // The section heading's text, by role (ASSIGNEE, RELATED, COLLABORATOR).
    [[nodiscard]] QString headingText(const QString& role) const;
    // The add button of the section; null when the user may not manage it.
    [[nodiscard]] QPushButton* addButton(const QString& role) const;
    // The cells shown for the role, in order (none for closed Collaborators).
    [[nodiscard]] QList<WorkorderRefCell*> cells(const QString& role) const;
    // "No relations" of the section, when shown.
    [[nodiscard]] bool showsNoRelations(const QString& role) const;

    QCoro::Task<> removeRef(cloud::WorkorderEntityRef ref);
    // A user as ASSIGNEE or COLLABORATOR, or a project or device as RELATED.
    QCoro::Task<> addRef(QString entityType, QStringList excludedIds, QString role);
    QCoro::Task<> showRelatedRefSheet();
    QCoro::Task<> addProjectScopedRef(QString entityType);
    QCoro::Task<> openRefTarget(cloud::WorkorderEntityRef ref);

protected:
    void changeEvent(QEvent* event) override;

private:
    // What a section showed when it was last filled: filled again only when it differs.
    struct Shown {
        bool open = false;
        QString emptyText;
        QList<std::pair<cloud::WorkorderEntityRef, WorkorderRefCell::Look>> cells;
        bool alarmOpen = false;

        [[nodiscard]] bool sameAs(const Shown& other) const;
    };

    struct Section {
        QString role;
        std::optional<Shown> shown;
        QWidget* box = nullptr;
        QLabel* title = nullptr;         // Assignees and Related Entities
        QPushButton* toggle = nullptr;   // Collaborators: title, count and chevron
        QPushButton* add = nullptr;
        QVBoxLayout* column = nullptr;
        QWidget* body = nullptr;
    };

    [[nodiscard]] const Section* _section(const QString& role) const;
    void _fill(Section& section, bool manage, bool open);
    [[nodiscard]] WorkorderRefCell::Look _look(const cloud::WorkorderEntityRef& ref, bool manage, bool divider,
                                               bool alarmOpen);
    [[nodiscard]] WorkorderRefCell* _cell(const cloud::WorkorderEntityRef& ref, const WorkorderRefCell::Look& look,
                                          bool alarmOpen, QWidget* parent);
    void _logNavigationFailure(const cloud::WorkorderEntityRef& ref, const std::exception& error);
    [[nodiscard]] QCoro::Task<std::optional<WorkorderRefSelection>> _select(QString entityType,
                                                                            std::optional<QString> projectId,
                                                                            QStringList excludedIds);
    [[nodiscard]] QCoro::Task<bool> _confirmAdd(QString role, WorkorderRefSelection chosen);
    QCoro::Task<> _apply(QString op, QString role, QString entityType, QString entityId);
    QCoro::Task<> _openDevice(QString id);
    void _toggleAlarm(const QString& id);

    AppServices& _services;
    WorkorderDetailPage& _page;
    bool _collaboratorsExpanded = false;
    QList<Section> _sections;
    QHash<QString, QPixmap> _icons;
    QHash<QString, QPixmap> _chevrons;
};

}  // namespace client
