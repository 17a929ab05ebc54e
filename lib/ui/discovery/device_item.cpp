/*
 * Draws one instrument as a card and fills it in from coroutines: a repeated network probe, a
 * cloud check and a read of the saved focal lengths. Each result goes into a member, and _refresh
 * then redraws the card from the members. The probe loop and the cloud check each carry a
 * generation number, and a result whose number is no longer the newest is dropped. Deleting asks
 * in a popup first, then removes the data on a worker thread in a task that doesn't depend on the
 * card.
 */
#include "ui/discovery/device_item.h"

#include "base/app_paths.h"
#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "base/net/http_transport.h"
#include "base/user_text.h"
#include "cloud/model/entity_id.h"
#include "cloud/service/attribute_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/device_discovery/attribute_probe.h"
#include "services/tb_client_service.h"
#include "store/wy_device_repository.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/text_block.h"
#include "ui/components/toast.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace client {
namespace {

const QColor kSuccess{0x4C, 0xAF, 0x50};
const QColor kError{0xF4, 0x43, 0x36};
const QColor kSecondary{0x75, 0x75, 0x75};
const QColor kOutline{0x9E, 0x9E, 0x9E};
constexpr int kTagCorner = 150;  // the title keeps this clear of the tags

// Takes the getter rather than a finished text, so the string is looked up in the language current
// at the time of the call.
QString l10nText(QString (l10n::AppL10n::*member)() const)
{
    return (l10n::AppL10n::of().*member)();
}

// The model on the id's colour, its size by its length, shrunk to fit.
class ModelBadge final : public QWidget {
public:
    explicit ModelBadge(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("deviceBadge"));
        setFixedSize(DeviceItem::kBadgeSize, DeviceItem::kBadgeSize);
    }

    void set(const QColor& color, const QString& model)
    {
        _color = color;
        _model = model;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawRoundedRect(rect(), 8, 8);
        QFont font = this->font();
        font.setWeight(QFont::DemiBold);
        // Up to 4 characters start at 16 pt, longer models at 12 pt. The loop then takes off a
        // point at a time until the text fits 42 px (48 less 6), and stops at 6 pt even if it is
        // still too wide.
        font.setPointSize(_model.size() <= 4 ? 16 : 12);
        const int room = width() - 6;
        while (font.pointSize() > 6 && QFontMetrics(font).horizontalAdvance(_model) > room)
            font.setPointSize(font.pointSize() - 1);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, _model);
    }

private:
    QColor _color;
    QString _model;
};

// A green tag that starts hidden. It belongs to no layout: _refresh decides whether it shows and
// where it sits. The single arg call fills both %1 places, the text colour and the border.
QLabel* newTag(QWidget* parent, const char* name)
{
    auto* tag = new QLabel(parent);
    tag->setObjectName(QLatin1String(name));
    tag->setTextFormat(Qt::PlainText);
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(76, 175, 80, 30); border: 1px solid %1;"
                                      " border-radius: 4px; padding: 1px 6px; }")
                           .arg(kSuccess.name()));
    tag->hide();
    return tag;
}

QToolButton* newButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The card's title: at most two lines of its width, cut with an ellipsis.
class TitleLabel final : public QLabel {
public:
    explicit TitleLabel(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("deviceTitle"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont bold = font();
        bold.setBold(true);
        bold.setPointSize(16);
        setFont(bold);
        // The height is that of two lines even for a short name, so the rows below the title start
        // at the same place on each card.
        setFixedHeight(2 * QFontMetrics(bold).lineSpacing() + 2);
        // Ignored makes the layout disregard the text's own width; otherwise a long name could
        // widen the card instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    void setFullText(const QString& text)
    {
        _full = text;
        setToolTip(text);
        _fit();
    }
    [[nodiscard]] const QString& fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        _fit();
    }

private:
    // Always cuts from _full, not from the text on show, so a wider card brings back words that a
    // narrower one had dropped. Setting the text only when it differs avoids needless layout
    // passes, which could lead back here through resizeEvent.
    void _fit()
    {
        const QString shown = elideLines(_full, font(), contentsRect().width(), 2);
        if (shown != text())
            setText(shown);
    }

    QString _full;
};

// data.client.deviceId of an "/api/attribute" answer; none when it has no such text.
std::optional<QString> answeredId(const Json& body)
{
    // Each level is checked before the next is read, so an answer of another shape gives none
    // instead of an error. {"data":{"client":{"deviceId":"A1"}}} gives "A1", while a deviceId that
    // is the number 7 gives none.
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        return std::nullopt;
    const auto clientPart = data->find("client");
    if (clientPart == data->end() || !clientPart->is_object())
        return std::nullopt;
    const auto id = clientPart->find("deviceId");
    if (id == clientPart->end() || !id->is_string())
        return std::nullopt;
    return QString::fromStdString(id->get<std::string>());
}

}  // namespace

// confirmDelete asks this before it hands the id on for folder removal: a separator or a dot name
// could lead to a folder other than the instrument's own.
bool isPlainFolderName(const QString& id)
{
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'))
        && id != QStringLiteral(".") && id != QStringLiteral("..");
}

QColor badgeColor(const QString& id)
{
    // A digest depends on the bytes of the id alone, whereas Qt's qHash may be seeded differently
    // in each process. SHA-1 gives 20 bytes for any input, so the three read below exist even for
    // an empty id.
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1);
    // QByteArray holds char, which may be signed: without the cast a byte such as 0xF4 could
    // become negative, which is no valid colour component.
    const auto byte = [&](int i) { return static_cast<quint8>(digest.at(i)); };
    return QColor(byte(0), byte(1), byte(2));
}

// The order matters: _build creates the widgets that _retranslate and _refresh write to, and the
// first _refresh gives the card its look before any result has arrived. The three tasks start
// last, when the members they use are ready.
DeviceItem::DeviceItem(DiscoveredDevice device, DeviceItemActions actions, AppServices& services,
                       WyDeviceRepository& repository, QWidget* parent)
    : QFrame(parent),
      _device(std::move(device)),
      _actions(std::move(actions)),
      _services(services),
      _repository(repository)
{
    setObjectName(QStringLiteral("deviceItem"));
    setCursor(Qt::PointingHandCursor);
    _build();
    _retranslate();
    _refresh();
    _startConnectivityLoop();
    launch(_checkOnline(++_onlineGeneration), QStringLiteral("DeviceItem._checkOnline"));
    launch(_loadFocalLengths(), QStringLiteral("DeviceItem._loadFocalLengths"));
}

DeviceItem::~DeviceItem()
{
    ++_loopGeneration;
}

// Creates the widgets once; texts, icons that depend on state and visibility are left to
// _retranslate and _refresh. Later code reaches the widgets through the member pointers without
// null checks, so each of them has to be set here.
void DeviceItem::_build()
{
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("QFrame#deviceItem { border: 1px solid palette(mid); border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 10, 6);
    layout->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    _badge = new ModelBadge(this);
    header->addWidget(_badge, 0, Qt::AlignTop);
    _title = new TitleLabel(this);
    header->addWidget(_title, 1);
    // Leaves 110 px free at the right of the title, where _refresh puts the tags by hand.
    header->addSpacing(kTagCorner - 40);
    layout->addLayout(header);

    _idLine = new QLabel(this);
    _idLine->setObjectName(QStringLiteral("deviceIdLine"));
    _idLine->setTextFormat(Qt::PlainText);
    _idLine->setWordWrap(true);
    _idLine->setStyleSheet(QStringLiteral("color: %1;").arg(kSecondary.name()));
    layout->addWidget(_idLine);
    _focalLine = new QLabel(this);
    _focalLine->setObjectName(QStringLiteral("deviceFocalLine"));
    _focalLine->setTextFormat(Qt::PlainText);
    _focalLine->setStyleSheet(QStringLiteral("color: %1;").arg(kSecondary.name()));
    layout->addWidget(_focalLine);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addStretch(1);
    _pin = newButton(this, "devicePin");
    _edit = newButton(this, "deviceEdit");
    _delete = newButton(this, "deviceDelete");
    _edit->setIcon(glyphIcon(Glyph::pencil, 20, kSecondary));
    _delete->setIcon(glyphIcon(Glyph::trash, 20, kError));
    buttons->addWidget(_pin);
    buttons->addWidget(_edit);
    buttons->addWidget(_delete);
    layout->addLayout(buttons);
    // The handler looks at _actions when the click comes, so setActions needs no new connection.
    // Calling an empty std::function would throw, hence the check.
    connect(_pin, &QToolButton::clicked, this, [this] {
        if (_actions.onTogglePin)
            _actions.onTogglePin();
    });
    connect(_edit, &QToolButton::clicked, this, [this] {
        if (_actions.onEdit)
            _actions.onEdit();
    });
    connect(_delete, &QToolButton::clicked, this, &DeviceItem::confirmDelete);

    // Children of the card but in no layout, so that showing or hiding one doesn't move the other
    // rows.
    _availableTag = newTag(this, "deviceAvailableTag");
    _onlineTag = newTag(this, "deviceOnlineTag");
}

QString DeviceItem::displayName() const
{
    return _device.name && !_device.name->isEmpty() ? *_device.name : _device.id;
}

// Lengths 8 and 16 become "8mm 16mm", which is then put into the translated sentence. With none
// loaded the line stays empty, without a bare caption.
QString DeviceItem::focalLengthText() const
{
    if (_focalLengths.isEmpty())
        return {};
    QStringList lengths;
    for (const qint64 length : _focalLengths)
        lengths << QString::number(length) + QStringLiteral("mm");
    return l10n::AppL10n::of().discoveryFocalLength(lengths.join(QLatin1Char(' ')));
}

void DeviceItem::setDevice(DiscoveredDevice device)
{
    // The old record is kept for the comparisons below, while _device already holds the new one
    // when the restarted tasks read it.
    const DiscoveredDevice before = std::exchange(_device, std::move(device));
    if (before.ipAddress != _device.ipAddress || before.port != _device.port || before.id != _device.id) {
        // What was learnt at the old address says nothing about the new one, so the tag goes until
        // a probe succeeds there.
        _reachable = false;
        _startConnectivityLoop();
    }
    if (before.entityUuid != _device.entityUuid) {
        _online = false;
        // The raised number also makes a check still under way for the old cloud id drop its
        // answer.
        launch(_checkOnline(++_onlineGeneration), QStringLiteral("DeviceItem._checkOnline"));
    }
    _refresh();
}

void DeviceItem::setActions(DeviceItemActions actions)
{
    _actions = std::move(actions);
    // Repeats the edit button rule of _refresh, so that a change of actions shows at once without
    // a full redraw.
    _edit->setVisible(static_cast<bool>(_actions.onEdit));
}

void DeviceItem::_retranslate()
{
    _availableTag->setText(l10nText(&l10n::AppL10n::discoveryAvailable));
    _onlineTag->setText(l10nText(&l10n::AppL10n::discoveryOnline));
    _pin->setToolTip(l10nText(&l10n::AppL10n::discoveryPin));
    _edit->setToolTip(l10nText(&l10n::AppL10n::discoveryEdit));
    _delete->setToolTip(l10nText(&l10n::AppL10n::discoveryDelete));
    _focalLine->setText(focalLengthText());
}

// Brings every part of the card that depends on the record or on a result in line with the
// members. It may be called at any time after _build and as often as needed; whoever changes
// _device, _reachable, _online or _focalLengths calls it afterwards.
void DeviceItem::_refresh()
{
    // The members have the base types because both classes are local to this file; the casts hold
    // as _build creates exactly these classes.
    static_cast<ModelBadge*>(_badge)->set(badgeColor(_device.id), _device.model.value_or(QString()));
    static_cast<TitleLabel*>(_title)->setFullText(displayName());
    _idLine->setText(QStringLiteral("ID: ") + _device.id);
    _focalLine->setText(focalLengthText());
    _pin->setIcon(_device.pinTime ? glyphIcon(Glyph::pinFilled, 20, palette().color(QPalette::Highlight))
                                  : glyphIcon(Glyph::pinOutlined, 20, kOutline));
    _edit->setVisible(static_cast<bool>(_actions.onEdit));
    _availableTag->setVisible(_reachable);
    _onlineTag->setVisible(_online);
    // Stacked in the top right corner.
    int y = 10;
    // Right-aligned by the card's current width, so each resize has to come through here again. A
    // hidden tag takes no room: with a 22 px "Available" tag at 10 the "Online" tag sits at 36,
    // without it at 10.
    for (QLabel* tag : {_availableTag, _onlineTag}) {
        tag->adjustSize();
        tag->move(width() - tag->width() - 10, y);
        tag->raise();
        // isVisibleTo asks whether the tag would show if the card did. isVisible would be false
        // for both tags while the card itself is not yet on screen, and they would be stacked on
        // top of each other.
        if (tag->isVisibleTo(this))
            y += tag->height() + 4;
    }
    // Sent on each call, also after a mere resize, so a receiver can't take it as proof that
    // something changed. A receiver that resizes the card would come back here through
    // resizeEvent.
    Q_EMIT stateChanged();
}

void DeviceItem::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    _refresh();
}

void DeviceItem::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QFrame::changeEvent(event);
}

void DeviceItem::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // Qt sends the release to the widget that got the press even when the pointer has left it, so
    // the rect check lets the user call off a click by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _actions.onTap)
        _actions.onTap();
}

// Raising the number first outdates the loop that runs already, so at most one loop goes on
// probing.
void DeviceItem::_startConnectivityLoop()
{
    launch(_connectivityLoop(++_loopGeneration), QStringLiteral("DeviceItem._startConnectivityLoop"));
}

// Probes, stores the result, sleeps and repeats until a newer loop has been started or the card
// goes. The generation is passed by value: it is this loop's own number, to be compared with the
// member that moves on.
QCoro::Task<> DeviceItem::_connectivityLoop(quint64 generation)
{
    // Each loop has its own random delays, so the cards of a page opened together don't all probe
    // at the same moment. The first delay is 0 to 1999 ms.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    Clock& clock = _services.clock();
    // The sleeps end with Cancelled when the card goes.
    co_await clock.sleep(random.bounded(2000), this);
    while (generation == _loopGeneration) {
        const bool ok = co_await _probeOnce();
        // setDevice may have run during the probe, so the answer can belong to the former address
        // and must not reach _reachable.
        if (generation != _loopGeneration)
            co_return;
        // Redrawing only on a change spares the card a full _refresh every few seconds.
        if (ok != _reachable) {
            _reachable = ok;
            _refresh();
        }
        co_await clock.sleep(2500 + random.bounded(3000), this);
    }
}

// Makes one request and turns every ordinary failure into false; only cancellation gets out as an
// exception.
QCoro::Task<bool> DeviceItem::_probeOnce()
{
    const NetworkSettings settings = _services.network().get();
    // Host and port fall back to the hotspot settings separately: a record with an address but no
    // port uses its own address with the hotspot's port.
    const QString host = _device.ipAddress && !_device.ipAddress->isEmpty() ? *_device.ipAddress : settings.hotspotHost;
    const int port = _device.port.value_or(settings.hotspotPort);
    const QUrl url = attributeUrl(host, port);
    // A saved address that makes no URL host is simply not reachable.
    if (!url.isValid() || url.host().isEmpty())
        co_return false;
    try {
        const HttpReply reply = co_await getAttributes(_services.transport(), settings, url, this);
        // The id decides, not the mere answer: several cards without an address ask the same
        // hotspot host, and if "B2" answers there the card of "A1" stays unreachable. An answer
        // without an id never equals the card's.
        co_return answeredId(attributeBody(reply)) == _device.id;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
    }
    co_return false;
}

// Asks the cloud for one attribute of the instrument. A missing cloud id or login is thrown like a
// failed request, so all of them end in the same log line. A failure leaves _online alone, and it
// is still false then, since both callers start the check from false.
QCoro::Task<> DeviceItem::_checkOnline(quint64 generation)
{
    const LifeGuard self(this);
    // The record may be replaced while the request is under way, so the check works on its own
    // copy.
    const std::optional<QString> entityUuid = _device.entityUuid;
    TbClientService& login = _services.tbClient();
    std::optional<QString> failure;
    bool online = false;
    try {
        if (!entityUuid || entityUuid->isEmpty())
            throw std::runtime_error("the instrument has no cloud id");
        if (!login.loggedIn())
            throw std::runtime_error("not logged in to the cloud platform");
        const cloud::DeviceId entity(*entityUuid);
        const QString scope = QStringLiteral("SERVER_SCOPE");
        const QStringList keys{QStringLiteral("active")};
        auto reading = login.client().getAttributeService().getAttributesByScope(entity, scope, keys);
        const cloud::AttributeKvEntries entries = co_await std::move(reading);
        if (!entries.isEmpty()) {
            const cloud::KvValue value = entries.first()->getValue();
            // Only a real boolean true counts as online. No entry, or a value of another type such
            // as the text "true", gives false.
            const bool* flag = std::get_if<bool>(&value);
            online = flag && *flag;
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = userText(e);
    }
    if (failure) {
        traceLog(QStringLiteral("查询设备在线状态失败：") + *failure);
        co_return;
    }
    // During the wait the card may have been destroyed or given another cloud id. self is tested
    // first because the generation is a member and can't be read once the card is gone.
    if (!self || generation != _onlineGeneration)
        co_return;
    _online = online;
    _refresh();
}

// Runs once, from the constructor. A failed read is only logged and leaves saved empty, so it ends
// like an instrument without calibrations: the focal line stays blank.
QCoro::Task<> DeviceItem::_loadFocalLengths()
{
    const LifeGuard self(this);
    std::optional<Device> saved;
    try {
        auto reading = _repository.getSavedDeviceById(_device.id);
        saved = co_await std::move(reading);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("读取设备焦距失败: ") + userText(e));
    }
    if (!self || !saved || !saved->attributes || !saved->attributes->cameraFactoryCalibrations)
        co_return;
    // Sorted in a copy by camera id, so the lengths appear in the order of the cameras. The stable
    // sort keeps entries with equal ids in their saved order.
    std::vector<FactoryCalibration> calibrations(saved->attributes->cameraFactoryCalibrations->begin(),
                                                 saved->attributes->cameraFactoryCalibrations->end());
    std::stable_sort(calibrations.begin(), calibrations.end(),
                     [](const FactoryCalibration& a, const FactoryCalibration& b) { return a.cameraId < b.cameraId; });
    _focalLengths.clear();
    for (const FactoryCalibration& calibration : calibrations)
        _focalLengths << calibration.focalLength;
    _refresh();
}

void DeviceItem::confirmDelete()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 4, 20, 12);
    auto* question = new QLabel(l10n::AppL10n::of().discoveryDeleteQuestion(displayName()), body);
    question->setObjectName(QStringLiteral("deviceDeleteQuestion"));
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* withData = new QCheckBox(l10nText(&l10n::AppL10n::discoveryDeleteData), body);
    withData->setObjectName(QStringLiteral("deviceDeleteData"));
    layout->addWidget(withData);
    // The popup may still be open when the card is destroyed, for instance when its row goes.
    // Confirming then merely closes the popup.
    const QPointer<DeviceItem> card(this);
    auto* popup = new PopupWrap(l10nText(&l10n::AppL10n::discoveryDelete), body, 420, [card, body, withData] {
        if (card) {
            // Copied before onDelete runs, since that callback may take the card and its record
            // away; this is also why card is tested again below.
            const QString id = card->_device.id;
            if (card->_actions.onDelete)
                card->_actions.onDelete();
            // The removed row takes the card away, long before a large folder is
            // gone: the result shows over the window instead.
            if (card && withData->isChecked() && isPlainFolderName(id))
                launch(_deleteData(QPointer<QWidget>(card->window()), card->_services, id),
                       QStringLiteral("DeviceItem._confirmDeleteDevice"));
        }
        closePopup(body);
    });
    popup->setObjectName(QStringLiteral("deviceDeleteConfirm"));
    showPopup(this, popup);
}

// Static, with the anchor and the id passed by value, so the removal can go on after the card is
// gone. services is a reference and has to last until the end.
QCoro::Task<> DeviceItem::_deleteData(QPointer<QWidget> anchor, AppServices& services, QString id)
{
    const AppPaths paths(services.roots());
    // Removing folders may take long, so it runs on a pool thread with its own copies of paths and
    // id. The result has three forms: none for success, an empty text when removeDeviceData
    // returns false, and the exception's text when it throws.
    QFuture<std::optional<QString>> removing = QtConcurrent::run([paths, id]() -> std::optional<QString> {
        try {
            if (paths.removeDeviceData(id))
                return std::nullopt;
            return QString();  // the text is picked on the UI thread
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    const std::optional<QString> failure = co_await removing;
    // The window may have closed in the meantime; the data is dealt with by then, only the message
    // is dropped.
    if (!anchor)
        co_return;
    if (failure) {
        const QString reason = failure->isEmpty() ? l10n::AppL10n::of().discoveryDataNotDeleted() : *failure;
        showToast(anchor, l10n::AppL10n::of().discoveryDataDeleteFailed(reason), services.clock(), ToastKind::failure);
    }
    else
        showToast(anchor, l10nText(&l10n::AppL10n::discoveryDataDeleted), services.clock(), ToastKind::success);
}

}  // namespace client
