#pragma once

#include <string>
#include <vector>

namespace tandrel::runner {

// One platform plug-in as registered: its role, its registration key and what serves the role on
// Linux (an application service reached directly, or nothing at all).
struct PluginRegistration {
    std::string role;
    std::string key;
    std::string service;
    bool noOp = false;
};

class PluginRegistry;

// What a plug-in registers itself with.
class PluginRegistrar {
public:
    PluginRegistrar(PluginRegistry& registry, std::string key) : m_registry(registry), m_key(std::move(key)) {}
    void registerService(std::string role, std::string service, bool noOp = false);

private:
    PluginRegistry& m_registry;
    std::string m_key;
};

// Records the registrations in order and logs each.
class PluginRegistry {
public:
    PluginRegistrar registrarForPlugin(const std::string& key) { return PluginRegistrar(*this, key); }
    const std::vector<PluginRegistration>& registrations() const { return m_registrations; }

private:
    friend class PluginRegistrar;
    std::vector<PluginRegistration> m_registrations;
};

// Registers the sixteen platform plug-ins, in their fixed order, with `registry`.
void RegisterGeneratedPlugins(PluginRegistry& registry);

} // namespace tandrel::runner
