/*
 * Builds the sections of a cloud connection form and ties their inputs to one link of a
 * CloudConnectionForm, picked by index. A user's edit goes to the form as a change of that link,
 * and the refresh methods bring a link's values back into the widgets. Refreshing must not count
 * as an edit, so the sections listen to signals that only user actions emit, or block the signal
 * meanwhile. The advanced options and the topics start without values and need a refresh to show
 * any. Both sit in an ExpansionCard, whose open state is kept in an ExpansionMemory.
 */
#include "ui/device_home/cloud_connection/cloud_connection_sections.h"

#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "view_models/cloud_connection_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

using T = l10n::AppL10n;
constexpr int kIconSize = 18;

QLabel* textLabel(l10n::Text text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Keeps Qt from guessing the format and reading markup in a text as rich text.
    label->setTextFormat(Qt::PlainText);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

QLabel* noteLabel(l10n::Text text, QWidget* parent)
{
    QLabel* label = textLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

QLabel* heading(QWidget* parent)
{
    QLabel* label = textLabel(&T::cloudFormBasicConnection, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A labelled input; the action key moves on to the next field.
QLineEdit* field(const char* name, l10n::Text hint, const QString& text, QWidget* parent)
{
    auto* input = new QLineEdit(text, parent);
    input->setObjectName(QLatin1String(name));
    // The port, keep-alive and topic inputs pass no hint; the port sets its own, a number that
    // needs no translation.
    if (hint)
        l10n::liveText(input, &QLineEdit::setPlaceholderText, hint);
    QObject::connect(input, &QLineEdit::returnPressed, input, [input] { input->nextInFocusChain()->setFocus(); });
    return input;
}

QWidget* labelled(l10n::Text label, QWidget* control, QWidget* parent, l10n::Text note = nullptr)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(textLabel(label, box));
    // The layout makes the control a child of the box, so the parent it was created with is only a
    // temporary one.
    column->addWidget(control);
    if (note)
        column->addWidget(noteLabel(note, box));
    return box;
}

// setText moves the cursor to the end and drops the undo history even for an equal text. Skipping
// it lets a refresh after a keystroke leave the user's cursor where it is.
void showText(QLineEdit* input, const QString& text)
{
    if (input->text() != text)
        input->setText(text);
}

// Follows the keys down through nested objects. A missing key, a step that is not an object, or a
// final value that is not a string gives the empty text: {"topics", "telemetry"} on {"topics":
// {"telemetry": 5}} yields "".
QString jsonText(const Json& link, std::initializer_list<const char*> path)
{
    const Json* at = &link;
    for (const char* key : path) {
        // The check has to come first: on a const Json, operator[] with an absent key is undefined
        // behaviour.
        if (!at->is_object() || !at->contains(key))
            return QString();
        at = &(*at)[key];
    }
    return at->is_string() ? QString::fromStdString(at->get<std::string>()) : QString();
}

}  // namespace

// The memory is searched for among the window's direct children and made if there is none, so
// cards in one window can share it. `window` must not be null.
ExpansionMemory& ExpansionMemory::of(QWidget* window)
{
    if (auto* memory = window->findChild<ExpansionMemory*>(QString(), Qt::FindDirectChildrenOnly))
        return *memory;
    return *new ExpansionMemory(window);
}

// The key joins title and icon number, so cards with the same title and icon share one entry of a
// memory. As the title is a translated text, the key differs between languages. _open is read
// through _memory and _key, which must be declared before it.
ExpansionCard::ExpansionCard(const QString& title, Glyph icon, ExpansionMemory& memory, QWidget* parent)
    : QFrame(parent), _memory(memory), _key(title + QLatin1Char('_') + QString::number(int(icon))),
      _open(memory.isOpen(_key))
{
    setObjectName(QStringLiteral("expansionCard"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#expansionCard { border: 1px solid palette(midlight); border-radius: 12px; "
                                 "background: palette(base); }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 4, 10, 4);
    column->setSpacing(0);
    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("expansionHeader"));
    _header->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(_header);
    row->setContentsMargins(0, 6, 0, 6);
    auto* iconLabel = new QLabel(_header);
    iconLabel->setPixmap(glyphIcon(icon, kIconSize, palette().color(QPalette::WindowText)).pixmap(kIconSize));
    auto* titleLabel = new QLabel(title, _header);
    titleLabel->setTextFormat(Qt::PlainText);
    _arrow = new QToolButton(_header);
    _arrow->setAutoRaise(true);
    _arrow->setIconSize(QSize(kIconSize, kIconSize));
    row->addWidget(iconLabel);
    row->addWidget(titleLabel, 1);
    row->addWidget(_arrow);
    column->addWidget(_header);
    // The labels leave mouse events to their parent, so a click on the icon or title arrives at
    // the header. The arrow button takes its own clicks and reports them through clicked, so one
    // click does not toggle twice.
    _header->installEventFilter(this);
    connect(_arrow, &QToolButton::clicked, this, &ExpansionCard::toggle);
    _content = new QWidget(this);
    auto* inner = new QVBoxLayout(_content);
    inner->setContentsMargins(0, 0, 0, 6);
    column->addWidget(_content);
    // Comes last, as it needs both the arrow and the content.
    _show();
}

void ExpansionCard::toggle()
{
    _open = !_open;
    // Written at each toggle, so a card built later with the same key and memory can start in this
    // state.
    _memory.setOpen(_key, _open);
    _show();
}

void ExpansionCard::_show()
{
    // The content is hidden, not destroyed: its inputs keep their values and can be refreshed
    // while the card is closed.
    _content->setVisible(_open);
    _arrow->setIcon(glyphIcon(_open ? Glyph::chevronDown : Glyph::chevronRight, kIconSize,
                              palette().color(QPalette::WindowText)));
}

bool ExpansionCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _header && event->type() == QEvent::MouseButtonRelease) {
        toggle();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// `form` is kept by reference and must outlive the widget. `index` is fixed here, so the widget
// serves that position for its whole life.
TarvelinConnectionFields::TarvelinConnectionFields(CloudConnectionForm& form, int index, QWidget* parent)
    : QWidget(parent), _form(form)
{
    setObjectName(QStringLiteral("tarvelinFields"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->addWidget(heading(this));
    _new = new QRadioButton(this);
    _new->setObjectName(QStringLiteral("newPlatform"));
    l10n::liveText(_new, &QRadioButton::setText, &T::cloudFormNewPlatform);
    _old = new QRadioButton(this);
    _old->setObjectName(QStringLiteral("oldPlatform"));
    l10n::liveText(_old, &QRadioButton::setText, &T::cloudFormOldPlatform);
    auto* group = new QButtonGroup(this);
    group->addButton(_new);
    group->addButton(_old);
    column->addWidget(_new, 0, Qt::AlignLeft);
    column->addWidget(_old, 0, Qt::AlignLeft);
    // clicked comes from the user and not from setChecked, so refresh does not choose an endpoint.
    connect(_new, &QRadioButton::clicked, this, [this, index] { _form.chooseEndpoint(index, true); });
    connect(_old, &QRadioButton::clicked, this, [this, index] { _form.chooseEndpoint(index, false); });
}

void TarvelinConnectionFields::refresh(const CloudConnectionConfig& link)
{
    const bool old = _form.isOldPlatformHost(link.host);
    // A host not recognised as the old platform's counts as the new one. An exclusive group
    // ignores unchecking its checked button, so the two calls work together: checking one radio is
    // what clears the other.
    _old->setChecked(old);
    _new->setChecked(!old);
}

// Copies the link's values into the inputs before connecting them, so filling them in does not
// send updates to the form. After that each change of text goes out as a change of a single
// member. The handlers hold `form` by reference, so it must outlive the section.
ConnectionFieldsSection::ConnectionFieldsSection(CloudConnectionForm& form, int index,
                                                 const CloudConnectionConfig& link, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("connectionFields"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->addWidget(heading(this));
    _host = field("hostInput", &T::cloudFormServerHint, link.host, this);
    _port = field("portInput", nullptr, QString::number(link.port), this);
    _port->setPlaceholderText(QStringLiteral("1883"));
    _port->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* serverRow = new QWidget(this);
    auto* serverLine = new QHBoxLayout(serverRow);
    serverLine->setContentsMargins(0, 0, 0, 0);
    serverLine->addWidget(labelled(&T::cloudFormServer, _host, serverRow), 3);
    serverLine->addWidget(labelled(&T::cloudFormPort, _port, serverRow), 1);
    column->addWidget(serverRow);
    _clientId = field("clientIdInput", &T::cloudFormClientIdHint, link.clientId, this);
    column->addWidget(labelled(&T::cloudFormClientId, _clientId, this));
    _username = field("usernameInput", &T::cloudFormUsername, link.username, this);
    column->addWidget(labelled(&T::cloudFormUsername, _username, this));
    _password = field("passwordInput", &T::cloudFormPassword, link.password, this);
    // Masked with no way to reveal or copy it.
    _password->setEchoMode(QLineEdit::Password);
    _password->setContextMenuPolicy(Qt::NoContextMenu);
    column->addWidget(labelled(&T::cloudFormPassword, _password, this));

    // Makes one handler per text field: `member` picks which member of Changes receives the text,
    // and the others stay as default-constructed.
    const auto edit = [&form, index](auto member) {
        return [&form, index, member](const QString& text) {
            CloudConnectionConfig::Changes changes;
            changes.*member = text;
            form.updateLink(index, changes);
        };
    };
    connect(_host, &QLineEdit::textChanged, this, edit(&CloudConnectionConfig::Changes::host));
    connect(_clientId, &QLineEdit::textChanged, this, edit(&CloudConnectionConfig::Changes::clientId));
    connect(_username, &QLineEdit::textChanged, this, edit(&CloudConnectionConfig::Changes::username));
    connect(_password, &QLineEdit::textChanged, this, edit(&CloudConnectionConfig::Changes::password));
    // Not made by `edit`, because the text must first pass through parseMqttPort.
    connect(_port, &QLineEdit::textChanged, this, [&form, index](const QString& text) {
        CloudConnectionConfig::Changes changes;
        changes.port = parseMqttPort(text);
        form.updateLink(index, changes);
    });
}

// Creates the controls without the link's values; refresh supplies them. The handlers hold `form`
// by reference and write to the link at `index`.
AdvancedOptionsSection::AdvancedOptionsSection(CloudConnectionForm& form, int index, ExpansionMemory& memory,
                                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("advancedOptions"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);
    // The title is read once, for the current language; unlike the labels inside the card it is
    // not set through liveText.
    _card = new ExpansionCard(T::of().cloudFormMoreOptions(), Glyph::gear, memory, this);
    outer->addWidget(_card);
    auto* grid = new QGridLayout();
    // Relies on ExpansionCard giving its content a QVBoxLayout; with another layout type the cast
    // would yield null.
    qobject_cast<QVBoxLayout*>(_card->content()->layout())->addLayout(grid);
    QWidget* content = _card->content();

    _qos = new QComboBox(content);
    _qos->setObjectName(QStringLiteral("qosChoice"));
    // Row and level are the same number, which refresh uses when it sets the row straight from the
    // level.
    for (int level : {0, 1, 2})
        _qos->addItem(QString::number(level), level);
    _qosNote = new QLabel(content);
    _qosNote->setForegroundRole(QPalette::PlaceholderText);
    auto* qosBox = new QWidget(content);
    auto* qosColumn = new QVBoxLayout(qosBox);
    qosColumn->setContentsMargins(0, 4, 0, 4);
    qosColumn->addWidget(textLabel(&T::cloudFormQos, qosBox));
    qosColumn->addWidget(_qos);
    qosColumn->addWidget(_qosNote);
    grid->addWidget(qosBox, 0, 0);

    _keepAlive = field("keepAliveInput", nullptr, QString(), content);
    _keepAlive->setInputMethodHints(Qt::ImhDigitsOnly);
    grid->addWidget(labelled(&T::cloudFormKeepAlive, _keepAlive, content, &T::cloudFormKeepAliveNote), 0, 1);

    _format = new QComboBox(content);
    _format->setObjectName(QStringLiteral("formatChoice"));
    _format->addItem(QStringLiteral("Json"));
    _format->addItem(QStringLiteral("Protobuf"));
    grid->addWidget(labelled(&T::cloudFormDataFormat, _format, content), 1, 0);

    auto* cleanBox = new QGroupBox(content);
    l10n::liveText(cleanBox, &QGroupBox::setTitle, &T::cloudFormClearSession);
    auto* cleanRow = new QHBoxLayout(cleanBox);
    _clean = new QCheckBox(cleanBox);
    _clean->setObjectName(QStringLiteral("cleanSessionSwitch"));
    cleanRow->addWidget(_clean, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(cleanBox, 1, 1);

    // activated fires for a choice by the user, not for setCurrentIndex, so refresh can set the
    // row without writing to the form. textEdited below does the same for the keep-alive input.
    connect(_qos, &QComboBox::activated, this, [this, &form, index](int row) {
        CloudConnectionConfig::Changes changes;
        changes.qos = _qos->itemData(row).toLongLong();
        form.updateLink(index, changes);
    });
    connect(_format, &QComboBox::activated, this, [this, &form, index](int row) {
        CloudConnectionConfig::Changes changes;
        changes.payloadFormat = _format->itemText(row);
        form.updateLink(index, changes);
    });
    connect(_keepAlive, &QLineEdit::textEdited, this, [&form, index](const QString& text) {
        CloudConnectionConfig::Changes changes;
        // The field holds whole seconds, so the second part of the duration is set to 0.
        changes.keepAlive = CloudConnectionDuration{parseKeepAliveSecs(text), 0};
        form.updateLink(index, changes);
    });
    // toggled also fires for setChecked, so refresh has to block it.
    connect(_clean, &QCheckBox::toggled, this, [&form, index](bool on) {
        CloudConnectionConfig::Changes changes;
        changes.cleanSession = on;
        form.updateLink(index, changes);
    });
}

// `link` must be a JSON object, since value() throws on other types. Members that are absent or of
// the wrong type fall back: no level and no note, the default keep-alive, no format, and the
// session box unchecked.
void AdvancedOptionsSection::refresh(const Json& link)
{
    const T& t = T::of();
    // -1 stands for no usable number. Level 1 selects row 1 and its note; a level of 5 clears the
    // selection and the note.
    const qint64 qos = link.value("qos", Json()).is_number() ? link["qos"].get<qint64>() : -1;
    _qos->setCurrentIndex(qos >= 0 && qos <= 2 ? int(qos) : -1);
    _qosNote->setText(qos == 0 ? t.cloudFormQos0() : qos == 1 ? t.cloudFormQos1() : qos == 2 ? t.cloudFormQos2() : QString());
    // The default object covers an absent member; one that is present but not an object fails the
    // check below and gets the default seconds as well.
    const Json keepAlive = link.value("keep_alive", Json::object());
    const qint64 secs = keepAlive.is_object() && keepAlive.value("secs", Json()).is_number()
                            ? keepAlive["secs"].get<qint64>()
                            : kDefaultKeepAliveSecs;
    showText(_keepAlive, QString::number(secs));
    // findText returns -1 without an exact match, which leaves the box with no selection: "Json"
    // finds row 0, "json" finds none.
    _format->setCurrentIndex(_format->findText(jsonText(link, {"payload_format"}), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Without the blocker, showing the link's value would run the toggled handler and send it back
    // to the form as an edit.
    const QSignalBlocker quiet(_clean);
    _clean->setChecked(link.value("clean_session", Json()).is_boolean() && link["clean_session"].get<bool>());
}

// The three inputs start empty and get their topics from refresh.
TopicsSection::TopicsSection(CloudConnectionForm& form, int index, ExpansionMemory& memory, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("topicsSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);
    _card = new ExpansionCard(T::of().cloudFormTopics(), Glyph::route, memory, this);
    outer->addWidget(_card);
    QWidget* content = _card->content();
    auto* column = qobject_cast<QVBoxLayout*>(content->layout());
    _telemetry = field("telemetryInput", nullptr, QString(), content);
    column->addWidget(labelled(&T::cloudFormTelemetryTopic, _telemetry, content, &T::cloudFormTelemetryNote));
    _attributes = field("attributesInput", nullptr, QString(), content);
    column->addWidget(labelled(&T::cloudFormAttributeTopic, _attributes, content, &T::cloudFormAttributeNote));
    _commands = field("commandsInput", nullptr, QString(), content);
    column->addWidget(labelled(&T::cloudFormCommandTopic, _commands, content, &T::cloudFormCommandNote));

    // Only the edited topic changes; the response topic goes back as it was read.
    const auto edit = [&form, index](QString CloudConnectionTopics::*member) {
        return [&form, index, member](const QString& text) {
            // The topics are replaced as a whole, so the new set starts from those of the config
            // handed to the callback, not from what the inputs show. `text` is captured by
            // reference, which requires the callback to run before updateCloudConfig returns.
            form.updateCloudConfig(index, [member, &text](const CloudConnectionConfig& current) {
                CloudConnectionTopics topics = current.topics;
                topics.*member = text;
                CloudConnectionConfig::Changes changes;
                changes.topics = topics;
                return std::optional<CloudConnectionConfig>(current.copyWith(changes));
            });
        };
    };
    // textEdited reports typing but not setText, so refresh does not write the topics back.
    connect(_telemetry, &QLineEdit::textEdited, this, edit(&CloudConnectionTopics::telemetry));
    connect(_attributes, &QLineEdit::textEdited, this, edit(&CloudConnectionTopics::attributes));
    connect(_commands, &QLineEdit::textEdited, this, edit(&CloudConnectionTopics::commands));
}

// An absent or non-text topic empties its input; an input that already shows the right text is
// left alone.
void TopicsSection::refresh(const Json& link)
{
    showText(_telemetry, jsonText(link, {"topics", "telemetry"}));
    showText(_attributes, jsonText(link, {"topics", "attributes"}));
    showText(_commands, jsonText(link, {"topics", "commands"}));
}

}  // namespace client
