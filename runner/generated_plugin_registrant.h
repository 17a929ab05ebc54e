#pragma once

class EnginePluginRegistry;

// Registers the platform plugins with the engine, always in the same order.
void registerGeneratedPlugins(EnginePluginRegistry& registry);
