/*
 * Masks secrets in what is about to be shown or logged, in three forms: redacted() copies a JSON
 * tree, redactedJson() writes JSON text up to a limit, and redactedText() scans free text for key
 * and value pairs. All three judge a value by its key alone, through isSecretKey() first and
 * isKeysOnlyKey() second, so a change to either rule reaches them all. Headers go by a separate
 * rule on their names.
 */
#include "base/redact.h"

#include <array>
#include <cctype>
#include <string>

namespace client {
namespace {

// The one list of what is secret, compared with the end of a key. A bare "key" is not
// in it: target keys, channel keys and telemetry keys are names, not secrets.
constexpr std::array<std::string_view, 18> kSecretSuffixes = {
    // passwords
    "password", "passwd", "pwd", "passphrase",
    // tokens, secrets and credentials
    "token", "secret", "credential", "credentials",
    // Wi-Fi keys
    "psk", "wifikey", "wpakey", "wepkey",
    // provisioning and access keys
    "provisionkey", "provisiondevicekey", "apikey", "accesskey", "secretkey", "privatekey"};

// Brings spellings of a key together: "Access-Key", "access_key" and "accessKey" all become
// "accesskey". Suffixes compared with the result must therefore be lower case without '_' or '-'.
// The cast to unsigned char is needed because std::tolower is undefined for negative values.
std::string normalise(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '_' || c == '-')
            continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// TLS settings (certificates, private keys) are logged as the names of their members only.
bool isKeysOnlyKey(std::string_view key)
{
    constexpr std::string_view suffix = "tlsconfig";
    const std::string n = normalise(key);
    return n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Masks each member's value whole, nested objects included, so only the first level of names
// shows. Anything that is neither an object nor null has no names to show and becomes the marker.
Json keyNamesOnly(const Json& value)
{
    // Null is kept, so that the output still tells an unset configuration from a masked one.
    if (value.is_null())
        return value;
    if (!value.is_object())
        return Json(kRedactedValue);
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
        out[it.key()] = kRedactedValue;
    return out;
}

// ---- masking in text ---------------------------------------------------------------

bool isKeyChar(QChar c)
{
    // ASCII only, which lets redactedText() convert a key to Latin-1 without loss.
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool escapedQuoteAt(const QString& t, qsizetype i)
{
    return i + 1 < t.size() && t[i] == QLatin1Char('\\') && t[i + 1] == QLatin1Char('"');
}

// How the key was quoted, which decides the quotes around the mask of an object or array.
enum class Quote { none, plain, escaped };

// The end of a "..." string starting at `from`; the end of the text when unterminated.
qsizetype stringEnd(const QString& t, qsizetype from)
{
    for (qsizetype i = from + 1; i < t.size(); ++i) {
        // Steps over the escaped character, so the quote in "a\"b" does not end the string.
        if (t[i] == QLatin1Char('\\'))
            ++i;
        else if (t[i] == QLatin1Char('"'))
            return i + 1;
    }
    return t.size();
}

// The end of a \"...\" string (JSON inside a JSON string) starting at `from`. Its own
// escapes are doubled: \\\" is a quote inside it, \\\\ a backslash.
qsizetype escapedStringEnd(const QString& t, qsizetype from)
{
    // Each step reads one unit of the outer string: a pair such as \" or a single character.
    // innerEscape says the last unit was an inner backslash, so the next one is content. In
    // \"a\\\"b\" the units after the opening are a, \\, \", b, \": the first \" is skipped and the
    // second ends the string.
    bool innerEscape = false;
    qsizetype i = from + 2;
    while (i < t.size()) {
        const bool pair = t[i] == QLatin1Char('\\') && i + 1 < t.size();
        const QChar c = pair ? t[i + 1] : t[i];
        if (!pair && c == QLatin1Char('"'))
            return i;  // the enclosing string ends first
        const qsizetype step = pair ? 2 : 1;
        if (innerEscape)
            innerEscape = false;
        else if (pair && c == QLatin1Char('\\'))
            innerEscape = true;
        else if (pair && c == QLatin1Char('"'))
            return i + step;
        i += step;
    }
    return t.size();
}

// Expects `from` at an opening bracket. Braces and square brackets share one depth count, and
// strings are skipped whole, so the brace inside {"a":"}"} does not close it. An unclosed value
// runs to the end of the text, which masks too much rather than too little.
qsizetype bracketEnd(const QString& t, qsizetype from)
{
    int depth = 0;
    qsizetype i = from;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c == QLatin1Char('"')) {
            i = stringEnd(t, i);
            continue;
        }
        if (c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char('}') || c == QLatin1Char(']'))
            --depth;
        ++i;
        if (depth <= 0)
            return i;
    }
    return t.size();
}

qsizetype scalarEnd(const QString& t, qsizetype from, QChar separator)
{
    // After '=' the value is taken as a query or command-line word: "abc&x=1" ends at '&'. After
    // ':' blanks belong to the value, so "my pass, next" ends only at the comma.
    const QString stops = separator == QLatin1Char('=') ? QStringLiteral("&,;\"' \t\r\n") : QStringLiteral(",;}]\r\n");
    qsizetype i = from;
    while (i < t.size() && !stops.contains(t[i]))
        ++i;
    return i;
}

// The masked form of the value at t[from, end).
QString maskedValue(const QString& t, qsizetype from, Quote keyQuote)
{
    // The replacement takes the quoting of the value it stands for. An object or array has no
    // quotes of its own, so there the key's quoting is used.
    if (escapedQuoteAt(t, from))
        return QStringLiteral("\\\"***\\\"");
    if (from < t.size() && t[from] == QLatin1Char('"'))
        return QStringLiteral("\"***\"");
    if (from < t.size() && (t[from] == QLatin1Char('{') || t[from] == QLatin1Char('['))) {
        switch (keyQuote) {
        case Quote::plain: return QStringLiteral("\"***\"");
        case Quote::escaped: return QStringLiteral("\\\"***\\\"");
        case Quote::none: break;
        }
    }
    return QString::fromLatin1(kRedactedValue);
}

qsizetype valueEnd(const QString& t, qsizetype from, QChar separator)
{
    if (from >= t.size())
        return from;
    // Tested first because an escaped quote starts with a backslash, which scalarEnd() would take
    // for part of a bare value. maskedValue() tests in the same order; the two must agree on what
    // kind of value starts here.
    if (escapedQuoteAt(t, from))
        return escapedStringEnd(t, from);
    const QChar c = t[from];
    if (c == QLatin1Char('"'))
        return stringEnd(t, from);
    if (c == QLatin1Char('{') || c == QLatin1Char('['))
        return bracketEnd(t, from);
    return scalarEnd(t, from, separator);
}

// ---- bounded JSON text -----------------------------------------------------------

qint64 escapedLength(const std::string& s)
{
    qint64 n = 2;
    for (unsigned char c : s) {
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
            n += 2;
        else if (c < 0x20)
            n += 6;
        else
            n += 1;
    }
    return n;
}

std::string dumpString(std::string_view s)
{
    // The replace handler is needed because putString() may cut a string inside a multi-byte
    // character, and the default handler throws on invalid UTF-8. Non-ASCII text is left
    // unescaped, as escapedLength() assumes.
    return Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes compact JSON and masks on the way, so no masked copy of the tree is made. _out never
// grows past _limit bytes, and once _cut is set it no longer changes. With _countAll the walk goes
// on after the cut only to add up _length; without it the walk stops early and _length is not the
// full size.
class BoundedWriter {
public:
    // A negative limit becomes 0 before the conversion, which would otherwise turn it into a huge
    // unsigned number.
    BoundedWriter(qsizetype limit, bool countAll) : _limit(static_cast<std::size_t>(std::max<qsizetype>(limit, 0))), _countAll(countAll) {}

    void write(const Json& v)
    {
        if (_cut && !_countAll)
            return;
        switch (v.type()) {
        case Json::value_t::object: {
            put("{");
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first)
                    put(",");
                first = false;
                putString(it.key());
                put(":");
                // A secret value is never visited, so the length counts its mask and does not
                // reveal the size of the secret.
                if (isSecretKey(it.key()))
                    put("\"***\"");
                else if (isKeysOnlyKey(it.key()))
                    write(keyNamesOnly(it.value()));
                else
                    write(it.value());
                if (_cut && !_countAll)
                    return;
            }
            put("}");
            return;
        }
        case Json::value_t::array: {
            put("[");
            bool first = true;
            for (const auto& item : v) {
                if (!first)
                    put(",");
                first = false;
                write(item);
                if (_cut && !_countAll)
                    return;
            }
            put("]");
            return;
        }
        case Json::value_t::string: putString(v.get_ref<const std::string&>()); return;
        default: put(v.dump()); return;
        }
    }

    [[nodiscard]] const std::string& text() const { return _out; }
    [[nodiscard]] bool cut() const { return _cut; }
    [[nodiscard]] qint64 length() const { return _length; }

private:
    void put(std::string_view s)
    {
        // Counted before the cut is checked, so text that is no longer written still adds to the
        // length.
        _length += static_cast<qint64>(s.size());
        if (_cut)
            return;
        // Text that fits exactly is not a cut. With a limit of 5 and 3 bytes written, 4 more bytes
        // leave 2 of them in _out and set _cut.
        if (_out.size() + s.size() <= _limit) {
            _out.append(s);
            return;
        }
        _out.append(s.substr(0, _limit - _out.size()));
        _cut = true;
    }

    void putString(const std::string& s)
    {
        if (_cut) {
            _length += escapedLength(s);
            return;
        }
        // Cannot wrap around, since _out never exceeds _limit.
        const std::size_t room = _limit - _out.size();
        // The raw size fits here, but escapes and quotes may still pass the limit; put() then
        // makes the cut.
        if (s.size() <= room) {
            put(dumpString(s));
            return;
        }
        // Only the part that can show is escaped.
        const std::string part = dumpString(std::string_view(s).substr(0, room));
        // The length counts all of s although only a part is escaped. With room for 4 bytes,
        // "abcdef" adds 8 to the length and writes an opening quote and abc.
        _length += escapedLength(s);
        _out.append(part.substr(0, room));
        _cut = true;
    }

    std::string _out;
    std::size_t _limit;
    bool _countAll;
    bool _cut = false;
    qint64 _length = 0;
};

}  // namespace

bool isSecretKey(std::string_view key)
{
    // Only the end of the key counts: "mqtt_access_token" matches through "token", while
    // "tokenCount" does not match.
    const std::string n = normalise(key);
    for (auto suffix : kSecretSuffixes) {
        if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

// Recurses through objects and arrays. An array or object under a secret key is replaced as a
// whole, not searched. A value with no key above it, such as a top-level string, is returned as it
// is.
Json redacted(const Json& value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isSecretKey(it.key())     ? Json(kRedactedValue)
                            : isKeysOnlyKey(it.key()) ? keyNamesOnly(it.value())
                                                      : redacted(it.value());
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value)
            out.push_back(redacted(item));
        return out;
    }
    return value;
}

// Takes each run of key characters as a possible key and looks past a closing quote and blanks for
// ':' or '='. In "password: abc, x=1" the key ends at 8, the value spans 10 to 13, the text before
// 10 is copied, the mask is added and the scan resumes at the comma.
QString redactedText(const QString& t)
{
    QString out;
    out.reserve(t.size());
    qsizetype i = 0;
    const qsizetype n = t.size();
    while (i < n) {
        if (!isKeyChar(t[i])) {
            out += t[i++];
            continue;
        }
        const qsizetype start = i;
        while (i < n && isKeyChar(t[i]))
            ++i;
        const qsizetype keyEnd = i;
        qsizetype j = keyEnd;
        Quote quote = Quote::none;
        if (escapedQuoteAt(t, j)) {
            quote = Quote::escaped;
            j += 2;
        } else if (j < n && t[j] == QLatin1Char('"')) {
            quote = Quote::plain;
            j += 1;
        }
        while (j < n && isBlank(t[j]))
            ++j;
        const bool separated = j < n && (t[j] == QLatin1Char(':') || t[j] == QLatin1Char('='));
        const std::string key = t.mid(start, keyEnd - start).toLatin1().toStdString();
        const bool keysOnly = separated && isKeysOnlyKey(key);
        // Copies the word alone and leaves i at its end, so the quote and blanks that were only
        // looked at are copied by the next rounds.
        if (!separated || (!keysOnly && !isSecretKey(key))) {
            out += QStringView(t).mid(start, keyEnd - start);
            continue;
        }
        const QChar separator = t[j++];
        if (separator == QLatin1Char(':')) {
            while (j < n && isBlank(t[j]))
                ++j;
        }
        const qsizetype end = valueEnd(t, j, separator);
        out += QStringView(t).mid(start, j - start);
        // Names can be listed only when the value parses as JSON. Inside a JSON string the quotes
        // carry backslashes, so that form is not tried; it is masked whole, as is a value that is
        // cut off or malformed.
        const std::optional<Json> parsed =
            keysOnly && quote != Quote::escaped ? json::tryParse(t.mid(j, end - j).toUtf8()) : std::nullopt;
        if (parsed && (parsed->is_object() || parsed->is_null()))
            out += QString::fromStdString(keyNamesOnly(*parsed).dump());
        else
            out += maskedValue(t, j, quote);
        // Continues behind the value, so none of its text reaches the output.
        i = end;
    }
    return out;
}

// `limit` and `fullLength` count UTF-8 bytes of the masked text. Both pointers may be null;
// passing `fullLength` makes the writer walk the whole value even after the cut, which costs time
// on a large one.
QString redactedJson(const Json& value, qsizetype limit, bool* cut, qint64* fullLength)
{
    BoundedWriter writer(limit, fullLength != nullptr);
    writer.write(value);
    if (cut)
        *cut = writer.cut();
    if (fullLength)
        *fullLength = writer.length();
    // The cut may fall inside a multi-byte character; the conversion turns such a broken end into
    // a replacement character.
    return QString::fromStdString(writer.text());
}

bool isSecretHeader(const QByteArray& name)
{
    // Header names are compared whole, ignoring case and surrounding blanks, unlike the suffix
    // rule for JSON keys.
    const QByteArray lower = name.trimmed().toLower();
    return lower == "authorization" || lower == "x-authorization";
}

QList<QPair<QByteArray, QByteArray>> redactedHeaders(const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QList<QPair<QByteArray, QByteArray>> out;
    out.reserve(headers.size());
    // Order, repeated headers and the original spelling of names are kept; only values change.
    for (const auto& [name, value] : headers)
        out.append({name, isSecretHeader(name) ? QByteArray(kRedactedValue) : value});
    return out;
}

}  // namespace client
