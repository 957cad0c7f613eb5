#include "presentation/PresentationModule.h"

#include <QQmlEngine>

void qml_register_types_Tandrel_Presentation();

namespace tandrel {

void addPresentationModule(QQmlEngine& engine)
{
    // Naming the registration keeps it in the program; it already ran at start-up.
    void (*volatile keep)() = &qml_register_types_Tandrel_Presentation;
    (void)keep;
    engine.addImportPath(QStringLiteral("qrc:/"));
}

} // namespace tandrel
