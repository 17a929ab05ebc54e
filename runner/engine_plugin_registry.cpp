/*
 * Keeps one slot per plugin name in a vector, so lookups are linear scans and names() follows the
 * order of first request.
 */
#include "engine_plugin_registry.h"

void EnginePluginRegistrar::registerService(std::unique_ptr<QObject> service)
{
    // A null service is accepted: the slot still becomes registered, and service() then returns
    // null.
    if (service)
        service->setObjectName(_name);
    _service = std::move(service);
    _state = State::registered;
    _note.clear();
}

void EnginePluginRegistrar::markNamed(QString servedBy)
{
    _service.reset();
    _state = State::named;
    _note = std::move(servedBy);
}

EnginePluginRegistrar& EnginePluginRegistry::registrarForPlugin(const QString& name)
{
    for (auto& r : _registrars) {
        if (r->name() == name)
            return *r;
    }
    // Each slot has its own allocation, so references handed out earlier stay valid when the
    // vector grows.
    _registrars.push_back(std::make_unique<EnginePluginRegistrar>(name));
    return *_registrars.back();
}

const EnginePluginRegistrar* EnginePluginRegistry::find(const QString& name) const
{
    for (const auto& r : _registrars) {
        if (r->name() == name)
            return r.get();
    }
    return nullptr;
}

QObject* EnginePluginRegistry::service(const QString& name) const
{
    // Null means either an unknown name or a slot holding no service.
    const auto* r = find(name);
    return r ? r->service() : nullptr;
}

QStringList EnginePluginRegistry::names() const
{
    QStringList out;
    for (const auto& r : _registrars)
        out << r->name();
    return out;
}
