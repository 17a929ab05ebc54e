#pragma once

// The list frame both asset tabs share: a centred spinner while the first load runs,
// else a scroll list (pull to refresh, F5) holding either one grey line or the cards
// followed by "-- No more --", and the card pieces both tabs draw with.

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace client {

class Clock;
class PullToRefresh;
class Spinner;

inline const QColor kAssetBrand(0x18, 0x90, 0xff);
inline const QColor kAssetError(0xff, 0x4d, 0x4f);
inline const QColor kAssetSuccess(0x52, 0xc4, 0x1a);
inline const QColor kAssetGrey(0x99, 0x99, 0x99);

class AssetManageList final : public QWidget {
    Q_OBJECT
public:
    AssetManageList(std::function<QCoro::Task<>()> refresh, Clock& clock, QWidget* parent = nullptr);

    // The spinner alone (a load with nothing shown yet).
    void showLoading();
    // The cards, in order, then the footer; `emptyText` alone when there are none.
    void showCards(const QList<QWidget*>& cards, const QString& emptyText);

    [[nodiscard]] QWidget* body() const { return _body; }
    [[nodiscard]] QList<QWidget*> cards() const { return _cards; }
    [[nodiscard]] QLabel* emptyLabel() const { return _empty; }
    [[nodiscard]] QLabel* footer() const { return _footer; }
    [[nodiscard]] bool showsSpinner() const;
    [[nodiscard]] PullToRefresh* refresher() const { return _refresh; }

private:
    QStackedLayout* _stack;
    Spinner* _spinner;
    QScrollArea* _scroll;
    QWidget* _body;
    QVBoxLayout* _column;
    QLabel* _empty;
    QLabel* _footer;
    QList<QWidget*> _cards;
    PullToRefresh* _refresh;
};

// A white rounded card whose press outside its buttons emits `pressed` when given.
class AssetCard final : public QWidget {
    Q_OBJECT
public:
    explicit AssetCard(QWidget* parent = nullptr);
    [[nodiscard]] QVBoxLayout* column() const { return _column; }

Q_SIGNALS:
    void pressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* _column;
};

// A flat tappable text in `ink`.
[[nodiscard]] QPushButton* assetLink(const QString& text, const QColor& ink, QWidget* parent);
// A plain-text label (outside text), grey when `muted`.
[[nodiscard]] QLabel* assetText(const QString& text, QWidget* parent, bool muted = false);
// A thin line across the card.
[[nodiscard]] QWidget* assetDivider(QWidget* parent);
// A small rounded tag: `ink` text on the same colour at `tint` opacity.
[[nodiscard]] QLabel* assetTag(const QString& text, const QColor& ink, double tint, QWidget* parent);

}  // namespace client
