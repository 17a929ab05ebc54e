#pragma once

// A request body read while it is sent, for one too large to join into one buffer
// beside the text it is made of (a file's Base64 inside its JSON envelope).

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <functional>
#include <memory>

namespace client {

// Gives a fresh device at each send, so a retry or a redirect reads the body again
// from its start: open for reading, of known size() (the body's length). Called on
// the UI thread, where the device is read.
using BodySource = std::function<std::unique_ptr<QIODevice>()>;

// The pieces one after another, none copied: each device shares their bytes.
[[nodiscard]] BodySource piecesSource(QList<QByteArray> pieces);

// A read-only, random-access device over byte arrays read in order, never joined.
class PiecesDevice final : public QIODevice {
public:
    explicit PiecesDevice(QList<QByteArray> pieces);

    [[nodiscard]] bool isSequential() const override { return false; }
    [[nodiscard]] qint64 size() const override { return _size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QList<QByteArray> _pieces;
    QList<qint64> _starts;  // each piece's offset in the body
    qint64 _size = 0;
};

}  // namespace client
