#pragma once

// A URL launcher that records what it was asked and opened, and opens nothing.

#include "services/url_launcher.h"

#include <QList>

namespace support {

class FakeUrlLauncher final : public client::UrlLauncher {
public:
    [[nodiscard]] bool canLaunch(const QUrl& url) const override
    {
        asked.push_back(url);
        return accepts;
    }
    bool launch(const QUrl& url) override
    {
        launched.push_back(url);
        return opens;
    }

    bool accepts = true;  // what canLaunch() answers
    bool opens = true;    // what launch() answers
    mutable QList<QUrl> asked;
    QList<QUrl> launched;
};

}  // namespace support
