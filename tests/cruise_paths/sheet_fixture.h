#pragma once

// The cruise path sheet opened over a shown window, on the run's services over
// fakes, talking to a FakeInstrument playing an M7 whose stored paths the tests set
// and whose cruise calls they read back.

#include "base/json.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/target_manager/cruise_path/cruise_path_card.h"
#include "ui/target_manager/cruise_path/view_path_popup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace cruisetest {

using client::Json;

// One stored point: id and angles.
struct P {
    int id;
    double x = 0;
    double y = 0;
};

// A path as the instrument stores it; `fallbackFor` in its wire form (null, a
// number or {"pathId", "pointId"}).
inline Json path(int id, int order, const QList<P>& points = {}, Json fallbackFor = nullptr, bool enabled = true)
{
    Json list = Json::array();
    for (const auto& p : points) {
        list.push_back({{"id", p.id},
                        {"targets", Json::array()},
                        {"transitionTarget", nullptr},
                        {"xAngle", p.x},
                        {"yAngle", p.y},
                        {"basePointTarget", nullptr},
                        {"setting", nullptr}});
    }
    return {{"id", id}, {"enabled", enabled}, {"order", order}, {"fallbackFor", fallbackFor}, {"cruisePoints", list}};
}

inline Json pointRef(int pathId, int pointId)
{
    return {{"pathId", pathId}, {"pointId", pointId}};
}

class SheetFixture : public testing::Test {
protected:
    SheetFixture()
    {
        services->instrument().rebase(instrument.baseUrl());
        window.resize(900, 700);
        window.show();
        speed.setText(QStringLiteral("20"));
    }

    ~SheetFixture() override
    {
        if (sheet)
            client::closePopup(sheet);
        instrument.http().releaseHeld();
        support::processEvents();
    }

    // Opens the sheet over the stored paths and waits for its first load.
    client::ViewPathPopup* open(const Json& paths, QList<int> motors = {1, 2})
    {
        instrument.cruisePaths = paths;
        sheet = client::ViewPathPopup::open(&window, *services, &speed, std::move(motors));
        EXPECT_TRUE(support::waitUntil([&] { return sheet && !sheet->isLoading(); }));
        return sheet;
    }

    // Waits until `method` was sent `count` times.
    [[nodiscard]] bool waitCalls(const QString& method, qsizetype count)
    {
        return support::waitUntil([&] { return instrument.rpcCalls(method).size() >= count; });
    }
    // Waits until every reload asked for has ended.
    [[nodiscard]] bool waitIdle()
    {
        support::processEvents();
        return support::waitUntil([&] { return sheet && !sheet->isLoading(); });
    }

    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    [[nodiscard]] bool waitToast(const QString& text)
    {
        return support::waitUntil([&] { return toast() == text; });
    }

    // The dialog over the sheet, null when none is open.
    [[nodiscard]] client::PopupWrap* dialog() const
    {
        return support::shownPopup(window);
    }
    [[nodiscard]] static QString dialogText(const client::PopupWrap* popup)
    {
        const auto* label = popup ? popup->child()->findChild<QLabel*>() : nullptr;
        if (!label)
            label = popup ? qobject_cast<const QLabel*>(popup->child()) : nullptr;
        return label ? label->text() : QString();
    }
    // Answers the open dialog with its confirm button.
    void confirm()
    {
        client::PopupWrap* popup = dialog();
        ASSERT_NE(popup, nullptr);
        popup->confirmButton()->click();
        support::processEvents();
    }

    [[nodiscard]] client::CruisePathCard* card(int pathId) const
    {
        for (auto* c : sheet->cards()) {
            if (c->pathId() == pathId)
                return c;
            for (auto* nested : c->fallbackCards()) {
                if (nested->pathId() == pathId)
                    return nested;
            }
        }
        return nullptr;
    }
    [[nodiscard]] QList<int> cardIds() const
    {
        QList<int> out;
        for (auto* c : sheet->cards())
            out << c->pathId();
        return out;
    }

    // The params of every call of `method`, in order.
    [[nodiscard]] QList<Json> sent(const QString& method) const
    {
        QList<Json> out;
        for (const auto& c : instrument.rpcCalls(method))
            out << c.params;
        return out;
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("M7")};
    QWidget window;
    QLineEdit speed;
    QPointer<client::ViewPathPopup> sheet;
};

}  // namespace cruisetest
