#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTimeZone>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

namespace tandrel {

// The named colours of the theme, in the palette's order.
struct YoxColorThemeExtension {
    QColor backgroundStart{0x2C, 0x2C, 0x2C};
    QColor backgroundEnd{0x07, 0x07, 0x07};
    QColor navigationBottom{0x07, 0x07, 0x07};
    QColor navigationTop{0x2C, 0x2C, 0x2C};
    QColor accentDark{0x8E, 0x7A, 0x3F};
    QColor iconNormal{Qt::white};
    QColor iconSelected{0xB5, 0x96, 0x4D};
    QColor iconHovered{0x8E, 0x7A, 0x3F};
    QColor drawerText{Qt::white};
    QColor drawerSelected{0xB5, 0x96, 0x4D};
    QColor fieldBackground{0x46, 0x46, 0x46};
    QColor drawerHover{0x30, 0x30, 0x30};
    QColor searchBackground{0x2C, 0x2C, 0x2C};
    QColor searchText{0x63, 0x63, 0x63};
    QColor stateConnected{0x06, 0xFF, 0x01};
    QColor stateConnecting{0xFF, 0xC1, 0x07};
    QColor stateDisconnected{0xF4, 0x43, 0x36};
    QColor fieldHighlight{0xD9, 0xD9, 0xD9};
    QColor voicePrimary{0xB5, 0x96, 0x4D};
    QColor voiceSecondary{Qt::white};

    // Channel by channel from this (t = 0) to other (t = 1); this unchanged when other is absent.
    YoxColorThemeExtension lerp(const YoxColorThemeExtension* other, double t) const;
    bool operator==(const YoxColorThemeExtension&) const = default;
};

// The dark scheme with the gold accent.
struct AppTheme {
    QColor primary{0xB5, 0x96, 0x4D};
    QColor secondary{0xB5, 0x96, 0x4D};
    QColor onPrimary{Qt::white};
    QColor onSecondary{Qt::white};
    QColor error{0xFF, 0x07, 0x07};
    QColor onError{Qt::white};
    QColor surface{0x2C, 0x2C, 0x2C};
    QColor onSurface{Qt::white};
    QString fontFamily = QStringLiteral("Inter");
    YoxColorThemeExtension colors;
};

const AppTheme& appTheme();

// The design size is the desktop window's minimum.
inline constexpr double kDesignWidth = 960;
inline constexpr double kDesignHeight = 600;

inline double spFactor(double width, double height)
{
    return std::min(width / kDesignWidth, height / kDesignHeight);
}
inline double sp(double value, QSizeF window)
{
    return value * spFactor(window.width(), window.height());
}
inline QSizeF spSize(QSizeF size, QSizeF window)
{
    const double k = spFactor(window.width(), window.height());
    return {size.width() * k, size.height() * k};
}

// One text style of TextTheming: weight, size before scaling, opacity of the colour.
struct TextStyle {
    int weight;
    double size;
    double opacity = 1.0;
};
// The one table of text styles; the views read it by name (AppText's `textStyle`).
struct TextTheming {
    static constexpr TextStyle headline{700, 32};
    static constexpr TextStyle body{400, 16};
    static constexpr TextStyle bodyBold{700, 16};
    static constexpr TextStyle caption{400, 14};
    static constexpr TextStyle captionBold{700, 14};
    static constexpr TextStyle hint{400, 10, 0.5};
    static constexpr TextStyle label{400, 12};

    // The style of that name ("headline", "body", ...), or none.
    static std::optional<TextStyle> named(std::string_view name);
};

// The chat time stamp, on an injected clock and zone. Days are calendar days in that zone, so a
// daylight-saving change does not move "Yesterday" or the week.
class MessageDateFormatter {
public:
    using Clock = std::function<QDateTime()>;
    explicit MessageDateFormatter(Clock now = &QDateTime::currentDateTime, QTimeZone zone = QTimeZone::systemTimeZone());
    QString format(const QDateTime& time) const;

private:
    Clock m_now;
    QTimeZone m_zone;
};

// Initials of a name: the first grapheme of the first two words, upper case.
QString profileInitials(const QString& name);

enum class IndicatorLook { connected, connecting, disconnected };
// dawState: "connected", "connecting" or "disconnected"; realtimeState likewise (anything else
// counts as disconnected).
IndicatorLook connectionIndicatorLook(const QString& dawState, const QString& realtimeState);
QString connectionIndicatorTooltip(const QString& dawState, const QString& realtimeState);

// QML's view of the theme: the palette, the scheme, the text styles and the helpers above.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor backgroundStart READ backgroundStart CONSTANT)
    Q_PROPERTY(QColor backgroundEnd READ backgroundEnd CONSTANT)
    Q_PROPERTY(QColor navigationBottom READ navigationBottom CONSTANT)
    Q_PROPERTY(QColor navigationTop READ navigationTop CONSTANT)
    Q_PROPERTY(QColor accentDark READ accentDark CONSTANT)
    Q_PROPERTY(QColor iconNormal READ iconNormal CONSTANT)
    Q_PROPERTY(QColor iconSelected READ iconSelected CONSTANT)
    Q_PROPERTY(QColor iconHovered READ iconHovered CONSTANT)
    Q_PROPERTY(QColor drawerText READ drawerText CONSTANT)
    Q_PROPERTY(QColor drawerSelected READ drawerSelected CONSTANT)
    Q_PROPERTY(QColor fieldBackground READ fieldBackground CONSTANT)
    Q_PROPERTY(QColor drawerHover READ drawerHover CONSTANT)
    Q_PROPERTY(QColor searchBackground READ searchBackground CONSTANT)
    Q_PROPERTY(QColor searchText READ searchText CONSTANT)
    Q_PROPERTY(QColor stateConnected READ stateConnected CONSTANT)
    Q_PROPERTY(QColor stateConnecting READ stateConnecting CONSTANT)
    Q_PROPERTY(QColor stateDisconnected READ stateDisconnected CONSTANT)
    Q_PROPERTY(QColor fieldHighlight READ fieldHighlight CONSTANT)
    Q_PROPERTY(QColor voicePrimary READ voicePrimary CONSTANT)
    Q_PROPERTY(QColor voiceSecondary READ voiceSecondary CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    explicit Theme(QObject* parent = nullptr) : QObject(parent) {}
    QColor backgroundStart() const { return appTheme().colors.backgroundStart; }
    QColor backgroundEnd() const { return appTheme().colors.backgroundEnd; }
    QColor navigationBottom() const { return appTheme().colors.navigationBottom; }
    QColor navigationTop() const { return appTheme().colors.navigationTop; }
    QColor accentDark() const { return appTheme().colors.accentDark; }
    QColor iconNormal() const { return appTheme().colors.iconNormal; }
    QColor iconSelected() const { return appTheme().colors.iconSelected; }
    QColor iconHovered() const { return appTheme().colors.iconHovered; }
    QColor drawerText() const { return appTheme().colors.drawerText; }
    QColor drawerSelected() const { return appTheme().colors.drawerSelected; }
    QColor fieldBackground() const { return appTheme().colors.fieldBackground; }
    QColor drawerHover() const { return appTheme().colors.drawerHover; }
    QColor searchBackground() const { return appTheme().colors.searchBackground; }
    QColor searchText() const { return appTheme().colors.searchText; }
    QColor stateConnected() const { return appTheme().colors.stateConnected; }
    QColor stateConnecting() const { return appTheme().colors.stateConnecting; }
    QColor stateDisconnected() const { return appTheme().colors.stateDisconnected; }
    QColor fieldHighlight() const { return appTheme().colors.fieldHighlight; }
    QColor voicePrimary() const { return appTheme().colors.voicePrimary; }
    QColor voiceSecondary() const { return appTheme().colors.voiceSecondary; }
    QColor primary() const { return appTheme().primary; }
    QColor onPrimary() const { return appTheme().onPrimary; }
    QColor error() const { return appTheme().error; }
    QColor surface() const { return appTheme().surface; }
    QString fontFamily() const { return appTheme().fontFamily; }

    // The sp factor of a window of that logical size.
    Q_INVOKABLE double spFactor(double width, double height) const { return tandrel::spFactor(width, height); }
    Q_INVOKABLE QString initials(const QString& name) const { return profileInitials(name); }
    Q_INVOKABLE QColor indicatorColor(const QString& dawState, const QString& realtimeState) const;
    Q_INVOKABLE QString indicatorTooltip(const QString& dawState, const QString& realtimeState) const
    {
        return connectionIndicatorTooltip(dawState, realtimeState);
    }
    // {weight, size, opacity} of a TextTheming style; an unknown name is a QML error.
    Q_INVOKABLE QVariantMap textStyle(const QString& name) const;
    Q_INVOKABLE QString formatMessageTime(const QDateTime& time) const { return MessageDateFormatter().format(time); }
};

} // namespace tandrel
