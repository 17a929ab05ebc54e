#pragma once

// The logged-in user's preferences kept on the platform: a searchable list of keys
// with their JSON-object values, added, edited and deleted one at a time. Every save
// or delete is followed by a full reload; a load can run beside them, one save or
// delete at a time. The route lets only a logged-in user with the debug mode on in.

#include "ui/pages/user_preference/preference_edit.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace cloud {
class UserPreferenceService;
}

namespace client {

class AppBar;
class AppServices;

class UserPreferenceSettingPage final : public QWidget {
    Q_OBJECT
public:
    using Entry = std::pair<QString, Json>;
    enum class Shown { loading, error, empty, entries };

    // `services` outlive the page.
    explicit UserPreferenceSettingPage(AppServices& services, QWidget* parent = nullptr);
    ~UserPreferenceSettingPage() override;

    [[nodiscard]] Shown shown() const;
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QToolButton* refreshButton() const { return _refresh; }
    [[nodiscard]] QPushButton* addButton() const { return _add; }
    [[nodiscard]] QPushButton* retryButton() const { return _retry; }
    // The shown cards' keys, in order, and a card's buttons and value text.
    [[nodiscard]] QStringList shownKeys() const;
    [[nodiscard]] QToolButton* editButton(const QString& key) const;
    [[nodiscard]] QToolButton* deleteButton(const QString& key) const;
    [[nodiscard]] QString valueText(const QString& key) const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QCoro::Task<> _load();
    [[nodiscard]] QList<Entry> _filteredEntries() const;
    [[nodiscard]] QCoro::Task<> _openEditor(std::optional<Entry> entry);
    [[nodiscard]] QCoro::Task<std::optional<PreferenceEditResult>> _showEditDialog(std::optional<Entry> entry);
    [[nodiscard]] QCoro::Task<> _deletePreference(QString key);
    void _redraw();
    void _placeToolbar();
    [[nodiscard]] QWidget* _buildPreferenceItem(const Entry& entry);
    [[nodiscard]] QWidget* _findCard(const QString& key) const;

    AppServices& _services;
    std::unique_ptr<cloud::UserPreferenceService> _service;
    QList<Entry> _entries;
    bool _loading = true;
    bool _busy = false;
    std::optional<QString> _error;
    QString _searchText;
    int _loadGeneration = 0;

    AppBar* _bar;
    QWidget* _toolbar;
    QGridLayout* _toolbarLayout;
    QWidget* _buttons;
    QLineEdit* _search;
    QToolButton* _refresh;
    QPushButton* _add;
    QStackedWidget* _body;
    QLabel* _errorText;
    QPushButton* _retry;
    QLabel* _emptyText;
    QWidget* _listHolder;
    QVBoxLayout* _list;
    bool _narrow = false;
};

}  // namespace client
