#pragma once

// Where the native library's posts arrive. nativePostFunction() is the post function
// handed to the library: any thread may call it; it copies the name and the bytes
// and queues them to the port's thread, where the receiver runs in posting order. A
// post to a port that is gone, or was never opened, is dropped, so the library may
// go on posting while the App quits.

#include "wydata.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

namespace bindings {

class NativeReceivePort final : public QObject {
    Q_OBJECT
public:
    // Absent parts arrive as empty arrays.
    using Receiver = std::function<void(const QString& name, const QByteArray& message, const QByteArray& binary)>;

    explicit NativeReceivePort(Receiver receiver, QObject* parent = nullptr);
    ~NativeReceivePort() override;

    // The number the library posts to.
    [[nodiscard]] std::int64_t id() const { return _id; }

    // Queues one post to the port of that number, from any thread; dropped when there
    // is no such port.
    static void post(std::int64_t port, QString name, QByteArray message, QByteArray binary);

private:
    Receiver _receiver;
    std::int64_t _id;
};

[[nodiscard]] WydataPost nativePostFunction();

}  // namespace bindings
