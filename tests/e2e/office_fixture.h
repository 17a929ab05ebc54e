#pragma once

// The whole root view of the app (every route and screen of the table) over the run's
// services, the platform address at a FakeCloud holding the shared seed, the hotspot
// address at a FakeInstrument, the loopback guard on, logged in with a token the fake
// signed. A road clicks the real widgets and answers the real in-app questions; only
// the native file dialog is scripted. The end checks look at what each peer saw.

#include "base/config/app_config_bloc.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_cloud.h"
#include "support/fake_cloud_parts.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/loopback_guard.h"
#include "support/test_services.h"
#include "support/toast_log.h"
#include "ui/components/column_picker.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/project/data_tab.h"
#include "ui/pages/project/data_tab_sheet.h"
#include "ui/pages/project/floor_plan_box.h"
#include "ui/pages/project/project_card.h"
#include "ui/pages/project/project_detail_page.h"
#include "ui/pages/project/project_list_page.h"
#include "ui/shell/desk_navigation_rail.h"
#include "ui/shell/pavonis3.h"
#include "ui/shell/pavonis_menu_cell.h"
#include "ui/shell/router.h"
#include "ui/theme/platform_appearance.h"
#include "view_models/office/data_tab_marks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace e2e {

inline const QString kProjectId = QStringLiteral("a0000000-0000-4000-8000-000000000001");
inline const QString kProjectLabel = QStringLiteral("North Bridge monitoring");
// The seed's field engineer, as the work-order service knows the signed-in user.
inline const QString kEngineerId = QStringLiteral("u0000001");

class LightLook final : public app::PlatformAppearance {
public:
    [[nodiscard]] bool dark() const override { return false; }
};

// The app's own questions, but the native file dialog answers with `file`.
class NativeFileScript final : public client::ScreenDialogs {
public:
    QCoro::Task<bool> confirm(QWidget* anchor, client::ConfirmRequest request) override
    {
        return standard().confirm(anchor, std::move(request));
    }
    QCoro::Task<std::optional<int>> pickRow(QWidget* anchor, client::WheelRequest request) override
    {
        return standard().pickRow(anchor, std::move(request));
    }
    QCoro::Task<QVariant> openSheet(QWidget* anchor, QWidget* sheet, double heightCap) override
    {
        return standard().openSheet(anchor, sheet, heightCap);
    }
    QCoro::Task<std::optional<QString>> pickFile(QWidget*, client::FileRequest request) override
    {
        asked.append(request);
        co_return file;
    }

    std::optional<QString> file;
    QList<client::FileRequest> asked;
};

// One write a peer saw: "POST /api/asset", "wySetAttributes".
using Writes = QStringList;

class OfficeRoad : public testing::Test {
protected:
    OfficeRoad()
    {
        EXPECT_EQ(cloud.loadSeedFile(QStringLiteral(QUORVANE_TESTS_DIR "/support/fake_cloud_seed.json")), QString());
        cloud.user["userId"] = client::str(kEngineerId);
        services.cloudLogin = true;
        client::NetworkSettings network = services->network().get();
        network.platformBaseUrl = cloud.baseUrl();
        network.hotspotHost = QStringLiteral("127.0.0.1");
        network.hotspotPort = hotspot.port();
        network.hotspotProbeEnabled = true;
        services->network().set(network);
        services->config().publish(app::AppConfig::fromPo(app::AppConfigPo{.languageIndex = 2}));

        shell::StartPages pages;
        pages.splash = [] { return new QLabel(QStringLiteral("Quorvane")); };
        pages.agreement = [] { return new QLabel(QStringLiteral("agreement")); };
        root = std::make_unique<shell::Pavonis3>(*services, std::move(pages), look);
        client::installDialogs(root.get(), &native);
        toasts = std::make_unique<support::ToastLog>(root.get());
        root->resize(1100, 760);
        root->show();
        (void)support::takeLoopbackViolations();
    }

    ~OfficeRoad() override
    {
        // gtest prints a failure's text on the captured console: give it back.
        if (!consoleTaken)
            std::cerr << console.take().toStdString();
        root.reset();
        support::spinFor(150);
        (void)support::await(services->deviceRepository().listSavedDevices());
        support::processEvents();
    }

    [[nodiscard]] shell::Router& router() { return root->router(); }

    // The start: signed in (the sign-in web view cannot be driven offscreen) and on
    // the shell's first tab.
    void signIn()
    {
        const auto pair = cloud.issueTokens();
        secrets << pair.token << pair.refreshToken;
        (void)support::await(services->tbClient().loginFromToken(pair.token, pair.refreshToken));
        ASSERT_TRUE(services->tbClient().loggedIn());
        router().go(QStringLiteral("/project_list"));
        settle();
    }

    // The first tab's card of the project opens its detail, its plan shown.
    void openProject(const QString& id)
    {
        auto* list = waitForPage<client::ProjectListPage>();
        ASSERT_NE(list, nullptr);
        client::ProjectCard* card = nullptr;
        ASSERT_TRUE(support::waitUntil([&] {
            for (client::ProjectCard* shown : list->cards()) {
                if (shown->project().id.id() == id)
                    card = shown;
            }
            return card != nullptr;
        })) << "the list never showed the project";
        click(card, QPoint(20, 20));
        detail = waitForPage<client::ProjectDetailPage>();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(support::waitUntil([&] { return !detail->dataTab()->marks().isLoading(); }));
        ASSERT_TRUE(support::waitUntil(
            [&] { return detail->dataTab()->plan()->state() == client::FloorPlanBox::State::shown; }))
            << "the floor plan never showed";
    }

    // The project detail's feature card titled `title`.
    void openFeature(const QString& title)
    {
        client::FeatureCard* card = nullptr;
        for (client::FeatureCard* shown : detail->dataTab()->featureCards()) {
            if (shown->title() == title)
                card = shown;
        }
        ASSERT_NE(card, nullptr) << "no feature card " << title.toStdString();
        click(card, QPoint(20, 20));
        settle();
    }

    // Page changes and fades to their end.
    void settle()
    {
        support::processEvents();
        services.clock.advance(std::max(shell::Router::kTransitionMs, shell::Pavonis3::kThemeFadeMs) + 1);
        support::processEvents();
    }

    // A click on the rail's cell of `tab`.
    void openTab(shell::AppTab tab)
    {
        auto* rail = root->findChild<shell::DeskNavigationRail*>(QStringLiteral("navigationRail"));
        ASSERT_NE(rail, nullptr);
        for (shell::PavonisMenuCell* cell : rail->cells()) {
            if (cell->tab() == tab) {
                QTest::mouseClick(cell, Qt::LeftButton);
                settle();
                return;
            }
        }
        FAIL() << "no rail cell for the tab";
    }

    template <typename Page>
    [[nodiscard]] Page* waitForPage()
    {
        Page* page = nullptr;
        const bool shown = support::waitUntil([&] {
            page = qobject_cast<Page*>(router().currentPage());
            return page != nullptr;
        });
        settle();
        return shown ? page : nullptr;
    }

    // The visible widget of type `W` under the root, waited for; null when none shows.
    template <typename W>
    [[nodiscard]] W* waitForShown()
    {
        W* shown = nullptr;
        const bool visible = support::waitUntil([&] {
            shown = root->findChild<W*>();
            return shown && shown->isVisible();
        });
        settle();
        return visible ? shown : nullptr;
    }

    static void click(QWidget* widget, QPoint at = {})
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isEnabled()) << widget->metaObject()->className();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }

    // A click on a box's indicator, where a user aims.
    static void tick(QAbstractButton* box)
    {
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    // The visible back arrow of the page on top, clicked where it is drawn.
    void goBack()
    {
        const int depth = router().depth();
        QToolButton* back = nullptr;
        // The office pages' bar and an open instrument's pages' bar.
        for (QToolButton* button : router().currentPage()->findChildren<QToolButton*>()) {
            const QString name = button->objectName();
            if (button->isVisible() && (name == QLatin1String("appBarBack") || name == QLatin1String("homeBack")))
                back = button;
        }
        ASSERT_NE(back, nullptr) << "no back arrow on " << router().location().toStdString();
        click(back);
        ASSERT_TRUE(support::waitUntil([&] { return router().depth() < depth; })) << "the back arrow closed nothing";
        settle();
    }

    // Typed into a field as a user types: focus, select all, the keys.
    static void type(QLineEdit* field, const QString& text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // The row `text` of the wheel picker open now, then its Confirm.
    void pick(const QString& text)
    {
        client::ColumnPicker* picker = nullptr;
        ASSERT_TRUE(support::waitUntil([&] {
            picker = nullptr;
            for (client::ColumnPicker* open : root->findChildren<client::ColumnPicker*>()) {
                if (open->isVisible())
                    picker = open;
            }
            return picker != nullptr;
        })) << "no picker opened";
        settle();
        QStringList shown;
        for (QListWidget* column : picker->findChildren<QListWidget*>()) {
            for (int row = 0; row < column->count(); ++row) {
                QListWidgetItem* item = column->item(row);
                shown << item->text();
                if (item->text() != text)
                    continue;
                column->scrollToItem(item);
                QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, column->visualItemRect(item).center());
                click(picker->confirmButton());
                settle();
                return;
            }
        }
        FAIL() << "the picker has no " << text.toStdString() << ", only " << shown.join(", ").toStdString();
    }

    // The row `text` of the action sheet open now.
    void chooseAction(const QString& text)
    {
        client::ActionSheet* sheet = nullptr;
        ASSERT_TRUE(support::waitUntil([&] {
            sheet = nullptr;
            for (client::ActionSheet* open : root->findChildren<client::ActionSheet*>()) {
                if (open->isVisible())
                    sheet = open;
            }
            return sheet != nullptr;
        })) << "no action sheet opened";
        settle();
        for (QPushButton* row : sheet->rowButtons()) {
            if (row->text() == text) {
                click(row);
                settle();
                return;
            }
        }
        FAIL() << "the sheet has no row " << text.toStdString();
    }

    // A click on a menu button, then on its entry `label` in the menu it opens.
    void chooseFromMenu(QToolButton* button, const QString& label)
    {
        ASSERT_NE(button, nullptr);
        bool chose = false;
        QStringList offered;
        // The menu runs its own loop while open: the click lands from inside it.
        QTimer picker;
        picker.setInterval(10);
        QObject::connect(&picker, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            picker.stop();
            for (QAction* option : menu->actions()) {
                offered << option->text();
                if (option->text() == label) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(option).center());
                    chose = true;
                    return;
                }
            }
            menu->close();
        });
        picker.start();
        click(button);
        ASSERT_TRUE(support::waitUntil([&] { return chose; }))
            << "the menu has no " << label.toStdString() << ", only " << offered.join(", ").toStdString();
        settle();
    }

    // The in-app question open now, answered through its button.
    void answer(bool yes, const QString& title = {})
    {
        client::PopupWrap* question = nullptr;
        ASSERT_TRUE(support::waitUntil([&] { return (question = client::ConfirmDialog::shown(root.get())) != nullptr; }))
            << "no question was asked";
        if (!title.isEmpty()) {
            EXPECT_EQ(question->titleLabel()->text(), title);
        }
        click(yes ? question->confirmButton() : question->cancelButton());
        settle();
    }

    [[nodiscard]] QString lastToast() const { return toasts->texts.isEmpty() ? QString() : toasts->texts.last(); }

    template <typename Condition>
    [[nodiscard]] bool advanceUntil(Condition condition, qint64 stepMs, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            if (support::waitUntil(condition, 50))
                return true;
            services.clock.advance(stepMs);
        }
        return support::waitUntil(condition, 200);
    }

    // Every platform write, in order: a save, a delete, a relation, an upload, a ZIV
    // call that changes something. Reads (also those posted) and token refreshes are left out.
    [[nodiscard]] Writes cloudWrites() const
    {
        Writes out;
        for (const support::RecordedRequest& request : cloud.http().requests()) {
            if (request.method == "GET" || request.method == "OPTIONS")
                continue;
            if (request.path == QLatin1String("/api/entitiesQuery/find") ||
                request.path == QLatin1String("/api/alarmsQuery/find") ||
                request.path == QLatin1String("/api/auth/token") || request.path.startsWith(QLatin1String("/api/rpc/")))
                continue;
            if (request.path.startsWith(QLatin1String("/r/"))) {
                const QString verb = request.path.section(QStringLiteral("__"), 1);
                static const QStringList kReads = {QStringLiteral("get"),   QStringLiteral("find"),
                                                   QStringLiteral("page"),  QStringLiteral("list"),
                                                   QStringLiteral("query"), QStringLiteral("count"),
                                                   QStringLiteral("detail")};
                if (std::any_of(kReads.begin(), kReads.end(), [&](const QString& r) { return verb.startsWith(r); }))
                    continue;
            }
            out << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        }
        return out;
    }

    // Every instrument call that changes something (reads are "get…" and the few
    // status asks below).
    [[nodiscard]] static Writes instrumentWrites(const support::FakeInstrument& peer)
    {
        static const QStringList kReads = {QStringLiteral("heartbeat"), QStringLiteral("wyGetDeviceTime")};
        Writes out;
        for (const support::RpcCall& call : peer.rpcCalls()) {
            if (call.method.startsWith(QLatin1String("get")) || call.method.startsWith(QLatin1String("wyGet")) ||
                kReads.contains(call.method))
                continue;
            out << call.method;
        }
        return out;
    }

    // The checks every road ends with: nothing left loopback, no secret in the log or
    // on the console, and no toast after the screens closed.
    void endChecks()
    {
        const qsizetype toastsBefore = toasts->texts.size();
        router().go(QStringLiteral("/project_list"));
        settle();
        for (int i = 0; i < 10; ++i)
            services.clock.advance(3000);
        support::processEvents();
        EXPECT_EQ(toasts->texts.size(), toastsBefore)
            << "late toast: " << toasts->texts.mid(toastsBefore).join(QStringLiteral(" | ")).toStdString();

        const std::vector<std::string> outside = support::takeLoopbackViolations();
        EXPECT_TRUE(outside.empty()) << outside.front();

        QStringList tokens = secrets;
        for (const support::RecordedRequest& request : cloud.http().requests()) {
            const QByteArray bearer = request.header("x-authorization");
            if (bearer.startsWith("Bearer "))
                tokens << QString::fromLatin1(bearer.mid(7));
        }
        tokens.removeDuplicates();
        const QString history = logs.joined();
        const QString printed = console.take();
        consoleTaken = true;
        std::cout << printed.toStdString();
        for (const QString& secret : std::as_const(tokens)) {
            EXPECT_FALSE(history.contains(secret)) << "a secret in the log: " << secret.left(12).toStdString();
            EXPECT_FALSE(printed.contains(secret)) << "a secret on the console: " << secret.left(12).toStdString();
        }
    }

    support::LogCapture logs;
    support::ConsoleCapture console;
    bool consoleTaken = false;
    support::TestServices services;
    support::FakeCloud cloud{services.clock};
    // Answers at the hotspot address.
    support::FakeInstrument hotspot{QStringLiteral("T8L0301"), QStringLiteral("T8L")};
    NativeFileScript native;
    LightLook look;
    // Passwords and tokens the road used; none may show in the log or on the console.
    QStringList secrets;
    QPointer<client::ProjectDetailPage> detail;
    std::unique_ptr<shell::Pavonis3> root;
    std::unique_ptr<support::ToastLog> toasts;
};

}  // namespace e2e
