#pragma once

// The T8L target list and its dialogs on a page pushed on a router in a shown window,
// over the run's services on fakes and real holders for a FakeInstrument playing a
// T8L on loopback. Time is the fake clock's.

#include "base/async.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/router_window.h"
#include "support/sample_target.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/popup_wrap.h"
#include "ui/shell/router.h"
#include "ui/target_manager/t8l/t8l_target_list.h"
#include "view_models/target_list_view_model.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace t8ltest {

inline const QString kDeviceId = QStringLiteral("WY0001");

using support::target;

class ListFixture : public testing::Test {
protected:
    ListFixture()
    {
        api().rebase(instrument.baseUrl());
        instrument.onRpc(QStringLiteral("initRefTargets"), instrument.ok());
        instrument.onRpc(QStringLiteral("wyTest"), instrument.ok());
        instrument.onRpc(QStringLiteral("wyGetLatestPicture"), instrument.ok());
        instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), support::FakeResponse::hang());
    }

    ~ListFixture() override
    {
        delete page.data();
        router.reset();
        support::processEvents();
    }

    // What the list starts finish before the holders go.
    void TearDown() override
    {
        qsizetype seen = -1;
        while (seen != instrument.rpcCalls().size()) {
            seen = instrument.rpcCalls().size();
            support::spinFor(100);
        }
        support::processEvents();
    }

    [[nodiscard]] client::WyApiClient& api() { return services->instrument(); }
    [[nodiscard]] client::TargetBloc& bloc() { return holders.bloc; }
    [[nodiscard]] client::WyDeviceBloc& device() { return holders.device; }

    void attributes(const QString& model)
    {
        client::WyDeviceAttribute attribute;
        attribute.model = model;
        device().add(client::UpdateDeviceAttributes{attribute});
        ASSERT_TRUE(support::waitUntil([&] {
            const auto& a = device().state().deviceAttribute;
            return a && a->model == model;
        }));
    }

    // The instrument's targets, shown in the holder, with the reference point and
    // the initialisation time as the instrument reports them.
    void load(const QList<client::Target>& targets)
    {
        client::Json list = client::Json::array();
        for (const auto& t : targets) {
            client::Json json = t.convertToJson();
            if (t.refPoint)
                json["refPoint"] = t.refPoint->toJson();
            if (t.initTs > 0)
                json["initTs"] = t.initTs;
            list.push_back(json);
        }
        instrument.targets = list;
        bloc().add(client::RequestTargets{});
        ASSERT_TRUE(support::waitUntil(
            [&] { return !bloc().state().isLoading && bloc().state().targets.size() == targets.size(); }));
    }

    // The list on a page of its own, as the T8L screen holds it.
    client::T8LTargetList* open()
    {
        page = new QWidget;
        auto* column = new QVBoxLayout(page);
        list = new client::T8LTargetList({*services, bloc(), device(), viewModel}, page);
        column->addWidget(list);
        client::launch(router->pushPage(page), QStringLiteral("push"));
        support::processEvents();
        return list;
    }

    [[nodiscard]] client::T8LTargetCard* card(const QString& id) const
    {
        for (auto* c : list->cards())
            if (c->target().targetId == id)
                return c;
        return nullptr;
    }
    [[nodiscard]] QStringList cardIds() const
    {
        QStringList out;
        for (auto* c : list->cards())
            out << c->target().targetId;
        return out;
    }

    [[nodiscard]] client::PopupWrap* question() const
    {
        return qobject_cast<client::PopupWrap*>(support::overlayContent(window));
    }
    [[nodiscard]] static QStringList labels(QWidget* widget)
    {
        QStringList texts;
        for (auto* label : widget->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    [[nodiscard]] int calls(const char* method) const
    {
        return static_cast<int>(instrument.rpcCalls(QString::fromLatin1(method)).size());
    }
    [[nodiscard]] QList<int> pictureCameras() const
    {
        QList<int> out;
        for (const auto& call : instrument.rpcCalls(QStringLiteral("wyGetLatestPicture")))
            out << call.params.value("cameraId", -1);
        return out;
    }

    // Starts an initialisation through the view-model and waits until the holder has
    // the instrument's answer, so a later move of the clock cannot time it out.
    void initializeAndWaitForAnswer(const QStringList& ids)
    {
        const auto answered = [this] {
            qsizetype n = 0;
            for (const QString& text : logs.texts())
                n += text.startsWith(QStringLiteral("批量初始化结果: ")) || text.startsWith(QStringLiteral("初始化失败: "));
            return n;
        };
        const qsizetype before = answered();
        viewModel.initializeTargets(ids);
        ASSERT_TRUE(support::waitUntil([&] { return answered() > before; }));
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{kDeviceId, QStringLiteral("T8L")};
    support::RouterWindow stage{services.clock, QSize(900, 900)};
    QWidget& window = stage.window;
    std::unique_ptr<shell::Router>& router = stage.router;
    support::DeviceHolders holders{services, kDeviceId};
    client::TargetListViewModel viewModel{holders.bloc, holders.store, services->instrument(), services.clock};
    QPointer<QWidget> page;
    QPointer<client::T8LTargetList> list;
};

}  // namespace t8ltest
