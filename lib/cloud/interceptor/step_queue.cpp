#include "cloud/interceptor/step_queue.h"

#include <QMetaObject>

namespace cloud {

void StepQueue::_handOn()
{
    if (_waiting.empty()) {
        _busy = false;
        return;
    }
    // Stays busy: the turn passes straight to the first waiter.
    const auto next = _waiting.front();
    _waiting.pop_front();
    QMetaObject::invokeMethod(&_context, [next] { next.resume(); }, Qt::QueuedConnection);
}

}  // namespace cloud
