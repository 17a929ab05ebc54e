#pragma once

// Key-value entries of attribute and time-series replies. Entries are immutable and
// shared; only the reply conversion makes them.

#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace cloud {

// Text (also the JSON text of a JSON entry), integer, real or truth value.
using KvValue = std::variant<QString, qint64, double, bool>;

class KvEntry {
public:
    virtual ~KvEntry() = default;

    [[nodiscard]] virtual QString getKey() const = 0;
    [[nodiscard]] virtual KvValue getValue() const = 0;
    // The value of a truth-value entry, none for every other kind.
    [[nodiscard]] virtual std::optional<bool> getBooleanValue() const = 0;
    // The JSON text of a JSON entry, none for every other kind.
    [[nodiscard]] virtual std::optional<QString> getJsonValue() const = 0;
    [[nodiscard]] virtual QString toString() const = 0;
};

class BasicKvEntry : public KvEntry {
public:
    [[nodiscard]] QString getKey() const override { return _key; }
    [[nodiscard]] std::optional<bool> getBooleanValue() const override { return std::nullopt; }
    [[nodiscard]] std::optional<QString> getJsonValue() const override { return std::nullopt; }
    [[nodiscard]] QString toString() const override;  // "BasicKvEntry{key: k}"

protected:
    explicit BasicKvEntry(QString key) : _key(std::move(key)) {}
    // "<Kind>{value: v} BasicKvEntry{key: k}"
    [[nodiscard]] QString typedText(const char* kind, const QString& value) const;

private:
    QString _key;
};

class StringDataEntry final : public BasicKvEntry {
public:
    StringDataEntry(QString key, QString value) : BasicKvEntry(std::move(key)), _value(std::move(value)) {}
    [[nodiscard]] KvValue getValue() const override { return _value; }
    [[nodiscard]] QString toString() const override;

private:
    QString _value;
};

class LongDataEntry final : public BasicKvEntry {
public:
    LongDataEntry(QString key, qint64 value) : BasicKvEntry(std::move(key)), _value(value) {}
    [[nodiscard]] KvValue getValue() const override { return _value; }
    [[nodiscard]] QString toString() const override;

private:
    qint64 _value;
};

class DoubleDataEntry final : public BasicKvEntry {
public:
    DoubleDataEntry(QString key, double value) : BasicKvEntry(std::move(key)), _value(value) {}
    [[nodiscard]] KvValue getValue() const override { return _value; }
    [[nodiscard]] QString toString() const override;

private:
    double _value;
};

class BooleanDataEntry final : public BasicKvEntry {
public:
    BooleanDataEntry(QString key, bool value) : BasicKvEntry(std::move(key)), _value(value) {}
    [[nodiscard]] KvValue getValue() const override { return _value; }
    [[nodiscard]] std::optional<bool> getBooleanValue() const override { return _value; }
    [[nodiscard]] QString toString() const override;

private:
    bool _value;
};

// Holds the JSON text of an object or an array.
class JsonDataEntry final : public BasicKvEntry {
public:
    JsonDataEntry(QString key, QString value) : BasicKvEntry(std::move(key)), _value(std::move(value)) {}
    [[nodiscard]] KvValue getValue() const override { return _value; }
    [[nodiscard]] std::optional<QString> getJsonValue() const override { return _value; }
    [[nodiscard]] QString toString() const override;

private:
    QString _value;
};

class AttributeKvEntry : public KvEntry {
public:
    [[nodiscard]] virtual qint64 getLastUpdateTs() const = 0;  // ms since the epoch
};

class BaseAttributeKvEntry final : public AttributeKvEntry {
public:
    BaseAttributeKvEntry(std::shared_ptr<const BasicKvEntry> kv, qint64 lastUpdateTs)
        : _kv(std::move(kv)), _lastUpdateTs(lastUpdateTs)
    {
    }

    [[nodiscard]] qint64 getLastUpdateTs() const override { return _lastUpdateTs; }
    [[nodiscard]] QString getKey() const override { return _kv->getKey(); }
    [[nodiscard]] KvValue getValue() const override { return _kv->getValue(); }
    [[nodiscard]] std::optional<bool> getBooleanValue() const override { return _kv->getBooleanValue(); }
    [[nodiscard]] std::optional<QString> getJsonValue() const override { return _kv->getJsonValue(); }
    [[nodiscard]] QString toString() const override;

private:
    std::shared_ptr<const BasicKvEntry> _kv;
    qint64 _lastUpdateTs;
};

class TsKvEntry : public KvEntry {
public:
    [[nodiscard]] virtual qint64 getTs() const = 0;  // ms since the epoch
};

class BasicTsKvEntry final : public TsKvEntry {
public:
    BasicTsKvEntry(qint64 ts, std::shared_ptr<const BasicKvEntry> kv) : _ts(ts), _kv(std::move(kv)) {}

    [[nodiscard]] qint64 getTs() const override { return _ts; }
    [[nodiscard]] QString getKey() const override { return _kv->getKey(); }
    [[nodiscard]] KvValue getValue() const override { return _kv->getValue(); }
    [[nodiscard]] std::optional<bool> getBooleanValue() const override { return _kv->getBooleanValue(); }
    [[nodiscard]] std::optional<QString> getJsonValue() const override { return _kv->getJsonValue(); }
    [[nodiscard]] QString toString() const override;

private:
    qint64 _ts;
    std::shared_ptr<const BasicKvEntry> _kv;
};

}  // namespace cloud
