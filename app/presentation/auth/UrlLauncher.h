#pragma once

#include <QUrl>

namespace tandrel {

// Opens a web address with the platform's default handler; the outcome is not checked.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual void launch(const QUrl& url) = 0;
};

// The default: QDesktopServices, i.e. the system browser.
class DesktopServicesUrlLauncher : public UrlLauncher {
public:
    void launch(const QUrl& url) override;
};

} // namespace tandrel
