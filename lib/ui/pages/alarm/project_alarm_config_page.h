#pragma once

// One project's alarm thresholds (every enabled monitoring metric) and alarm
// contacts, edited together. It opens with the contacts that came with the project
// and loads the thresholds and the stored contacts side by side; contact changes stay
// on the page until "Save", which writes the changed thresholds and, when the list
// changed, "externalAlarmContacts" in one SERVER_SCOPE request, then pops with true.
// While the stored contacts are not known (their load failed, or the stored value is
// unreadable) the list cannot be edited, "Retry" loads it again, and a save leaves it
// out, so an empty or stale list never replaces stored contacts.

#include "services/project/project_info.h"
#include "view_models/alarm/project_alarm_config.h"
#include "view_models/threshold/threshold_setting_controller.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace client {

class AppBar;
class AppServices;
class Spinner;
class ThresholdSetting;

class ProjectAlarmConfigPage final : public QWidget {
    Q_OBJECT
public:
    ProjectAlarmConfigPage(AppServices& services, ProjectInfo project, QWidget* parent = nullptr);
    ~ProjectAlarmConfigPage() override;

    [[nodiscard]] AppBar* appBar() const { return _bar; }
    [[nodiscard]] QPushButton* saveButton() const { return _save; }
    [[nodiscard]] QPushButton* addContactButton() const { return _addContact; }
    [[nodiscard]] QPushButton* retryContactsButton() const { return _retryContacts; }
    [[nodiscard]] ThresholdSetting* thresholdTable() const { return _table; }
    [[nodiscard]] QLabel* thresholdErrorLabel() const { return _thresholdErrorLabel; }
    [[nodiscard]] QLabel* contactsErrorLabel() const { return _contactsErrorLabel; }
    [[nodiscard]] QLabel* noMetricsLabel() const { return _noMetrics; }
    [[nodiscard]] QLabel* noContactsLabel() const { return _noContacts; }
    // The contact cards in list order.
    [[nodiscard]] QList<QWidget*> contactCards() const;

    [[nodiscard]] const QList<ThresholdMetric>& allEnabledMetrics() const { return _allEnabledMetrics; }
    [[nodiscard]] ThresholdSettingController& thresholds() { return *_thresholdSettingController; }
    [[nodiscard]] const ProjectAlarmConfig& config() const { return _config; }
    [[nodiscard]] bool isLoading() const { return _loading; }
    [[nodiscard]] bool isSaving() const { return _saving; }

    QCoro::Task<> handleSave();
    QCoro::Task<> handleAddContactTap();
    QCoro::Task<> handleEditContactTap(quint64 serial);
    QCoro::Task<> handleDeleteContactTap(quint64 serial);

private:
    QCoro::Task<> _loadPageData();
    QCoro::Task<> _loadThresholdData();
    QCoro::Task<> _loadContactsData();
    void _retryContactsLoad();
    void _setSaving(bool saving);
    void _rebuildContacts();
    void _showState();
    QWidget* _contactCard(const ProjectAlarmConfig::Item& item, QWidget* parent);

    AppServices& _services;
    ProjectInfo _project;
    QList<ThresholdMetric> _allEnabledMetrics;
    ThresholdSettingController* _thresholdSettingController;
    ProjectAlarmConfig _config;
    bool _loading = true;
    bool _saving = false;
    std::optional<QString> _thresholdError;
    std::optional<QString> _contactsError;
    quint64 _contactsGeneration = 0;

    AppBar* _bar;
    Spinner* _spinner;
    QScrollArea* _scroll;
    ThresholdSetting* _table = nullptr;
    QLabel* _thresholdErrorLabel;
    QLabel* _noMetrics;
    QLabel* _contactsErrorLabel;
    QPushButton* _retryContacts;
    QWidget* _contactList;
    QVBoxLayout* _contactRows;
    QLabel* _noContacts;
    QPushButton* _addContact;
    QPushButton* _save;
};

}  // namespace client
