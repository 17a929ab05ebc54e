/*
 * Gives the tests a view-model whose inputs they control and whose signals they can read back. A
 * test usually prepares the holder, calls make(), then pushes pictures or acts on the model and
 * compares images, cameraChanges, the holder's state or the log. Effects of pushed messages may
 * arrive later, so they are waited for. The two lists are declared after vm and would be destroyed
 * before it, which is why TearDown drops vm first.
 */
#pragma once

// A view-model over real holders: the instrument holder of "WY0001" on temporary
// roots, a live stream the test pushes picture messages into, the RPC client over a
// FakeInstrument, the shared picture writer and a fake clock.

#include "instrument/live/web_socket_message_stream.h"
#include "repository/store_fixture.h"
#include "services/picture_file_writer.h"
#include "state/wy_device_bloc.h"
#include "support/jpeg.h"
#include "view_models/roi_image_view_model.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <memory>

using support::jpeg;

class RoiImageTest : public StoreTest {
protected:
    static constexpr const char* kDevice = "WY0001";

    // Pending writes and attribute caching end before the files and the fakes go.
    void TearDown() override
    {
        vm.reset();
        // Replies a test left held are let go after the model is gone, so their requests can end
        // while the fakes still exist.
        instrument.http().releaseHeld();
        (void)support::await(database.database().query(QStringLiteral("SELECT 1")));
        support::spinFor(20);
    }

    // Over `messages` when given, else over the test's own stream.
    client::RoiImageViewModel& make(client::RoiFamily family, client::WebSocketMessageStream* messages = nullptr)
    {
        // A second make() replaces the model and invalidates the earlier reference, but the
        // recorded lists keep their entries.
        vm = std::make_unique<client::RoiImageViewModel>(
            family, client::RoiImageViewModel::Links{messages ? *messages : stream, device, api, writer, clock});
        // Connected after construction, so signals emitted by the constructor are not recorded.
        QObject::connect(vm.get(), &client::RoiImageViewModel::imageAdded,
                         [this](const client::ImageData& image) { images.append(image); });
        QObject::connect(vm.get(), &client::RoiImageViewModel::cameraChanged,
                         [this](qint64 camera) { cameraChanges.append(camera); });
        return *vm;
    }

    void setModel(const QString& model)
    {
        client::WyDeviceAttribute a;
        a.model = model;
        a.wyID = QString::fromLatin1(kDevice);
        device.add(client::UpdateDeviceAttributes{a});
        // Waits for the first attributes only: on a second call they are already present and this
        // returns at once, perhaps with the old model.
        ASSERT_TRUE(support::waitUntil([&] { return device.state().deviceAttribute.has_value(); }));
    }

    void push(const QByteArray& bytes, int camera) { pushText(QString::fromLatin1(bytes.toBase64()), camera); }
    void pushText(const QString& base64, int camera) { stream.add(client::ImageDataMessage{base64, camera}); }

    [[nodiscard]] QString pathFor(qint64 camera, qint64 ms) const { return writer.picturePath(kDevice, camera, ms); }
    [[nodiscard]] QString cameraFolder(qint64 camera) const { return paths.getCameraImagePath(kDevice, camera); }
    [[nodiscard]] static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    [[nodiscard]] QString reportedPicture(qint64 camera) const
    {
        const auto& pictures = device.state().cameraPicture;
        const auto it = pictures.find(camera);
        return it == pictures.end() ? QString() : it->second;
    }
    // Needs a make() before it, since vm is dereferenced; a camera without history counts as 0.
    [[nodiscard]] qsizetype historyOf(qint64 camera) const
    {
        const auto it = vm->history().find(camera);
        return it == vm->history().end() ? 0 : it->second.size();
    }

    client::WyDeviceBloc device{QString::fromLatin1(kDevice), QStringLiteral("127.0.0.1"), repository, api};
    client::WebSocketMessageStream stream;
    client::PictureFileWriter writer{paths};
    std::unique_ptr<client::RoiImageViewModel> vm;
    QList<client::ImageData> images;
    QList<qint64> cameraChanges;
};
