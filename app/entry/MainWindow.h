#pragma once

class QObject;
class QQmlApplicationEngine;

namespace tandrel {

// Loads the main window into `engine`; false when it could not be created. The window's root view
// builds the container of `delegate` (a DependenciesDelegateHandle), which it is handed once the
// window has shown its first frame; without one it only shows the loading view.
bool loadMainWindow(QQmlApplicationEngine& engine, QObject* delegate = nullptr);

} // namespace tandrel
