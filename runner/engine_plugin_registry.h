#pragma once

#include "ui/starter/app_entry.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// One plugin's slot in the registry. A plugin either registers a service object (named
// after the plugin), or is a named entry whose note says what in the App serves that
// kind of platform service; "registrar only" rows are asked for their registrar and
// nothing more.
class EnginePluginRegistrar final {
public:
    enum class State { registrarOnly, registered, named };

    explicit EnginePluginRegistrar(QString name) : _name(std::move(name)) {}

    void registerService(std::unique_ptr<QObject> service);
    void markNamed(QString servedBy);

    [[nodiscard]] const QString& name() const { return _name; }
    [[nodiscard]] State state() const { return _state; }
    [[nodiscard]] QObject* service() const { return _service.get(); }
    [[nodiscard]] const QString& note() const { return _note; }

private:
    QString _name;
    State _state = State::registrarOnly;
    std::unique_ptr<QObject> _service;
    QString _note;
};

// The engine's plugin registry, in registration order; the App reads it as its
// PlatformServices.
class EnginePluginRegistry final : public shell::PlatformServices {
public:
    // The registrar for `name`, made on first request.
    EnginePluginRegistrar& registrarForPlugin(const QString& name);

    [[nodiscard]] const EnginePluginRegistrar* find(const QString& name) const;
    [[nodiscard]] const std::vector<std::unique_ptr<EnginePluginRegistrar>>& registrars() const { return _registrars; }

    [[nodiscard]] QObject* service(const QString& name) const override;
    [[nodiscard]] QStringList names() const override;

private:
    std::vector<std::unique_ptr<EnginePluginRegistrar>> _registrars;
};
