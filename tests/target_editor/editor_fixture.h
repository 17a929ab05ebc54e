#pragma once

// A target editor pushed on a router in a shown window, over the run's services on
// fakes, its TargetBloc over a target store that talks to a FakeInstrument playing
// an M7 (the pan/tilt calls go to the same fake).

#include "base/app_paths.h"
#include "base/async.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "state/target_repository.h"
#include "state/wy_device_bloc.h"
#include "store/device_database.h"
#include "store/m7_target_pan_tilt.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/device_holders.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/router_window.h"
#include "support/sample_target.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/shell/router.h"
#include "ui/target_manager/target_editor.h"
#include "ui/target_manager/top_message.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace editortest {

using support::target;

class EditorFixture : public testing::Test {
protected:
    EditorFixture()
    {
        api().rebase(instrument.baseUrl());
        // Until a test answers them, the options never come: the choices stay local.
        instrument.onRpc(QStringLiteral("getAvailableCruisePathOptions"), support::FakeResponse::hang());
        // The holder's model makes the store send roles.
        client::WyDeviceAttribute attribute;
        attribute.model = QStringLiteral("M7");
        device.add(client::UpdateDeviceAttributes{attribute});
        EXPECT_TRUE(support::waitUntil([&] { return device.state().deviceAttribute.has_value(); }));
    }

    ~EditorFixture() override
    {
        router.reset();
        support::processEvents();
    }

    // The reload a save starts answers after the editor closed and writes the cache in
    // the background: let the answers land, then the writes end, before the files go.
    void TearDown() override
    {
        qsizetype seen = -1;
        while (seen != instrument.rpcCalls().size()) {
            seen = instrument.rpcCalls().size();
            support::spinFor(150);
        }
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        (void)support::await(store.database(QStringLiteral("WY0001")).query(QStringLiteral("SELECT 1")));
        support::processEvents();
    }

    [[nodiscard]] client::WyApiClient& api() { return services->instrument(); }

    // The instrument's targets, shown in the holder.
    void load(const QList<client::Target>& targets)
    {
        client::Json list = client::Json::array();
        for (const auto& t : targets)
            list.push_back(t.convertToJson());
        instrument.targets = list;
        bloc.add(client::RequestTargets{});
        ASSERT_TRUE(support::waitUntil([&] { return !bloc.state().isLoading && bloc.state().targets.size() == targets.size(); }));
    }

    // Opens the editor as a manager does and keeps what it closes with.
    client::TargetEditor* open(bool create, const client::Target& opened, const QString& model = QStringLiteral("M7"))
    {
        auto run = [](EditorFixture* self, bool c, client::Target t, QString m) -> QCoro::Task<> {
            auto& services = *self->services;
            self->result = co_await client::TargetEditor::open(self->router->view(), services, c, std::move(t),
                                                               self->bloc, std::move(m));
            self->closed = true;
        };
        client::launch(run(this, create, opened, model), QStringLiteral("editor"));
        editor = qobject_cast<client::TargetEditor*>(router->currentPage());
        return editor;
    }

    // Chooses an entry as the user does.
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    static QStringList entries(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    [[nodiscard]] QString topMessage() const
    {
        const client::TopMessage* m = client::shownTopMessage(&window);
        return m ? m->text() : QString();
    }
    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    // The confirmation pop-up over the window, null when none is open.
    [[nodiscard]] client::PopupWrap* dialog() const
    {
        return support::shownPopup(window);
    }
    [[nodiscard]] static QString dialogText(const client::PopupWrap* popup)
    {
        const auto* label = popup ? popup->findChild<QLabel*>(QStringLiteral("confirmText")) : nullptr;
        return label ? label->text() : QString();
    }

    // Waits until the editor has closed and the router popped it.
    [[nodiscard]] bool waitClosed() { return support::waitUntil([&] { return closed; }); }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument{QStringLiteral("WY0001"), QStringLiteral("M7")};
    support::DeviceHolders holders{services, QStringLiteral("WY0001")};
    client::AppPaths& paths = holders.paths;
    client::DeviceDatabase& database = holders.database;
    client::WyDeviceBloc& device = holders.device;
    client::TargetRepository& store = holders.store;
    client::TargetBloc& bloc = holders.bloc;
    support::RouterWindow stage{services.clock, QSize(920, 800)};
    QWidget& window = stage.window;
    std::unique_ptr<shell::Router>& router = stage.router;
    QPointer<client::TargetEditor> editor;
    std::optional<client::Target> result;
    bool closed = false;
};

}  // namespace editortest
