#pragma once

class QQmlEngine;

namespace tandrel {

// Makes the Tandrel.Presentation QML module available to an engine. The module lives in a static
// library, so a program that never names its type registration would lose it at link time.
void addPresentationModule(QQmlEngine& engine);

} // namespace tandrel
