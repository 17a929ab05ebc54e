// The information card: its rows, copying the id, the QR code and renaming.

#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "store/wy_device_repository.h"
#include "support/await.h"
#include "support/fake_instrument.h"
#include "support/log_capture.h"
#include "support/screen_probe.h"
#include "support/test_services.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/device_info.h"
#include "ui/device_home/qr_code.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Shows the card in a window, wired to a real device holder whose calls go to a fake instrument.
// Tests press the card's buttons and work in the popup that opens, then compare the toast, the
// clipboard, or the calls the instrument received. Renaming runs asynchronously through the
// holder, so its outcome is awaited. The card is built from a copy of the attributes and keeps
// using the holder, which therefore has to outlive it.
class InfoCard : public testing::Test {
protected:
    InfoCard()
    {
        // Has to come before the first call, so that requests go to the fake instrument's address.
        services->instrument().rebase(instrument.baseUrl());
        window.resize(800, 600);
        new QVBoxLayout(&window);
        window.show();
    }
    ~InfoCard() override
    {
        // The card goes before the holder it works with is closed. Deleting through a null pointer
        // does nothing, so a test without a card is fine too.
        delete card;
        device.close();
        support::processEvents();
        (void)support::await(services->deviceRepository().listSavedDevices());
    }

    // Adding the card to the layout makes the window its parent. The card pointer follows the
    // widget and turns null if it is deleted.
    client::DeviceInfo& show(std::optional<client::WyDeviceAttribute> attribute)
    {
        card = new client::DeviceInfo(std::move(attribute), device, *services);
        window.layout()->addWidget(card);
        return *card;
    }
    [[nodiscard]] static client::WyDeviceAttribute named(const QString& id, const QString& name = {})
    {
        client::WyDeviceAttribute a;
        a.wyID = id;
        a.deviceName = name;
        return a;
    }
    [[nodiscard]] QString toast() const
    {
        return support::toastText(window);
    }
    [[nodiscard]] client::PopupWrap* popup() const
    {
        return support::shownPopup(window);
    }
    // The calls the instrument has received, which proves what was really sent and not just what
    // the card shows.
    [[nodiscard]] QList<support::RpcCall> renames() const
    {
        return instrument.rpcCalls(QStringLiteral("setDeviceName"));
    }
    // Types the name into the open rename dialog and confirms.
    void rename(const QString& text)
    {
        ASSERT_NE(popup(), nullptr);
        // setText replaces the whole content, including the name filled in beforehand.
        popup()->findChild<QLineEdit*>(QStringLiteral("renameInput"))->setText(text);
        popup()->confirmButton()->click();
    }

    support::LogCapture logs;
    support::TestServices services;
    support::FakeInstrument instrument;
    // Its initialiser reads the services, so it has to be declared after them.
    client::WyDeviceBloc device{QStringLiteral("WY0001"), QStringLiteral("127.0.0.1"), services->deviceRepository(),
                                services->instrument()};
    QWidget window;
    QPointer<client::DeviceInfo> card;
};

TEST_F(InfoCard, RowsShowTheAttributesAsReported)
{
    client::WyDeviceAttribute a = named(QStringLiteral("  A1B2  "), QStringLiteral("pier 4"));
    a.currentFwVersion = QStringLiteral("2.3.1");
    a.model = QStringLiteral("t8l");
    a.sim = QStringLiteral("8986");
    a.signalQuality = QStringLiteral("77");
    // The MCU version was not set and falls back to 0.0.0, and the id loses its outer spaces. The
    // signal appears here as the raw number, not as a grade.
    EXPECT_EQ(show(a).rowTexts(),
              (QStringList{"MCU Firmware Version：0.0.0", "Firmware Version：2.3.1", "Device Model：t8l",
                           "Device Name：pier 4", "Device ID：A1B2", "SIM Card：8986", "4G Signal：77"}));
}

TEST_F(InfoCard, ALongNameIsCutAndItsButtonsStayInSight)
{
    window.resize(360, 600);
    // The name has 216 characters, far wider than 360 pixels. If its label asked for the full
    // width, the layout would push the window wider.
    client::DeviceInfo& info = show(named(QStringLiteral("WY-1"), QStringLiteral("bridge-north-pier-").repeated(12)));
    support::processEvents();
    EXPECT_EQ(window.width(), 360) << "the card asks no more room than the window has";
    for (const char* name : {"deviceInfoEdit", "deviceInfoQr", "deviceInfoCopy"}) {
        auto* button = info.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        // Maps the right edge of the button into window coordinates; beyond 360 it would be cut
        // off.
        EXPECT_LE(button->mapTo(&window, QPoint(button->width(), 0)).x(), window.width()) << name;
    }
    // Rows are numbered from 1 in the object names, so row 4 is the name, which has index 3 in
    // rowTexts().
    auto* nameRow = info.findChild<QWidget*>(QStringLiteral("deviceInfoRow4"));
    ASSERT_NE(nameRow, nullptr);
    EXPECT_TRUE(nameRow->toolTip().contains(QStringLiteral("bridge-north-pier-"))) << "the whole name on hover";
}

TEST_F(InfoCard, WithoutAttributesTheIdShowsADash)
{
    // A missing name leaves its row blank, while a missing id shows a dash.
    const QStringList rows = show(std::nullopt).rowTexts();
    EXPECT_EQ(rows.at(3), QStringLiteral("Device Name："));
    EXPECT_EQ(rows.at(4), QStringLiteral("Device ID：-"));
}

TEST_F(InfoCard, CopiesAndEncodesTheTrimmedId)
{
    show(named(QStringLiteral("  A1B2  ")));
    card->copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("A1B2"));
    EXPECT_EQ(toast(), QStringLiteral("Copied successfully"));
    card->qrButton()->click();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->titleLabel()->text(), QStringLiteral("Device ID"));
    EXPECT_EQ(popup()->findChild<QLabel*>(QStringLiteral("deviceIdQrText"))->text(), QStringLiteral("A1B2"));
    const QLabel* code = popup()->findChild<QLabel*>(QStringLiteral("deviceIdQr"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->pixmap().size(), QSize(180, 180));
    popup()->findChild<QPushButton*>(QStringLiteral("deviceIdQrClose"))->click();
    EXPECT_TRUE(support::waitUntil([&] { return popup() == nullptr; }));
}

TEST_F(InfoCard, BlankIdRefusesCopyAndQr)
{
    // A known text is placed first, so the later check can show that the refused copy left the
    // clipboard alone.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The id consists of spaces, so it is empty after trimming and is treated like a missing one.
    show(named(QStringLiteral("   ")));
    EXPECT_EQ(card->rowTexts().at(4), QStringLiteral("Device ID：-"));
    card->copyButton()->click();
    EXPECT_EQ(toast(), QStringLiteral("Device ID/Serial Number cannot be empty"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    card->qrButton()->click();
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(InfoCard, QrCodeIsVersionOneForAShortIdWithItsFinderPatterns)
{
    const auto matrix = client::encodeQr(QStringLiteral("A1B2"));
    ASSERT_TRUE(matrix.has_value());
    // The smallest QR code, version 1, has 21 modules on a side, numbered 0 to 20.
    EXPECT_EQ(matrix->size, 21);
    // Three of these points are the outer corners of the finder patterns. The fourth, (6, 6), is
    // the inner corner of the top-left pattern, which covers modules 0 to 6.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{20, 0}, std::pair{0, 20}, std::pair{6, 6}}) {
        EXPECT_TRUE(matrix->at(x, y)) << x << "," << y;
    }
    EXPECT_FALSE(matrix->at(7, 7)) << "the separator around a finder pattern is light";
    const QImage image = client::qrImage(QStringLiteral("A1B2"), 180, 8);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "the margin";
    // With a margin of 8 pixels, pixel 10 lies 2 pixels inside the code. About 164 pixels are
    // shared by 21 modules, nearly 8 each, so this is still the first, dark module.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black)) << "the top-left finder";
}

TEST_F(InfoCard, RenameSendsTheTrimmedNameThenReloads)
{
    show(named(QStringLiteral("WY0001"), QStringLiteral("pier")));
    card->editButton()->click();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->findChild<QLineEdit*>(QStringLiteral("renameInput"))->text(), QStringLiteral("pier"));
    rename(QStringLiteral("  Hall 3  "));
    ASSERT_TRUE(support::waitUntil([&] { return popup() == nullptr; }));
    ASSERT_EQ(renames().size(), 1);
    // The whole parameter object is compared, so the name must arrive without its spaces and
    // nothing else may be sent along.
    EXPECT_EQ(renames().first().params, (client::Json{{"deviceName", "Hall 3"}}));
    EXPECT_EQ(toast(), QStringLiteral("successful"));
    EXPECT_TRUE(support::waitUntil([&] { return !instrument.rpcCalls(QStringLiteral("getAttribute")).isEmpty(); }))
        << "the holder reloads the attributes";
}

TEST_F(InfoCard, RenameRefusesEmptyAndSkipsTheSameName)
{
    show(named(QStringLiteral("WY0001"), QStringLiteral("pier")));
    card->editButton()->click();
    // Spaces count as empty after trimming. The dialog has to stay open, because the next rename()
    // types into the same one.
    rename(QStringLiteral("   "));
    EXPECT_EQ(toast(), QStringLiteral("Device name cannot be empty"));
    ASSERT_NE(popup(), nullptr) << "the dialog stays";
    // Trimmed, this equals the current name, so the dialog closes as if done but sends nothing.
    // The short wait afterwards gives a wrong request time to show up.
    rename(QStringLiteral(" pier "));
    EXPECT_TRUE(support::waitUntil([&] { return popup() == nullptr; }));
    support::spinFor(50);
    EXPECT_TRUE(renames().isEmpty());
}

TEST_F(InfoCard, RenameWithoutAttributesStartsEmpty)
{
    show(std::nullopt);
    card->editButton()->click();
    ASSERT_NE(popup(), nullptr);
    EXPECT_TRUE(popup()->findChild<QLineEdit*>(QStringLiteral("renameInput"))->text().isEmpty());
    // With no known name to compare against, the new one is sent.
    rename(QStringLiteral("x"));
    ASSERT_TRUE(support::waitUntil([&] { return renames().size() == 1; }));
}

TEST_F(InfoCard, FailedRenameKeepsTheDialogAndLogs)
{
    // The connection is dropped without a reply, so the rename fails in transport and not through
    // an answer from the instrument.
    instrument.onRpc(QStringLiteral("setDeviceName"), support::FakeResponse::drop());
    show(named(QStringLiteral("WY0001"), QStringLiteral("pier")));
    card->editButton()->click();
    rename(QStringLiteral("Hall 3"));
    // Just the prefix is compared, since the rest is the error's own text. That full text is then
    // looked up in the log.
    ASSERT_TRUE(support::waitUntil([&] { return toast().startsWith(QStringLiteral("failed:")); }));
    ASSERT_NE(popup(), nullptr);
    // The typed name is still in the field, so the user can try again without entering it anew.
    EXPECT_EQ(popup()->findChild<QLineEdit*>(QStringLiteral("renameInput"))->text(), QStringLiteral("Hall 3"));
    EXPECT_TRUE(logs.contains(toast()));
    EXPECT_TRUE(instrument.rpcCalls(QStringLiteral("getAttribute")).isEmpty()) << "no reload after a failure";
}

}  // namespace
