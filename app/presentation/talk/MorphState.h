#pragma once

#include "agents/orchestrator/OrchestratorAgentRepository.h"
#include "core/json/EnumTable.h"
#include "presentation/theme/AppTheme.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <string>
#include <string_view>

namespace tandrel {

// What the voice rings show: both groups side by side while the microphone is muted, stacked
// while talking, stacked and turning while a sub-agent works.
enum class MorphState { pending, conversation, processing };

constexpr auto enumTable(MorphState)
{
    using E = EnumEntry<MorphState>;
    return std::array{E{MorphState::pending, "pending"}, E{MorphState::conversation, "conversation"},
                      E{MorphState::processing, "processing"}};
}
constexpr std::string_view enumTypeName(MorphState) { return "MorphState"; }

// "MorphState.pending".
std::string toString(MorphState state);

MorphState morphStateFor(agents::OrchestratorAgentState orchestratorState, bool microphoneMuted);

struct RingColours {
    QColor assistant;
    QColor user;
};
RingColours ringColoursFor(MorphState state, bool speakerMuted, bool microphoneMuted, const YoxColorThemeExtension& colors);

// Where the two groups sit for a morph state, relative to the centre of the box.
struct MorphTargets {
    double boxHeight = 0;
    QPointF user;
    QPointF assistant;
    bool operator==(const MorphTargets&) const = default;
};
MorphTargets morphTargetsFor(MorphState state, QSizeF container);

// Outermost first; the smallest diameter itself is never drawn.
std::array<double, 5> ringDiameters(double largest, double smallest);

// The pulse follows the level: on above 0.2, off at 0.2 or less; a level that is not a number
// changes nothing.
bool ringsActiveAfter(bool active, double level);

// QML's view of the rules above; the ring views only lay out and animate.
class VoiceRings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit VoiceRings(QObject* parent = nullptr) : QObject(parent) {}

    // orchestratorState: "idle" or "runningSubAgent"; the result is the value name.
    Q_INVOKABLE QString morphState(const QString& orchestratorState, bool microphoneMuted) const;
    Q_INVOKABLE QColor assistantColor(const QString& morphState, bool speakerMuted) const;
    Q_INVOKABLE QColor userColor(const QString& morphState, bool microphoneMuted) const;
    // {boxHeight, userX, userY, assistantX, assistantY}
    Q_INVOKABLE QVariantMap targets(const QString& morphState, double width, double height) const;
    Q_INVOKABLE QVariantList diameters(double largest, double smallest) const;
    Q_INVOKABLE bool activeAfter(bool active, double level) const { return ringsActiveAfter(active, level); }
};

} // namespace tandrel
