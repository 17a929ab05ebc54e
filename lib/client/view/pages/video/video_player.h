#pragma once

// The RTSP video player of one stream. A placeholder until its screen is built; it keeps the
// constructor the route table uses.

#include "client/view/components/placeholder_page.h"

namespace client {

class VideoPlayer final : public PlaceholderPage {
    Q_OBJECT
public:
    explicit VideoPlayer(QString streamUrl, QWidget* parent = nullptr)
        : PlaceholderPage(&l10n::AppL10n::liveVideo, parent), _streamUrl(std::move(streamUrl))
    {
    }

    [[nodiscard]] const QString& streamUrl() const { return _streamUrl; }

private:
    QString _streamUrl;
};

}  // namespace client
