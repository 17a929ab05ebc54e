#pragma once

// Every toast shown over a window, oldest first, also those a newer one replaced.

#include "ui/components/toast.h"

#include <QChildEvent>
#include <QEvent>
#include <QStringList>
#include <QWidget>

namespace support {

class ToastLog final : public QObject {
public:
    explicit ToastLog(QWidget* window) : _window(window) { window->installEventFilter(this); }

    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A toast is half built when added; its text is there once it shows.
        if (watched == _window && event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Show) {
            if (auto* toast = qobject_cast<client::Toast*>(watched))
                texts << toast->text();
        }
        return false;
    }

private:
    QWidget* _window;
};

}  // namespace support
