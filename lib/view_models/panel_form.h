#pragma once

// What the fill-light, watermark and battery forms share: a working copy that
// announces each change, and whether a save is running. UI thread only.

#include <QObject>

#include <utility>

namespace client {

class PanelForm : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool saving() const { return _saving; }

Q_SIGNALS:
    // The working copy or the saving state changed.
    void changed();

protected:
    template <typename T>
    void _set(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        Q_EMIT changed();
    }
    void _setSaving(bool saving)
    {
        _saving = saving;
        Q_EMIT changed();
    }

private:
    bool _saving = false;
};

}  // namespace client
