/*
 * Builds masked copies of bodies and headers for logging and leaves the originals as they were. A
 * body that parses as JSON is walked as a tree; other text goes through two regular expressions.
 * Both routes ask the same key test, so a new secret word takes effect in both, while headers have
 * their own short list of names.
 */
#include "client/common/redact.h"

#include <QRegularExpression>

#include <array>
#include <cctype>

namespace client {
namespace {

// Entries are compared with normalised keys, so they must be lower case without "_" or "-". Both
// credential forms are needed because only the end of a key is compared.
constexpr std::array<std::string_view, 9> kSecretSuffixes = {
    "password", "passwd", "pwd", "secret", "token", "credential", "credentials", "psk", "key"};

std::string normalise(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '_' || c == '-')
            continue;
        // std::tolower is undefined for negative values, which a plain char can hold for bytes
        // above 127, hence the cast to unsigned char.
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

// The quoted form is masked first and the name=value form then runs over that result. For example,
// user=ann&access_token=xyz becomes user=ann&access_token=***.
QString maskText(QString text)
{
    // "name": "value" / "name": 123 inside text that is not valid JSON.
    static const QRegularExpression quoted(
        QStringLiteral(R"re("([A-Za-z0-9_\-]+)"\s*:\s*("(?:[^"\\]|\\.)*"|[^,}\]\s]+))re"));
    // name=value in query strings and form bodies.
    static const QRegularExpression pair(QStringLiteral(R"re(([A-Za-z0-9_\-]+)=([^&\s]*))re"));

    // Copies the text between matches unchanged and rebuilds a match only when its name is secret;
    // the tail after the last match is added at the end.
    auto apply = [](QString input, const QRegularExpression& re, auto format) {
        QString out;
        qsizetype last = 0;
        auto it = re.globalMatch(input);
        while (it.hasNext()) {
            const auto m = it.next();
            out += input.mid(last, m.capturedStart() - last);
            if (isSecretKey(m.captured(1).toStdString()))
                out += format(m.captured(1));
            else
                out += m.captured(0);
            last = m.capturedEnd();
        }
        out += input.mid(last);
        return out;
    };
    text = apply(text, quoted, [](const QString& k) { return QStringLiteral("\"%1\":\"***\"").arg(k); });
    text = apply(text, pair, [](const QString& k) { return QStringLiteral("%1=***").arg(k); });
    return text;
}

}  // namespace

// X-Api_Key becomes xapikey and matches on "key". The size test comes first because the unsigned
// subtraction would wrap for a key shorter than the suffix.
bool isSecretKey(std::string_view key)
{
    const std::string n = normalise(key);
    for (auto suffix : kSecretSuffixes) {
        if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

// A secret key hides its whole value without descending into it: {"token":{"a":1}} becomes
// {"token":"***"}. Array items have no key of their own and are searched for nested objects.
Json redacted(const Json& value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = isSecretKey(it.key()) ? Json(kRedactedValue) : redacted(it.value());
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

QString redactedBody(const QByteArray& body)
{
    if (auto parsed = json::tryParse(body))
        return json::dumpString(redacted(*parsed));
    return maskText(QString::fromUtf8(body));
}

bool isSecretHeader(const QByteArray& name)
{
    // HTTP header names ignore case, so the comparison is made in lower case.
    const QByteArray lower = name.trimmed().toLower();
    return lower == "authorization" || lower == "x-authorization";
}

QList<QPair<QByteArray, QByteArray>> redactedHeaders(const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QList<QPair<QByteArray, QByteArray>> out;
    out.reserve(headers.size());
    for (const auto& [name, value] : headers)
        out.append({name, isSecretHeader(name) ? QByteArray(kRedactedValue) : value});
    return out;
}

}  // namespace client
