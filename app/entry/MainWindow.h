#pragma once

class QQmlApplicationEngine;

namespace tandrel {

// Loads the main window into `engine`; false when it could not be created.
bool loadMainWindow(QQmlApplicationEngine& engine);

} // namespace tandrel
