#pragma once

// The detail's Events card: comments only until Expand, a type label once per run,
// each comment's attachment with its Download button. A download runs beside the
// screen; a second press for the same event while one runs does nothing.

#include "cloud/model/workorder_view.h"
#include "ui/pages/workorder/workorder_event_view.h"
#include "view_models/workorder/workorder_detail_displays.h"
#include "view_models/workorder/workorder_event_panels.h"

#include <QFrame>
#include <QSet>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace client {

class AppServices;

class WorkorderEventsCard final : public QFrame {
    Q_OBJECT
public:
    // `services` outlive the card.
    explicit WorkorderEventsCard(AppServices& services, QWidget* parent = nullptr);

    // Redraws from the detail and its displays.
    void setDetail(const cloud::WorkorderView& detail, const WorkorderDetailLookups& lookups);

    [[nodiscard]] bool showsAllEvents() const { return _showAll; }
    // Expand/Collapse; hidden when every event is a comment.
    [[nodiscard]] QPushButton* toggleButton() const { return _toggle; }
    [[nodiscard]] QWidget* emptyState() const { return _empty; }
    // What each listed panel shows, in order; the panels' widgets follow it.
    [[nodiscard]] const QList<WorkorderEventPanel>& panels() const { return _panels; }
    [[nodiscard]] QList<QWidget*> panelWidgets() const;
    // The Download button of an event's attachment row; null without one.
    [[nodiscard]] QToolButton* downloadButton(const QString& eventId) const;
    [[nodiscard]] bool isDownloading(const QString& eventId) const { return _downloading.contains(eventId); }

    // Saves the event's attachment and opens it (or shows its folder); failures are
    // logged and toasted. Nothing while the same event's download runs.
    QCoro::Task<> downloadAttachment(QString eventId);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _redraw();

    AppServices& _services;
    cloud::WorkorderView _detail;
    WorkorderRefDisplays _displays;
    bool _showAll = false;
    QList<WorkorderEventPanel> _panels;
    QSet<QString> _downloading;

    QLabel* _heading;
    QPushButton* _toggle;
    QWidget* _empty;
    QLabel* _emptyText;
    QVBoxLayout* _column;
    QWidget* _list;
    QVBoxLayout* _listColumn;
    QList<WorkorderEventView*> _views;
    WorkorderEventArt _art;
};

}  // namespace client
