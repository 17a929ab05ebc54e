// The discovery page's widgets: the app bar, the layers of the body and the grid.

#include "ui/discovery/device_discovery_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/tween_wifi_icon.h"
#include "ui/discovery/device_grid.h"
#include "ui/discovery/device_item.h"
#include "ui/discovery/device_search.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kBarHeight = 56;
constexpr int kFabSize = 56;
const QColor kGrey{0x9E, 0x9E, 0x9E};

QToolButton* barButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    return button;
}

QLabel* centredIcon(QWidget* parent, Glyph icon, int side)
{
    auto* label = new QLabel(parent);
    label->setPixmap(glyphPixmap(icon, side, kGrey));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

void DeviceDiscoveryPage::_buildBar()
{
    _bar = new QWidget(this);
    _bar->setObjectName(QStringLiteral("discoveryBar"));
    _bar->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(_bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    const QColor ink = palette().color(QPalette::ButtonText);
    _back = barButton(_bar, "discoveryBack");
    _back->setIcon(glyphIcon(Glyph::back, 24, ink));
    row->addWidget(_back);
    _title = new QLabel(_bar);
    _title->setObjectName(QStringLiteral("discoveryTitle"));
    QFont titleFont = _title->font();
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    row->addWidget(_title, 1);
    _search = new QLineEdit(_bar);
    _search->setObjectName(QStringLiteral("discoverySearchField"));
    _search->setFrame(false);
    _search->installEventFilter(this);
    row->addWidget(_search, 1);
    _clear = barButton(_bar, "discoveryClear");
    _clear->setIcon(glyphIcon(Glyph::close, 20, ink));
    row->addWidget(_clear);
    _searchButton = barButton(_bar, "discoverySearch");
    _searchButton->setIcon(glyphIcon(Glyph::search, 24, ink));
    row->addWidget(_searchButton);
    _scanButton = barButton(_bar, "discoveryScan");
    _scanAnimation = new TweenWifiIcon(_services.clock(), _scanButton);
    _scanAnimation->setAttribute(Qt::WA_TransparentForMouseEvents);
    _scanAnimation->setGeometry(8, 8, 24, 24);
    row->addWidget(_scanButton);
    _addButton = barButton(_bar, "discoveryAddTop");
    _addButton->setIcon(glyphIcon(Glyph::plus, 24, ink));
    row->addWidget(_addButton);

    connect(_back, &QToolButton::clicked, this, [this] { setSearchMode(false); });
    connect(_searchButton, &QToolButton::clicked, this, [this] { setSearchMode(true); });
    connect(_clear, &QToolButton::clicked, this, [this] { _search->clear(); });
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _searchText = text;
        _rebuild();
    });
    connect(_scanButton, &QToolButton::clicked, this, &DeviceDiscoveryPage::toggleScan);
    connect(_addButton, &QToolButton::clicked, this, &DeviceDiscoveryPage::addDevice);
}

void DeviceDiscoveryPage::_buildBody()
{
    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("discoveryBody"));
    _body->installEventFilter(this);

    _noMatch = new QWidget(_body);
    _noMatch->setObjectName(QStringLiteral("discoveryNoMatch"));
    auto* noMatch = new QVBoxLayout(_noMatch);
    noMatch->addStretch(1);
    noMatch->addWidget(centredIcon(_noMatch, Glyph::searchOff, 64));
    _noMatchText = new QLabel(_noMatch);
    _noMatchText->setObjectName(QStringLiteral("discoveryNoMatchText"));
    _noMatchText->setAlignment(Qt::AlignCenter);
    noMatch->addWidget(_noMatchText);
    noMatch->addStretch(1);

    _empty = new QWidget(_body);
    _empty->setObjectName(QStringLiteral("discoveryEmpty"));
    auto* empty = new QVBoxLayout(_empty);
    empty->setSpacing(10);
    empty->addStretch(1);
    empty->addWidget(centredIcon(_empty, Glyph::devices, 60));
    _emptyTitle = new QLabel(_empty);
    _emptyTitle->setObjectName(QStringLiteral("discoveryEmptyTitle"));
    _emptyTitle->setAlignment(Qt::AlignCenter);
    empty->addWidget(_emptyTitle);
    _emptyStatus = new QLabel(_empty);
    _emptyStatus->setObjectName(QStringLiteral("discoveryEmptyStatus"));
    _emptyStatus->setAlignment(Qt::AlignCenter);
    empty->addWidget(_emptyStatus);
    _emptyButtons = new QWidget(_empty);
    auto* buttons = new QHBoxLayout(_emptyButtons);
    buttons->addStretch(1);
    _emptyStart = new QPushButton(_emptyButtons);
    _emptyStart->setObjectName(QStringLiteral("discoveryEmptyStart"));
    _emptyStart->setDefault(true);
    _emptyStart->setStyleSheet(QStringLiteral("QPushButton { background: palette(highlight); color: white; border: none;"
                                              " border-radius: 6px; padding: 8px 18px; }"));
    buttons->addWidget(_emptyStart);
    _emptyAdd = new QPushButton(_emptyButtons);
    _emptyAdd->setObjectName(QStringLiteral("discoveryEmptyAdd"));
    _emptyAdd->setStyleSheet(QStringLiteral("QPushButton { color: palette(highlight); border: 1px solid palette(highlight);"
                                            " border-radius: 6px; padding: 8px 18px; background: transparent; }"));
    buttons->addWidget(_emptyAdd);
    buttons->addStretch(1);
    empty->addWidget(_emptyButtons);
    empty->addStretch(1);
    connect(_emptyStart, &QPushButton::clicked, this, [this] {
        launch(_startDiscoveryFromButton(), QStringLiteral("DeviceDiscoveryPage._startDiscoveryFromButton"));
    });
    connect(_emptyAdd, &QPushButton::clicked, this, &DeviceDiscoveryPage::addDevice);

    _scroll = new QScrollArea(_body);
    _scroll->setObjectName(QStringLiteral("discoveryList"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(_scroll);
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    _progress = new QProgressBar(content);
    _progress->setObjectName(QStringLiteral("discoveryProgress"));
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(4);
    list->addWidget(_progress);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 0);
    _count = new QLabel(content);
    _count->setObjectName(QStringLiteral("discoveryCount"));
    header->addWidget(_count);
    header->addStretch(1);
    _scanningText = new QLabel(content);
    _scanningText->setObjectName(QStringLiteral("discoveryScanningText"));
    _scanningText->setStyleSheet(QStringLiteral("color: %1;").arg(palette().color(QPalette::Highlight).name()));
    header->addWidget(_scanningText);
    list->addLayout(header);
    _grid = new DeviceGrid(content);
    list->addWidget(_grid);
    list->addSpacing(128);
    list->addStretch(1);
    _scroll->setWidget(content);

    _fab = new QToolButton(this);
    _fab->setObjectName(QStringLiteral("discoveryFab"));
    _fab->setFixedSize(kFabSize, kFabSize);
    _fab->setIconSize(QSize(28, 28));
    _fab->setIcon(glyphIcon(Glyph::plus, 28, Qt::white));
    _fab->setStyleSheet(QStringLiteral("QToolButton#discoveryFab { background: %1; border-radius: 16px; }")
                            .arg(palette().color(QPalette::Highlight).name()));
    connect(_fab, &QToolButton::clicked, this, &DeviceDiscoveryPage::addDevice);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_bar);
    layout->addWidget(_body, 1);
}

void DeviceDiscoveryPage::_retranslate()
{
    const auto& texts = l10n::AppL10n::of();
    _back->setToolTip(texts.discoveryBack());
    _title->setText(texts.devicesDiscover());
    _search->setPlaceholderText(texts.discoverySearchHint());
    _clear->setToolTip(texts.discoveryClear());
    _searchButton->setToolTip(texts.discoverySearch());
    _addButton->setToolTip(texts.discoveryAdd());
    _fab->setToolTip(texts.discoveryAdd());
    _noMatchText->setText(texts.discoveryNoMatch());
    _emptyTitle->setText(texts.discoveryNoDevice());
    _emptyStart->setText(texts.discoveryStartScan());
    _emptyAdd->setText(texts.discoveryAdd());
    _scanningText->setText(texts.discoveryScanning());
    _rebuild();
}

void DeviceDiscoveryPage::setSearchMode(bool on)
{
    _searchMode = on;
    if (!on)
        _search->clear();
    _rebuild();
    if (on)
        _search->setFocus();
}

bool DeviceDiscoveryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _body && event->type() == QEvent::Resize)
        _placeLayers();
    // The back key leaves the search, not the page.
    if (watched == _search && event->type() == QEvent::KeyPress && _searchMode) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Back) {
            setSearchMode(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<DiscoveredDevice> DeviceDiscoveryPage::filteredDevices() const
{
    return filterDevices(_devices, _searchText);
}

QList<DeviceItem*> DeviceDiscoveryPage::cards() const
{
    QList<DeviceItem*> out;
    for (QWidget* tile : _grid->tiles())
        out << static_cast<DeviceItem*>(tile);
    return out;
}

void DeviceDiscoveryPage::_rebuild()
{
    const auto& texts = l10n::AppL10n::of();
    _back->setVisible(_searchMode);
    _title->setVisible(!_searchMode);
    _search->setVisible(_searchMode);
    _clear->setVisible(_searchMode && !_searchText.isEmpty());
    _searchButton->setVisible(!_searchMode);
    _scanButton->setVisible(!_searchMode);
    _addButton->setVisible(!_searchMode);
    _scanButton->setToolTip(_scanning ? texts.discoveryStopScan() : texts.discoveryStartScan());
    _scanButton->setIcon(_scanning ? QIcon()
                                   : glyphIcon(Glyph::wifiOff, 24, palette().color(QPalette::ButtonText)));
    _scanAnimation->setVisible(_scanning);

    const QList<DiscoveredDevice> shown = filteredDevices();
    const bool noMatch = !_searchText.isEmpty() && shown.isEmpty();
    const bool buttonsShown = !_scanning && _devices.isEmpty();
    _noMatch->setVisible(noMatch);
    _empty->setVisible(!noMatch && (_devices.isEmpty() || _scanning));
    _emptyTitle->setVisible(_devices.isEmpty());
    _emptyStatus->setText(_scanning ? texts.discoveryScanning() : texts.discoveryIdle());
    _emptyButtons->setVisible(buttonsShown);
    _scroll->setVisible(!noMatch);
    // The empty panel's buttons lie under the list area.
    _scroll->setAttribute(Qt::WA_TransparentForMouseEvents, buttonsShown);
    _scroll->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, buttonsShown);
    _progress->setVisible(_scanning);
    // Only English bends here; the other languages' forms read right for any count.
    _count->setText(shown.size() == 1 ? texts.discoveryFoundOne()
                                      : texts.discoveryFoundCount(static_cast<int>(shown.size())));
    _scanningText->setVisible(_scanning);
    _syncCards(noMatch ? QList<DiscoveredDevice>() : shown);
    _placeLayers();
}

void DeviceDiscoveryPage::_syncCards(const QList<DiscoveredDevice>& shown)
{
    QList<QWidget*> tiles;
    QSet<QString> kept;
    for (const DiscoveredDevice& device : shown) {
        if (kept.contains(device.id))
            continue;
        kept.insert(device.id);
        DeviceItem* card = _cards.value(device.id);
        if (!card) {
            card = new DeviceItem(device, _actionsFor(device.id), _services, _repository, _grid);
            _cards.insert(device.id, card);
        } else {
            card->setDevice(device);
            card->setActions(_actionsFor(device.id));
        }
        tiles << card;
    }
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = _cards.erase(it);
    }
    _grid->setTiles(tiles);
}

void DeviceDiscoveryPage::_placeLayers()
{
    const QRect area = _body->rect();
    _noMatch->setGeometry(area);
    _empty->setGeometry(area);
    _scroll->setGeometry(area);
    _scroll->raise();
    const QPoint corner = _body->geometry().bottomRight();
    _fab->move(corner.x() - kFabSize - 16, corner.y() - kFabSize - 16);
    _fab->raise();
}

void DeviceDiscoveryPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placeLayers();
}

void DeviceDiscoveryPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && _title)
        _retranslate();
    QWidget::changeEvent(event);
}

}  // namespace client
