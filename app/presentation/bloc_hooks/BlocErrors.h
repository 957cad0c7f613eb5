/*
 * Defines the StateError subclasses raised when holders are misused: no factory bound to the
 * current context, no holder of the named type found for a context hash, and removal of a type
 * that was never bound. Each one builds its message from its arguments.
 */
#pragma once

#include "core/errors/AppError.h"

#include <QString>

#include <cstdint>

namespace tandrel {

class BlocFactoryNotBoundException : public StateError {
public:
    BlocFactoryNotBoundException() : StateError("Bloc Factory not bound to the current context") {}
};

class BlocNotFoundException : public StateError {
public:
    BlocNotFoundException(const QString& typeName, std::uintptr_t hash)
        : StateError("Could not find bloc " + typeName.toStdString() + " for context with hash " +
                     std::to_string(hash) + " Make sure you bind bloc, before using hook")
    {
    }
};

class BlocRemovalException : public StateError {
public:
    explicit BlocRemovalException(const QString& typeName)
        : StateError("Could not find bloc of type " + typeName.toStdString() +
                     ". Make sure you use bind, before removing bloc")
    {
    }
};

} // namespace tandrel
