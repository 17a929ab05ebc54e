/*
 * Brings posts from any thread to the port they are numbered for, through one registry guarded by
 * a mutex. A port registers itself when built and removes itself when destroyed. post() finds the
 * port and queues the call under the same lock, so the port cannot finish its destruction in
 * between; the receiver runs later from the event loop, without the lock.
 */
#include "native_bridge/native_receive_port.h"

#include <QMetaObject>

#include <mutex>
#include <unordered_map>

namespace bindings {
namespace {

struct PortRegistry {
    std::mutex mutex;
    std::unordered_map<std::int64_t, NativeReceivePort*> ports;
    std::int64_t nextId = 1;
};

// Never destroyed: the library's threads may still post while static objects go.
PortRegistry& registry()
{
    static auto* instance = new PortRegistry;
    return *instance;
}

QByteArray copied(const std::uint8_t* data, uintptr_t length)
{
    // Null data gives an empty array whatever the length says.
    if (!data)
        return {};
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

extern "C" void postToNativePort(std::int64_t port, const char* name, const std::uint8_t* message,
                                 uintptr_t messageLength, const std::uint8_t* binary, uintptr_t binaryLength)
{
    NativeReceivePort::post(port, QString::fromUtf8(name ? name : ""), copied(message, messageLength),
                            copied(binary, binaryLength));
}

}  // namespace

NativeReceivePort::NativeReceivePort(Receiver receiver, QObject* parent)
    : QObject(parent), _receiver(std::move(receiver))
{
    auto& ports = registry();
    std::lock_guard lock(ports.mutex);
    // Numbers are not reused: after port 1 closes the next is 2, so a late post to 1 cannot reach
    // it.
    _id = ports.nextId++;
    ports.ports.emplace(_id, this);
}

NativeReceivePort::~NativeReceivePort()
{
    // Once out of the registry no post can reach this object; what is already queued
    // goes with it as a QObject.
    auto& ports = registry();
    std::lock_guard lock(ports.mutex);
    ports.ports.erase(_id);
}

void NativeReceivePort::post(std::int64_t port, QString name, QByteArray message, QByteArray binary)
{
    auto& ports = registry();
    std::lock_guard lock(ports.mutex);
    const auto found = ports.ports.find(port);
    if (found == ports.ports.end())
        return;
    NativeReceivePort* receiver = found->second;
    // The port is also the context object, so Qt discards the queued call if the port is destroyed
    // first, and the bare pointer is not used.
    QMetaObject::invokeMethod(
        receiver,
        [receiver, name = std::move(name), message = std::move(message), binary = std::move(binary)] {
            receiver->_receiver(name, message, binary);
        },
        Qt::QueuedConnection);
}

WydataPost nativePostFunction()
{
    return &postToNativePort;
}

}  // namespace bindings
