#pragma once

// The log viewer: the log history newest first, kept up to date from the live stream
// while the page is open, filtered by level tags and a search text, with copying of
// one message or of all shown ones and a clear action behind a confirmation. Each
// opening starts from the history with trace hidden and no search.

#include "base/log.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace client {

class AppBar;
class AppServices;
class Clock;
class LogListModel;
class LogListView;

class AppLogPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 900;

    explicit AppLogPage(AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] LogListModel& logs() const { return *_logs; }
    [[nodiscard]] LogListView* list() const { return _list; }
    [[nodiscard]] QLabel* counter() const { return _counter; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QPushButton* copyAllButton() const { return _copyAll; }
    [[nodiscard]] QPushButton* clearButton() const { return _clear; }
    [[nodiscard]] QPushButton* levelTag(LogLevel level) const { return _tags[static_cast<std::size_t>(level)]; }
    // The "No matching logs" box, shown in place of an empty list.
    [[nodiscard]] QLabel* emptyBox() const { return _empty; }
    [[nodiscard]] bool showsEmptyBox() const;

    void copyLogItem(int row);
    void copyLogs();
    void clearAllLogs();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _toggleLevel(LogLevel level, bool shown);
    void _updateCounts();
    void _retranslate();

    Clock& _clock;
    LogListModel* _logs;
    LogSubscription _subscription;
    AppBar* _bar;
    QLabel* _counter;
    QPushButton* _copyAll;
    QPushButton* _clear;
    QLineEdit* _search;
    std::array<QPushButton*, 5> _tags{};
    QStackedWidget* _body;
    LogListView* _list;
    QLabel* _empty;
};

}  // namespace client
