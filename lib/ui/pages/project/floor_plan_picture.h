#pragma once

// A project's floor-plan picture, loaded through the App's one FloorPlanImageLoader:
// while it loads, a ring that fills with the bytes received (spinning without a
// total); when it fails, "Failed to load image"; without a link, the empty texts the
// owner set. Covers its box (cards) or fits inside it (the editor).

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace client {

class FloorPlanImageLoader;

class FloorPlanPicture final : public QWidget {
    Q_OBJECT
public:
    enum class Fill { cover, fit };
    enum class State { empty, loading, failed, shown };

    FloorPlanPicture(FloorPlanImageLoader& loader, Fill fill, QWidget* parent = nullptr);

    // Loads the plan's picture; a newer link (or none) wins over a load still running.
    void setLink(const std::optional<QString>& publicLink);
    void setEmptyTexts(QString title, QString hint = {});

    [[nodiscard]] State state() const { return _state; }
    [[nodiscard]] const QImage& image() const { return _image; }
    // The received fraction, none while the total is unknown.
    [[nodiscard]] std::optional<double> progress() const { return _progress; }

Q_SIGNALS:
    void stateChanged(State state);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _setState(State state);

    FloorPlanImageLoader& _loader;
    Fill _fill;
    State _state = State::empty;
    QImage _image;
    std::optional<double> _progress;
    std::optional<QString> _link;
    quint64 _generation = 0;
    QString _emptyTitle;
    QString _emptyHint;
};

}  // namespace client
