#pragma once

// The Targets tab of the M7 manager: the way into the cruise path sheet, the cruise
// point selector, the search field and a card per listed target (the camera's, by
// the search text and the cruise choice), or the empty note. It follows the target
// holder and the chosen camera; the cruise choice belongs to the screen, which gets
// each new one and hands it back with setCruise().

#include "model/cruise_point_map.h"
#include "ui/device_home/device_scope.h"
#include "ui/target_manager/m7/m7_target_card.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace client {

class CruisePointSelector;

class M7TargetsTab final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr qint64 kMovedPictureDelayMs = 3000;
    static constexpr int kScrollMs = 300;

    struct Host {
        QPointer<QLineEdit> speedField;
        QList<int> availableMotors;
        std::function<void(const CruiseSelectionValue&)> onCruiseChanged;
        std::function<void()> onViewPath;
        M7TargetCard::Actions cardActions;
    };

    M7TargetsTab(DeviceScope scope, Host host, CruiseSelectionValue cruise, QWidget* parent = nullptr);

    void setCruise(const CruiseSelectionValue& cruise);
    void setAvailableMotors(QList<int> motors);
    [[nodiscard]] const CruiseSelectionValue& cruise() const { return _cruise; }

    // To the end of the list in kScrollMs, easing out.
    void scrollToEnd();

    [[nodiscard]] QPushButton* cruiseManagementButton() const { return _cruiseManagement; }
    [[nodiscard]] CruisePointSelector* cruiseSelector() const { return _selector; }
    [[nodiscard]] QLineEdit* searchField() const { return _search; }
    [[nodiscard]] QList<M7TargetCard*> cards() const { return _cards; }
    // Shown when no target is listed.
    [[nodiscard]] QWidget* emptyState() const { return _empty; }
    [[nodiscard]] QString emptyText() const;

private:
    void _rebuild();

    DeviceScope _scope;
    Host _host;
    CruiseSelectionValue _cruise;
    qint64 _cameraId;

    QPushButton* _cruiseManagement;
    CruisePointSelector* _selector;
    QLineEdit* _search;
    QWidget* _empty;
    QLabel* _emptyText;
    QVBoxLayout* _cardColumn;
    QList<M7TargetCard*> _cards;
};

}  // namespace client
