#pragma once

// "Alarm Notification Config" of one project: its alarm contacts, searchable, with
// add, edit and delete, each written to the platform at once as the whole list.
//
// Only a good read of the stored list lets it change: until then (and after a failed
// or unreadable read, which shows its error with "Retry") Add, Edit and Delete are
// off, so an empty list never replaces stored contacts. Saves run one at a time: an
// action that finishes while one runs waits for it and builds its list from the
// contacts that save left, so quick edits never undo each other. A save that ends
// after the page closed shows nothing.

#include "services/project/project_info.h"
#include "view_models/alarm/alarm_contacts_list.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace client {

class AppBar;
class AppServices;

class AlarmConfigurePage final : public QWidget {
    Q_OBJECT
public:
    // Only the project's asset id is used.
    AlarmConfigurePage(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);

    [[nodiscard]] AppBar* appBar() const { return _bar; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QPushButton* addButton() const { return _add; }
    [[nodiscard]] QLabel* loadErrorLabel() const { return _loadError; }
    [[nodiscard]] QPushButton* retryButton() const { return _retry; }
    // The cards shown, in list order; each has the buttons "contactEdit" and "contactDelete".
    [[nodiscard]] QList<QWidget*> contactCards() const;
    [[nodiscard]] const AlarmContactsList& contacts() const { return _list; }
    [[nodiscard]] bool isSaving() const { return _saving; }
    [[nodiscard]] bool isReading() const { return _reading; }

    QCoro::Task<> handleAddContactTap();
    QCoro::Task<> handleEditContactTap(quint64 serial);
    QCoro::Task<> handleDeleteContactTap(quint64 serial);

private:
    enum class SaveKind { change, removal };
    struct PendingSave {
        std::function<std::optional<QList<AlarmContactsList::Item>>(AlarmContactsList&)> build;
        SaveKind kind;
    };

    QCoro::Task<> _loadContacts();
    void _enqueue(PendingSave save);
    QCoro::Task<> _runSaves();
    void _showState();
    void _rebuildCards();
    QWidget* _card(const AlarmContactsList::Item& item, QWidget* parent);

    AppServices& _services;
    ProjectInfo _project;
    AlarmContactsList _list;
    QList<PendingSave> _pending;
    bool _saving = false;
    bool _reading = false;

    AppBar* _bar;
    QLineEdit* _search;
    QPushButton* _add;
    QLabel* _loadError;
    QPushButton* _retry;
    QWidget* _cardList;
    QVBoxLayout* _cardRows;
};

}  // namespace client
